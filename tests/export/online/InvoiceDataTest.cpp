/*
 * Tests that build the online invoice data XML from invoices stored in a temporary working
 * database. SetUp creates one seller and four customers: a domestic company, a private person, an
 * Austrian company and a Swiss company. store() writes an invoice's header and lines the way the
 * editor would, computing the gross total with invoicerules::totals. It also copies the customer's
 * master data onto the header. build() then passes the source and short number to
 * buildInvoiceData. Each document is validated with xmllint and compared, element by element,
 * through valuesOf. An invoice must be stored before it is built, and an original must be stored
 * before any storno of it.
 */
#include "data/DatabaseFile.h"
#include "data/SystemSettings.h"
#include "export/online/InvoiceData.h"
#include "export/online/InvoiceDataWriter.h"
#include "invoicing/InvoiceRules.h"
#include "support/TempWorkDir.h"

#include <QFile>
#include <QLocale>
#include <QMap>
#include <QProcess>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <clocale>
#include <functional>
#include <vector>

using namespace online;

namespace {

// One invoice line. Quantity, price and rate feed both the invoicerules totals and the line table,
// so the stored gross always matches the stored lines.
struct LineRow {
    QString name;
    double quantity;
    double price;
    double rate;
    QString unit = QStringLiteral("db");
    // An empty case is written as SQL NULL. A 0 % line with no case comes out as TAM.
    QString vatCase = {};   // afa_eset as issued
};

// One stored invoice; the gross total is stored as the editor computes it.
struct InvoiceRow {
    // The short number. The stored long number appends "/BSZ" for a domestic invoice and "/DEV"
    // for a foreign one, so 2024-00001 becomes "2024-00001/BSZ".
    QString kod;
    // Selects the table pair: mszkifej/mktet for Domestic, mszkifej_deviza/mktet_deviza otherwise.
    // The same short number can therefore be stored once in each pair.
    InvoiceSource source = InvoiceSource::Domestic;
    std::vector<LineRow> lines;
    // The default is the domestic company customer created in SetUp.
    QString avkod = QStringLiteral("00001");
    QString fizmod = QStringLiteral("Átutalás");
    // The short number of the invoice this one reverses. When it is empty, the invoice is reported
    // as CREATE.
    QString storno = {};
    QString currency = QStringLiteral("HUF");
    double rate = 1;
    // Only with this on, and a payment method beginning with 'K', is the total computed as cash.
    bool cashRoundingOn = false;
    // An empty value is stored as NULL. The document then takes the country from the customer
    // master.
    QString country = {};   // r_orszagkod as issued
};

// Every value of the elements of one local name, in document order.
QStringList valuesOf(const QByteArray &xml, const QString &name)
{
    QStringList values;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        reader.readNext();
        // Only the local name is compared, so namespace prefixes make no difference.
        // readElementText also gathers the text of child elements and leaves the reader at the
        // matching end element.
        if (reader.isStartElement() && reader.name() == name)
            values << reader.readElementText(QXmlStreamReader::IncludeChildElements);
    }
    // The list is empty when the element never occurs. The tests expect an empty list to assert
    // that an element is absent.
    return values;
}

// A database with a seller, three customers (domestic, private, in another member state)
// and the invoices a test stores; documents are checked with xmllint against the schema
// kept in the repository.
class InvoiceDataTest : public ::testing::Test {
protected:
    // Holds the working database and the invoice.xml written for xmllint.
    TempWorkDir work{false};
    Database db;
    // Passed to every buildInvoiceData call. SetUp fills in only BANK.
    SystemSettings settings;

    void SetUp() override
    {
        // Amounts must keep their decimal point whatever the desktop's language.
        QLocale::setDefault(QLocale(QLocale::Hungarian, QLocale::Hungary));
        // The C runtime is set as well as Qt, so formatting through either path would show a
        // decimal comma. If the system lacks this locale, setlocale fails and the C locale stays
        // in effect.
        std::setlocale(LC_NUMERIC, "hu_HU.UTF-8");
        // Every later exec depends on this database being open.
        databasefile::openWorkingDatabase(db, work.path());
        // The tax number 12345678-2-13 yields taxpayerId 12345678, vatCode 2 and countyCode 13,
        // the first of each pair in the first case. TULAJDONOS keeps a trailing space, and the
        // expected supplierName is "Próba Kft.".
        db.exec(QStringLiteral(
            "INSERT INTO system (AKTEV, ADOSZAM, TULAJDONOS, TULAJDON1, IRSZAM, VAROS, CIM, r_cimnev, r_jelleg, "
            "r_hazszam) VALUES ('2024', '12345678-2-13', 'Próba ', 'Kft.', '1011', 'Budapest', 'Fő utca 1.', 'Fő', "
            "'utca', '1')"));
        // Only the account number "11773016-11111111" is expected in supplierBankAccountNumber,
        // not the bank's name in front of it.
        settings.BANK = QStringLiteral("OTP 11773016-11111111");
        // A domestic company whose tax number gives vatCode 1 and countyCode 41. Its address is
        // split into street name and kind.
        customer(QStringLiteral("00001"), QStringLiteral("Vevő Bt."), QStringLiteral("87654321-1-41"),
                 QStringLiteral("6720"), QStringLiteral("Szeged"), QStringLiteral("Kárász"), QStringLiteral("utca"));
        // No tax number, so invoices to this customer are reported as PRIVATE_PERSON.
        customer(QStringLiteral("00002"), QStringLiteral("Kiss Anna"), QString(), QStringLiteral("2000"),
                 QStringLiteral("Szentendre"), QStringLiteral("Duna"), QStringLiteral("korzó"));
        // A community VAT number with an unsplit CIM address, which is expected to go out as
        // additionalAddressDetail. No country is stored; the expected AT comes from the tax
        // number.
        db.exec(QStringLiteral("INSERT INTO ugyfelek (KOD, NEV1, ADOSZAM, IRSZAM, VAROS, CIM) VALUES "
                               "('00003', 'Kunde GmbH', 'ATU12345678', '1010', 'Wien', 'Stephansplatz 1')"));
        // The only customer with orszagkod set. An invoice stored without r_orszagkod falls back
        // to this CH.
        db.exec(QStringLiteral("INSERT INTO ugyfelek (KOD, NEV1, ADOSZAM, IRSZAM, VAROS, CIM, orszagkod) VALUES "
                               "('00004', 'Kunde AG', 'CHE-123.456.789', '8001', 'Zürich', 'Bahnhofstrasse 1', 'CH')"));
    }

