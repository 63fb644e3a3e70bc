/*
 * Runs the sales register against the bare-dialog editor of RegisterFixture: its window layout and
 * key commands, how the next invoice number is worked out, and what new invoices, modifications
 * and stornos store. It also checks the rounding difference, which commands a closed invoice still
 * allows, how a typed payment date is taken, that a failing save leaves the stored data as it was,
 * how a damaged work list file is remade, and how the grid columns share the width. Most tests
 * store invoices straight into the tables, open the register, set `editorAction`, press a button
 * and read the result back through SQL.
 */
#include "RegisterFixture.h"
#include "invoicing/register/WorkList.h"

#include <QDir>
#include <QFile>

#include <QAction>
#include <QHeaderView>
#include <QTest>

namespace {

// One line of 2 × 1000 at 27 %, worth 2000 before VAT.
const QVector<TypedLine> kOneLine = {{QStringLiteral("00001"), QStringLiteral("Szék"), 2, 1000, 27}};

// Reads the horizontal header text of each model column, in model order.
QStringList columnTitles(QTableView *grid)
{
    QStringList titles;
    for (int i = 0; i < grid->model()->columnCount(); ++i)
        titles << grid->model()->headerData(i, Qt::Horizontal).toString();
    return titles;
}

} // namespace

TEST_F(RegisterFixture, WindowCaptionGridsButtonsAndCommands)
{
    storeInvoice(QStringLiteral("2016-00001"), {{QStringLiteral("00001"), QStringLiteral("Szék"), 2, 1000, 27},
                                                {QStringLiteral("00002"), QStringLiteral("Könyv"), 1, 500, 25}});
    auto reg = openRegister();
    EXPECT_EQ(reg->objectName(), QStringLiteral("eladasok"));
    EXPECT_EQ(reg->windowTitle(), QStringLiteral("Kiállított belföldi számlák növekvő sorrendben"));
    EXPECT_EQ(reg->size(), QSize(994, 550));
    EXPECT_EQ(reg->PageControl1->tabText(0), QStringLiteral("Számlák"));
    EXPECT_EQ(reg->PageControl1->tabText(1), QStringLiteral("Pénzügy"));
    EXPECT_EQ(columnTitles(reg->DBGrid1),
              (QStringList{"Számlaszám", "Vevő", "Neve", "Bruttó érték", "ÁFA értéke", "L", "P", "F", "Fiz.módja", "Kelt",
                           "Telj.dat.", "Ker.", "NAV"}));
    EXPECT_EQ(columnTitles(reg->DBGrid2),
              (QStringList{"Számlaszám", "Bruttó érték", "ÁFA értéke", "ALAP0", "ALAP5", "ALAP18", "ALAP27"}));
    EXPECT_EQ(columnTitles(reg->DBGrid3),
              (QStringList{"Cikkszám", "Megnevezése", "Elad. me.", "m.e.", "ÁFA%", "Egységár", "Értéke"}));
    QStringList captions;
    for (QPushButton *b : {reg->BitBtn1, reg->BitBtn2, reg->BitBtn3, reg->BitBtn4, reg->BitBtn5, reg->BitBtn6,
                           reg->BitBtn7})
        captions << b->text();
    EXPECT_EQ(captions, (QStringList{"Új számla", "Javítja", "Stornózás", "Beérkezett", "Számláz", "Elölnézet",
                                     "Kilépés"}));
    EXPECT_EQ(reg->Panel1->title(), QStringLiteral("Fizetve ?"));
    EXPECT_EQ(reg->DBE_teljesitve->accessibleDescription(), QStringLiteral("DBE_teljesitve"));
    EXPECT_EQ(reg->DBE_teljesitve->maxLength(), 40);

    // Only visible actions that are not separators are listed, as "text|shortcut"; the e-mail
    // command has no shortcut, so its entry ends in "|".
    QStringList menu;
    for (QAction *a : reg->PopupMenu1->actions())
        if (!a->isSeparator() && a->isVisible())
            menu << a->text() + QLatin1Char('|') + a->shortcut().toString();
    EXPECT_EQ(menu, (QStringList{"Új számla|Ins", "Módosítás|Alt+M", "Sztornó,javító számla|Del",
                                 "Számla előlnézete|Alt+E", "Számla nyomtatása|Ctrl+P",
                                 "Számla küldése e-mailben|", "Kilépés|Return"}));

    // Lines of the current (last) invoice with their calculated values and display formats.
    QAbstractItemModel *lines = reg->DBGrid3->model();
    ASSERT_EQ(lines->rowCount(), 2);
    // The last stored invoice is current after opening, so its first line is 2 × 1000: value 2000,
    // VAT 27 % of that is 540, gross 2540.
    EXPECT_EQ(lines->index(0, 6).data().toString(), formatNumber(2000, QStringLiteral("#,##0.00")));
    EXPECT_EQ(reg->Table2.text(QStringLiteral("cafa")), QStringLiteral("27%"));
    EXPECT_DOUBLE_EQ(reg->Table2.number(QStringLiteral("brutto_ertek")), 2540);
    EXPECT_DOUBLE_EQ(reg->Table2.number(QStringLiteral("AFAERTEK")), 540); // not stored with the line
    reg->Table2.next();
    EXPECT_EQ(reg->Table2.text(QStringLiteral("cafa")), QString()); // 25 % has no label
}

