/*
 * Stores four invoices whose figures are worked out by hand, then checks that every output built
 * from them gives those same figures. The outputs are the printed PDF, the list of issued
 * invoices, the audit export and the online invoice data. SetUp writes the invoices into the
 * fixture database and only then renames customer 00001, so each output has to show the buyer
 * copied at issue. The test builds the issued list once and runs the audit export twice, once for
 * the BSZ range and once for DEV. It then walks kInvoices, printing each invoice through its
 * register and building its online data before comparing every text against the table. The EUR
 * invoice reuses KOD 2026-00001, but it lives in the _deviza tables and has its own number, so it
 * never collides with the first domestic invoice.
 */
#include "ExportFixture.h"

#include "data/Format.h"
#include "export/online/InvoiceData.h"
#include "export/online/OnlineSchemas.h"
#include "invoicing/InvoiceKind.h"
#include "invoicing/InvoiceRules.h"
#include "invoicing/register/InvoicePrint.h"
#include "invoicing/register/Teladasok.h"
#include "invoicing/register/Teladasok_deviza.h"
#include "platform/report/Report.h"
#include "lists/Tnyomtatasok.h"

#include <QDialog>
#include <QRegularExpression>

#include <memory>

using navexport::Mode;
using navexport::Outcome;
using Status = navexport::Outcome::Status;