    void TearDown() override
    {
        // Restores the C locale so the Hungarian locale does not leak into tests that run
        // afterwards.
        QLocale::setDefault(QLocale::c());
        std::setlocale(LC_NUMERIC, "C");
    }

    // Fills the split address columns; the house number is always '5'. AVCIM stays empty for these
    // customers.
    void customer(const QString &kod, const QString &name, const QString &taxNumber, const QString &postalCode,
                  const QString &city, const QString &street, const QString &kind)
    {
        // The values bind in order to the seven placeholders.
        db.exec(QStringLiteral("INSERT INTO ugyfelek (KOD, NEV1, ADOSZAM, IRSZAM, VAROS, r_cimnev, r_jelleg, r_hazszam) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, '5')"),
                {kod, name, taxNumber, postalCode, city, street, kind});
    }

    // Writes one invoice. Nothing is rolled back between calls, so within one test each stored
    // number must be new in its table.
    void store(const InvoiceRow &row)
    {
        const bool domestic = row.source == InvoiceSource::Domestic;
        const QString header = domestic ? QStringLiteral("mszkifej") : QStringLiteral("mszkifej_deviza");
        const QString lines = domestic ? QStringLiteral("mktet") : QStringLiteral("mktet_deviza");
        QVector<invoicerules::Line> sums;
        for (const LineRow &line : row.lines)
            sums.push_back({line.quantity, line.price, line.rate});
        // Example: "Készpénz" with cashRoundingOn gives 1001 net + 270.27 VAT, so a gross of
        // 1270.00 instead of 1271.27. "Átutalás" never counts as cash.
        const bool cash = row.cashRoundingOn && row.fizmod.startsWith(QLatin1Char('K'));
        const double gross = invoicerules::totals(sums, cash).gross;
        // Every invoice gets the same dates: issued 2024-03-05, delivered 2024-03-04, due
        // 2024-03-20. These appear in the expected date elements.
        db.exec(QStringLiteral("INSERT INTO %1 (KOD, kod_hosszu, DATUM, TELJ_DAT, FIZ_HAT, FIZMOD, STORNO, AVKOD, "
                               "DEVIZAKOD, ARFOLYAM, MINDOSSZESEN, r_orszagkod) VALUES (?, ?, '2024-03-05 00:00:00', "
                               "'2024-03-04 00:00:00', '2024-03-20 00:00:00', ?, ?, ?, ?, ?, ?, ?)")
                    .arg(header),
                {row.kod, row.kod + (domestic ? QStringLiteral("/BSZ") : QStringLiteral("/DEV")), row.fizmod, row.storno,
                 row.avkod, row.currency, row.rate, gross, row.country.isEmpty() ? QVariant() : QVariant(row.country)});
        // The editor copies the customer's data onto the invoice at issue.
        db.exec(QStringLiteral("UPDATE %1 SET (AVNEV1, AVNEV2, AVADOSZAM, AVIRSZAM, AVVAROS, AVCIM, r_irszam, r_varos, "
                               "r_cimnev, r_jelleg, r_hazszam) = (SELECT NEV1, NEV2, ADOSZAM, IRSZAM, VAROS, CIM, "
                               "r_irszam, r_varos, r_cimnev, r_jelleg, r_hazszam FROM ugyfelek WHERE ugyfelek.KOD = ?1) "
                               "WHERE KOD = ?2 AND EXISTS (SELECT 1 FROM ugyfelek WHERE ugyfelek.KOD = ?1)")
                    .arg(header),
                {row.avkod, row.kod});
        // The lines repeat only the invoice's KOD, so they belong to the header in the same table
        // pair.
        for (const LineRow &line : row.lines)
            db.exec(QStringLiteral("INSERT INTO %1 (KOD, NEV, KESZLET, MEGYSEG, EGYSEGAR, AFA, afa_eset) "
                                   "VALUES (?, ?, ?, ?, ?, ?, ?)")
                        .arg(lines),
                    {row.kod, line.name, line.quantity, line.unit, line.price, line.rate,
                     line.vatCase.isEmpty() ? QVariant() : QVariant(line.vatCase)});
    }

    // Builds the document from the source and the short number alone. The other fields of the row
    // matter only to store().
    InvoiceDataDocument build(const InvoiceRow &row)
    {
        return buildInvoiceData(db, settings, {row.source, row.kod});
    }