TEST_F(RegisterFixture, KeysRunTheCommands)
{
    storeInvoice(QStringLiteral("2016-00001"), kOneLine);
    auto reg = openRegister();
    activate(reg.get());
    editorAction = cancelled();
    reg->DBGrid1->setFocus();
    // Insert on the grid opens the editor; the cancelled action leaves the mode at "xxx", and the
    // next line checks that the grid gets the focus back.
    QTest::keyClick(reg->DBGrid1, Qt::Key_Insert);
    EXPECT_EQ(editorsShown, 1);
    EXPECT_EQ(reg->uzemmod, QStringLiteral("xxx"));
    activate(reg.get());
    EXPECT_EQ(QApplication::focusWidget(), reg->DBGrid1);
    // In the remark Delete and Enter edit the text.
    reg->DBMemo1->setFocus();
    // Typing "ab", going left and pressing Delete removes the "b", and Return adds a line break,
    // giving "a\n"; no editor opens and the window stays, so these keys are not taken as the
    // storno and exit commands inside the memo.
    QTest::keyClicks(reg->DBMemo1, QStringLiteral("ab"));
    QTest::keyClick(reg->DBMemo1, Qt::Key_Left);
    QTest::keyClick(reg->DBMemo1, Qt::Key_Delete);
    QTest::keyClick(reg->DBMemo1, Qt::Key_Return);
    EXPECT_EQ(editorsShown, 1);
    EXPECT_TRUE(reg->isVisible());
    EXPECT_EQ(reg->DBMemo1->toPlainText(), QStringLiteral("a\n"));
    // Drops the memo's pending edit, so the Return on the grid below closes the register.
    reg->Table1.cancel();
    reg->DBGrid1->setFocus();
    QTest::keyClick(reg->DBGrid1, Qt::Key_Return);
    EXPECT_FALSE(reg->isVisible());
}

TEST_F(RegisterFixture, NextNumberAndLongNumber)
{
    struct Case {
        const char *lastNumber; // null: empty register
        const char *year;
        const char *series;
        const char *number;      // null: the command stops
        const char *longNumber;
    };
    // A number continues from the last one whatever its year: after "2015-00042" comes
    // "2016-00043". A last number with a space inside or an empty one starts again at 00001. One
    // with a letter in its digits, or one at 99999, stops the command. The long number is the
    // number with "/BSZ" and, when a series is set, "/" and the series.
    const Case cases[] = {
        {nullptr, "2016", "", "2016-00001", "2016-00001/BSZ"},
        {nullptr, "2016", "A1", "2016-00001", "2016-00001/BSZ/A1"},
        {"2015-00042", "2016", "", "2016-00043", "2016-00043/BSZ"},
        {"2016- 0042", "2016", "", "2016-00001", "2016-00001/BSZ"},
        {"", "2016", "", "2016-00001", "2016-00001/BSZ"},
        {"2016-0004x", "2016", "", nullptr, nullptr},
        {"2016-99999", "2016", "", nullptr, nullptr}, // 2016-100000 does not fit the 10-character number
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lastNumber ? c.lastNumber : "(empty)");
        // The tables are emptied for each case, so each case sees only its own last number.
        context.db.exec(QStringLiteral("DELETE FROM mszkifej"));
        context.db.exec(QStringLiteral("DELETE FROM mktet"));
        context.settings.AKTEV = QLatin1String(c.year);
        context.settings.BDENEV = QLatin1String(c.series);
        // Stored without lines, so the stop cases can check that mktet stays empty.
        if (c.lastNumber)
            storeInvoice(QString::fromLatin1(c.lastNumber), {});
        dialogs.messages.clear();
        editorsShown = 0;
        auto reg = openRegister();
        editorAction = fill(kOneLine);
        reg->BitBtn1->click();
        // A stopped command opens no editor, stores nothing, leaves the header out of edit state
        // and gives one message naming the last number or the number that would not fit.
        if (!c.number) {
            EXPECT_EQ(editorsShown, 0);
            EXPECT_EQ(count(QStringLiteral("mszkifej")), 1);
            EXPECT_EQ(count(QStringLiteral("mktet")), 0);
            ASSERT_EQ(dialogs.messages.size(), 1);
            EXPECT_TRUE(dialogs.messages.first().contains(QLatin1String(c.lastNumber)) ||
                        dialogs.messages.first().contains(QStringLiteral("2016-100000")));
            EXPECT_FALSE(reg->Table1.isEditing());
            continue;
        }
        EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(QLatin1Char('\n')).toStdString();
        const QString number = QString::fromLatin1(c.number);
        EXPECT_EQ(header(number, QStringLiteral("kod_hosszu")).toString(), QLatin1String(c.longNumber));
        EXPECT_EQ(header(number, QStringLiteral("EGYEDIVEVO")).toInt(), 1);
        EXPECT_EQ(reg->Table1.value(QStringLiteral("KOD")).toString(), number); // the new one is current
    }
}