// Every output of an invoice gives the figures of the printed invoice: the printed PDF (read
// back by pdftotext), the list of issued invoices, the audit data export's lines and groups,
// and the online invoice data. Each invoice's figures are worked out by hand below; a row of
// the table is one invoice.
namespace {

// One net/VAT/gross triple, used for a line, for a rate's group and for a whole invoice.
struct Figures {
    double net, vat, gross;
};

// One invoice line with the expected figures rounded to two decimals, for example 3 × 1234.56 =
// 3703.68 with VAT 999.9936 → 999.99.
struct HandLine {
    const char *name;
    double quantity, price, rate;
    Figures printed;       // in the invoice's currency
    Figures forints;       // the same in forints (equal to `printed` for a forint invoice)
};

// The sum of one VAT rate's lines, as the rate groups of the print, the audit file and the online
// data show it.
struct HandRate {
    double rate;
    Figures printed, forints;
};

// `payable` differs from `total.gross` only under cash rounding: the second invoice's gross is
// 1573.99 but 1575 is payable.
struct HandInvoice {
    const char *what;
    const char *kod;
    bool foreign;
    // The customer code copied onto the invoice; 00001 is the customer SetUp renames after issue.
    const char *avkod;
    const char *payment;
    const char *storno;        // KOD of the reversed invoice, or ""
    std::vector<HandLine> lines;
    std::vector<HandRate> rates;       // highest rate first
    Figures total, totalForints;
    double payable;                    // the printed "Fizetendő"
    const char *number;                // the number every output shows
    const char *delivery;              // the delivery date every output gives
};

// Stored as ARFOLYAM for the foreign invoice. The forint totals are sums of the rounded line
// forints, not a conversion of the currency totals: 2998.96 + 7805.77 = 10804.73, whereas 28.03 ×
// 385.47 = 10804.7241 would give 10804.72.
constexpr double kEuroRate = 385.47;

// 27 % + 5 % + 25 % to a company; cash rounding to a private buyer; the storno of the first;
// EUR with four-decimal prices at 385.47.
const std::vector<HandInvoice> kInvoices = {
    {"27 % + 5 % + 25 %, customer edited after issue", "2026-00001", false, "00001", "Átutalás", "",
     {{"Szék", 3, 1234.56, 27, {3703.68, 999.99, 4703.67}, {3703.68, 999.99, 4703.67}},     // 999.9936
      {"Könyv", 2, 1500, 5, {3000, 150, 3150}, {3000, 150, 3150}},
      {"Régi kulcs", 1, 101.01, 25, {101.01, 25.25, 126.26}, {101.01, 25.25, 126.26}}},    // 25.2525
     {{27, {3703.68, 999.99, 4703.67}, {3703.68, 999.99, 4703.67}},
      {25, {101.01, 25.25, 126.26}, {101.01, 25.25, 126.26}},
      {5, {3000, 150, 3150}, {3000, 150, 3150}}},
     {6804.69, 1175.24, 7979.93}, {6804.69, 1175.24, 7979.93}, 7979.93, "2026-00001/BSZ", "2026-03-01"},
    {"cash rounding, private buyer", "2026-00002", false, "00002", "Készpénz", "",
     {{"Kenyér", 3, 333.33, 5, {999.99, 50, 1049.99}, {999.99, 50, 1049.99}},                // 49.9995
      {"Tej", 1, 412.6, 27, {412.6, 111.4, 524}, {412.6, 111.4, 524}}},                    // 111.402
     {{27, {412.6, 111.4, 524}, {412.6, 111.4, 524}}, {5, {999.99, 50, 1049.99}, {999.99, 50, 1049.99}}},
     {1412.59, 161.4, 1573.99}, {1412.59, 161.4, 1573.99}, 1575, "2026-00002/BSZ", "2026-03-02"},
    {"storno of the first", "2026-00003", false, "00001", "Átutalás", "2026-00001",
     {{"Szék", -3, 1234.56, 27, {-3703.68, -999.99, -4703.67}, {-3703.68, -999.99, -4703.67}},
      {"Könyv", -2, 1500, 5, {-3000, -150, -3150}, {-3000, -150, -3150}},
      {"Régi kulcs", -1, 101.01, 25, {-101.01, -25.25, -126.26}, {-101.01, -25.25, -126.26}}},
     {{27, {-3703.68, -999.99, -4703.67}, {-3703.68, -999.99, -4703.67}},
      {25, {-101.01, -25.25, -126.26}, {-101.01, -25.25, -126.26}},
      {5, {-3000, -150, -3150}, {-3000, -150, -3150}}},
     {-6804.69, -1175.24, -7979.93}, {-6804.69, -1175.24, -7979.93}, -7979.93, "2026-00003/BSZ", "2026-03-01"},
    {"EUR at 385.47, four-decimal prices", "2026-00001", true, "00003", "Átutalás", "",
     // 3 × 2.5937 = 7.7811 → 7.78, VAT 2.1006 → 2.10; 7.78 × 385.47 = 2,998.9566, 2.10 × 385.47 = 809.487
     {{"Consulting", 3, 2.5937, 27, {7.78, 2.1, 9.88}, {2998.96, 809.49, 3808.45}},
      // 2 × 10.1235 = 20.247 → 20.25, VAT 5.4675 → 5.47; 7,805.7675 and 2,108.5209 in forints
      {"Licence", 2, 10.1235, 27, {20.25, 5.47, 25.72}, {7805.77, 2108.52, 9914.29}}},
     {{27, {28.03, 7.57, 35.6}, {10804.73, 2918.01, 13722.74}}},
     {28.03, 7.57, 35.6}, {10804.73, 2918.01, 13722.74}, 35.6, "2026-00001/DEV", "2026-03-02"},
};

// Two decimals with grouping. NFKC and simplified() fold whatever spacing formatNumber puts in
// into single plain spaces, the same folding pdfText applies, so the two texts can be compared
// directly.
QString shown(double value)
{
    return formatNumber(value, QStringLiteral("#,##0.00")).normalized(QString::NormalizationForm_KC).simplified();
}

// A unit price with the decimals it is computed with: 1,500.00, 2.5937.
QString unitPrice(double value)
{
    // Keeps two to four decimals, so 1500 shows as 1,500.00 and 2.5937 keeps all four.
    return formatNumber(value, QStringLiteral("#,##0.00##")).normalized(QString::NormalizationForm_KC).simplified();
}

// With -layout and "-", pdftotext writes the text to standard output, and simplified() collapses
// the layout's columns into single spaces. A row then reads "net vat gross" with one space between
// the figures.
QString pdfText(const QString &path)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                                                 path, QStringLiteral("-")});
    // A timeout after 60 s or a non-zero exit yields a marker text, so every contains() check
    // fails and prints the marker.
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QStringLiteral("<pdftotext failed>");
    return QString::fromUtf8(process.readAllStandardOutput()).normalized(QString::NormalizationForm_KC).simplified();
}