    // xmllint's verdict on the document: empty when the schema accepts it.
    QString schemaErrors(const QByteArray &xml)
    {
        // The same file is overwritten for every document, which is why Truncate is used.
        const QString path = work.file(QStringLiteral("invoice.xml"));
        QFile file(path);
        // A short write counts as a failure, because xmllint would otherwise judge a cut-off
        // document.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(xml) != xml.size())
            return QStringLiteral("cannot write ") + path;
        file.close();
        QProcess xmllint;
        // ONLINE_SCHEMA_DIR is a string macro joined at compile time with the schema's file name.
        xmllint.start(QStringLiteral("xmllint"),
                      {QStringLiteral("--noout"), QStringLiteral("--schema"),
                       QStringLiteral(ONLINE_SCHEMA_DIR "/invoiceData.xsd"), path});
        // The wait is limited to 60 seconds, so a hung xmllint returns an error text instead of
        // stopping the test.
        if (!xmllint.waitForFinished(60000))
            return QStringLiteral("xmllint did not finish");
        // xmllint writes its verdict to standard error, even when the document validates.
        const QString output = QString::fromUtf8(xmllint.readAllStandardError());
        // A document passes only if the exit code is 0 and the output says it validates. Otherwise
        // the whole output is returned, so the failed EXPECT shows xmllint's messages.
        return xmllint.exitCode() == 0 && output.contains(QLatin1String("validates")) ? QString() : output;
    }
};

// Net 3 × 1234.56 = 3703.68, VAT 27 % = 999.9936, shown as 999.99, gross 4703.67.
const LineRow kScrews{QStringLiteral("Csavar"), 3, 1234.56, 27};
const LineRow kBooks{QStringLiteral("Könyv"), 2, 1500, 5};

// The stored original of the storno case.
const InvoiceRow kReversed{QStringLiteral("2024-00010"), InvoiceSource::Domestic,
                           {{QStringLiteral("Csavar"), 2, 100, 27}, {QStringLiteral("Könyv"), 1, 50, 5}}};

} // namespace

