/*
 * End-to-end tests of navexport::Exporter over the fixture's database. Each test fills the tables
 * and runs an export. It then checks the Outcome's status and message, validates the file with
 * xmllint, and checks its lines and what the export directory holds afterwards. Failures are
 * forced by a file-size limit, a directory at the target path, a small mounted disk and a killed
 * child process. The child is this same test binary, restarted with a gtest filter and an
 * environment variable naming its target. One test checks that the exporter's built-in schema
 * equals the authority's file.
 */
#include "ExportFixture.h"
#include "export/SchemaCheck.h"
#include "support/SmallDisk.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>

#include <functional>

#include <sys/resource.h>
#include <csignal>

using navexport::Mode;
using navexport::Outcome;
using Status = navexport::Outcome::Status;

namespace {

// Where the killed export of a child process writes.
constexpr char kChildTarget[] = "EXPORT_GYERMEK_CEL";

// Element starts that no case may produce; each case's own absent prefixes are checked together
// with these.
const QStringList kNeverWritten = {"<gyujto_szla_csoport", "<eloleg", "<besorszam", "<kibocsato_bankszla",
                                   "<befogado_bankszla", "<afa_tartalom"};

// True as soon as one line begins with prefix; an empty list gives false.
bool containsPrefix(const QStringList &lines, const QString &prefix)
{
    for (const QString &line : lines)
        if (line.startsWith(prefix))
            return true;
    return false;
}

} // namespace

