/*
 * Renders the installed default templates into PDFs and reads the text back, checking the strings
 * each printed form must contain. The fixture installs the templates, and render exports through
 * the given Report. render counts any message or any "{{" left in the text as a failure, and it
 * returns the text with blanks squeezed so that expectAll can match across line breaks. The
 * domestic invoice, the foreign currency invoice and the four list templates each bind their own
 * datasets and variables before rendering.
 */
#include "ReportFixture.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>

// Every default template is rendered with a small data set into a PDF, whose text is
// read back by pdftotext. Set SZAMLA_REPORT_PNG to a directory to get the pages as PNG.
namespace {

class TemplatesTest : public ReportFixture {
protected:
    void SetUp() override
    {
        ReportFixture::SetUp();
        // The defaults are copied into the work directory, so loadFromFile finds them by their
        // bare names, such as szamla.lrf.
        installDefaultTemplates(work.path());
    }

    // Renders and returns the text with blanks squeezed; fails the test on any message.
    QString render(Report &report, const QString &name)
    {
        // The PDF is named after the template, so szamla.lrf gives szamla.pdf, which the invoice
        // test then checks for images.
        const QString pdf = file(QFileInfo(name).completeBaseName() + QStringLiteral(".pdf"));
        EXPECT_TRUE(report.exportPdf(pdf)) << dialogs.messages.join('\n').toStdString();
        EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join('\n').toStdString();
        // PNG output is made only when the variable names a directory; otherwise pdftoppm is never
        // started.
        const QByteArray pngDir = qgetenv("SZAMLA_REPORT_PNG");
        if (!pngDir.isEmpty())
            QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"), pdf,
                                                          QDir(QString::fromLocal8Bit(pngDir)).filePath(QFileInfo(name).completeBaseName())});
        const QString text = pdfText(pdf);
        // A "{{" left in the text means a tag was printed literally instead of being filled.
        EXPECT_FALSE(text.contains(QStringLiteral("{{"))) << text.toStdString();
        return squeezed(text);
    }

    static int pdfImageCount(const QString &pdf)
    {
        QProcess process;
        process.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
        process.waitForFinished(60000);
        // pdfimages -list prints two header lines before one line per image, so 2 is subtracted
        // from the line count.
        return int(QString::fromUtf8(process.readAllStandardOutput()).trimmed().split(QLatin1Char('\n')).size()) - 2;
    }

    static void expectAll(const QString &text, const QStringList &expected)
    {
        // Each missing part is reported on its own, together with the whole text.
        for (const QString &part : expected)
            EXPECT_TRUE(text.contains(part)) << "missing: " << part.toStdString() << "\n" << text.toStdString();
    }

    // Only the list test builds its own Report, one for each case.
    Report report{dialogs, printer, work.path()};
};

} // namespace