// One invoice of each kind, its document checked against the schema and against amounts
// worked out by hand: lines, the rows per rate and the totals, in the currency and in forints.
TEST_F(InvoiceDataTest, KindsOfInvoices)
{
    // One invoice, the operation and original number its document must report, and the exact value
    // lists of chosen elements.
    struct Case {
        const char *kind;
        InvoiceRow invoice;
        QString operation;
        QString original;
        // An empty list asserts that the element does not appear at all.
        QMap<QString, QStringList> expected;   // element name: every value in document order
    };
    using L = QStringList;
    // The EUR case reuses 2024-00001 because it is stored in the foreign tables. In the exempt
    // case, the 27 % summary row comes before the TAM row, hence "100.00" then "1000.00". The
    // storno's lineNumberReference starts at 3 because its original has two lines.
    const Case cases[] = {
        {"27 % and 5 %",
         {QStringLiteral("2024-00001"), InvoiceSource::Domestic, {kScrews, kBooks}},
         "CREATE",
         {},
         {{"invoiceNumber", L{"2024-00001/BSZ"}},
          {"invoiceIssueDate", L{"2024-03-05"}},
          {"invoiceDeliveryDate", L{"2024-03-04"}},
          {"paymentDate", L{"2024-03-20"}},
          {"paymentMethod", L{"TRANSFER"}},
          {"taxpayerId", L{"12345678", "87654321"}},
          {"vatCode", L{"2", "1"}},
          {"countyCode", L{"13", "41"}},
          {"supplierName", L{"Próba Kft."}},
          {"supplierBankAccountNumber", L{"11773016-11111111"}},
          {"customerVatStatus", L{"DOMESTIC"}},
          {"customerName", L{"Vevő Bt."}},
          {"streetName", L{"Fő", "Kárász"}},
          {"currencyCode", L{"HUF"}},
          {"exchangeRate", L{"1"}},
          {"unitOfMeasure", L{"PIECE", "PIECE"}},
          {"unitPrice", L{"1234.56", "1500"}},
          {"lineNetAmount", L{"3703.68", "3000.00"}},
          {"lineNetAmountHUF", L{"3703.68", "3000.00"}},
          {"lineVatAmount", L{"999.99", "150.00"}},
          {"lineGrossAmountNormal", L{"4703.67", "3150.00"}},
          {"vatPercentage", L{"0.27", "0.05", "0.27", "0.05"}},
          {"vatRateNetAmount", L{"3703.68", "3000.00"}},
          {"vatRateVatAmount", L{"999.99", "150.00"}},
          {"vatRateVatAmountHUF", L{"999.99", "150.00"}},
          {"vatRateGrossAmount", L{"4703.67", "3150.00"}},
          {"invoiceNetAmount", L{"6703.68"}},
          {"invoiceVatAmount", L{"1149.99"}},
          {"invoiceGrossAmount", L{"7853.67"}},
          {"invoiceGrossAmountHUF", L{"7853.67"}},
          {"invoiceReference", L{}}}},
        {"a 0 % line, exempt",
         {QStringLiteral("2024-00002"), InvoiceSource::Domestic,
          {{QStringLiteral("Tankönyv"), 4, 250, 0}, {QStringLiteral("Toll"), 1, 100, 27}}},
         "CREATE",
         {},
         {{"vatPercentage", L{"0.27", "0.27"}},
          {"case", L{"TAM", "TAM"}},
          {"reason", L{"Tárgyi adómentes (Áfa tv. 85–87. §)", "Tárgyi adómentes (Áfa tv. 85–87. §)"}},
          {"lineVatAmount", L{"0.00", "27.00"}},
          {"lineGrossAmountNormal", L{"1000.00", "127.00"}},
          {"vatRateNetAmount", L{"100.00", "1000.00"}},
          {"vatRateVatAmount", L{"27.00", "0.00"}},
          {"invoiceNetAmount", L{"1100.00"}},
          {"invoiceVatAmount", L{"27.00"}},
          {"invoiceGrossAmount", L{"1127.00"}}}},
        {"cash, rounded to 5 forints",
         {QStringLiteral("2024-00003"), InvoiceSource::Domestic, {{QStringLiteral("Munkadíj"), 1, 1001, 27, "óra"}},
          QStringLiteral("00001"), QStringLiteral("Készpénz"), {}, QStringLiteral("HUF"), 1, true},
         "CREATE",
         {},
         {{"paymentMethod", L{"CASH"}},
          {"unitOfMeasure", L{"HOUR"}},
          {"lineVatAmount", L{"270.27"}},
          {"lineGrossAmountNormal", L{"1271.27"}},
          {"vatRateGrossAmount", L{"1271.27"}},
          {"invoiceNetAmount", L{"1001.00"}},
          {"invoiceVatAmount", L{"270.27"}},
          {"invoiceGrossAmount", L{"1270.00"}},
          {"invoiceGrossAmountHUF", L{"1270.00"}}}},
        {"cash, made while rounding was off",
         {QStringLiteral("2024-00004"), InvoiceSource::Domestic, {{QStringLiteral("Munkadíj"), 1, 1001, 27, "óra"}},
          QStringLiteral("00001"), QStringLiteral("Készpénz")},
         "CREATE",
         {},
         {{"invoiceGrossAmount", L{"1271.27"}}}},
        {"EUR at 385.5, buyer in another member state",
         {QStringLiteral("2024-00001"), InvoiceSource::Foreign,
          {{QStringLiteral("Alkatrész"), 2, 10.2, 27, "kg"}, {QStringLiteral("Szerviz"), 1, 80, 5, "alkalom"}},
          QStringLiteral("00003"), QStringLiteral("Átutalás"), {}, QStringLiteral("EUR"), 385.5},
         "CREATE",
         {},
         {{"invoiceNumber", L{"2024-00001/DEV"}},
          {"currencyCode", L{"EUR"}},
          {"exchangeRate", L{"385.5"}},
          {"customerVatStatus", L{"OTHER"}},
          {"communityVatNumber", L{"ATU12345678"}},
          {"countryCode", L{"HU", "AT"}},
          {"additionalAddressDetail", L{"Stephansplatz 1"}},
          {"unitOfMeasure", L{"KILOGRAM", "OWN"}},
          {"unitOfMeasureOwn", L{"alkalom"}},
          {"unitPrice", L{"10.2", "80"}},
          {"unitPriceHUF", L{"3932.1", "30840"}},
          {"lineNetAmount", L{"20.40", "80.00"}},
          {"lineNetAmountHUF", L{"7864.20", "30840.00"}},
          {"lineVatAmount", L{"5.51", "4.00"}},
          // the printed VAT converted: 5.51 × 385.5 = 2,124.105
          {"lineVatAmountHUF", L{"2124.11", "1542.00"}},
          {"lineGrossAmountNormal", L{"25.91", "84.00"}},
          {"lineGrossAmountNormalHUF", L{"9988.31", "32382.00"}},
          {"vatRateNetAmount", L{"20.40", "80.00"}},
          {"vatRateNetAmountHUF", L{"7864.20", "30840.00"}},
          {"vatRateVatAmount", L{"5.51", "4.00"}},
          {"vatRateVatAmountHUF", L{"2124.11", "1542.00"}},
          {"vatRateGrossAmountHUF", L{"9988.31", "32382.00"}},
          {"invoiceNetAmount", L{"100.40"}},
          {"invoiceNetAmountHUF", L{"38704.20"}},
          {"invoiceVatAmount", L{"9.51"}},
          {"invoiceVatAmountHUF", L{"3666.11"}},
          {"invoiceGrossAmount", L{"109.91"}},
          {"invoiceGrossAmountHUF", L{"42370.31"}}}},
        {"storno",
         {QStringLiteral("2024-00011"), InvoiceSource::Domestic,
          {{QStringLiteral("Csavar"), -2, 100, 27}, {QStringLiteral("Könyv"), -1, 50, 5}}, QStringLiteral("00001"),
          QStringLiteral("Átutalás"), QStringLiteral("2024-00010")},
         "STORNO",
         "2024-00010/BSZ",
         {{"originalInvoiceNumber", L{"2024-00010/BSZ"}},
          {"modifyWithoutMaster", L{"false"}},
          {"modificationIndex", L{"1"}},
          {"lineNumber", L{"1", "2"}},
          {"lineNumberReference", L{"3", "4"}},
          {"lineOperation", L{"CREATE", "CREATE"}},
          {"quantity", L{"-2", "-1"}},
          {"lineNetAmount", L{"-200.00", "-50.00"}},
          {"lineVatAmount", L{"-54.00", "-2.50"}},
          {"vatRateNetAmount", L{"-200.00", "-50.00"}},
          {"vatRateGrossAmountHUF", L{"-254.00", "-52.50"}},
          {"invoiceNetAmount", L{"-250.00"}},
          {"invoiceVatAmount", L{"-56.50"}},
          {"invoiceGrossAmount", L{"-306.50"}}}},
        {"private buyer",
         {QStringLiteral("2024-00005"), InvoiceSource::Domestic, {{QStringLiteral("Ajándék"), 1, 1000, 27}},
          QStringLiteral("00002"), QStringLiteral("Bankkártya")},
         "CREATE",
         {},
         {{"customerVatStatus", L{"PRIVATE_PERSON"}},
          {"customerVatData", L{}},
          {"customerName", L{}},
          {"customerAddress", L{}},
          {"paymentMethod", L{"CARD"}},
          {"invoiceGrossAmount", L{"1270.00"}}}},
    };
    // Stored once, before the loop, so that the storno case finds 2024-00010 as its original.
    store(kReversed);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        // All cases share one database. The storno case relies on kReversed being stored, and the
        // others rely on distinct numbers.
        store(c.invoice);
        const InvoiceDataDocument document = build(c.invoice);
        // The whole XML is printed on failure, next to xmllint's messages.
        EXPECT_EQ(schemaErrors(document.xml), QString()) << document.xml.constData();
        // The number the builder returns must equal the first invoiceNumber element in its own
        // XML.
        EXPECT_EQ(document.number, valuesOf(document.xml, QStringLiteral("invoiceNumber")).value(0));
        EXPECT_EQ(document.operation, c.operation);
        EXPECT_EQ(document.originalNumber, c.original);
        // original.number holds the short number of the reversed invoice, while originalNumber
        // holds the reported long one.
        EXPECT_EQ(document.original.number, c.original.isEmpty() ? QString() : kReversed.kod);
        // Only the elements named in the case are checked. Others may take any value the schema
        // allows.
        for (auto it = c.expected.cbegin(); it != c.expected.cend(); ++it)
            EXPECT_EQ(valuesOf(document.xml, it.key()), it.value()) << it.key().toStdString();
    }
}

