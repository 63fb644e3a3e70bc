/*
 * Builds, for each export test, a throwaway working database with one issuer and one customer.
 * Tests then add customers and invoices row by row and read back what the exporter wrote. Members
 * are initialised in declaration order, so the temporary directory exists before AppContext is
 * built on its path, and SetUp must run before any insert. invoice() writes the header, copies the
 * buyer as issued, then writes the lines, all keyed by the invoice code. exportRange() feeds a
 * Request to navexport::Exporter. schemaErrors(), fileLines(), inOrder() and together() then judge
 * the file under ki/.
 */
#pragma once

#include "data/DatabaseFile.h"
#include "export/NavExporter.h"
#include "platform/AppContext.h"
#include "support/ScriptedDialogs.h"
#include "support/TempWorkDir.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include <vector>

// A working directory with an issuer, customers and invoices made row by row, and the
// checks of the files written: the schema (xmllint, with the authority's copy) and their lines.
class ExportFixture : public ::testing::Test {
public:
    // One item line as stored in the line table: quantity × price is the net before rounding, and
    // rate is the VAT percent the line is grouped by.
    struct LineRow {
        QString name;
        double quantity;
        double price;
        double rate;
        // An empty unit makes the exporter report the line as a data problem instead of writing a
        // file.
        QString unit = QStringLiteral("db");
    };

    // The defaults describe one invoice of 2016-01-15 to customer 00001 with a single 27% line of
    // 2 × 100. Designated initialisers in the tests must name these fields in declaration order,
    // and any field left out keeps its default.
    struct InvoiceRow {
        QString kod;
        QString datum = QStringLiteral("2016-01-15 00:00:00");
        QString avkod = QStringLiteral("00001");
        std::vector<LineRow> lines = {{QStringLiteral("Csavar"), 2, 100, 27}};
        // A non-empty storno holds the code of the cancelled invoice; the exporter then writes
        // invoice type 3 and a modosito_szla block.
        QString storno = {};
        // Zero means no rate is stored; exchangeFactor(0) is 1, so domestic amounts stay as they
        // are.
        double arfolyam = 0;
        // A value of 1 makes the exporter mark the lines with kozv_szolgaltatas true.
        int potlNkell = 0;
        // The DEV type reads mszkifej_deviza and mktet_deviza, so a row must name the table pair
        // of the type it is exported as.
        QString table = QStringLiteral("mszkifej");
        QString lineTable = QStringLiteral("mktet");
    };

    // work must stay declared before context, whose initialiser reads work.path().
    TempWorkDir work{false};
    ScriptedDialogs dialogs;
    AppContext context{work.path(), dialogs};

    void SetUp() override
    {
        // Opens the working database in the temporary directory; every later insert and export
        // depends on it.
        databasefile::openWorkingDatabase(context.db, work.path());
        // The system row is the issuer. Its two owner name fields come out together as "Próba
        // Kft." in the file.
        context.db.exec(QStringLiteral(
            "INSERT INTO system (AKTEV, ADOSZAM, TULAJDONOS, TULAJDON1, IRSZAM, VAROS, r_cimnev, r_jelleg, r_hazszam) "
            "VALUES ('2016', '12345678-2-13', 'Próba ', 'Kft.', '1011', 'Budapest', 'Fő', 'utca', '1')"));
        // Customer 00001 is InvoiceRow's default buyer. All ten of its address parts are filled,
        // so the complete cim block can be checked.
        customer(QStringLiteral("00001"), QStringLiteral("Vevő Bt."), QStringLiteral("87654321-1-41"),
                 {QStringLiteral("6720"), QStringLiteral("Szeged"), QStringLiteral("II."), QStringLiteral("Kárász"),
                  QStringLiteral("utca"), QStringLiteral("5"), QStringLiteral("A"), QStringLiteral("2"),
                  QStringLiteral("3"), QStringLiteral("12")});
        // Exports go to ki/, the directory that both target() and exportDirectory() point at.
        QDir(work.path()).mkpath(QStringLiteral("ki"));
    }