// The texts of the elements of a name, in document order.
QStringList valuesOf(const QByteArray &xml, const QString &name)
{
    QStringList values;
    // The optional prefix matches namespaced tags. Requiring '>' right after the name keeps
    // "lineNetAmount" from also matching "lineNetAmountHUF". Only elements that hold text directly
    // are captured.
    const QRegularExpression element(QStringLiteral("<(?:\\w+:)?%1>([^<]*)</").arg(name));
    for (auto match = element.globalMatch(QString::fromUtf8(xml)); match.hasNext();)
        values << match.next().captured(1);
    return values;
}

// "7979.93" as the online data writes amounts; "7979.93" and "3150" as the audit file does.
QString onlineAmount(double value)
{
    // Fixed two decimals without grouping: 3150 gives "3150.00".
    return QString::number(value, 'f', 2);
}
QString auditAmount(double value)
{
    // Takes its form from navexport::amountText, so the expected text matches the export's own
    // writing of an amount.
    return QString::fromLatin1(navexport::amountText(value));
}

class FiguresAgree : public ExportFixture {
protected:
    // The order is needed: the invoices are stored before customer 00001 is edited, so any output
    // that reads the live customer record would show "Kovács Kft." and fail the checks below.
    void SetUp() override
    {
        ExportFixture::SetUp();
        installDefaultTemplates(work.path());
        // The seller's address, which the printed invoice needs.
        context.db.exec(QStringLiteral("UPDATE system SET CIM = 'Fő utca 1.', r_irszam = '1011', r_varos = 'Budapest'"));
        // A private buyer with no tax number for the cash invoice, and a foreign company with an
        // EU VAT number for the EUR invoice.
        customer(QStringLiteral("00002"), QStringLiteral("Kiss Anna"), QString(),
                 {"2000", "Szentendre", "", "Duna", "korzó", "5", "", "", "", ""});
        customer(QStringLiteral("00003"), QStringLiteral("Kunde GmbH"), QStringLiteral("ATU12345678"),
                 {"1010", "Wien", "", "Stephansplatz", "tér", "1", "", "", "", ""});
        for (const HandInvoice &invoice : kInvoices)
            store(invoice);
        // The customer's record is edited after the invoices were issued.
        context.db.exec(QStringLiteral("UPDATE ugyfelek SET NEV1 = 'Kovács Kft.', ADOSZAM = '11111111-2-42', "
                                       "r_cimnev = 'Új' WHERE KOD = '00001'"));
    }

    // Stored as the register and the editor leave an invoice: the buyer copied onto it, the
    // totals of the lines, a storno with its original's delivery date.
    void store(const HandInvoice &h)
    {
        const QString table = h.foreign ? QStringLiteral("mszkifej_deviza") : QStringLiteral("mszkifej");
        QVector<invoicerules::Line> lines;
        for (const HandLine &line : h.lines)
            lines.push_back({line.quantity, line.price, line.rate});
        // Header totals come from the same rules the editor uses. Cash rounding is requested only
        // for a domestic invoice whose payment starts with 'K', which here is only "Készpénz".
        const invoicerules::Totals t = invoicerules::totals(lines, !h.foreign && QString::fromUtf8(h.payment).startsWith('K'));
        // The issue date is 2026-03-09 for a storno and 2026-03-02 otherwise, while TELJ_DAT
        // carries the hand-given delivery date; the storno therefore keeps its original's
        // 2026-03-01. A forint invoice gets rate 1.0 and currency HUF.
        context.db.exec(QStringLiteral("INSERT INTO %1 (KOD, kod_hosszu, DATUM, TELJ_DAT, FIZ_HAT, FIZMOD, STORNO, AVKOD, "
                                       "SZAMLFT, AFA_ERTEK, MINDOSSZESEN, ALAP5, ALAP27, DEVIZAKOD, ARFOLYAM, POTL_FT) "
                                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)")
                            .arg(table),
                        {h.kod, h.number, QStringLiteral("2026-03-%1 00:00:00").arg(QLatin1String(h.storno[0] ? "09" : "02")),
                         QString::fromLatin1(h.delivery) + QStringLiteral(" 00:00:00"), QStringLiteral("2026-03-20 00:00:00"),
                         h.payment, h.storno, h.avkod, t.net, t.vat, t.gross, t.alap5, t.alap27,
                         h.foreign ? QStringLiteral("EUR") : QStringLiteral("HUF"), h.foreign ? kEuroRate : 1.0});
        // Copies the buyer onto the invoice while customer 00001 still holds its first values.
        storeBuyerAsIssued({.kod = h.kod, .avkod = h.avkod, .table = table});
        // Lines are keyed by the header's KOD in the line table that matches the header table.
        for (const HandLine &line : h.lines)
            context.db.exec(QStringLiteral("INSERT INTO %1 (KOD, NEV, KESZLET, MEGYSEG, EGYSEGAR, AFA) VALUES (?, ?, ?, "
                                           "'db', ?, ?)")
                                .arg(h.foreign ? QStringLiteral("mktet_deviza") : QStringLiteral("mktet")),
                            {h.kod, QString::fromUtf8(line.name), line.quantity, line.price, line.rate});
    }