// One invoice of each kind the edge cases name, written alone; every file passes the
// authority's schema, holds the lines expected in their order, and none of the elements
// the schema would refuse empty.
TEST_F(ExportFixture, InvoiceCases)
{
    using Lines = std::vector<LineRow>;
    // One export per case: prepare fills the tables, then the three lists are checked with
    // inOrder, together and containsPrefix.
    const struct Case {
        const char *name;
        std::function<void(ExportFixture &)> prepare;
        QString typeCode;
        QStringList expected;     // in this order
        QStringList together;     // one right after the other
        QStringList absent;       // no line begins so
    } cases[] = {
        {"two 27% lines",
         [](ExportFixture &f) {
             // Nets of 200 and 50 give VAT of 54 and 13.5, and a single 27% group of 250, 67.5 and
             // 317.5.
             f.invoice({.kod = "2016-00001", .lines = Lines{{"Csavar", 2, 100, 27}, {"Anya", 1, 50, 27}}});
         },
         "BSZ",
         {"<szlasorszam>2016-00001/BSZ</szlasorszam>", "<szlatipus>1</szlatipus>", "<szladatum>2016-01-15</szladatum>",
          "<teljdatum>2016-01-15</teljdatum>", "<szamlakibocsato>", "<adoszam>12345678-2-13</adoszam>",
          "<nev>Próba Kft.</nev>", "<vevo>", "<adoszam>87654321-1-41</adoszam>", "<nev>Vevő Bt.</nev>",
          "<termek_szolgaltatas_tetelek>", "<termeknev>Csavar</termeknev>", "<menny>2</menny>",
          "<mertekegys>db</mertekegys>", "<nettoar>200</nettoar>", "<nettoegysar>100</nettoegysar>",
          "<adokulcs>27</adokulcs>", "<adoertek>54</adoertek>", "<bruttoar>254</bruttoar>",
          "</termek_szolgaltatas_tetelek>", "<termek_szolgaltatas_tetelek>", "<termeknev>Anya</termeknev>",
          "<nettoar>50</nettoar>", "<nettoegysar>50</nettoegysar>", "<adoertek>13.5</adoertek>",
          "<bruttoar>63.5</bruttoar>", "<zaradekok>", "<fiz_hatarido>2016-02-15</fiz_hatarido>",
          "<fiz_mod>Átutalás</fiz_mod>", "<penznem>HUF</penznem>",
          "<szla_forma>papír alapon továbbított számla</szla_forma>", "<osszesites>"},
         {"<afarovat>", "<nettoar>250</nettoar>", "<adokulcs>27</adokulcs>", "<adoertek>67.5</adoertek>",
          "<bruttoar>317.5</bruttoar>", "</afarovat>", "", "<vegosszeg>", "<nettoarossz>250</nettoarossz>",
          "<afaertekossz>67.5</afaertekossz>", "<bruttoarossz>317.5</bruttoarossz>", "</vegosszeg>"},
         {"<modosito_szla>", "<kisadozo>", "<egyeni_vallalkozo>", "<kozv_szolgaltatas>", "<ford_ado>"}},
        {"storno with negative sums",
         [](ExportFixture &f) {
             // Negative quantities make every line, group and total negative; the groups still
             // come out in rate order, 5% before 27%.
             f.invoice({.kod = "2016-00002", .lines = Lines{{"Csavar", -2, 100, 27}, {"Könyv", -1, 50, 5}},
                        .storno = "2016-00001"});
         },
         "BSZ",
         {"<szlatipus>3</szlatipus>", "<nettoar>-200</nettoar>", "<adoertek>-54</adoertek>",
          "</termek_szolgaltatas_tetelek>", "<modosito_szla>", "<eredeti_sorszam>2016-00001/BSZ</eredeti_sorszam>",
          "</modosito_szla>", "<zaradekok>", "<afarovat>", "<nettoar>-50</nettoar>", "<adokulcs>5</adokulcs>",
          "<adoertek>-2.5</adoertek>", "<bruttoar>-52.5</bruttoar>", "<afarovat>", "<nettoar>-200</nettoar>",
          "<adokulcs>27</adokulcs>", "<nettoarossz>-250</nettoarossz>", "<afaertekossz>-56.5</afaertekossz>",
          "<bruttoarossz>-306.5</bruttoarossz>"},
         {},
         {}},
        {"0% lines only",
         [](ExportFixture &f) {
             // 30000 + 2 × 1.5 = 30003 in one 0% group with VAT 0; no 27% rate may appear
             // anywhere.
             f.invoice({.kod = "2016-00003", .lines = Lines{{"Tanfolyam", 1, 30000, 0}, {"Jegyzet", 2, 1.5, 0}}});
         },
         "BSZ",
         {},
         {"<afarovat>", "<nettoar>30003</nettoar>", "<adokulcs>0</adokulcs>", "<adoertek>0</adoertek>",
          "<bruttoar>30003</bruttoar>", "</afarovat>", "", "<vegosszeg>", "<nettoarossz>30003</nettoarossz>",
          "<afaertekossz>0</afaertekossz>", "<bruttoarossz>30003</bruttoarossz>"},
         {"<adokulcs>27</adokulcs>"}},
        {"a 25% line has its group",
         [](ExportFixture &f) {
             // The 25% rate gets an afarovat block of its own, written before the 27% one.
             f.invoice({.kod = "2016-00004", .lines = Lines{{"Régi kulcs", 1, 100, 25}, {"Csavar", 1, 10, 27}}});
         },
         "BSZ",
         {"<adokulcs>25</adokulcs>", "<adoertek>25</adoertek>", "<bruttoar>125</bruttoar>"},
         {"<osszesites>", "", "<afarovat>", "<nettoar>100</nettoar>", "<adokulcs>25</adokulcs>",
          "<adoertek>25</adoertek>", "<bruttoar>125</bruttoar>", "</afarovat>", "", "<afarovat>",
          "<nettoar>10</nettoar>", "<adokulcs>27</adokulcs>", "<adoertek>2.7</adoertek>", "<bruttoar>12.7</bruttoar>",
          "</afarovat>", "", "<vegosszeg>", "<nettoarossz>110</nettoarossz>", "<afaertekossz>27.7</afaertekossz>",
          "<bruttoarossz>137.7</bruttoarossz>"},
         {}},
        {"a weight of three decimals",
         [](ExportFixture &f) { f.invoice({.kod = "2016-00005", .lines = Lines{{"Pulykamell", 6.612, 1990, 18, "kg"}}}); },
         "BSZ",
         {"<menny>6.61</menny>", "<mertekegys>kg</mertekegys>", "<nettoar>13157.88</nettoar>",
          "<nettoegysar>1990</nettoegysar>", "<adokulcs>18</adokulcs>", "<adoertek>2368.42</adoertek>",
          "<bruttoar>15526.3</bruttoar>"},
         {"<afarovat>", "<nettoar>13157.88</nettoar>", "<adokulcs>18</adokulcs>", "<adoertek>2368.42</adoertek>",
          "<bruttoar>15526.3</bruttoar>", "</afarovat>"},
         {}},
        {"foreign currency at rate 300",
         [](ExportFixture &f) {
             // A price of 10 at rate 300 becomes 3000 for both net and unit price, with 810 VAT
             // and 3810 gross, all written as HUF.
             f.invoice({.kod = "2016-00005", .lines = Lines{{"Service", 1, 10, 27}}, .arfolyam = 300,
                        .table = "mszkifej_deviza", .lineTable = "mktet_deviza"});
         },
         "DEV",
         {"<menny>1</menny>", "<nettoar>3000</nettoar>", "<nettoegysar>3000</nettoegysar>", "<adoertek>810</adoertek>",
          "<bruttoar>3810</bruttoar>", "<penznem>HUF</penznem>", "<nettoarossz>3000</nettoarossz>",
          "<bruttoarossz>3810</bruttoarossz>"},
         {},
         {}},
        {"sole trader and small taxpayer, intermediated service",
         [](ExportFixture &f) {
             // These flags hold only for this case because settings are reset before each one.
             // They add kisadozo and the sole trader elements to the issuer, and potlNkell 1 marks
             // the line.
             f.context.settings.kisadozo = true;
             f.context.settings.vallalkozo = true;
             f.context.settings.nyilv_szam = "ET-123456";
             f.invoice({.kod = "2016-00006", .potlNkell = 1});
         },
         "BSZ",
         {"<mertekegys>db</mertekegys>", "<kozv_szolgaltatas>true</kozv_szolgaltatas>", "<nettoar>200</nettoar>"},
         {"<szamlakibocsato>", "<adoszam>12345678-2-13</adoszam>", "<kisadozo>true</kisadozo>", "<nev>Próba Kft.</nev>",
          "<cim>", "<iranyitoszam>1011</iranyitoszam>", "<telepules>Budapest</telepules>",
          "<kozterulet_neve>Fő</kozterulet_neve>", "<kozterulet_jellege>utca</kozterulet_jellege>",
          "<hazszam>1</hazszam>", "</cim>", "<egyeni_vallalkozo>true</egyeni_vallalkozo>",
          "<ev_nyilv_tart_szam>ET-123456</ev_nyilv_tart_szam>", "<ev_neve>Próba Kft.</ev_neve>", "</szamlakibocsato>"},
         {}},
        {"full customer address; a customer without tax number and optional parts",
         [](ExportFixture &f) {
             // Empty optional parts are left out: the together list expects </cim> straight after
             // the street name. The &, < and > in the name are escaped.
             f.customer("00002", "Kis & Nagy <Bt>", "", {"1011", "Budapest", "", "Fő", "", "", "", "", "", ""});
             f.invoice({.kod = "2016-00007"});
             // 2016-00007 keeps the default buyer 00001, whose ten address parts are all written.
             f.invoice({.kod = "2016-00008", .avkod = "00002"});
         },
         "BSZ",
         {"<cim>", "<iranyitoszam>6720</iranyitoszam>", "<telepules>Szeged</telepules>", "<kerulet>II.</kerulet>",
          "<kozterulet_neve>Kárász</kozterulet_neve>", "<kozterulet_jellege>utca</kozterulet_jellege>",
          "<hazszam>5</hazszam>", "<epulet>A</epulet>", "<lepcsohaz>2</lepcsohaz>", "<szint>3</szint>",
          "<ajto>12</ajto>", "</cim>"},
         {"<vevo>", "<nev>Kis &amp; Nagy &lt;Bt&gt;</nev>", "<cim>", "<iranyitoszam>1011</iranyitoszam>",
          "<telepules>Budapest</telepules>", "<kozterulet_neve>Fő</kozterulet_neve>", "</cim>", "</vevo>"},
         {}},
        {"customer by the exact code; without one, the buyer stored on the invoice",
         [](ExportFixture &f) {
             // Neither 00001 nor 00012 equals avkod "0001" as text, so the stored buyer stays; an
             // empty avkod keeps it too.
             f.customer("00012", "Hasonló Kft.", "11111111-1-11", {"1011", "Budapest", "", "Fő", "", "", "", "", "", ""});
             f.invoice({.kod = "2016-00009", .avkod = "0001"});
             f.invoice({.kod = "2016-00010", .avkod = ""});
         },
         "BSZ",
         {"<szlasorszam>2016-00009/BSZ</szlasorszam>", "<vevo>", "<nev>Tárolt Vevő</nev>",
          "<iranyitoszam>1111</iranyitoszam>", "<telepules>Tárolthely</telepules>",
          "<kozterulet_neve>Tárolt utca</kozterulet_neve>", "<szlasorszam>2016-00010/BSZ</szlasorszam>",
          "<nev>Tárolt Vevő</nev>"},
         {},
         {"<nev>Hasonló Kft.</nev>", "<nev>Vevő Bt.</nev>"}},
    };

    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Only mszkifej and mktet are emptied before each case; customers added by earlier cases
        // remain.
        context.db.exec(QStringLiteral("DELETE FROM mszkifej"));
        context.db.exec(QStringLiteral("DELETE FROM mktet"));
        // Keeps settings changed by one case from reaching the next.
        context.settings = {};
        c.prepare(*this);
        // Each type writes its default file name, so the DEV case writes and validates
        // nav_export_DEV.xml.
        const QString path = target(navexport::defaultFileName(c.typeCode));
        // The number range 2016-00001 to 2016-00010 covers every code the cases use.
        const Outcome outcome = exportRange(Mode::ByNumber, "2016-00001", "2016-00010", c.typeCode, path);
        ASSERT_EQ(outcome.status, Status::Done) << outcome.message.toStdString();
        EXPECT_EQ(outcome.message, QStringLiteral("Az export file elkészült."));
        EXPECT_EQ(schemaErrors(path), QString());
        const QStringList lines = fileLines(path);
        // The quantity is printed with two decimals, but the net uses the stored value: 6.612 ×
        // 1990 = 13157.88, not 6.61 × 1990 = 13153.9. The 18% VAT of 2368.4184 is written as
        // 2368.42.
        EXPECT_TRUE(inOrder(lines, c.expected));
        EXPECT_TRUE(together(lines, c.together));
        // Checks this case's absent prefixes together with the shared never-written list.
        for (const QString &prefix : c.absent + kNeverWritten)
            EXPECT_FALSE(containsPrefix(lines, prefix)) << prefix.toStdString();
    }
}