TEST_F(RegisterFixture, NewInvoiceStoresHeaderLinesAndThePaidRule)
{
    struct Case {
        const char *payment;
        bool paid;
    };
    // Only "Készpénz" and "Kártya" count as paid on issue; "Bankkártya" does not, although it
    // contains "kártya".
    const Case cases[] = {{"Készpénz", true}, {"Kártya", true}, {"Átutalás", false}, {"Bankkártya", false}};
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.payment);
        // The tables are not emptied between cases, so the cases get 2016-00001 to 2016-00004 in
        // turn.
        const QString number = QStringLiteral("2016-%1").arg(++n, 5, 10, QLatin1Char('0'));
        auto reg = openRegister();
        editorAction = fill({{QStringLiteral("00001"), QStringLiteral("Szék"), 2, 500, 27},
                             {QStringLiteral("00002"), QStringLiteral("Könyv"), 2, 500, 5},
                             {QStringLiteral("00003"), QStringLiteral("Tanfolyam"), 1, 300, 0}},
                            QString::fromUtf8(c.payment));
        reg->BitBtn1->click();
        ASSERT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(header(number, QStringLiteral("DATUM")).toString(), todayStored() + QStringLiteral(" 00:00:00"));
        EXPECT_EQ(header(number, QStringLiteral("FIZ_HAT")).toString().left(10), todayStored());
        EXPECT_EQ(header(number, QStringLiteral("TELJESITVE")).toString(), c.paid ? todayStored() : QString());
        EXPECT_EQ(header(number, QStringLiteral("STELJESITVE")).toString(), c.paid ? today() : QString());
        EXPECT_EQ(header(number, QStringLiteral("CTELJESITVE")).toString(), c.paid ? QStringLiteral("F") : QString());
        // Derived values stored with the row.
        EXPECT_DOUBLE_EQ(header(number, QStringLiteral("afa27")).toDouble(), 270);
        // The three lines give 2 × 500 at 27 %: VAT 270, gross 1270; 2 × 500 at 5 %: VAT 50, gross
        // 1050; 300 at 0 %: gross 300. Together that is 2620, the register's `brutto_ertek` below.
        EXPECT_DOUBLE_EQ(header(number, QStringLiteral("ossz27")).toDouble(), 1270);
        EXPECT_DOUBLE_EQ(header(number, QStringLiteral("afa5")).toDouble(), 50);
        EXPECT_DOUBLE_EQ(header(number, QStringLiteral("ossz5")).toDouble(), 1050);
        EXPECT_DOUBLE_EQ(header(number, QStringLiteral("ossz0")).toDouble(), 300);
        EXPECT_DOUBLE_EQ(header(number, QStringLiteral("kerekites")).toDouble(), 0);
        EXPECT_EQ(reg->Table1.text(QStringLiteral("CTELJESITVE")), c.paid ? QStringLiteral("F") : QString());
        EXPECT_DOUBLE_EQ(reg->Table1.number(QStringLiteral("brutto_ertek")), 2620);

        const QVector<StoredLine> lines = storedLines(number);
        ASSERT_EQ(lines.size(), 3);
        EXPECT_EQ(lines[1].item, QStringLiteral("00002"));
        EXPECT_EQ(lines[1].name, QStringLiteral("Könyv"));
        // Stored lines take the header's customer (00012 from `fill`) and today's date.
        EXPECT_EQ(lines[1].avkod, QStringLiteral("00012"));
        EXPECT_EQ(lines[1].datum, todayStored());
        EXPECT_DOUBLE_EQ(lines[1].quantity, 2);
        EXPECT_DOUBLE_EQ(lines[1].price, 500);
        EXPECT_DOUBLE_EQ(lines[1].rate, 5);
        EXPECT_EQ(reg->Table2.rowCount(), 3); // the grid shows the stored lines
    }
}