// Each VAT case of a line without VAT goes out with its element, case and reason, in the
// line and in a summary row of its own; the buyer's country is the one the invoice was
// issued with (the master's for an invoice issued before countries were kept).
TEST_F(InvoiceDataTest, VatCasesAndTheBuyersCountry)
{
    struct Case {
        const char *kind;
        InvoiceRow invoice;
        QMap<QString, QStringList> expected;
        // Counts of vatExemption and vatOutOfScope elements: one for each affected line plus one
        // for each summary row.
        int exemptions = 0, outOfScope = 0; // vatExemption and vatOutOfScope elements
    };
    using L = QStringList;
    // Every line is one unit at 100, so each net amount is 100.00, and a 27 % line adds 27.00 VAT.
    const auto line = [](const char *name, double rate, const char *vatCase) {
        return LineRow{QString::fromUtf8(name), 1, 100, rate, QStringLiteral("db"), QString::fromLatin1(vatCase)};
    };
    const QString kbaet = QStringLiteral("Adómentes Közösségen belüli termékértékesítés (Áfa tv. 89. §)");
    const QString eam = QStringLiteral("Adómentes termékexport harmadik országba (Áfa tv. 98. §)");
    // In the services case, there is one vatExemption each for the TAM line and its row. The six
    // vatOutOfScope are the ATK, EUFAD37 and HO lines and their three rows.
    const Case cases[] = {
        {"intra-community supply to an EU company",
         {QStringLiteral("2024-00021"), InvoiceSource::Foreign, {line("Alkatrész", 0, "KBAET")}, QStringLiteral("00003"),
          QStringLiteral("Átutalás"), {}, QStringLiteral("EUR"), 400, false, QStringLiteral("AT")},
         {{"customerVatStatus", L{"OTHER"}},
          {"communityVatNumber", L{"ATU12345678"}},
          {"countryCode", L{"HU", "AT"}},
          {"case", L{"KBAET", "KBAET"}},
          {"reason", L{kbaet, kbaet}},
          {"invoiceVatAmount", L{"0.00"}}},
         2},
        {"export to a buyer outside the EU",
         {QStringLiteral("2024-00022"), InvoiceSource::Foreign, {line("Gép", 0, "EAM")}, QStringLiteral("00004"),
          QStringLiteral("Átutalás"), {}, QStringLiteral("EUR"), 400, false, QStringLiteral("CH")},
         {{"customerVatStatus", L{"OTHER"}},
          {"thirdStateTaxId", L{"CHE-123.456.789"}},
          {"countryCode", L{"HU", "CH"}},
          {"case", L{"EAM", "EAM"}},
          {"reason", L{eam, eam}}},
         2},
        {"issued before countries were kept: the master's",
         {QStringLiteral("2024-00023"), InvoiceSource::Foreign, {line("Gép", 0, "EAM")}, QStringLiteral("00004"),
          QStringLiteral("Átutalás"), {}, QStringLiteral("EUR"), 400},
         {{"countryCode", L{"HU", "CH"}}},
         2},
        {"services outside the scope, one summary row per case",
         {QStringLiteral("2024-00024"), InvoiceSource::Domestic,
          {line("Tanácsadás", 0, "EUFAD37"), line("Szerviz", 0, "HO"), line("Kártérítés", 0, "ATK"),
           line("Toll", 27, ""), line("Tankönyv", 0, "")},
          QStringLiteral("00003")},
         {{"case", L{"EUFAD37", "HO", "ATK", "TAM", "TAM", "ATK", "EUFAD37", "HO"}},
          {"vatPercentage", L{"0.27", "0.27"}},
          {"vatRateNetAmount", L{"100.00", "100.00", "100.00", "100.00", "100.00"}},
          {"invoiceNetAmount", L{"500.00"}},
          {"invoiceVatAmount", L{"27.00"}}},
         2,
         6},
        {"seller exempt as a whole",
         {QStringLiteral("2024-00025"), InvoiceSource::Domestic, {line("Óra", 0, "AAM")}},
         {{"case", L{"AAM", "AAM"}},
          {"reason", L{"Alanyi adómentes (Áfa tv. XIII. fejezet)", "Alanyi adómentes (Áfa tv. XIII. fejezet)"}}},
         2},
        {"domestic reverse charge",
         {QStringLiteral("2024-00026"), InvoiceSource::Domestic, {line("Sitt", 0, "FAD"), line("Toll", 27, "KBAET")}},
         {{"vatDomesticReverseCharge", L{"true", "true"}},
          {"vatPercentage", L{"0.27", "0.27"}}, // a case left on a taxed line counts for nothing
          {"customerVatStatus", L{"DOMESTIC"}}}},
    };
    // These invoices also share one database, so their numbers 2024-00021 to 2024-00026 must
    // differ.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        store(c.invoice);
        const InvoiceDataDocument document = build(c.invoice);
        EXPECT_EQ(schemaErrors(document.xml), QString()) << document.xml.constData();
        for (auto it = c.expected.cbegin(); it != c.expected.cend(); ++it)
            EXPECT_EQ(valuesOf(document.xml, it.key()), it.value()) << it.key().toStdString();
        // Counted with valuesOf, so a missing element gives 0, not an error.
        EXPECT_EQ(valuesOf(document.xml, QStringLiteral("vatExemption")).size(), c.exemptions);
        EXPECT_EQ(valuesOf(document.xml, QStringLiteral("vatOutOfScope")).size(), c.outOfScope);
    }

    // The buyer of a domestic reverse charge must have a Hungarian tax number.
    const InvoiceRow toPrivate{QStringLiteral("2024-00027"), InvoiceSource::Domestic, {line("Sitt", 0, "FAD")},
                               QStringLiteral("00002")};
    // Customer 00002 has no tax number, which is what makes the reverse charge impossible.
    store(toPrivate);
    // Only a UserError satisfies the test. Any other exception escapes, and gtest reports it as a
    // failure.
    try {
        build(toPrivate);
        ADD_FAILURE() << "no error";
    } catch (const UserError &error) {
        // The message must contain the Hungarian phrase for reverse charge.
        EXPECT_TRUE(error.message().contains(QStringLiteral("fordított adózású"))) << error.message().toStdString();
    }
}