// The header block, the order of the invoices and the closing line; a date range of
// January selects the invoices issued in January, a time of day included.
TEST_F(ExportFixture, DateRangeSelectsJanuaryInStoredOrder)
{
    // Inserted out of number order; the export keeps the stored order, so 2016-00004 is written
    // first.
    invoice({.kod = "2016-00004", .datum = "2016-01-31 18:30:00"});
    invoice({.kod = "2016-00001", .datum = "2015-12-31 00:00:00"});
    invoice({.kod = "2016-00002", .datum = "2016-01-01 00:00:00"});
    invoice({.kod = "2016-00003", .datum = "2016-02-01 00:00:00"});
    // January selects 00004, issued on the 31st at 18:30, since the time of day does not push it
    // out. It also selects 00002 of the 1st, while 00001 (31 December) and 00003 (1 February) fall
    // outside.
    const Outcome outcome = exportRange(Mode::ByDate, "2016.01.01", "2016.01.31");
    ASSERT_EQ(outcome.status, Status::Done) << outcome.message.toStdString();
    EXPECT_EQ(outcome.invoices, 2);
    EXPECT_EQ(schemaErrors(target()), QString());
    const QStringList lines = fileLines(target());
    // The first nine lines are the header. kezdo and zaro take the first and last invoice written,
    // so kezdo_ido 2016-01-31 is later than zaro_ido 2016-01-01.
    EXPECT_EQ(lines.mid(0, 9),
              (QStringList{"<?xml version=\"1.0\" encoding=\"utf-8\" ?>",
                           "<szamlak xmlns=\"http://schemas.nav.gov.hu/2013/szamla\"",
                           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">",
                           "<export_datuma>2016-03-01</export_datuma>", "<export_szla_db>2</export_szla_db>",
                           "<kezdo_ido>2016-01-31</kezdo_ido>", "<zaro_ido>2016-01-01</zaro_ido>",
                           "<kezdo_szla_szam>2016-00004/BSZ</kezdo_szla_szam>",
                           "<zaro_szla_szam>2016-00002/BSZ</zaro_szla_szam>"}));
    EXPECT_EQ(lines.filter(QStringLiteral("<szlasorszam>")),
              (QStringList{"<szlasorszam>2016-00004/BSZ</szlasorszam>", "<szlasorszam>2016-00002/BSZ</szlasorszam>"}));
    EXPECT_EQ(lines.last(), QStringLiteral("</szamlak>"));
    // The first invoice starts at index 9, right after the header, and its fejlec element is
    // indented by one space.
    EXPECT_EQ(lines.at(9), QStringLiteral("<szamla>"));
    EXPECT_EQ(lines.at(10), QStringLiteral(" <fejlec>"));
}