TEST_F(TemplatesTest, InvoiceCarriesEverythingAHungarianInvoiceMustShow)
{
    // With KELLLOGO set to 'Y', the invoice prints logo.jpg, and the PDF is then expected to hold
    // exactly one image.
    work.db().exec(QStringLiteral("UPDATE system SET KELLLOGO = 'Y'"));
    QImage logo(240, 120, QImage::Format_RGB32);
    logo.fill(QColor(31, 58, 95));
    ASSERT_TRUE(logo.save(file(QStringLiteral("logo.jpg")), "JPG"));
    openInvoiceTables();
    // The invoice bound is 2016-00008, so lines of other invoices, such as "Tanácsadás", must not
    // appear.
    ASSERT_TRUE(heads.locate(QStringLiteral("KOD"), QStringLiteral("2016-00008")));
    ASSERT_TRUE(report.loadFromFile(QStringLiteral("szamla.lrf")));
    bindInvoice(report);
    // The per-rate summary as the invoice printing makes it from the lines.
    const auto rate = [](const char *label, double net, double vat) {
        return QVariantMap{{QStringLiteral("kulcs"), QString::fromUtf8(label)}, {QStringLiteral("netto"), net},
                           {QStringLiteral("afa"), vat}, {QStringLiteral("brutto"), net + vat}};
    };
    report.addVariable(QStringLiteral("afaosszesito"), QVariantList{rate("27%", 10000, 2700), rate("5%", 1000, 50)});
    report.addVariable(QStringLiteral("osszesen_netto"), 11000.0);
    report.addVariable(QStringLiteral("osszesen_afa"), 2750.0);
    // The totals add up the two rates: 11000 + 2750 = 13750, which is also spelled out in the
    // "Azaz:" line.
    report.addVariable(QStringLiteral("osszesen_brutto"), 13750.0);
    // A zero rounding difference keeps the "Kerekítés" row off the printed invoice.
    report.addVariable(QStringLiteral("kerekitesi_kulonbozet"), 0.0);
    report.addVariable(QStringLiteral("szamlaszam"), QStringLiteral("2016-00008/BSZ"));
    const QString text = render(report, QStringLiteral("szamla.lrf"));
    expectAll(text, {
        QStringLiteral("Számla"), QStringLiteral("2016-00008/BSZ"), QStringLiteral("Eredeti példány."),
        QStringLiteral("Kovács és Társa Kft."), QStringLiteral("12345678-2-13"), QStringLiteral("HU12345678"),
        QStringLiteral("1111 Budapest, Fő utca 1."), QStringLiteral("11700000-12345678-00000000"), QStringLiteral("01-09-123456"),
        QStringLiteral("Szabó & Fia <Bt.>"), QStringLiteral("6720 Szeged, Petőfi tér 3."), QStringLiteral("87654321-1-06"),
        QStringLiteral("Készpénz"), QStringLiteral("2016.03.14"), QStringLiteral("2016.03.15"),
        QStringLiteral("Irodai szék"), QStringLiteral("31.01.11"), QStringLiteral("Szakkönyv"), QStringLiteral("58.11.1"),
        money(5000), money(10000), money(2700), money(12700), money(1050),
        QStringLiteral("27% %1 %2 %3").arg(money(10000), money(2700), money(12700)),
        QStringLiteral("5% %1 %2 %3").arg(money(1000), money(50), money(1050)),
        QStringLiteral("Összesen %1 %2 %3").arg(money(11000), money(2750), money(13750)),
        QStringLiteral("Fizetendő összesen: %1 Ft").arg(money(13750)),
        QStringLiteral("Azaz: tizenháromezer-hétszázötven forint"),
        QStringLiteral("Ez a 2016-00007 számla stornója"), QStringLiteral("Késedelmes fizetés esetén"),
        QStringLiteral("Köszönjük a vásárlást!"), QStringLiteral("Készült 2 példányban."), QStringLiteral("Kovács Péter"),
        QStringLiteral("Szállítás a raktárba."), QStringLiteral("Oldal: 1/1"),
    });
    EXPECT_FALSE(text.contains(QStringLiteral("Tanácsadás"))) << "lines of another invoice";
    EXPECT_EQ(pdfImageCount(file(QStringLiteral("szamla.pdf"))), 1) << "the logo";
    EXPECT_FALSE(text.contains(QStringLiteral("18%"))) << "no 18 % base, no 18 % row";
    EXPECT_FALSE(text.contains(QStringLiteral("Kerekítés"))) << "no rounding difference";
}