TEST_F(RegisterFixture, RoundingDifferenceIsStored)
{
    struct Case {
        double net, vat, total, difference;
    };
    // The expected differences match net + VAT − total, rounded with halves to the even neighbour:
    // 2.4 gives 2, 2.5 gives 2, 3.5 gives 4, 0 gives 0.
    const Case cases[] = {{1000, 272.4, 1270, 2}, {1000, 272.5, 1270, 2}, {1000, 273.5, 1270, 4}, {1000, 270, 1270, 0}};
    storeInvoice(QStringLiteral("2016-00001"), kOneLine);
    auto reg = openRegister();
    for (const Case &c : cases) {
        // No totals pass, so the amounts set here reach the stored header as they are; BitBtn2
        // modifies the same invoice in each case.
        editorAction = [c](InvoiceSession &s) {
            s.header.setValue(QStringLiteral("SZAMLFT"), c.net);
            s.header.setValue(QStringLiteral("AFA_ERTEK"), c.vat);
            s.header.setValue(QStringLiteral("MINDOSSZESEN"), c.total);
            done(s, false);
        };
        reg->BitBtn2->click();
        EXPECT_DOUBLE_EQ(header(QStringLiteral("2016-00001"), QStringLiteral("kerekites")).toDouble(), c.difference);
    }
}

TEST_F(RegisterFixture, CancelStoresNothingAndKeepsTheNumberFree)
{
    storeInvoice(QStringLiteral("2016-00004"), kOneLine);
    auto reg = openRegister();
    editorAction = [](InvoiceSession &s) {
        // The editor already sees the next number after the stored 2016-00004, in insert mode,
        // with a work list of 80 rows.
        EXPECT_EQ(s.header.value(QStringLiteral("KOD")).toString(), QStringLiteral("2016-00005"));
        EXPECT_EQ(s.uzemmod, QStringLiteral("INS"));
        EXPECT_EQ(s.workList.rowCount(), 80);
        s.header.setValue(QStringLiteral("AVNEV1"), QStringLiteral("Elvetett"));
        s.uzemmod = QStringLiteral("xxx");
    };
    reg->BitBtn1->click();
    // Nothing new is stored and the register still shows only the one invoice, out of edit state;
    // the next line shows that the number 2016-00005 was not used up.
    EXPECT_EQ(count(QStringLiteral("mszkifej")), 1);
    EXPECT_EQ(count(QStringLiteral("mktet")), 1);
    EXPECT_EQ(reg->Table1.rowCount(), 1);
    EXPECT_FALSE(reg->Table1.isEditing());
    editorAction = fill(kOneLine);
    reg->BitBtn1->click();
    EXPECT_EQ(header(QStringLiteral("2016-00005"), QStringLiteral("kod_hosszu")).toString(),
              QStringLiteral("2016-00005/BSZ"));
}