// A storno of a storno gives the first invoice back: the authority counts both as modifications
// of that invoice, numbered in turn, their lines continuing its lines.
TEST_F(InvoiceDataTest, StornoOfStornoModifiesTheFirstInvoice)
{
    // The first invoice: net 250.00, VAT 56.50, gross 306.50.
    store(kReversed);
    InvoiceRow storno{QStringLiteral("2024-00011"), InvoiceSource::Domestic,
                      {{QStringLiteral("Csavar"), -2, 100, 27}, {QStringLiteral("Könyv"), -1, 50, 5}}};
    storno.storno = kReversed.kod;
    store(storno);
    // It has the original's positive lines, so it undoes the first storno.
    InvoiceRow again{QStringLiteral("2024-00012"), InvoiceSource::Domestic, kReversed.lines};
    again.storno = storno.kod;
    store(again);

    // The document for the second storno is reported as a MODIFY of the first invoice, not of the
    // storno it reverses.
    const InvoiceDataDocument document = build(again);
    EXPECT_EQ(schemaErrors(document.xml), QString());
    EXPECT_EQ(document.operation, QStringLiteral("MODIFY"));
    EXPECT_EQ(document.originalNumber, QStringLiteral("2024-00010/BSZ"));
    EXPECT_EQ(document.original.number, kReversed.kod);
    // The first storno was modification 1, so this one is 2.
    EXPECT_EQ(valuesOf(document.xml, QStringLiteral("modificationIndex")), QStringList{QStringLiteral("2")});
    // Two lines in the original and two in the first storno come before these, so the references
    // are 5 and 6.
    EXPECT_EQ(valuesOf(document.xml, QStringLiteral("lineNumberReference")),
              (QStringList{QStringLiteral("5"), QStringLiteral("6")}));
    // 200 + 54 + 50 + 2.50 = 306.50, the first invoice's gross again.
    EXPECT_EQ(valuesOf(document.xml, QStringLiteral("invoiceGrossAmount")), QStringList{QStringLiteral("306.50")});
}

// The buyer reported is the one the invoice was issued to, after the customer's record was
// edited; a storno reports its original's delivery date; an invoice converted without a long
// number, and a storno of it, go with the number the register gives a new invoice.
TEST_F(InvoiceDataTest, IssuedBuyerDeliveryDateAndConvertedNumber)
{
    store(kReversed);
    InvoiceRow storno{QStringLiteral("2024-00011"), InvoiceSource::Domestic, {{QStringLiteral("Csavar"), -2, 100, 27}}};
    storno.storno = kReversed.kod;
    store(storno);
    // Removes the stored long number from the original. The expected number afterwards is still
    // 2024-00010/BSZ.
    db.exec(QStringLiteral("UPDATE mszkifej SET kod_hosszu = NULL WHERE KOD = ?"), {kReversed.kod});
    // Changes only the storno's own delivery date. Its document is expected to keep the original's
    // 2024-03-04.
    db.exec(QStringLiteral("UPDATE mszkifej SET TELJ_DAT = '2024-03-10 00:00:00' WHERE KOD = ?"), {storno.kod});
    // Edits the master after issue. The documents must still show the name and tax number copied
    // onto the invoice by store().
    db.exec(QStringLiteral("UPDATE ugyfelek SET NEV1 = 'Kovács Kft.', ADOSZAM = '11111111-2-42' WHERE KOD = '00001'"));

    const InvoiceDataDocument original = build(kReversed);
    EXPECT_EQ(schemaErrors(original.xml), QString());
    EXPECT_EQ(original.number, QStringLiteral("2024-00010/BSZ"));
    EXPECT_EQ(valuesOf(original.xml, QStringLiteral("customerName")), QStringList{QStringLiteral("Vevő Bt.")});
    EXPECT_EQ(valuesOf(original.xml, QStringLiteral("taxpayerId")),
              (QStringList{QStringLiteral("12345678"), QStringLiteral("87654321")}));
    // The storno's originalNumber must be the long number even though the original's stored one
    // was cleared.
    const InvoiceDataDocument reversal = build(storno);
    EXPECT_EQ(schemaErrors(reversal.xml), QString());
    EXPECT_EQ(reversal.originalNumber, QStringLiteral("2024-00010/BSZ"));
    EXPECT_EQ(valuesOf(reversal.xml, QStringLiteral("invoiceDeliveryDate")), QStringList{QStringLiteral("2024-03-04")});
}

