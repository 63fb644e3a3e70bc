/*
 * Shared helpers and a fixture for report tests. The helpers read a PDF back as text with
 * pdftotext, squeeze blanks and format amounts as the reports do. The fixture fills a temporary
 * database with a company, two invoices with their lines, three items and their codes.
 * openInvoiceTables opens the header, line, system and ptabla tables, with lines following heads
 * by KOD. bindInvoice then hands the four tables to a Report under the names frDBDataSet1,
 * frDBDataSet2, Table1 and tptabla, with the line table as the master dataset.
 */
#pragma once

#include "data/Format.h"
#include "data/SqlTable.h"
#include "platform/Printer.h"
#include "platform/report/Report.h"
#include "support/ScriptedDialogs.h"
#include "support/TempWorkDir.h"

#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

// Text of a PDF file as pdftotext reads it (layout kept, one line per printed line).
inline QString pdfText(const QString &path)
{
    // The PDF is converted with its layout kept and UTF-8 output, written to standard output
    // ("-").
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                                                 path, QStringLiteral("-")});
    // The helper waits up to 60 s. A timeout or nonzero exit returns a marker text with
    // pdftotext's error output instead of throwing, so the failing check prints the reason.
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QStringLiteral("<pdftotext failed: %1>").arg(QString::fromUtf8(process.readAllStandardError()));
    // Ligatures ("ﬁ") and no-break spaces read back as plain letters and blanks.
    return QString::fromUtf8(process.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
}

// Blanks squeezed, so that a check does not depend on column widths.
inline QString squeezed(const QString &text) { return text.simplified(); }

// An amount as the reports write it ("#,##0.00" in the user's locale), blanks squeezed.
inline QString money(double value)
{
    // The amount is normalised the same way as pdfText, so a no-break grouping blank from the
    // locale compares equal to the plain blank read from the PDF.
    return squeezed(formatNumber(value, QStringLiteral("#,##0.00")).normalized(QString::NormalizationForm_KC));
}