TEST_F(RegisterFixture, StornoNegatesTheLinesAndCarriesTheCustomer)
{
    storeInvoice(QStringLiteral("2016-00007"), {{QStringLiteral("00001"), QStringLiteral("Szék"), 2, 1000, 27},
                                                {QStringLiteral("00002"), QStringLiteral("Könyv"), 1, 300, 5},
                                                {QStringLiteral("00003"), QStringLiteral("Díj"), 5, 80, 0}},
                 QStringLiteral(", LEZARVA, POTL_FT"), QStringLiteral(", 'L', 1"));
    // The invoice is closed before the register opens; a storno is still allowed for it.
    context.db.exec(QStringLiteral("UPDATE mszkifej SET LEZARVA = 'L', POTL_FT = 1"));
    auto reg = openRegister();
    QVector<double> seen;
    QString seenKod;
    editorAction = [&](InvoiceSession &s) {
        // A storno opens the editor in "INSST" mode with the reversed invoice's quantities negated
        // and the rows of quantity 0 after them.
        EXPECT_EQ(s.uzemmod, QStringLiteral("INSST"));
        EXPECT_EQ(s.workList.rowCount(), 80);
        seenKod = s.workList.text(QStringLiteral("KOD")); // still the reversed invoice's number
        for (s.workList.first(); !s.workList.eof(); s.workList.next())
            seen << s.workList.number(QStringLiteral("KESZLET"));
        done(s);
    };
    reg->BitBtn3->click();
    ASSERT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(seenKod, QStringLiteral("2016-00007"));
    EXPECT_EQ(seen.mid(0, 4), (QVector<double>{-2, -1, -5, 0}));

    const QString storno = QStringLiteral("2016-00008");
    const QVector<StoredLine> lines = storedLines(storno);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_DOUBLE_EQ(lines[0].quantity, -2);
    EXPECT_DOUBLE_EQ(lines[1].quantity, -1);
    EXPECT_DOUBLE_EQ(lines[2].quantity, -5);
    EXPECT_DOUBLE_EQ(lines[0].price, 1000);
    EXPECT_DOUBLE_EQ(lines[1].rate, 5);
    EXPECT_EQ(lines[2].name, QStringLiteral("Díj"));
    EXPECT_EQ(header(storno, QStringLiteral("STORNO")).toString(), QStringLiteral("2016-00007"));
    EXPECT_EQ(header(storno, QStringLiteral("kod_hosszu")).toString(), QStringLiteral("2016-00008/BSZ"));
    for (const char *field : {"AVKOD", "AVNEV1", "AVNEV2", "AVCIM", "AVIRSZAM", "AVVAROS", "AVADOSZAM", "FIZMOD"})
        EXPECT_EQ(header(storno, QLatin1String(field)), header(QStringLiteral("2016-00007"), QLatin1String(field)))
            << field;
    EXPECT_EQ(header(storno, QStringLiteral("LEZARVA")).toString(), QString());
    // -2700 is the negated net of 2 × 1000 + 1 × 300 + 5 × 80.
    EXPECT_DOUBLE_EQ(header(storno, QStringLiteral("SZAMLFT")).toDouble(), -2700);
    // The reversed invoice is not touched.
    EXPECT_EQ(storedLines(QStringLiteral("2016-00007")).size(), 3);
    EXPECT_EQ(header(QStringLiteral("2016-00007"), QStringLiteral("STORNO")).toString(), QString());

    // Reversing the storno gives positive quantities again.
    editorAction = [](InvoiceSession &s) { done(s); };
    // The storno just saved is now the current invoice, so this reverses 2016-00008 and links the
    // new one to it.
    reg->BitBtn3->click();
    const QVector<StoredLine> again = storedLines(QStringLiteral("2016-00009"));
    ASSERT_EQ(again.size(), 3);
    EXPECT_DOUBLE_EQ(again[0].quantity, 2);
    EXPECT_DOUBLE_EQ(again[2].quantity, 5);
    EXPECT_EQ(header(QStringLiteral("2016-00009"), QStringLiteral("STORNO")).toString(), storno);
}

TEST_F(RegisterFixture, StornoLinesBelongToTheNewInvoiceEvenWithoutATotalsPass)
{
    storeInvoice(QStringLiteral("2016-00001"), kOneLine);
    auto reg = openRegister();
    // The editor's close box: no totals pass, so the rows still carry 2016-00001.
    editorAction = [](InvoiceSession &s) { done(s, false); };
    // Without a totals pass the rows still carry the old number, yet they are stored under
    // 2016-00002 while the old invoice keeps its single line.
    reg->BitBtn3->click();
    EXPECT_EQ(storedLines(QStringLiteral("2016-00001")).size(), 1);
    ASSERT_EQ(storedLines(QStringLiteral("2016-00002")).size(), 1);
    EXPECT_DOUBLE_EQ(storedLines(QStringLiteral("2016-00002")).first().quantity, -2);
}

TEST_F(RegisterFixture, ClosedInvoiceRefusesModificationOnly)
{
    storeInvoice(QStringLiteral("2016-00001"), kOneLine);
    context.db.exec(QStringLiteral("UPDATE mszkifej SET LEZARVA = 'L', POTL_FT = 1"));
    auto reg = openRegister();
    editorAction = fill({{QStringLiteral("00009"), QStringLiteral("Más"), 1, 1, 27}});
    // Modifying a closed invoice is refused with one message before any editor opens.
    reg->BitBtn2->click();
    EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("A számla lezárva, nem módosítható.")});
    EXPECT_EQ(editorsShown, 0);
    EXPECT_EQ(storedLines(QStringLiteral("2016-00001")).first().name, QStringLiteral("Szék"));

    // The remark, through the memo and the navigator's save button.
    reg->DBMemo1->setPlainText(QStringLiteral("Átvette: Kiss Béla"));
    // The memo's text is saved through the navigator's save button even though the invoice is
    // closed.
    reg->DBNavigator1->findChild<QToolButton *>(QStringLiteral("nbPost"))->click();
    EXPECT_EQ(header(QStringLiteral("2016-00001"), QStringLiteral("MEGJEGYZES")).toString(),
              QStringLiteral("Átvette: Kiss Béla"));
    // The payment.
    dialogs.dateAnswers.push_back(QDate(2016, 4, 2));
    reg->BitBtn4->click();
    EXPECT_EQ(header(QStringLiteral("2016-00001"), QStringLiteral("STELJESITVE")).toString(), QStringLiteral("2016.04.02"));
    // The storno.
    editorAction = [](InvoiceSession &s) { done(s); };
    // The storno still works: a second header is stored and no further message comes.
    reg->BitBtn3->click();
    EXPECT_EQ(count(QStringLiteral("mszkifej")), 2);
    EXPECT_EQ(dialogs.messages.size(), 1);
}