    // The text of the invoice printed to a PDF through its register.
    QString printed(const HandInvoice &h)
    {
        // The register requires an editor factory; a bare dialog lets it be built without opening
        // a real editor.
        const InvoiceEditorFactory noEditor = [](AppContext &, InvoiceSession &, QWidget *parent) {
            return std::make_unique<QDialog>(parent);
        };
        std::unique_ptr<InvoiceRegister> reg;
        if (h.foreign)
            reg = std::make_unique<Teladasok_deviza>(context, noEditor);
        else
            reg = std::make_unique<Teladasok>(context, noEditor);
        // The header is located by KOD so that Table1 stands on this invoice when InvoicePrint is
        // given the register's tables.
        reg->openTables();
        EXPECT_TRUE(reg->Table1.locate(QStringLiteral("KOD"), QString::fromLatin1(h.kod), false, false));
        InvoicePrint print(context, h.foreign ? InvoiceKind::foreignCurrency() : InvoiceKind::domestic(), reg->Table1,
                           reg->Table2);
        Report report(dialogs, context.printer, work.path());
        EXPECT_TRUE(print.prepare(report, QStringLiteral("Számla")));
        // The number contains a slash, so 2026-00001/BSZ becomes 2026-00001_BSZ.pdf; the EUR
        // invoice's /DEV number keeps its file apart.
        const QString pdf = work.file(QString::fromLatin1(h.number).replace('/', '_') + QStringLiteral(".pdf"));
        EXPECT_TRUE(report.exportPdf(pdf));
        return pdfText(pdf);
    }

    // The list of issued invoices as its window makes it.
    QString issuedList()
    {
        // Built without a parent, it selects the issued list, loads that list's template and binds
        // the datasets under the names the template uses before exporting.
        Tnyomtatasok lists(context, nullptr);
        lists.select(Tnyomtatasok::List::Issued);
        lists.Table1.open();
        Report &report = lists.frreport;
        EXPECT_TRUE(report.loadFromFile(Tnyomtatasok::templateName(Tnyomtatasok::List::Issued)));
        report.setMasterDataset(QStringLiteral("frDBDataSet1"), &lists.tmszkifej);
        report.addDataset(QStringLiteral("Table1"), &lists.Table1);
        const QString pdf = work.file(QStringLiteral("szamlak.pdf"));
        EXPECT_TRUE(report.exportPdf(pdf));
        return pdfText(pdf);
    }
};

} // namespace

