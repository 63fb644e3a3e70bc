/*
 * Tests printing of domestic invoices, through the register's buttons and through InvoicePrint
 * directly. Each print stores a row of print parameters in ptabla, which printParams reads back in
 * insertion order. The tests compare those rows, the report's plain text, and the POTL_FT and
 * LEZARVA fields a real print updates. Copy marking, preview, failed prints, values derived on
 * read, the VAT summary with its rounding line and amount in words, and VAT cases stated in words
 * each get their own test.
 */
#include "RegisterFixture.h"

#include "invoicing/register/InvoicePrint.h"

#include <QFile>

namespace {

// The six print-parameter fields that are compared; the defaulted == compares all of them.
struct Params {
    QString sor1, sor2, sor4, sor5, sor6, sor7;
    bool operator==(const Params &) const = default;
};

// Lets googletest print a Params value when a comparison fails, with the fields separated by |.
std::ostream &operator<<(std::ostream &os, const Params &p)
{
    return os << '[' << p.sor1.toStdString() << '|' << p.sor2.toStdString() << '|' << p.sor4.toStdString() << '|'
              << p.sor5.toStdString() << '|' << p.sor6.toStdString() << '|' << p.sor7.toStdString() << ']';
}

} // namespace

class PrintFixture : public RegisterFixture {
protected:
    // One Params per ptabla row, ordered by rowid so the first print comes first.
    QVector<Params> printParams()
    {
        QVector<Params> rows;
        Statement st = context.db.prepare(
            QStringLiteral("SELECT SOR1, SOR2, SOR4, SOR5, SOR6, SOR7 FROM ptabla ORDER BY rowid"));
        while (st.step())
            rows.push_back({st.columnText(0), st.columnText(1), st.columnText(2), st.columnText(3), st.columnText(4),
                            st.columnText(5)});
        return rows;
    }
};

// Successive prints of one invoice and the copy marking of each, read from the stored
// print-parameter rows.
TEST_F(PrintFixture, CopyMarkingOfSuccessivePrints)
{
    struct Case {
        int copies;
        bool singleSheets;
        QStringList sor1;
        QString sor6;
    };
    // With 2 copies on single sheets, print 1 is the original, print 2 is "1. példány." and the
    // rest are numbered certified copies. With 3 copies, prints 2 and 3 are "1." and "2.
    // példány.". With 0 copies every print is a certified copy counted from 1. With LEPORELLO off,
    // the copy-count text goes into SOR1 and SOR6 is empty.
    const Case cases[] = {
        {2, true, {" Eredeti példány.", "1. példány.", "1. hiteles másolat.", "2. hiteles másolat."},
         "Készült 2 példányban."},
        {3, true, {" Eredeti példány.", "1. példány.", "2. példány.", "1. hiteles másolat."}, "Készült 3 példányban."},
        {0, true, {"1. hiteles másolat.", "2. hiteles másolat.", "3. hiteles másolat.", "4. hiteles másolat."},
         "Készült 0 példányban."},
        {2, false, {"Készült 2 példányban.", "Készült 2 példányban.", "Készült 2 példányban.", "Készült 2 példányban."},
         ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.copies);
        // Both tables are cleared, so each case starts with an unprinted invoice and no parameter
        // rows.
        context.db.exec(QStringLiteral("DELETE FROM mszkifej"));
        context.db.exec(QStringLiteral("DELETE FROM ptabla"));
        storeInvoice(QStringLiteral("2016-00001"), {{QStringLiteral("00001"), QStringLiteral("Szék"), 2, 1000, 27}});
        context.settings.PELDANYSZ = c.copies;
        context.settings.LEPORELLO = c.singleSheets;
        auto reg = openRegister();
        // Four prints of the same invoice, each adding one ptabla row.
        for (int print = 0; print < 4; ++print)
            reg->BitBtn5->click();
        ASSERT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(QLatin1Char('\n')).toStdString();
        const QVector<Params> rows = printParams();
        ASSERT_EQ(rows.size(), 4);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(rows[i].sor1, c.sor1[i]) << i;
            EXPECT_EQ(rows[i].sor6, c.sor6) << i;
            EXPECT_EQ(rows[i].sor5, QStringLiteral("Számla"));
        }
        // Each print adds one to POTL_FT, 0 + 4 = 4, and LEZARVA ends as 'L'.
        EXPECT_EQ(header(QStringLiteral("2016-00001"), QStringLiteral("POTL_FT")).toDouble(), 4);
        EXPECT_EQ(header(QStringLiteral("2016-00001"), QStringLiteral("LEZARVA")).toString(), QStringLiteral("L"));
    }
}