TEST_F(RegisterFixture, ModifyReplacesTheLinesAndCancelKeepsThem)
{
    storeInvoice(QStringLiteral("2016-00001"), kOneLine);
    storeInvoice(QStringLiteral("2016-00002"), {{QStringLiteral("00005"), QStringLiteral("Asztal"), 1, 9000, 27}});
    auto reg = openRegister();
    // Opening leaves the last invoice current, so the first one is chosen explicitly.
    reg->Table1.first();

    editorAction = [](InvoiceSession &s) {
        EXPECT_EQ(s.uzemmod, QStringLiteral("MOD"));
        s.header.setValue(QStringLiteral("AVNEV1"), QStringLiteral("Elvetett"));
        s.workList.first();
        s.workList.edit();
        s.workList.setValue(QStringLiteral("KESZLET"), 7);
        s.workList.post();
        s.uzemmod = QStringLiteral("xxx");
    };
    // The editor changed the customer's name and a quantity, then cancelled; the stored header and
    // lines are unchanged and the same invoice stays current.
    reg->BitBtn2->click();
    EXPECT_EQ(header(QStringLiteral("2016-00001"), QStringLiteral("AVNEV1")).toString(), QStringLiteral("Kiss Béla"));
    EXPECT_DOUBLE_EQ(storedLines(QStringLiteral("2016-00001")).first().quantity, 2);
    EXPECT_EQ(reg->Table1.text(QStringLiteral("KOD")), QStringLiteral("2016-00001"));

    editorAction = fill({{QStringLiteral("00003"), QStringLiteral("Lámpa"), 3, 100, 18},
                         {QStringLiteral("00004"), QStringLiteral("Izzó"), 6, 10, 18}},
                        QStringLiteral("Átutalás"), QStringLiteral("00007"));
    reg->BitBtn2->click();
    const QVector<StoredLine> lines = storedLines(QStringLiteral("2016-00001"));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].name, QStringLiteral("Lámpa"));
    // Lines of a modified invoice take the header's date, not today's.
    EXPECT_EQ(lines[1].datum, QStringLiteral("2016-03-15")); // the header's invoice date
    // ALAP18 is 3 × 100 + 6 × 10 = 360, both lines being at 18 %.
    EXPECT_DOUBLE_EQ(header(QStringLiteral("2016-00001"), QStringLiteral("ALAP18")).toDouble(), 360);
    EXPECT_EQ(storedLines(QStringLiteral("2016-00002")).size(), 1);
    EXPECT_EQ(reg->Table1.text(QStringLiteral("KOD")), QStringLiteral("2016-00001"));
    EXPECT_EQ(reg->Table2.rowCount(), 2);
}