TEST_F(TemplatesTest, ForeignCurrencyInvoiceShowsCurrencyAndForintEquivalents)
{
    Database &db = work.db();
    // One EUR invoice at a rate of 310, with the line and the head stored in currency units: net
    // 100, VAT 27, gross 127.
    db.exec(QStringLiteral(
        "INSERT INTO mszkifej_deviza (KOD, AVNEV1, AVCIM, AVIRSZAM, AVVAROS, AVADOSZAM, FIZMOD, DATUM, TELJ_DAT, FIZ_HAT, "
        "SZAMLFT, AFA_ERTEK, MINDOSSZESEN, ALAP27, afa27, ossz27, DEVIZAKOD, ARFOLYAM, BANK, NYELV) VALUES "
        "('2016-00001', 'Müller GmbH', 'Hauptstraße 5', '80331', 'München', 'DE123456789', 'Átutalás', "
        "'2016-04-01 00:00:00', '2016-04-01 00:00:00', '2016-04-09 00:00:00', 100, 27, 127, 100, 27, 127, 'EUR', 310, "
        "'HU42 1170 0000 1234 5678 0000 0000', 'Angol')"));
    db.exec(QStringLiteral(
        "INSERT INTO mktet_deviza (KOD, SORSZAM, CIKKSZAM, NEV, ITJ, KESZLET, MEGYSEG, EGYSEGAR, AFA, AFAERTEK, cafa) VALUES "
        "('2016-00001', '1', '00003', 'Tanácsadás / Consulting', '70.22.1', 2, 'óra', 50, 27, 27, '27%')"));
    SqlTable head(db, QStringLiteral("mszkifej_deviza"));
    SqlTable items(db, QStringLiteral("mktet_deviza"));
    // The calculated fields return 0 so that the dataset has these columns. The values the
    // template prints come from the stored fields set below.
    head.addCalculatedField({QStringLiteral("brutto_ertek_huf"), FieldKind::Float}, [](const Dataset &) { return 0; });
    head.open();
    items.addCalculatedField({QStringLiteral("ertek_szamitott"), FieldKind::Float}, [](const Dataset &) { return 0; });
    // The items follow the head's current row through KOD.
    items.setMaster(&head, QStringLiteral("KOD"), QStringLiteral("KOD"));
    items.open();
    settings.open();
    params.open();
    // The last row of params is the one the template reads.
    params.last();
    // The register stores or calculates these; here they are stored.
    head.edit();
    // The forint values are the currency ones times 310: 100 × 310 = 31000, 27 × 310 = 8370 and
    // 127 × 310 = 39370.
    head.setValue(QStringLiteral("szamlft_ft"), 31000);
    head.setValue(QStringLiteral("afa_ertek_ft"), 8370);
    head.setValue(QStringLiteral("brutto_ertek_ft"), 39370);
    head.setValue(QStringLiteral("brutto_ertek"), 127);
    head.post();
    items.edit();
    // The line's net value is 2 hours × 50 = 100, and its gross 127 at 27%.
    items.setValue(QStringLiteral("ertek"), 100);
    items.setValue(QStringLiteral("brutto_ertek"), 127);
    items.post();

    ASSERT_TRUE(report.loadFromFile(QStringLiteral("szamla_en.lrf")));
    report.addDataset(QStringLiteral("frDBDataSet1"), &head);
    // The items are the master that repeats one row per line, while the head is read only at its
    // current row.
    report.setMasterDataset(QStringLiteral("frDBDataSet2"), &items);
    report.addDataset(QStringLiteral("Table1"), &settings);
    report.addDataset(QStringLiteral("tptabla"), &params);
    // The summary as the invoice printing makes it from the lines, in the currency and in forints.
    report.addVariable(QStringLiteral("afaosszesito"),
                       QVariantList{QVariantMap{{QStringLiteral("kulcs"), QStringLiteral("27%")},
                                                {QStringLiteral("netto"), 100.0}, {QStringLiteral("afa"), 27.0},
                                                {QStringLiteral("brutto"), 127.0}}});
    report.addVariable(QStringLiteral("osszesen_netto"), 100.0);
    report.addVariable(QStringLiteral("osszesen_afa"), 27.0);
    report.addVariable(QStringLiteral("osszesen_brutto"), 127.0);
    report.addVariable(QStringLiteral("osszesen_netto_ft"), 31000.0);
    report.addVariable(QStringLiteral("osszesen_afa_ft"), 8370.0);
    report.addVariable(QStringLiteral("osszesen_brutto_ft"), 39370.0);
    report.addVariable(QStringLiteral("kerekitesi_kulonbozet"), 0.0);
    report.addVariable(QStringLiteral("szamlaszam"), QStringLiteral("2016-00001/DEV"));
    const QString text = render(report, QStringLiteral("szamla_en.lrf"));
    expectAll(text, {
        QStringLiteral("Invoice"), QStringLiteral("2016-00001/DEV"), QStringLiteral("Müller GmbH"), QStringLiteral("DE123456789"),
        QStringLiteral("Kovács és Társa Kft."), QStringLiteral("HU12345678"), QStringLiteral("Tanácsadás / Consulting"),
        QStringLiteral("70.22.1"), QStringLiteral("EUR"), QStringLiteral("1 EUR = 310 HUF"), money(127.00),
        money(31000.00), money(8370.00), money(39370.00), QStringLiteral("OTPVHUHB"),
        QStringLiteral("HU42 1170 0000 1234 5678 0000 0000"), QStringLiteral("2016.04.09"),
    });
}