// A customer no longer in the master is reported with the buyer data kept on the invoice.
TEST_F(InvoiceDataTest, BuyerKeptOnTheInvoiceWhenTheMasterHasNone)
{
    // Customer 09999 does not exist. The EXISTS guard in store() therefore copies nothing, and the
    // buyer columns must be set below.
    InvoiceRow row{QStringLiteral("2024-00030"), InvoiceSource::Domestic, {kScrews}, QStringLiteral("09999")};
    store(row);
    // The split address columns are emptied, so the address has to come from AVIRSZAM, AVVAROS and
    // AVCIM. AVCIM is expected as additionalAddressDetail.
    db.exec(QStringLiteral("UPDATE mszkifej SET AVADOSZAM = '11223344-2-05', AVNEV1 = 'Régi', AVNEV2 = 'Vevő Kft.', "
                           "AVIRSZAM = '3525', AVVAROS = 'Miskolc', AVCIM = 'Széchenyi u. 2.', r_irszam = '', "
                           "r_varos = '', r_cimnev = '', r_jelleg = '' WHERE KOD = ?"),
            {row.kod});
    const InvoiceDataDocument document = build(row);
    EXPECT_EQ(schemaErrors(document.xml), QString());
    // customerName is AVNEV1 and AVNEV2 joined with a space. The first value of each pair is the
    // seller's.
    const QList<QPair<QString, QStringList>> expected = {
        {QStringLiteral("taxpayerId"), {QStringLiteral("12345678"), QStringLiteral("11223344")}},
        {QStringLiteral("customerName"), {QStringLiteral("Régi Vevő Kft.")}},
        {QStringLiteral("postalCode"), {QStringLiteral("1011"), QStringLiteral("3525")}},
        {QStringLiteral("city"), {QStringLiteral("Budapest"), QStringLiteral("Miskolc")}},
        {QStringLiteral("additionalAddressDetail"), {QStringLiteral("Széchenyi u. 2.")}},
    };
    // Each element is reported on its own if it fails, with its name attached.
    for (const auto &[name, values] : expected)
        EXPECT_EQ(valuesOf(document.xml, name), values) << name.toStdString();
}

// Data that cannot make a valid document is refused with Hungarian words naming the invoice
// and what is wrong.
TEST_F(InvoiceDataTest, MissingDataIsNamed)
{
    struct Case {
        const char *what;
        // Runs on the row before store(), so the broken data is what gets written and totalled.
        std::function<void(InvoiceRow &)> spoil;   // before the invoice is stored
        // Run after store() to change what was stored. An empty string means no change.
        QString sql;                                // after it is stored
        // Every fragment must appear in the error message; their order is not checked.
        QStringList fragments;
    };
    // Leaves the row as it is, for cases whose damage comes from sql.
    const auto keep = [](InvoiceRow &) {};
    // The rate case expects the line's 1-based position and its name in Hungarian quotes. The tax
    // number case expects the mistyped value echoed back.
    const Case cases[] = {
        {"seller without tax number", keep, QStringLiteral("UPDATE system SET ADOSZAM = ''"),
         {QStringLiteral("2024-00020/BSZ"), QStringLiteral("hiányzik az eladó adószáma"),
          QStringLiteral("program működésének beállítása")}},
        {"no lines", [](InvoiceRow &row) { row.lines.clear(); }, {},
         {QStringLiteral("2024-00020/BSZ"), QStringLiteral("nincs tétele")}},
        {"rate no longer valid", [](InvoiceRow &row) { row.lines[0].rate = 15; }, {},
         {QStringLiteral("1. tétel („Csavar”)"), QStringLiteral("15 %")}},
        {"line without name", [](InvoiceRow &row) { row.lines[0].name = QStringLiteral("  "); }, {},
         {QStringLiteral("1. tételnek nincs megnevezése")}},
        {"foreign currency without rate",
         [](InvoiceRow &row) {
             row.source = InvoiceSource::Foreign;
             row.currency = QStringLiteral("EUR");
             row.rate = 0;
         },
         {},
         {QStringLiteral("2024-00020/DEV"), QStringLiteral("árfolyam")}},
        {"company buyer without address", keep,
         QStringLiteral("UPDATE mszkifej SET AVIRSZAM = '', r_irszam = '', r_cimnev = '', AVCIM = ''"),
         {QStringLiteral("hiányzik a vevő irányítószáma"), QStringLiteral("hiányzik a vevő címe"),
          QStringLiteral("ügyféltörzsben")}},
        {"buyer's tax number mistyped", keep,
         QStringLiteral("UPDATE mszkifej SET AVADOSZAM = '8765432-1-41'"),
         {QStringLiteral("8765432-1-41"), QStringLiteral("nem 8 vagy 11 jegyű")}},
        {"storno of an invoice not stored", [](InvoiceRow &row) { row.storno = QStringLiteral("2023-00999"); }, {},
         {QStringLiteral("2024-00020/BSZ"), QStringLiteral("stornózott 2023-00999 számla nem található")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Every case stores 2024-00020 again, which depends on the previous case's rows not
        // remaining.
        Transaction undo(db);   // each case on the fixture's data
        // A valid invoice by default: one kScrews line to the domestic customer 00001.
        InvoiceRow row{QStringLiteral("2024-00020"), InvoiceSource::Domestic, {kScrews}};
        c.spoil(row);
        store(row);
        // The UPDATE has no WHERE clause that singles out this invoice. It relies on the fixture's
        // data plus this one invoice.
        if (!c.sql.isEmpty())
            db.exec(c.sql);
        try {
            // build() must throw before returning, so reaching the next line is itself the
            // failure.
            build(row);
            ADD_FAILURE() << "no error";
        } catch (const UserError &error) {
            for (const QString &fragment : c.fragments)
                EXPECT_TRUE(error.message().contains(fragment)) << error.message().toStdString();
        }
    }
    try {
        // Asks for a number that was never stored, in a database that has no invoices at all after
        // the rollbacks.
        buildInvoiceData(db, settings, {InvoiceSource::Domestic, QStringLiteral("2099-00001")});
        ADD_FAILURE() << "no error";
    } catch (const UserError &error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("2099-00001 számla nem található"))) << error.message().toStdString();
    }
}