TEST_F(RegisterFixture, PaymentReceivedAndTyped)
{
    storeInvoice(QStringLiteral("2016-00001"), kOneLine);
    auto reg = openRegister();
    activate(reg.get());
    const QString kod = QStringLiteral("2016-00001");

    // The calendar closed without choosing records today.
    reg->BitBtn4->click();
    EXPECT_EQ(header(kod, QStringLiteral("STELJESITVE")).toString(), today());
    EXPECT_EQ(header(kod, QStringLiteral("TELJESITVE")).toString(), todayStored());
    EXPECT_EQ(reg->DBE_teljesitve->text(), QStringLiteral("F"));

    struct Case {
        const char *typed;
        const char *teljesitve, *steljesitve, *mark;
    };
    // A date that is not valid ("nem datum", 30 February) gives a message and keeps the previous
    // payment; "1999.12.31" is stored and leaves the mark empty.
    const Case cases[] = {
        {"2016.05.02", "2016-05-02", "2016.05.02", "F"},
        {"nem datum", "2016-05-02", "2016.05.02", "F"}, // told; the payment stays
        {"1999.12.31", "1999-12-31", "1999.12.31", ""},
        {"2016.02.30", "1999-12-31", "1999.12.31", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        reg->DBE_teljesitve->setFocus();
        reg->DBE_teljesitve->selectAll();
        QTest::keyClicks(reg->DBE_teljesitve, QString::fromUtf8(c.typed));
        // Moving the focus away commits the typed text; `processEvents` lets the focus change be
        // handled before the database is read.
        reg->DBGrid1->setFocus(); // leaving the box
        QApplication::processEvents();
        EXPECT_EQ(header(kod, QStringLiteral("TELJESITVE")).toString(), QLatin1String(c.teljesitve));
        EXPECT_EQ(header(kod, QStringLiteral("STELJESITVE")).toString(), QLatin1String(c.steljesitve));
        EXPECT_EQ(header(kod, QStringLiteral("CTELJESITVE")).toString(), QLatin1String(c.mark));
        EXPECT_EQ(reg->DBE_teljesitve->text(), QLatin1String(c.mark));
        EXPECT_FALSE(reg->Table1.isEditing());
    }

    // Passing through the box without typing records nothing.
    dialogs.dateAnswers.push_back(QDate(2016, 6, 1));
    reg->BitBtn4->click();
    reg->DBE_teljesitve->setFocus();
    reg->DBGrid1->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(header(kod, QStringLiteral("STELJESITVE")).toString(), QStringLiteral("2016.06.01"));
    // The two messages are the ones for the two invalid dates typed above.
    EXPECT_EQ(dialogs.messages.size(), 2) << dialogs.messages.join(QLatin1Char('\n')).toStdString();
}

// Saving an invoice is all or nothing: a failure half-way through the lines leaves the
// stored invoice as it was and tells the user.
TEST_F(RegisterFixture, FailedSaveStoresNothing)
{
    storeInvoice(QStringLiteral("2016-00001"), {{QStringLiteral("00001"), QStringLiteral("Szék"), 2, 1000, 27},
                                                {QStringLiteral("00002"), QStringLiteral("Könyv"), 1, 300, 5},
                                                {QStringLiteral("00003"), QStringLiteral("Díj"), 5, 80, 0}});
    // A known net on the stored header, so each case can check that a failed save did not change
    // it.
    context.db.exec(QStringLiteral("UPDATE mszkifej SET SZAMLFT = 2700"));
    // The trigger aborts any insert into mktet that leaves more than one row in it. With the three
    // stored lines present, the first new line fails; a save that first removes the old lines gets
    // one line in and fails on the second.
    context.db.execScript(QStringLiteral(
        "CREATE TRIGGER tele AFTER INSERT ON mktet WHEN (SELECT count(*) FROM mktet) > 1 "
        "BEGIN SELECT RAISE(ABORT, 'a lemez megtelt'); END;"));
    const QVector<TypedLine> changed = {{QStringLiteral("00004"), QStringLiteral("Lámpa"), 3, 100, 18},
                                        {QStringLiteral("00005"), QStringLiteral("Izzó"), 6, 10, 18},
                                        {QStringLiteral("00006"), QStringLiteral("Kábel"), 2, 50, 27}};
    auto reg = openRegister();

    struct Case {
        const char *what;
        QPushButton *button;
        QStringList firstMessages;
    };
    const Case cases[] = {
        {"modify", reg->BitBtn2, {}},
        {"new invoice", reg->BitBtn1, {}},
        {"storno", reg->BitBtn3, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        dialogs.messages.clear();
        reg->Table1.first();
        editorAction = fill(changed, QStringLiteral("Átutalás"));
        // Each command ends with one message carrying the database's error text, both tables
        // exactly as before, and the register reloaded on the stored invoice with its three lines.
        c.button->click();
        ASSERT_EQ(dialogs.messages.size(), 1);
        EXPECT_TRUE(dialogs.messages.last().startsWith(QStringLiteral("A számla mentése nem sikerült")));
        EXPECT_TRUE(dialogs.messages.last().contains(QStringLiteral("a lemez megtelt")));
        EXPECT_EQ(count(QStringLiteral("mszkifej")), 1);
        EXPECT_EQ(count(QStringLiteral("mktet")), 3);
        const QVector<StoredLine> lines = storedLines(QStringLiteral("2016-00001"));
        ASSERT_EQ(lines.size(), 3);
        EXPECT_EQ(lines[0].name, QStringLiteral("Szék"));
        EXPECT_DOUBLE_EQ(header(QStringLiteral("2016-00001"), QStringLiteral("SZAMLFT")).toDouble(), 2700);
        EXPECT_EQ(header(QStringLiteral("2016-00001"), QStringLiteral("AVNEV1")).toString(), QStringLiteral("Kiss Béla"));
        // The register shows what is stored and can go on working.
        EXPECT_FALSE(reg->Table1.isEditing());
        EXPECT_EQ(reg->Table1.rowCount(), 1);
        EXPECT_EQ(reg->Table1.text(QStringLiteral("KOD")), QStringLiteral("2016-00001"));
        EXPECT_DOUBLE_EQ(reg->Table1.number(QStringLiteral("SZAMLFT")), 2700);
        EXPECT_EQ(reg->Table2.rowCount(), 3);
    }
    // Once the fault is gone the same number is used.
    context.db.execScript(QStringLiteral("DROP TRIGGER tele"));
    editorAction = fill(changed);
    reg->BitBtn1->click();
    EXPECT_EQ(storedLines(QStringLiteral("2016-00002")).size(), 3);
}

TEST_F(RegisterFixture, FailedHeaderSaveOfAModificationKeepsTheLines)
{
    storeInvoice(QStringLiteral("2016-00001"), kOneLine);
    // Every update of a header fails, so a modification can store no header at all.
    context.db.execScript(QStringLiteral("CREATE TRIGGER zarolt BEFORE UPDATE ON mszkifej "
                                         "BEGIN SELECT RAISE(ABORT, 'a számla zárolt'); END;"));
    auto reg = openRegister();
    editorAction = fill({{QStringLiteral("00004"), QStringLiteral("Lámpa"), 3, 100, 18}});
    reg->BitBtn2->click();
    // The first message is the register's own report of the failed post, the second carries the
    // trigger's text; the old line stays and the header is not left in edit state.
    ASSERT_EQ(dialogs.messages.size(), 2);
    EXPECT_EQ(dialogs.messages[0], QStringLiteral("table1.post hiba."));
    EXPECT_TRUE(dialogs.messages[1].contains(QStringLiteral("a számla zárolt")));
    EXPECT_EQ(storedLines(QStringLiteral("2016-00001")).first().name, QStringLiteral("Szék"));
    EXPECT_EQ(reg->Table1.text(QStringLiteral("KOD")), QStringLiteral("2016-00001"));
    EXPECT_FALSE(reg->Table1.isEditing());
}

// The work list holds only a copy of lines the database keeps: a damaged or empty file is
// made anew with one word to the user; a directory in its place is told in Hungarian.
TEST_F(RegisterFixture, DamagedWorkListIsMadeAnewOnce)
{
    const QString path = work.file(QStringLiteral("mktetwork.dbf"));
    const struct {
        const char *what;
        QByteArray content;
    } damaged[] = {{"empty", {}}, {"not a dBase file", QByteArray("szemét\n", 8).repeated(50)}};
    for (const auto &c : damaged) {
        SCOPED_TRACE(c.what);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.content);
        file.close();
        dialogs.messages.clear();
        editorsShown = 0;
        auto reg = openRegister();
        editorAction = fill({{QStringLiteral("00001"), QStringLiteral("Szék"), 1, 1000, 27}});
        reg->BitBtn1->click();
        EXPECT_EQ(editorsShown, 1);
        // The first new invoice remakes the file, tells the user once and still opens the editor.
        EXPECT_EQ(dialogs.messages, QStringList{worklist::kRemadeText});
        reg->BitBtn1->click(); // the remade file serves the next invoice without a word
        EXPECT_EQ(editorsShown, 2);
        EXPECT_EQ(dialogs.messages.size(), 1);
    }

    QFile::remove(path);
    // With a directory in place of the file the command opens no editor and gives one message
    // saying so, which does not claim that the file already exists.
    ASSERT_TRUE(QDir(work.path()).mkdir(QStringLiteral("mktetwork.dbf")));
    dialogs.messages.clear();
    editorsShown = 0;
    auto reg = openRegister();
    reg->BitBtn1->click();
    EXPECT_EQ(editorsShown, 0);
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages.first().contains(QStringLiteral("helyén egy könyvtár áll")))
        << dialogs.messages.first().toStdString();
    EXPECT_FALSE(dialogs.messages.first().contains(QStringLiteral("már létezik")));
}

// The customer's name gets the room the window has; no column is cut off to the right.
TEST_F(RegisterFixture, NameColumnUsesTheRoom)
{
    storeInvoice(QStringLiteral("2016-00001"), kOneLine);
    auto reg = openRegister();
    reg->show();
    QApplication::processEvents();
    QTableView *grid = reg->DBGrid1;
    const int name = int(columnTitles(grid).indexOf(QStringLiteral("Neve")));
    int total = 0;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        total += grid->columnWidth(c);
    // The name column is wider than 80 pixels, and all columns together fill the viewport to
    // within 2 pixels without going past it.
    EXPECT_GT(grid->columnWidth(name), 80);   // what the NAV status column leaves
    EXPECT_LE(total, grid->viewport()->width());
    EXPECT_GE(total, grid->viewport()->width() - 2);
}