TEST_F(PrintFixture, PrintTextsAndWhatThePageShows)
{
    // A storno of 2016-00007 with negated totals.
    storeInvoice(QStringLiteral("2016-00008"), {{QStringLiteral("00001"), QStringLiteral("Irodai szék"), 2, 1000, 27}},
                 QStringLiteral(", STORNO, SZAMLFT, AFA_ERTEK, MINDOSSZESEN, ALAP27"),
                 QStringLiteral(", '2016-00007', -2000, -540, -2540, -2000"));
    // KELLKESES on puts K_SZOVEG into SOR2. KELLSZOVEG off keeps SZ_SZOVEG out, so SOR4 is empty.
    context.settings.KELLKESES = true;
    context.settings.K_SZOVEG = QStringLiteral("Késedelmi kamat.");
    context.settings.KELLSZOVEG = false;
    context.settings.SZ_SZOVEG = QStringLiteral("Nem nyomtatandó.");
    auto reg = openRegister();
    // Builds the print on the register's own tables, so their current rows are the ones the
    // register opened.
    InvoicePrint print(context, InvoiceKind::domestic(), reg->Table1, reg->Table2);
    Report report(dialogs, context.printer, work.path());
    ASSERT_TRUE(print.prepare(report, QStringLiteral("Számla")));
    // SOR7 names the reversed invoice with the "/BSZ" suffix, and SOR6 states two copies.
    EXPECT_EQ(printParams().last(), (Params{" Eredeti példány.", "Késedelmi kamat.", "", "Számla", "Készült 2 példányban.",
                                            "Ez a 2016-00007/BSZ számla stornója"}));
    // plainText gives the rendered page as text, so header, line and text fields can all be
    // searched.
    const QString text = report.plainText();
    for (const char *expected : {"2016-00008/BSZ", "Irodai szék", "Ez a 2016-00007/BSZ számla stornója", "Eredeti példány.",
                                 "Késedelmi kamat.", "Kiss Béla", "Próba Kft."})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
    EXPECT_FALSE(text.contains(QStringLiteral("Nem nyomtatandó.")));
}

TEST_F(PrintFixture, PreviewChangesNothing)
{
    storeInvoice(QStringLiteral("2016-00001"), {{QStringLiteral("00001"), QStringLiteral("Szék"), 2, 1000, 27}});
    // One earlier print is recorded, so the preview shows the second print's marking.
    context.db.exec(QStringLiteral("UPDATE mszkifej SET POTL_FT = 1"));
    auto reg = openRegister();
    // BitBtn6 shows the preview.
    reg->BitBtn6->click();
    ASSERT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(dialogs.modalWindows.size(), 1); // the preview window, shown modally
    ASSERT_EQ(printParams().size(), 1);
    EXPECT_EQ(printParams().last().sor5, QStringLiteral("Nyomtatási kép"));
    EXPECT_EQ(printParams().last().sor1, QStringLiteral("1. példány.")); // the marking of the next real print
    // The preview leaves POTL_FT at 1 and LEZARVA empty.
    EXPECT_EQ(header(QStringLiteral("2016-00001"), QStringLiteral("POTL_FT")).toDouble(), 1);
    EXPECT_EQ(header(QStringLiteral("2016-00001"), QStringLiteral("LEZARVA")).toString(), QString());
}