// A working directory with a company, two invoices with lines, items and codes.
class ReportFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        Database &db = work.db();
        // A single system row holds the year 2016 and the company's name, tax numbers, address,
        // bank, contact and signature details.
        db.exec(QStringLiteral(
            "INSERT INTO system (AKTEV, TULAJDONOS, TULAJDON1, ADOSZAM, euadoszam, IRSZAM, VAROS, CIM, BANK, eubank, "
            "iban_code, swiftkod, telefon, email, ALAIRAS, KELLLOGO, PELDANYSZ, LEPORELLO, cegj_szam) VALUES "
            "('2016', 'Kovács és Társa Kft.', 'Kereskedelmi részleg', '12345678-2-13', 'HU12345678', '1111', 'Budapest', "
            "'Fő utca 1.', '11700000-12345678-00000000', 'HU42 1170 0000 1234 5678 0000 0000', "
            "'HU42117000001234567800000000', 'OTPVHUHB', '+36 1 234 5678', 'iroda@kovacs.hu', 'Kovács Péter', 'N', 2, 'Y', "
            "'01-09-123456')"));
        // A single ptabla row is stored, with SOR3 left empty.
        db.exec(QStringLiteral(
            "INSERT INTO ptabla (SOR1, SOR2, SOR4, SOR5, SOR6, SOR7) VALUES "
            "(' Eredeti példány.', 'Késedelmes fizetés esetén a Ptk. szerinti kamatot számítjuk fel.', "
            "'Köszönjük a vásárlást!', 'Számla', 'Készült 2 példányban.', 'Ez a 2016-00007 számla stornója')"));
        // The first invoice's totals agree with its two lines. The net is 10000 at 27% plus 1000
        // at 5%, giving 11000. VAT is 2700 + 50 = 2750 and the total is 13750. The customer name
        // contains &, < and >.
        db.exec(QStringLiteral(
            "INSERT INTO mszkifej (KOD, AVKOD, AVNEV1, AVCIM, AVIRSZAM, AVVAROS, AVADOSZAM, FIZMOD, DATUM, TELJ_DAT, FIZ_HAT, "
            "SZAMLFT, AFA_ERTEK, MINDOSSZESEN, ALAP27, ALAP5, afa27, afa5, ossz27, ossz5, kerekites, POTL_FT, STELJESITVE, "
            "MEGJEGYZES) VALUES "
            "('2016-00008', '00012', 'Szabó & Fia <Bt.>', 'Petőfi tér 3.', '6720', 'Szeged', '87654321-1-06', 'Készpénz', "
            "'2016-03-15 00:00:00', '2016-03-14 00:00:00', '2016-03-15 00:00:00', 11000, 2750, 13750, 10000, 1000, 2700, 50, "
            "12700, 1050, 0, 0, '2016.03.15', 'Szállítás a raktárba.')"));
        // The second invoice is 2 × 1000 at 27%: net 2000, VAT 540, total 2540, with an empty
        // STELJESITVE.
        db.exec(QStringLiteral(
            "INSERT INTO mszkifej (KOD, AVKOD, AVNEV1, FIZMOD, DATUM, FIZ_HAT, SZAMLFT, AFA_ERTEK, MINDOSSZESEN, STELJESITVE) "
            "VALUES ('2016-00009', '00013', 'Nagy Anna', 'Átutalás', '2016-03-16 00:00:00', '2016-03-24 00:00:00', 2000, 540, "
            "2540, '')"));
        addLine(QStringLiteral("2016-00008"), QStringLiteral("1"), QStringLiteral("00001"), QStringLiteral("Irodai szék"),
                QStringLiteral("31.01.11"), 2, QStringLiteral("db"), 5000, 27);
        addLine(QStringLiteral("2016-00008"), QStringLiteral("2"), QStringLiteral("00002"), QStringLiteral("Szakkönyv"),
                QStringLiteral("58.11.1"), 1, QStringLiteral("db"), 1000, 5);
        addLine(QStringLiteral("2016-00009"), QStringLiteral("1"), QStringLiteral("00003"), QStringLiteral("Tanácsadás"),
                QStringLiteral("70.22.1"), 2, QStringLiteral("óra"), 1000, 27);
        db.exec(QStringLiteral(
            "INSERT INTO cikktorzs (KOD, NEV, AFA, ELADAR, BRUTTO_ELADAR, ITJSZTJ, MEGYSEG, KESZLET, VONALKOD) VALUES "
            "('00001', 'Irodai szék', '27', 5000, 6350, '31.01.11', 'db', 12, '5991234567890'), "
            "('00002', 'Szakkönyv', '5', 1000, 1050, '58.11.1', 'db', 40, ''), "
            "('00003', 'Tanácsadás', '27', 1000, 1270, '70.22.1', 'óra', 0, '')"));
        db.exec(QStringLiteral("INSERT INTO itjsztj (KOD, NEV) VALUES ('31.01.11', 'Irodabútor'), "
                               "('58.11.1', 'Könyv nyomtatva'), ('70.22.1', 'Üzletviteli tanácsadás')"));
        // The current printer is set to a name no printer list is expected to contain.
        printer.setCurrent(QStringLiteral("Nem létező nyomtató"));
    }

    void addLine(const QString &invoice, const QString &number, const QString &item, const QString &name,
                 const QString &code, double quantity, const QString &unit, double price, double rate)
    {
        // Line values follow from quantity, price and rate. For example, 2 × 5000 at 27 gives
        // ertek 10000, AFAERTEK 2700 and brutto_ertek 12700.
        const double net = quantity * price;
        work.db().exec(QStringLiteral(
            "INSERT INTO mktet (KOD, SORSZAM, CIKKSZAM, NEV, ITJ, KESZLET, MEGYSEG, EGYSEGAR, AFA, AFAERTEK, ertek, "
            "brutto_ertek) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {invoice, number, item, name, code, quantity, unit, price, rate, net * rate / 100, net, net * (1 + rate / 100)});
    }

    // The invoice register's header and line tables, as the invoice print hands them over.
    void openInvoiceTables()
    {
        // Gross is computed per header row as SZAMLFT + AFA_ERTEK, so the first invoice gives
        // 11000 + 2750 = 13750.
        heads.addCalculatedField({QStringLiteral("brutto_ertek"), FieldKind::Float},
                                 [](const Dataset &d) { return d.number(QStringLiteral("SZAMLFT")) + d.number(QStringLiteral("AFA_ERTEK")); });
        heads.open();
        // The unit price as the invoice register prints it.
        lines.addCalculatedField({QStringLiteral("egysegar_szoveg"), FieldKind::Text, 24}, [](const Dataset &d) {
            // The unit price uses the same "#,##0.00" pattern as money(), but without squeezing
            // blanks.
            return QVariant(formatNumber(d.number(QStringLiteral("EGYSEGAR")), QStringLiteral("#,##0.00")));
        });
        // The link is set before opening, so lines holds only the current invoice's rows.
        lines.setMaster(&heads, QStringLiteral("KOD"), QStringLiteral("KOD"));
        lines.open();
        settings.open();
        params.open();
        // Moves ptabla to its last row, which is the single row inserted in SetUp.
        params.last();
    }

    void bindInvoice(Report &report)
    {
        report.addDataset(QStringLiteral("frDBDataSet1"), &heads);
        report.setMasterDataset(QStringLiteral("frDBDataSet2"), &lines);
        report.addDataset(QStringLiteral("Table1"), &settings);
        report.addDataset(QStringLiteral("tptabla"), &params);
    }

    QString file(const QString &name) const { return work.file(name); }

    TempWorkDir work;
    ScriptedDialogs dialogs;
    Printer printer;
    // Members are built in declaration order, so these tables are constructed after work and its
    // database.
    SqlTable heads{work.db(), QStringLiteral("mszkifej")};
    SqlTable lines{work.db(), QStringLiteral("mktet")};
    SqlTable settings{work.db(), QStringLiteral("system")};
    SqlTable params{work.db(), QStringLiteral("ptabla")};
};