// Classifies a typed tax number without a database. The cases cover empty input, Hungarian forms
// with or without dashes or a prefix, invalid forms, and foreign numbers.
TEST(InvoiceDataRules, BuyerByTaxNumber)
{
    using Kind = BuyerStatus::Kind;
    // The expected kind, the normalised id, and the country it implies.
    struct Case {
        const char *typed;
        Kind kind;
        const char *id;        // taxpayerId, or the foreign id
        const char *country;
    };
    // Blanks count as empty. Spaces are removed from community numbers, and EL maps to GR. A
    // third-state id keeps its punctuation and reports HU. An invalid number keeps the text as
    // typed.
    const Case cases[] = {
        {"", Kind::PrivatePerson, "", "HU"},
        {"  ", Kind::PrivatePerson, "", "HU"},
        {"12345678-2-41", Kind::Domestic, "12345678", "HU"},
        {"12345678241", Kind::Domestic, "12345678", "HU"},
        {"12345678", Kind::Domestic, "12345678", "HU"},
        {"HU12345678", Kind::Domestic, "12345678", "HU"},
        {"12345678-9-41", Kind::Invalid, "12345678-9-41", "HU"},   // VAT code 1 to 5 only
        {"1234567-2-41", Kind::Invalid, "1234567-2-41", "HU"},
        {"ATU12345678", Kind::Community, "ATU12345678", "AT"},
        {"DE 123 456 789", Kind::Community, "DE123456789", "DE"},
        {"EL123456789", Kind::Community, "EL123456789", "GR"},
        {"CHE-123.456.789", Kind::ThirdState, "CHE-123.456.789", "HU"},
    };
    for (const Case &c : cases) {
        const BuyerStatus status = buyerStatus(QString::fromUtf8(c.typed));
        EXPECT_EQ(status.kind, c.kind) << c.typed;
        // A Domestic id is read from the split taxpayerId, and every other kind from foreignId.
        // This includes Invalid and PrivatePerson, where the expected value is the typed text or
        // empty.
        const QString id = c.kind == Kind::Domestic ? status.domestic.taxpayerId : status.foreignId;
        EXPECT_EQ(id, QString::fromUtf8(c.id)) << c.typed;
        EXPECT_EQ(status.countryCode, QString::fromUtf8(c.country)) << c.typed;
    }
    // The dashed form splits into taxpayerId, vatCode and countyCode; the test checks the last
    // two.
    const auto split = hungarianTaxNumber(QStringLiteral("12345678-2-41"));
    // ASSERT stops the test here, so the dereferences below never touch an empty result.
    ASSERT_TRUE(split);
    EXPECT_EQ(split->vatCode, QStringLiteral("2"));
    EXPECT_EQ(split->countyCode, QStringLiteral("41"));
}

TEST(InvoiceDataRules, PaymentMethods)
{
    // Upper- and lower-case Átutalás both give TRANSFER, and both Bankkártya and Kártya give CARD.
    // An unknown method gives OTHER, while an empty one gives a null string.
    const QList<QPair<QString, QString>> cases = {
        {QStringLiteral("Átutalás"), QStringLiteral("TRANSFER")}, {QStringLiteral("átutalás"), QStringLiteral("TRANSFER")},
        {QStringLiteral("Készpénz"), QStringLiteral("CASH")},     {QStringLiteral("Bankkártya"), QStringLiteral("CARD")},
        {QStringLiteral("Kártya"), QStringLiteral("CARD")},       {QStringLiteral("Csekk"), QStringLiteral("OTHER")},
        {QStringLiteral(""), QString()},
    };
    // Structured bindings unpack each pair. The stored text is printed on failure.
    for (const auto &[stored, method] : cases)
        EXPECT_EQ(paymentMethod(stored), method) << stored.toStdString();
}