TEST_F(PrintFixture, FailedPrintCountsNothing)
{
    struct Case {
        const char *what;
        std::function<void()> breakIt;
    };
    // Two ways to fail: clearing the output file and choosing an unknown printer, or removing the
    // template from the work folder.
    const Case cases[] = {
        {"no printer",
         [this] {
             context.printer.setOutputFile({});
             context.printer.setCurrent(QStringLiteral("Nem létező nyomtató"));
         }},
        {"missing template", [this] { QFile::remove(work.file(QStringLiteral("szamla.lrf"))); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        context.db.exec(QStringLiteral("DELETE FROM mszkifej"));
        storeInvoice(QStringLiteral("2016-00001"), {{QStringLiteral("00001"), QStringLiteral("Szék"), 2, 1000, 27}});
        dialogs.messages.clear();
        c.breakIt();
        auto reg = openRegister();
        reg->BitBtn5->click();
        // Exactly one message, and neither POTL_FT nor LEZARVA changes.
        EXPECT_EQ(dialogs.messages.size(), 1);
        EXPECT_EQ(header(QStringLiteral("2016-00001"), QStringLiteral("POTL_FT")).toDouble(), 0);
        EXPECT_EQ(header(QStringLiteral("2016-00001"), QStringLiteral("LEZARVA")).toString(), QString());
        // A failed print must not leave Table1 in edit mode, and BitBtn2 must still open the
        // editor.
        EXPECT_FALSE(reg->Table1.isEditing());
        // Modification is still allowed.
        editorAction = cancelled();
        reg->BitBtn2->click();
        EXPECT_EQ(editorsShown, 1);
        // Reset so the next case counts from zero.
        editorsShown = 0;
    }
}

// A header stored without its derived values (an earlier edition's data) shows and prints
// them by the formulas; saving it stores them.
TEST_F(PrintFixture, DerivedValuesFollowTheFormulasOnRead)
{
    // Stored with afa27 0 and CTELJESITVE 'X', neither matching the 1 × 1000 at 27 % line or the
    // cash payment set below.
    storeInvoice(QStringLiteral("2016-00001"), {{QStringLiteral("00001"), QStringLiteral("Szék"), 1, 1000, 27}},
                 QStringLiteral(", SZAMLFT, AFA_ERTEK, MINDOSSZESEN, ALAP27, ALAP5, afa27, CTELJESITVE"),
                 QStringLiteral(", 2000, 322.4, 2320, 1000, 1000, 0, 'X'"));
    context.db.exec(QStringLiteral("UPDATE mszkifej SET FIZMOD = 'Készpénz'"));
    auto reg = openRegister();
    // Read through Table1 the values follow the formulas: afa27 = 1000 × 27 % = 270, and ossz5 =
    // ALAP5 1000 plus 5 % = 1050.
    EXPECT_DOUBLE_EQ(reg->Table1.number(QStringLiteral("afa27")), 270);
    EXPECT_DOUBLE_EQ(reg->Table1.number(QStringLiteral("ossz5")), 1050);
    EXPECT_DOUBLE_EQ(reg->Table1.number(QStringLiteral("kerekites")), 2);
    QAbstractItemModel *grid = reg->DBGrid1->model();
    EXPECT_EQ(grid->index(0, 7).data().toString(), QStringLiteral("F"));
    EXPECT_EQ(grid->index(0, 11).data().toString(), QStringLiteral("2"));

    InvoicePrint print(context, InvoiceKind::domestic(), reg->Table1, reg->Table2);
    Report report(dialogs, context.printer, work.path());
    ASSERT_TRUE(print.prepare(report, QStringLiteral("Számla")));
    // The printed text carries 1000 + 270 = 1270.
    EXPECT_TRUE(report.plainText().contains(formatNumber(1270, QStringLiteral("#,##0.00"))));

    reg->BitBtn5->click(); // printing saves the header
    EXPECT_DOUBLE_EQ(header(QStringLiteral("2016-00001"), QStringLiteral("afa27")).toDouble(), 270);
    EXPECT_DOUBLE_EQ(header(QStringLiteral("2016-00001"), QStringLiteral("ossz5")).toDouble(), 1050);
    EXPECT_DOUBLE_EQ(header(QStringLiteral("2016-00001"), QStringLiteral("kerekites")).toDouble(), 2);
    // The stored 'X' is replaced by 'F' for this cash invoice.
    EXPECT_EQ(header(QStringLiteral("2016-00001"), QStringLiteral("CTELJESITVE")).toString(), QStringLiteral("F"));
}

// The printed summary is made from the lines: a 25 % line has its own row, the rows add up
// to the printed total, the rounding line bridges the total and the payable amount, and
// the words state the payable figure exactly.
TEST_F(PrintFixture, SummaryRowsRoundingAndWordsAddUp)
{
    // Formats a sum the way the printed summary shows money.
    const auto money = [](double amount) { return formatNumber(amount, QStringLiteral("#,##0.00")); };
    struct Case {
        const char *what;
        const char *payment;
        double payable;
        QStringList expected;
        QStringList absent;
    };
    const Case cases[] = {
        {"cash, rounded down", "Készpénz", 1270,
         {QStringLiteral("25%"), money(1.02), money(0.26), money(1.28), money(1001.02), money(270.26), money(1271.28),
          QStringLiteral("Kerekítési különbözet: %1 Ft").arg(money(-1.28)), QStringLiteral("Azaz: ezerkétszázhetven forint")},
         {}},
        {"transfer, not rounded", "Átutalás", 1271.28,
         {QStringLiteral("25%"), money(1271.28),
          QStringLiteral("Azaz: ezerkétszázhetvenegy egész huszonnyolc század forint")},
         {QStringLiteral("Kerekítési különbözet")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        context.db.exec(QStringLiteral("DELETE FROM mszkifej"));
        context.db.exec(QStringLiteral("DELETE FROM mktet"));
        // Stored as the editor's totals pass leaves it: bases only for 0, 5, 18 and 27 %; each
        // line's VAT rounded to the fillér (1.02 × 25 % = 0.255 → 0.26).
        storeInvoice(QStringLiteral("2016-00001"),
                     {{QStringLiteral("00001"), QStringLiteral("Szék"), 1, 1000, 27},
                      {QStringLiteral("00002"), QStringLiteral("Régi kulcsú tétel"), 1, 1.016, 25}},
                     QStringLiteral(", SZAMLFT, AFA_ERTEK, MINDOSSZESEN, ALAP27"),
                     QStringLiteral(", 1001.02, 270.26, %1, 1000").arg(c.payable));
        // The payment method decides whether the rounding line appears.
        context.db.exec(QStringLiteral("UPDATE mszkifej SET FIZMOD = ?"), {QString::fromUtf8(c.payment)});
        auto reg = openRegister();
        InvoicePrint print(context, InvoiceKind::domestic(), reg->Table1, reg->Table2);
        Report report(dialogs, context.printer, work.path());
        ASSERT_TRUE(print.prepare(report, QStringLiteral("Számla")));
        const QString text = report.plainText();
        for (const QString &expected : c.expected)
            EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
        for (const QString &absent : c.absent)
            EXPECT_FALSE(text.contains(absent)) << absent.toStdString();
    }
}

// Lines without VAT are summed per VAT case, and the invoice states each case in words,
// on the domestic and on the foreign-currency template; a 0 % line kept without a case
// is a domestic exemption.
TEST_F(PrintFixture, VatCasesAreStatedInWords)
{
    // 00001 gets a VAT case below. 00002 is a 0 % line with none, expected to print as TAM.
    storeInvoice(QStringLiteral("2016-00001"),
                 {{QStringLiteral("00001"), QStringLiteral("Gép"), 1, 1000, 0},
                  {QStringLiteral("00002"), QStringLiteral("Tankönyv"), 1, 200, 0},
                  {QStringLiteral("00003"), QStringLiteral("Toll"), 1, 100, 27}});
    context.db.exec(QStringLiteral("UPDATE mktet SET afa_eset = 'KBAET' WHERE CIKKSZAM = '00001'"));
    // A foreign-currency header with the same number, and one 0 % line under case EUFAD37.
    context.db.exec(QStringLiteral("INSERT INTO mszkifej_deviza (KOD, AVKOD, DEVIZAKOD, ARFOLYAM, NYELV) VALUES "
                                   "('2016-00001', '00007', 'EUR', 400, 'Angol')"));
    context.db.exec(QStringLiteral("INSERT INTO mktet_deviza (KOD, NEV, KESZLET, EGYSEGAR, AFA, afa_eset) VALUES "
                                   "('2016-00001', 'Tanácsadás', 1, 50, 0, 'EUFAD37')"));
    // Opens the kind's whole header and line tables without a filter. Returns the report text with
    // whitespace runs collapsed, so layout spacing does not affect the searches.
    const auto prepared = [this](const InvoiceKind &kind) {
        SqlTable header(context.db, kind.headerTable);
        SqlTable lines(context.db, kind.lineTable);
        header.open();
        lines.open();
        InvoicePrint print(context, kind, header, lines);
        Report report(dialogs, context.printer, work.path());
        EXPECT_TRUE(print.prepare(report, QStringLiteral("Számla")));
        return report.plainText().simplified();
    };
    const QString domestic = prepared(InvoiceKind::domestic());
    for (const char *part : {"0% – KBAET", "0% – TAM", "KBAET: Adómentes Közösségen belüli termékértékesítés (Áfa tv. 89. §)",
                             "TAM: Tárgyi adómentes (Áfa tv. 85–87. §)"})
        EXPECT_TRUE(domestic.contains(QString::fromUtf8(part))) << part << "\n" << domestic.toStdString();
    const QString foreign = prepared(InvoiceKind::foreignCurrency());
    // The foreign template states the case in Hungarian and in English.
    for (const char *part : {"EUFAD37: Fordított adózás (Áfa tv. 37. §)", "Reverse charge (Art. 196 Directive 2006/112/EC)"})
        EXPECT_TRUE(foreign.contains(QString::fromUtf8(part))) << part << "\n" << foreign.toStdString();
}