TEST_F(FiguresAgree, PrintListExportAndOnlineDataGiveTheSameFigures)
{
    // Built once, before the loop, from the stored invoices.
    const QString list = issuedList();
    // The domestic range covers invoices 00001 to 00003 with type BSZ. The DEV run covers only
    // 00001, the single foreign invoice.
    const Outcome domestic = exportRange(Mode::ByNumber, "2026-00001", "2026-00003", "BSZ", target("BSZ.xml"));
    ASSERT_EQ(domestic.status, Status::Done) << domestic.message.toStdString();
    const Outcome foreign = exportRange(Mode::ByNumber, "2026-00001", "2026-00001", "DEV", target("DEV.xml"));
    ASSERT_EQ(foreign.status, Status::Done) << foreign.message.toStdString();
    EXPECT_EQ(schemaErrors(target("BSZ.xml")), QString());
    EXPECT_EQ(schemaErrors(target("DEV.xml")), QString());
    // The audit lines are joined with the domestic file first, matching the order of kInvoices.
    const QStringList audit = fileLines(target("BSZ.xml")) + fileLines(target("DEV.xml"));

    // Domestic only, to check the list's grand total: 6804.69 + 1412.59 − 6804.69 = 1412.59 net,
    // 161.40 VAT and 1575.00 payable, since the storno cancels the first invoice.
    double listNet = 0, listVat = 0, listPayable = 0;
    for (const HandInvoice &h : kInvoices) {
        SCOPED_TRACE(h.what);
        const QString number = QString::fromLatin1(h.number);

        // The printed invoice: its number, every line, every rate and the totals.
        const QString paper = printed(h);
        // The delivery date is formatted the way the print shows dates.
        QStringList onPaper{number, formatDate(QDate::fromString(QString::fromLatin1(h.delivery), Qt::ISODate))};
        for (const HandLine &line : h.lines)
            onPaper << unitPrice(line.price) << shown(line.printed.net)
                    << shown(line.printed.vat) << shown(line.printed.gross);
        // Rate rows are matched as one "net vat gross" string, which relies on pdfText collapsing
        // the columns.
        for (const HandRate &rate : h.rates)
            onPaper << QStringLiteral("%1 %2 %3").arg(shown(rate.printed.net), shown(rate.printed.vat), shown(rate.printed.gross));
        onPaper << QStringLiteral("%1 %2 %3").arg(shown(h.total.net), shown(h.total.vat), shown(h.total.gross));
        // A foreign invoice also prints its totals in forints.
        if (h.foreign)
            onPaper << QStringLiteral("%1 %2 %3").arg(shown(h.totalForints.net), shown(h.totalForints.vat),
                                                      shown(h.totalForints.gross));
        // For the cash invoice this is 1,575.00, not the 1,573.99 gross.
        onPaper << shown(h.payable);
        if (h.storno[0])
            onPaper << QStringLiteral("Ez a 2026-00001/BSZ számla stornója");
        for (const QString &text : onPaper)
            EXPECT_TRUE(paper.contains(text)) << "print: " << text.toStdString() << "\n" << paper.toStdString();
        // The buyer must be the one copied at issue, not the renamed customer.
        EXPECT_FALSE(paper.contains(QStringLiteral("Kovács Kft."))) << "the buyer as issued";

        // The list of issued invoices (domestic): the number and the row's figures.
        if (!h.foreign) {
            EXPECT_TRUE(list.contains(number)) << number.toStdString() << "\n" << list.toStdString();
            // A list row shows net, VAT and payable, for example 1,412.59 161.40 1,575.00 for the
            // cash invoice.
            EXPECT_TRUE(list.contains(QStringLiteral("%1 %2 %3").arg(shown(h.total.net), shown(h.total.vat), shown(h.payable))))
                << list.toStdString();
            listNet += h.total.net;
            listVat += h.total.vat;
            listPayable += h.payable;
        }

        // The audit export: the number, each line and each rate's group in forints, the totals.
        QStringList exported{QStringLiteral("<szlasorszam>%1</szlasorszam>").arg(number),
                             QStringLiteral("<teljdatum>%1</teljdatum>").arg(QString::fromLatin1(h.delivery))};
        // The audit file gives lines in forints; for the EUR invoice these are 2998.96 and
        // 7805.77, not the EUR figures.
        for (const HandLine &line : h.lines)
            exported << QStringLiteral("<nettoar>%1</nettoar>").arg(auditAmount(line.forints.net))
                     << QStringLiteral("<adoertek>%1</adoertek>").arg(auditAmount(line.forints.vat))
                     << QStringLiteral("<bruttoar>%1</bruttoar>").arg(auditAmount(line.forints.gross));
        if (h.storno[0])
            exported << QStringLiteral("<eredeti_sorszam>2026-00001/BSZ</eredeti_sorszam>");
        // rates is kept highest first, so walking it backwards gives the export's order 5, 25, 27.
        for (auto rate = h.rates.rbegin(); rate != h.rates.rend(); ++rate)   // groups in ascending rate
            exported << QStringLiteral("<nettoar>%1</nettoar>").arg(auditAmount(rate->forints.net))
                     << QStringLiteral("<adokulcs>%1</adokulcs>").arg(rate->rate)
                     << QStringLiteral("<adoertek>%1</adoertek>").arg(auditAmount(rate->forints.vat))
                     << QStringLiteral("<bruttoar>%1</bruttoar>").arg(auditAmount(rate->forints.gross));
        exported << QStringLiteral("<nettoarossz>%1</nettoarossz>").arg(auditAmount(h.totalForints.net))
                 << QStringLiteral("<afaertekossz>%1</afaertekossz>").arg(auditAmount(h.totalForints.vat))
                 << QStringLiteral("<bruttoarossz>%1</bruttoarossz>").arg(auditAmount(h.totalForints.gross));
        // exported is built in the order the file is expected to hold its values.
        EXPECT_TRUE(inOrder(audit, exported));

        // The online invoice data.
        const online::InvoiceDataDocument data = online::buildInvoiceData(
            context.db, context.settings,
            {h.foreign ? online::InvoiceSource::Foreign : online::InvoiceSource::Domestic, QString::fromLatin1(h.kod)});
        const QByteArray &xml = data.xml;
        const online::SchemaResult checked = online::checkInvoiceData(xml);
        // Each document must pass the online schema before its values are compared.
        EXPECT_TRUE(checked.valid) << checked.errors.join('\n').toStdString();
        EXPECT_EQ(data.number, number);
        // Exactly one delivery date, the hand-given one, which is also the original's date for the
        // storno.
        EXPECT_EQ(valuesOf(xml, QStringLiteral("invoiceDeliveryDate")), QStringList{QString::fromLatin1(h.delivery)});
        QStringList lineNet, lineVat, lineNetHuf, rateNet, rateVat, rateGrossHuf;
        // Line and rate amounts are in the invoice's currency; only the ...HUF elements are in
        // forints.
        for (const HandLine &line : h.lines) {
            lineNet << onlineAmount(line.printed.net);
            lineVat << onlineAmount(line.printed.vat);
            lineNetHuf << onlineAmount(line.forints.net);
        }
        for (const HandRate &rate : h.rates) {
            rateNet << onlineAmount(rate.printed.net);
            rateVat << onlineAmount(rate.printed.vat);
            rateGrossHuf << onlineAmount(rate.forints.gross);
        }
        EXPECT_EQ(valuesOf(xml, QStringLiteral("lineNetAmount")), lineNet);
        EXPECT_EQ(valuesOf(xml, QStringLiteral("lineVatAmount")), lineVat);
        EXPECT_EQ(valuesOf(xml, QStringLiteral("lineNetAmountHUF")), lineNetHuf);
        EXPECT_EQ(valuesOf(xml, QStringLiteral("vatRateNetAmount")), rateNet);
        EXPECT_EQ(valuesOf(xml, QStringLiteral("vatRateVatAmount")), rateVat);
        EXPECT_EQ(valuesOf(xml, QStringLiteral("vatRateGrossAmountHUF")), rateGrossHuf);
        EXPECT_EQ(valuesOf(xml, QStringLiteral("invoiceNetAmount")), QStringList{onlineAmount(h.total.net)});
        // For the EUR invoice this is 2918.01, the sum of the rounded line VAT in forints.
        EXPECT_EQ(valuesOf(xml, QStringLiteral("invoiceVatAmountHUF")), QStringList{onlineAmount(h.totalForints.vat)});
        // The gross element carries the payable amount, so cash rounding shows here as 1575.00.
        EXPECT_EQ(valuesOf(xml, QStringLiteral("invoiceGrossAmount")), QStringList{onlineAmount(h.payable)});
        EXPECT_FALSE(xml.contains("Kovács Kft.")) << "the buyer as issued";
        if (h.storno[0]) {
            EXPECT_EQ(data.originalNumber, QStringLiteral("2026-00001/BSZ"));
        }
    }
    // The list's total adds the figures its rows show.
    EXPECT_TRUE(list.contains(QStringLiteral("%1 %2 %3").arg(shown(listNet), shown(listVat), shown(listPayable))))
        << list.toStdString();
}