    // Postal code, settlement, district, street name, kind, house number, building, staircase, floor, door.
    void customer(const QString &kod, const QString &name, const QString &taxNumber, const QStringList &address)
    {
        // address must hold exactly ten parts; with the three leading values they fill the
        // thirteen placeholders.
        QVariantList values{kod, name, taxNumber};
        for (const QString &part : address)
            values << part;
        context.db.exec(QStringLiteral("INSERT INTO ugyfelek (KOD, NEV1, ADOSZAM, IRSZAM, VAROS, r_kerulet, r_cimnev, "
                                       "r_jelleg, r_hazszam, r_epulet, r_lepcsohaz, r_szint, r_ajto) "
                                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                        values);
    }

    void invoice(const InvoiceRow &row)
    {
        // The header is written first. kod_hosszu is the code plus "/BSZ", the delivery date
        // equals the issue date and the deadline is 2016-02-15. The buyer fields get placeholder
        // values, which storeBuyerAsIssued replaces only when avkod names a customer. The table
        // name is spliced in with arg because SQL placeholders cannot name tables.
        context.db.exec(QStringLiteral("INSERT INTO %1 (KOD, kod_hosszu, DATUM, TELJ_DAT, FIZ_HAT, FIZMOD, STORNO, AVKOD, "
                                       "AVNEV1, AVIRSZAM, AVVAROS, r_cimnev, POTL_NKELL, arfolyam) VALUES "
                                       "(?, ?, ?, ?, ?, 'Átutalás', ?, ?, 'Tárolt Vevő', '1111', 'Tárolthely', "
                                       "'Tárolt utca', ?, ?)")
                            .arg(row.table),
                        {row.kod, row.kod + QStringLiteral("/BSZ"), row.datum, row.datum,
                         QStringLiteral("2016-02-15 00:00:00"), row.storno, row.avkod, row.potlNkell, row.arfolyam});
        // Must follow the header insert, because the UPDATE finds the row by KOD.
        storeBuyerAsIssued(row);
        // One line row per LineRow, linked to the header only by the shared KOD. An empty lines
        // vector gives an invoice with no items.
        for (const LineRow &line : row.lines)
            context.db.exec(QStringLiteral("INSERT INTO %1 (KOD, NEV, KESZLET, MEGYSEG, EGYSEGAR, AFA) "
                                           "VALUES (?, ?, ?, ?, ?, ?)")
                                .arg(row.lineTable),
                            {row.kod, line.name, line.quantity, line.unit, line.price, line.rate});
    }

    // The editor copies the customer's data onto the invoice at issue; an invoice whose code
    // names no customer keeps the stored buyer above.
    void storeBuyerAsIssued(const InvoiceRow &row)
    {
        // ?1 is bound once to avkod and used twice. The EXISTS guard leaves the row unchanged when
        // no customer has that exact code; otherwise the empty subquery would set every buyer
        // field to NULL. Example: avkod "0001" matches neither "00001" nor "00012", so the stored
        // buyer 'Tárolt Vevő' stays.
        context.db.exec(QStringLiteral("UPDATE %1 SET (AVNEV1, AVNEV2, AVADOSZAM, AVIRSZAM, AVVAROS, AVCIM, r_irszam, "
                                       "r_varos, r_kerulet, r_cimnev, r_jelleg, r_hazszam, r_epulet, r_lepcsohaz, "
                                       "r_szint, r_ajto) = (SELECT NEV1, NEV2, ADOSZAM, IRSZAM, VAROS, CIM, r_irszam, "
                                       "r_varos, r_kerulet, r_cimnev, r_jelleg, r_hazszam, r_epulet, r_lepcsohaz, "
                                       "r_szint, r_ajto FROM ugyfelek WHERE ugyfelek.KOD = ?1) "
                                       "WHERE KOD = ?2 AND EXISTS (SELECT 1 FROM ugyfelek WHERE ugyfelek.KOD = ?1)")
                            .arg(row.table),
                        {row.avkod, row.kod});
    }

    // Invoices 2016-00001 .. 2016-<count>, made like `model`.
    void invoices(int count) { invoices(count, InvoiceRow{}); }
    // model is taken by value so that kod can be overwritten on each pass; all other fields are
    // shared by every row.
    void invoices(int count, InvoiceRow model)
    {
        Transaction transaction(context.db);
        for (int i = 1; i <= count; ++i) {
            // Zero-padded to width 5: i = 7 gives "2016-00007" and i = 200 gives "2016-00200".
            // These codes compare as text in numeric order, which ByNumber selections rely on.
            model.kod = QStringLiteral("2016-%1").arg(i, 5, 10, QLatin1Char('0'));
            invoice(model);
        }
        transaction.commit();
    }

    QString target(const QString &name = QStringLiteral("nav_export_BSZ.xml")) const
    {
        return work.file(QStringLiteral("ki/") + name);
    }

    // typeCode must be one that invoiceType knows, because its optional is dereferenced without a
    // check. An empty path means target(). The export date is pinned to 2016-03-01 so that
    // export_datuma can be expected exactly.
    navexport::Outcome exportRange(navexport::Mode mode, const QString &from, const QString &to,
                                   const QString &typeCode = QStringLiteral("BSZ"), const QString &path = {})
    {
        navexport::Request request;
        request.type = *navexport::invoiceType(typeCode);
        request.selection = {mode, from, to};
        request.targetPath = path.isEmpty() ? target() : path;
        request.exportDate = QDate(2016, 3, 1);
        return navexport::Exporter(context.db, context.settings).run(request);
    }

    navexport::Outcome exportNumbers(const QString &from, const QString &to)
    {
        return exportRange(navexport::Mode::ByNumber, from, to);
    }

    // xmllint's verdict: empty when the authority's schema accepts the file.
    static QString schemaErrors(const QString &path)
    {
        QProcess xmllint;
        // xmllint reports its verdict on standard error. A pass needs exit code 0 and the word
        // "validates"; otherwise the whole output is returned so a failing EXPECT shows it.
        xmllint.start(QStringLiteral("xmllint"),
                      {QStringLiteral("--noout"), QStringLiteral("--schema"), QStringLiteral(NAV_AUTHORITY_SCHEMA), path});
        // Two-minute limit: a hanging xmllint becomes a non-empty verdict rather than a stuck
        // test.
        if (!xmllint.waitForFinished(120000))
            return QStringLiteral("xmllint did not finish");
        const QString output = QString::fromUtf8(xmllint.readAllStandardError());
        return xmllint.exitCode() == 0 && output.contains(QLatin1String("validates")) ? QString() : output;
    }

    static QStringList fileLines(const QString &path)
    {
        QFile file(path);
        // An absent or unreadable file gives no lines.
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        // A final newline leaves an empty last entry; dropping it makes lines.last() the closing
        // element. Blank lines inside the file are kept, and together() lists them as "".
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }

    // The lines `expected` appear in the file in this order (others may stand between them).
    static ::testing::AssertionResult inOrder(const QStringList &lines, const QStringList &expected)
    {
        // Greedy search: each expected line is looked for after the previous match, so repeated
        // expected lines need distinct occurrences, in that order. An empty list succeeds.
        qsizetype at = 0;
        for (const QString &line : expected) {
            const qsizetype found = lines.indexOf(line, at);
            if (found < 0)
                return ::testing::AssertionFailure() << "missing in order: " << line.toStdString();
            at = found + 1;
        }
        return ::testing::AssertionSuccess();
    }

    // The lines `expected` stand in the file one right after the other.
    static ::testing::AssertionResult together(const QStringList &lines, const QStringList &expected)
    {
        if (expected.isEmpty())
            return ::testing::AssertionSuccess();
        // Tries every occurrence of the first expected line. Near the end, mid() returns fewer
        // lines, so a run cut off by the end of the file never compares equal.
        for (qsizetype i = lines.indexOf(expected.first()); i >= 0; i = lines.indexOf(expected.first(), i + 1))
            if (lines.mid(i, expected.size()) == expected)
                return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "not together: " << expected.join(QLatin1Char('|')).toStdString();
    }

    // The files of the export directory.
    QStringList exportDirectory() const
    {
        // Lists plain and hidden files, so leftover temporary files starting with a dot are seen,
        // but directories such as mappa.xml are not. QDir's default name order keeps comparisons
        // with fixed lists stable.
        return QDir(work.file(QStringLiteral("ki"))).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    void writeOldExport() const
    {
        QFile file(target());
        // The marker bytes are later compared byte for byte to show that an export left this file
        // alone. A failing ASSERT_TRUE here ends only this helper, not the test.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("régi export");
    }

    QByteArray contents(const QString &path) const
    {
        QFile file(path);
        // Returns an empty array for a missing file, so a vanished export fails the comparison
        // with the marker.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};