TEST_F(TemplatesTest, ListsOfInvoicesItemsAndCodes)
{
    SqlTable items(work.db(), QStringLiteral("cikktorzs"));
    // the item list's gross price, as its window computes it
    items.addCalculatedField({QStringLiteral("brutto_egysegar1"), FieldKind::Float}, [](const Dataset &row) {
        // For example, AFA "27" and ELADAR 5000 give 127 × 50 = 6350, the gross price expected in
        // the item list below.
        return (row.text(QStringLiteral("AFA")).toInt() + 100) * (row.number(QStringLiteral("ELADAR")) / 100);
    });
    SqlTable codes(work.db(), QStringLiteral("itjsztj"));
    // the number and the amounts each row of an invoice list shows, as its window computes them
    heads.addCalculatedField({QStringLiteral("szamlaszam"), FieldKind::Text, 40},
                             [](const Dataset &d) { return QVariant(d.text(QStringLiteral("KOD")) + QStringLiteral("/BSZ")); });
    // netto, afa and brutto each return the stored column named beside them.
    for (const auto &[shown, stored] : {std::pair{"netto", "SZAMLFT"}, std::pair{"afa", "AFA_ERTEK"}, std::pair{"brutto", "MINDOSSZESEN"}})
        heads.addCalculatedField({QLatin1String(shown), FieldKind::Float},
                                 [stored = QLatin1String(stored)](const Dataset &d) { return QVariant(d.number(stored)); });
    items.open();
    codes.open();
    heads.open();
    settings.open();
    // Each case names a template, its master dataset, an optional filter on heads, and the strings
    // that must and must not appear.
    struct Case {
        QString file;
        Dataset *master;
        QString filter;
        QStringList expected;
        QStringList absent;
    };
    const Case cases[] = {
        {QStringLiteral("szamlak.lrf"), &heads, {},
         {QStringLiteral("Kiállított számlák"), QStringLiteral("Kovács és Társa Kft."), QStringLiteral("2016-00008"),
          QStringLiteral("Szabó & Fia <Bt.>"), QStringLiteral("2016-00009"), QStringLiteral("Nagy Anna"),
          money(13750.00), money(2540.00), money(16290.00), QStringLiteral("2016.03.24")},
         {}},
        {QStringLiteral("szamlak_fizetetlen.lrf"), &heads, QStringLiteral("STELJESITVE = \"\""),
         {QStringLiteral("Kifizetetlen számlák"), QStringLiteral("2016-00009"), QStringLiteral("Nagy Anna"),
          money(2540.00), QStringLiteral("2016.03.24")},
         {QStringLiteral("2016-00008"), money(16290.00)}},
        {QStringLiteral("raklistakod.lrf"), &items, {},
         {QStringLiteral("Cikklista"), QStringLiteral("Irodai szék"), QStringLiteral("5991234567890"), QStringLiteral("31.01.11"),
          money(6350.00), QStringLiteral("Tanácsadás"), QStringLiteral("óra")},
         {}},
        {QStringLiteral("vtszlista.lrf"), &codes, {},
         {QStringLiteral("TEÁOR"), QStringLiteral("31.01.11"), QStringLiteral("Irodabútor"), QStringLiteral("Üzletviteli tanácsadás")},
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        // The filter is switched off first, so the unpaid filter does not carry over to the cases
        // after it.
        heads.setFiltered(false);
        if (!c.filter.isEmpty()) {
            heads.setFilterText(c.filter);
            heads.setFiltered(true);
        }
        // A new Report for each case, so no earlier template or binding carries over.
        Report list(dialogs, printer, work.path());
        ASSERT_TRUE(list.loadFromFile(c.file));
        list.setMasterDataset(QStringLiteral("frDBDataSet1"), c.master);
        list.addDataset(QStringLiteral("Table1"), &settings);
        list.addVariable(QStringLiteral("soka"));
        const QString text = render(list, c.file);
        expectAll(text, c.expected);
        for (const QString &part : c.absent)
            EXPECT_FALSE(text.contains(part)) << part.toStdString();
    }
}