// An empty selection writes no file in either mode: the message, and an earlier export
// of the same name stays as it was.
TEST_F(ExportFixture, EmptySelectionWritesNoFile)
{
    invoice({.kod = "2016-00001"});
    writeOldExport();
    // Both modes give the same result, since neither the 2017 dates nor the 2017 numbers match the
    // stored 2016 invoice.
    for (const Outcome &outcome : {exportRange(Mode::ByDate, "2017.01.01", "2017.01.31"),
                                   exportNumbers("2017-00001", "2017-00010")}) {
        EXPECT_EQ(outcome.status, Status::NoInvoice);
        EXPECT_EQ(outcome.message, QStringLiteral("Nincs egyetlen számla sem ami megfelene a paramétereknek"));
    }
    // The old file is unchanged and no temporary file is left beside it.
    EXPECT_EQ(contents(target()), QByteArray("régi export"));
    EXPECT_EQ(exportDirectory(), QStringList{"nav_export_BSZ.xml"});
}

// Data the schema cannot take: nothing replaces the earlier export, no temporary file is
// left, and the message names what to mend and where.
TEST_F(ExportFixture, DataProblemsNameWhatToMend)
{
    const struct {
        const char *name;
        std::function<void(ExportFixture &)> prepare;
        Status status;
        QStringList mentioned;
    } cases[] = {
        {"customer without street name",
         [](ExportFixture &f) {
             f.customer("00003", "Utcátlan Kft.", "", {"1011", "Budapest", "", "", "", "", "", "", "", ""});
             f.invoice({.kod = "2016-00001", .avkod = "00003"});
             f.invoice({.kod = "2016-00002", .avkod = "00003"});
         },
         Status::DataProblems,
         {"„00003” kódú ügyfél (Utcátlan Kft.)", "hiányzik a közterület neve", "2016-00001/BSZ, 2016-00002/BSZ",
          "„Ügyfelek címadatainak feltöltése a NAV export cím adatmezőbe”"}},
        {"line without unit, invoice without lines, short tax number",
         [](ExportFixture &f) {
             // "1234" has four characters, below the 8–20 the message names. The invoice
             // 2016-00002 has no item line, and 2016-00001's only line has an empty unit.
             f.customer("00004", "Rövid Kft.", "1234", {"1011", "Budapest", "", "Fő", "", "", "", "", "", ""});
             f.invoice({.kod = "2016-00001", .lines = {{"Csavar", 1, 10, 27, ""}}});
             f.invoice({.kod = "2016-00002", .avkod = "00004", .lines = {}});
         },
         Status::DataProblems,
         {"A(z) 2016-00001/BSZ számla 1. tétele („Csavar”): hiányzik a mennyiségi egység",
          "A(z) 2016-00002/BSZ számla: a számlának nincs tétele", "az adószám („1234”) nem 8–20 karakter hosszú"}},
        {"issuer without tax number, an amount of thirteen digits",
         [](ExportFixture &f) {
             f.context.db.exec("UPDATE system SET ADOSZAM = ''");
             // 1e12 has thirteen digits before the point, one more than the schema's amount type
             // allows.
             f.invoice({.kod = "2016-00001", .lines = {{"Erőmű", 1, 1e12, 27}}});
         },
         Status::DataProblems,
         {"A számlakibocsátó: hiányzik az adószám", "„program működésének beállítása”",
          "a nettó érték („1000000000000”) nem fér el"}},
        {"a control character in an item's name",
         [](ExportFixture &f) { f.invoice({.kod = "2016-00001", .lines = {{QString("Cs\x01var"), 1, 10, 27, "db"}}}); },
         Status::DataProblems,
         {"A(z) 2016-00001/BSZ számla 1. tétele („Cs\x01var”)", "a megnevezés („Cs?var”) vezérlőkaraktert (kód: 1)",
          "(számla: 2016-00001/BSZ)"}},
        {"bytes that are no UTF-8 in a customer's name and street",
         [](ExportFixture &f) {
             // The later UPDATE stores raw bytes through CAST, so reading them back does not give
             // valid UTF-8. The message shows U+FFFD in their place and names the character
             // position.
             f.customer("00005", "Kovács Kft.", "12345678-2-13", {"1011", "Budapest", "", "Fő", "", "", "", "", "", ""});
             // "Kovács" and "Fő" as an earlier edition stored them: one byte per letter
             f.context.db.exec("UPDATE ugyfelek SET NEV1 = CAST(X'4B6F76E16373' AS TEXT), "
                               "r_cimnev = CAST(X'46F5' AS TEXT) WHERE KOD = '00005'");
             f.invoice({.kod = "2016-00001", .avkod = "00005"});
         },
         Status::DataProblems,
         {"„00005” kódú ügyfél", "a név („Kov\uFFFDcs”) érvénytelen, nem UTF-8 kódolású bájtot tartalmaz a(z) 4. karakter helyén",
          "a közterület neve („F\uFFFD”) érvénytelen, nem UTF-8", "(számla: 2016-00001/BSZ)"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        context.db.exec(QStringLiteral("DELETE FROM mszkifej"));
        context.db.exec(QStringLiteral("DELETE FROM mktet"));
        // The third case blanks the issuer's tax number, so restoring it first keeps every other
        // case to its own problems.
        context.db.exec(QStringLiteral("UPDATE system SET ADOSZAM = '12345678-2-13'"));
        // Rewritten each round, so the comparison at the end shows that this round left it alone.
        writeOldExport();
        c.prepare(*this);
        const Outcome outcome = exportNumbers("2016-00001", "2016-00010");
        EXPECT_EQ(outcome.status, c.status);
        // Each listed fragment must occur somewhere in the message; on failure the whole message
        // is printed.
        for (const QString &text : c.mentioned)
            EXPECT_TRUE(outcome.message.contains(text)) << text.toStdString() << "\n" << outcome.message.toStdString();
        EXPECT_EQ(contents(target()), QByteArray("régi export"));
        EXPECT_EQ(exportDirectory(), QStringList{"nav_export_BSZ.xml"});
    }
}

// A file that cannot be written to the end, or not moved into place, leaves an earlier
// export untouched and no temporary file behind.
TEST_F(ExportFixture, FailedWriteKeepsTheEarlierFile)
{
    // Enough invoices for the file to pass the 64 KiB limit set below.
    invoices(200);
    writeOldExport();

    // The file may not grow past 64 KiB: the write fails half-way (as on a full disk).
    std::signal(SIGXFSZ, SIG_IGN);
    // With SIGXFSZ ignored, a write past RLIMIT_FSIZE fails with EFBIG instead of the signal
    // ending the test process. The current limit is saved so it can be restored.
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit limited = saved;
    limited.rlim_cur = 64 * 1024;
    setrlimit(RLIMIT_FSIZE, &limited);
    const Outcome full = exportNumbers("2016-00001", "2016-00200");
    // Restored straight after the export, before the checks, so later writes in this test run
    // without the limit.
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_EQ(full.status, Status::WriteFailed);
    EXPECT_TRUE(full.message.startsWith(QStringLiteral("Az export fájl nem írható:"))) << full.message.toStdString();
    // Neither replaced nor accompanied by a temporary file.
    EXPECT_EQ(contents(target()), QByteArray("régi export"));
    EXPECT_EQ(exportDirectory(), QStringList{"nav_export_BSZ.xml"});

    // A directory stands where the file should go.
    ASSERT_TRUE(QDir(work.file("ki")).mkdir("mappa.xml"));
    // The file is written but cannot be moved onto the directory mappa.xml. exportDirectory lists
    // files only, so the directory itself is not counted.
    const Outcome blocked = exportRange(Mode::ByNumber, "2016-00001", "2016-00200", "BSZ", target("mappa.xml"));
    EXPECT_EQ(blocked.status, Status::WriteFailed);
    EXPECT_TRUE(blocked.message.contains(QStringLiteral("nem tehető a helyére"))) << blocked.message.toStdString();
    EXPECT_EQ(exportDirectory(), QStringList{"nav_export_BSZ.xml"});

    // The same export without the limit replaces the earlier file.
    const Outcome done = exportNumbers("2016-00001", "2016-00200");
    // The same range without the limit replaces the earlier file, which is then still the only
    // file in the directory.
    EXPECT_EQ(done.status, Status::Done) << done.message.toStdString();
    EXPECT_EQ(schemaErrors(target()), QString());
    EXPECT_EQ(exportDirectory(), QStringList{"nav_export_BSZ.xml"});
}

// A full disk is named as such; neither the earlier file nor a temporary one is touched.
TEST_F(ExportFixture, FullDiskIsNamedAsFull)
{
    // A 64 KiB disk; where it cannot be mounted, the test is skipped rather than failed.
    SmallDisk disk(64 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << SmallDisk::kNoMount;
    invoices(300);
    QFile earlier(disk.file(QStringLiteral("nav_export_BSZ.xml")));
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("régi export");
    earlier.close();
    // The target lies on the small disk, so the write fails for lack of space rather than because
    // of a size limit.
    const Outcome full = exportRange(Mode::ByNumber, "2016-00001", "2016-00300", "BSZ", earlier.fileName());
    EXPECT_EQ(full.status, Status::WriteFailed);
    EXPECT_TRUE(full.message.contains(QStringLiteral("megtelt a lemez"))) << full.message.toStdString();
    EXPECT_EQ(contents(earlier.fileName()), QByteArray("régi export"));
    // Only the earlier file is left on the disk; the Files filter keeps out . and .. here.
    EXPECT_EQ(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"nav_export_BSZ.xml"});
}

// An export killed while it writes leaves its temporary file; the next export into the
// folder removes it, and no other file.
TEST_F(ExportFixture, KilledExportLeavesNothingAfterTheNextRun)
{
    // The child started below runs with this variable set, and in that process this test steps
    // aside.
    if (qEnvironmentVariableIsSet(kChildTarget))
        GTEST_SKIP() << "the killed export itself";
    writeOldExport();
    // a hidden file of the user's, and the temporary file of an export still running (process 1 always runs)
    const QStringList others = {QStringLiteral(".masik.xml.export-felkesz-1.abcdef"), QStringLiteral(".sajat.xml")};
    // Empty files are enough, since the clean-up can only judge them by name. The first carries
    // process number 1, which is always running, so it counts as another export's file in use; the
    // second is the user's own hidden file.
    for (const QString &name : others) {
        QFile other(target(name));
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    }
    // A wildcard that matches this target's hidden temporary names, starting with
    // ".nav_export_BSZ.xml".
    const QString hidden = QLatin1Char('.') + QFileInfo(target()).fileName() + QLatin1Char('*');
    // Five kills at different moments of the write, each of which may leave a temporary file
    // behind.
    for (const int delayMs : {0, 20, 60, 150, 400}) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The child learns its target from the environment; its TMPDIR points inside this test's
        // working directory.
        environment.insert(QString::fromLatin1(kChildTarget), target());
        environment.insert(QStringLiteral("TMPDIR"), work.path()); // the child's own folders go with ours
        child.setProcessEnvironment(environment);
        // Restarts this test binary, running only KilledExportChild.
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=ExportFixture.KilledExportChild")});
        ASSERT_TRUE(child.waitForStarted());
        // killed only once its temporary file is there
        QDeadlineTimer deadline(60000);
        // Polls every 2 ms until a temporary file appears, 60 s pass or the child ends by itself;
        // it then waits delayMs longer.
        while (QDir(work.file("ki")).entryList({hidden}, QDir::Files | QDir::Hidden).isEmpty() && !deadline.hasExpired()
               && child.state() == QProcess::Running)
            QThread::msleep(2);
        QThread::msleep(delayMs);
        // On Unix kill() sends SIGKILL, so the exporter gets no chance to clean up.
        child.kill();
        child.waitForFinished();
    }
    invoices(3);
    // This clean export must remove the temporary files the killed children left in ki/.
    const Outcome done = exportNumbers("2016-00001", "2016-00003");
    EXPECT_EQ(done.status, Status::Done) << done.message.toStdString();
    // The killed runs' temporary files are gone, while the file of the running process and the
    // user's hidden file remain. In name order the dotted names come first.
    EXPECT_EQ(exportDirectory(), others + QStringList{"nav_export_BSZ.xml"});
}

// The export the test above kills: a large one into the folder it is given.
TEST_F(ExportFixture, KilledExportChild)
{
    // Runs only as the child of the test above.
    if (!qEnvironmentVariableIsSet(kChildTarget))
        GTEST_SKIP() << "run by KilledExportLeavesNothingAfterTheNextRun";
    InvoiceRow model;
    model.lines = {{QStringLiteral("Csavar"), 1, 10, 27}, {QStringLiteral("Anya"), 2, 5, 27}};
    // 2000 invoices with two lines each keep the write going long enough to be killed part-way;
    // the Outcome is not looked at.
    invoices(2000, model);
    exportRange(Mode::ByNumber, "2016-00001", "2016-02000", "BSZ", qEnvironmentVariable(kChildTarget));
}

// The program checks with its own copy of the schema; it is the authority's.
TEST(ShippedSchema, IsTheAuthoritysCopy)
{
    // NAV_AUTHORITY_SCHEMA is the file xmllint reads in schemaErrors, so the two checks use
    // byte-identical schemas.
    QFile authority(QStringLiteral(NAV_AUTHORITY_SCHEMA));
    ASSERT_TRUE(authority.open(QIODevice::ReadOnly));
    EXPECT_EQ(navexport::schemaText(), authority.readAll());
}

// An invoice converted from the oldest edition has no long number: it is exported with the
// one the register gives a new invoice (the series mark included), and a storno refers to it
// by that number. The buyer is the one the invoice was issued to, whatever the customer
// master says today.
TEST_F(ExportFixture, ConvertedInvoiceAndBuyerAsIssued)
{
    // The series mark is appended to register numbers, so 2016-00001 is written as
    // 2016-00001/BSZ/A1.
    context.settings.BDENEV = QStringLiteral("A1");
    invoice({.kod = "2016-00001"});
    invoice({.kod = "2016-00002", .lines = {{"Csavar", -2, 100, 27}}, .storno = "2016-00001"});
    // Clearing kod_hosszu on every header makes both invoices converted ones.
    context.db.exec(QStringLiteral("UPDATE mszkifej SET kod_hosszu = NULL"));
    // Only the original gets an earlier delivery date; the storno is still expected to export
    // 2016-01-10.
    context.db.exec(QStringLiteral("UPDATE mszkifej SET TELJ_DAT = '2016-01-10 00:00:00' WHERE KOD = '2016-00001'"));
    // The customer master changes after issue, but the buyer copied at insert stays on both
    // invoices.
    context.db.exec(QStringLiteral("UPDATE ugyfelek SET NEV1 = 'Kovács Kft.', ADOSZAM = '11111111-2-42', "
                                   "r_cimnev = 'Új' WHERE KOD = '00001'"));

    const Outcome outcome = exportNumbers("2016-00001", "2016-00002");
    ASSERT_EQ(outcome.status, Status::Done) << outcome.message.toStdString();
    EXPECT_EQ(schemaErrors(target()), QString());
    const QStringList lines = fileLines(target());
    EXPECT_TRUE(inOrder(lines, {"<kezdo_szla_szam>2016-00001/BSZ/A1</kezdo_szla_szam>",
                                "<zaro_szla_szam>2016-00002/BSZ/A1</zaro_szla_szam>",
                                "<szlasorszam>2016-00001/BSZ/A1</szlasorszam>", "<teljdatum>2016-01-10</teljdatum>",
                                "<adoszam>87654321-1-41</adoszam>", "<nev>Vevő Bt.</nev>",
                                "<kozterulet_neve>Kárász</kozterulet_neve>",
                                "<szlasorszam>2016-00002/BSZ/A1</szlasorszam>", "<szlatipus>3</szlatipus>",
                                // the storno delivers nothing new: the original's delivery date
                                "<teljdatum>2016-01-10</teljdatum>", "<nev>Vevő Bt.</nev>",
                                "<eredeti_sorszam>2016-00001/BSZ/A1</eredeti_sorszam>"}));
    // Neither the new name nor the new street may reach the file.
    EXPECT_FALSE(lines.contains("<nev>Kovács Kft.</nev>"));
    EXPECT_FALSE(lines.contains("<kozterulet_neve>Új</kozterulet_neve>"));
}
