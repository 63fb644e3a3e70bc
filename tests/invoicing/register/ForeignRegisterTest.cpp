// The foreign-currency register: what it does differently from the domestic one.
#include "RegisterFixture.h"

#include "invoicing/editor/Tszamlaimp1_deviza.h"
#include "invoicing/register/Teladasok_deviza.h"

#include <QAction>

namespace {

// The bank account the fixture puts into the settings. A new foreign-currency invoice is expected
// to start on it. A storno keeps the reversed invoice's own account instead.
const QString kEubank = QStringLiteral("HU42 1177 3016 1111 1018 0000 0000");

// Reads every horizontal header of the grid's model in column order, so a whole grid layout can be
// compared with one list. The grid must already have a model.
QStringList columnTitles(QTableView *grid)
{
    QStringList titles;
    for (int i = 0; i < grid->model()->columnCount(); ++i)
        titles << grid->model()->headerData(i, Qt::Horizontal).toString();
    return titles;
}

// Fixture for the foreign-currency register. It sets up the domestic fixture, then writes straight
// into mszkifej_deviza and mktet_deviza, so each test starts from known rows without going through
// the editor.
class ForeignRegister : public RegisterFixture {
protected:
    void SetUp() override
    {
        RegisterFixture::SetUp();
        // Set after the base SetUp so the base fixture cannot overwrite it. The new-invoice test
        // reads this value back from the editor's header.
        context.settings.eubank = kEubank;
    }

    std::unique_ptr<Teladasok_deviza> openForeign()
    {
        // Built with the fixture's factory, so the editor it opens runs the test's editorAction.
        // openTables must run before the grids or Table1 are read.
        auto reg = std::make_unique<Teladasok_deviza>(context, factory());
        reg->openTables();
        return reg;
    }

    // Stores one header for customer 00007, with its own bank account, and one line per TypedLine.
    // The lines carry customer 00099, a dotted date and an empty cafa, so a test can tell whether
    // a storno copies these or takes the header's values.
    void storeForeign(const QString &kod, const QString &currency, double rate, const QVector<TypedLine> &lines)
    {
        context.db.exec(QStringLiteral("INSERT INTO mszkifej_deviza (KOD, AVKOD, AVNEV1, AVNEV2, AVCIM, AVIRSZAM, "
                                       "AVVAROS, FIZMOD, DATUM, POTL_FT, LEZARVA, NYELV, DEVIZAKOD, ARFOLYAM, BANK) "
                                       "VALUES (?, '00007', 'Müller GmbH', 'Einkauf', 'Hauptstr. 1.', '80331', "
                                       "'München', 'Átutalás', '2016-03-15 00:00:00', 0, '', 'Angol', ?, ?, "
                                       "'DE89 3704 0044 0532 0130 00')"),
                        {kod, currency, rate});
        for (const TypedLine &line : lines)
            context.db.exec(QStringLiteral("INSERT INTO mktet_deviza (KOD, CIKKSZAM, NEV, KESZLET, EGYSEGAR, AFA, "
                                           "MEGYSEG, AVKOD, DATUM, cafa) VALUES (?, ?, ?, ?, ?, ?, ?, '00099', "
                                           "'2016.03.15', '')"),
                            {kod, line.item, line.name, line.quantity, line.price, line.rate, line.unit});
    }

    // Reads one column of the stored header by KOD, with the column name quoted into the SQL.
    // Returns a null QVariant when no row matches or the stored value is null.
    QVariant foreignHeader(const QString &kod, const QString &column)
    {
        return context.db.scalar(QStringLiteral("SELECT \"%1\" FROM mszkifej_deviza WHERE KOD = ?").arg(column), {kod});
    }
};

} // namespace

TEST_F(ForeignRegister, WindowCaptionAndGrids)
{
    // One line of 2 × 100 at 27 %, with the header totals set below: 200 net, 54 VAT and 254
    // gross, at rate 310.
    storeForeign(QStringLiteral("2016-00001"), QStringLiteral("EUR"), 310, {{"00001", "Chair", 2, 100, 27}});
    context.db.exec(QStringLiteral("UPDATE mszkifej_deviza SET SZAMLFT = 200, AFA_ERTEK = 54, MINDOSSZESEN = 254, "
                                   "steljesitve = '2016.04.02', TELJESITVE = '2016-04-02'"));
    auto reg = openForeign();
    EXPECT_EQ(reg->objectName(), QStringLiteral("eladasok_deviza"));
    EXPECT_EQ(reg->windowTitle(), QStringLiteral("Devizás számlák növekvő sorrendben"));
    EXPECT_EQ(reg->BitBtn6->text(), QStringLiteral("Előlnézet"));
    EXPECT_EQ(columnTitles(reg->DBGrid1), (QStringList{"Számlaszám", "Vevő", "Neve", "Bruttó érték", "ÁFA értéke", "L",
                                                       "P", "F", "Fiz.módja", "Kelt", "Telj.dat.", "NAV"}));
    EXPECT_EQ(columnTitles(reg->DBGrid2),
              (QStringList{"Számlaszám", "Bruttó érték", "ÁFA értéke", "ALAP0", "ALAP5", "ALAP18"}));
    EXPECT_EQ(columnTitles(reg->DBGrid3).first(), QStringLiteral("Cikksz."));
    QAbstractItemModel *headers = reg->DBGrid1->model();
    // Column 3 is the gross value, shown with two decimals in formatNumber's format.
    EXPECT_EQ(headers->index(0, 3).data().toString(), formatNumber(254, QStringLiteral("0.00")));
    // Column 7, titled "F", reads "F" for this header, whose TELJESITVE and steljesitve were both
    // set above.
    EXPECT_EQ(headers->index(0, 7).data().toString(), QStringLiteral("F"));
    // The payment box shows the payment date text, not the paid mark.
    EXPECT_EQ(reg->DBE_teljesitve->text(), QStringLiteral("2016.04.02"));
    EXPECT_LE(reg->DBE_teljesitve->maxLength(), 12);
    // The forint equivalents, calculated and not stored.
    EXPECT_DOUBLE_EQ(reg->Table1.number(QStringLiteral("szamlft_ft")), 62000);
    EXPECT_DOUBLE_EQ(reg->Table1.number(QStringLiteral("afa_ertek_ft")), 16740);
    EXPECT_DOUBLE_EQ(reg->Table1.number(QStringLiteral("brutto_ertek_ft")), 78740);
    // The stored row's szamlft_ft stays null: the 62000 seen through Table1 is calculated on read
    // and never written.
    EXPECT_TRUE(foreignHeader(QStringLiteral("2016-00001"), QStringLiteral("szamlft_ft")).isNull());
}

// Its own sequence: with domestic invoices stored, the first foreign-currency invoice is
// number 1, with "/DEV"; a new invoice starts in euros at rate 1 on the foreign bank account.
TEST_F(ForeignRegister, NewInvoiceHasItsOwnSequenceAndTheCurrencyDefaults)
{
    // A domestic invoice numbered 2016-00005 in mszkifej. The foreign sequence must ignore it and
    // start at 00001.
    storeInvoice(QStringLiteral("2016-00005"), {{"00001", "Szék", 2, 1000, 27}});
    auto reg = openForeign();
    QString seen;
    // Runs inside the editor session. It records the header defaults the register prepared as
    // language|currency|rate|bank, then sets rate 310 and fills two lines paid in cash.
    editorAction = [&](InvoiceSession &s) {
        seen = s.header.value(QStringLiteral("NYELV")).toString() + QLatin1Char('|') +
               s.header.value(QStringLiteral("DEVIZAKOD")).toString() + QLatin1Char('|') +
               s.header.text(QStringLiteral("ARFOLYAM")) + QLatin1Char('|') + s.header.text(QStringLiteral("BANK"));
        s.header.setValue(QStringLiteral("ARFOLYAM"), 310);
        // 2 × 100 at 27 % and 1 × 50 at 0 %: 250 net, 54 VAT, 304 gross.
        fill({{"00001", "Chair", 2, 100, 27}, {"00002", "Book", 1, 50, 0}}, QStringLiteral("Készpénz"))(s);
    };
    // BitBtn1 starts a new invoice: the register numbers it, then runs the editor action.
    reg->BitBtn1->click();
    ASSERT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(QLatin1Char('\n')).toStdString();
    // The rate is read with text(), so the default shows as "1".
    EXPECT_EQ(seen, QStringLiteral("Angol|EUR|1|") + kEubank);
    const QString kod = QStringLiteral("2016-00001");
    EXPECT_EQ(foreignHeader(kod, QStringLiteral("kod_hosszu")).toString(), QStringLiteral("2016-00001/DEV"));
    EXPECT_EQ(foreignHeader(kod, QStringLiteral("EGYEDIVEVO")).toString(), QStringLiteral("Y"));
    EXPECT_EQ(foreignHeader(kod, QStringLiteral("steljesitve")).toString(), today()); // cash: paid at once
    EXPECT_EQ(foreignHeader(kod, QStringLiteral("cteljesitve")).toString(), QStringLiteral("F"));
    EXPECT_DOUBLE_EQ(foreignHeader(kod, QStringLiteral("afa27")).toDouble(), 54);
    // The forint gross uses the session's rate: 304 × 310 = 94240.
    EXPECT_DOUBLE_EQ(reg->Table1.number(QStringLiteral("brutto_ertek_ft")), 310 * 304.0);
    EXPECT_EQ(count(QStringLiteral("mszkifej")), 1); // the domestic invoice is not touched
    // With BDENEV set, the long number gets it as a third part after "/DEV".
    context.settings.BDENEV = QStringLiteral("A1");
    // A second new invoice continues the foreign sequence at 00002.
    editorAction = fill({{"00001", "Chair", 1, 100, 27}});
    reg->BitBtn1->click();
    EXPECT_EQ(foreignHeader(QStringLiteral("2016-00002"), QStringLiteral("kod_hosszu")).toString(),
              QStringLiteral("2016-00002/DEV/A1"));
}

// A storno takes over the reversed invoice's currency, rate and bank account but not its
// language; the work list's customer code is the header's.
TEST_F(ForeignRegister, StornoCarriesCurrencyRateAndBank)
{
    // The reversed invoice is in USD at rate 280, with lines of 2 × 100 + 1 × 50 = 250 net.
    storeForeign(QStringLiteral("2016-00003"), QStringLiteral("USD"), 280,
                 {{"00001", "Chair", 2, 100, 27}, {"00002", "Book", 1, 50, 0}});
    auto reg = openForeign();
    QStringList workAvkod;
    editorAction = [&](InvoiceSession &s) {
        // A storno opens the editor in INSST mode.
        EXPECT_EQ(s.uzemmod, QStringLiteral("INSST"));
        // Reads AVKOD of both copied work-list lines before done() ends the session.
        for (int row = 0; row < 2; ++row)
            workAvkod << s.workList.valueAt(row, s.workList.fieldIndex(QStringLiteral("AVKOD"))).toString();
        done(s);
    };
    // BitBtn3 reverses the current invoice, here the only stored one.
    reg->BitBtn3->click();
    ASSERT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(workAvkod, (QStringList{"00007", "00007"})); // the stored lines say 00099
    // The storno takes the number after 2016-00003.
    const QString storno = QStringLiteral("2016-00004");
    EXPECT_EQ(foreignHeader(storno, QStringLiteral("DEVIZAKOD")).toString(), QStringLiteral("USD"));
    EXPECT_DOUBLE_EQ(foreignHeader(storno, QStringLiteral("ARFOLYAM")).toDouble(), 280);
    EXPECT_EQ(foreignHeader(storno, QStringLiteral("BANK")).toString(), QStringLiteral("DE89 3704 0044 0532 0130 00"));
    // The language is not carried over, so NYELV is empty.
    EXPECT_EQ(foreignHeader(storno, QStringLiteral("NYELV")).toString(), QString());
    EXPECT_EQ(foreignHeader(storno, QStringLiteral("STORNO")).toString(), QStringLiteral("2016-00003"));
    EXPECT_EQ(foreignHeader(storno, QStringLiteral("kod_hosszu")).toString(), QStringLiteral("2016-00004/DEV"));
    // The reversed net with its sign turned: -(2 × 100 + 1 × 50) = -250.
    EXPECT_DOUBLE_EQ(foreignHeader(storno, QStringLiteral("SZAMLFT")).toDouble(), -250);
    Statement lines = context.db.prepare(
        QStringLiteral("SELECT KESZLET, DATUM, cafa FROM mktet_deviza WHERE KOD = ? ORDER BY rowid"));
    lines.bind(1, storno);
    QStringList rows;
    while (lines.step())
        rows << lines.columnText(0) + QLatin1Char('|') + lines.columnText(1) + QLatin1Char('|') + lines.columnText(2);
    // Quantities are negated and the date is today's, not the stored 2016.03.15. cafa is filled
    // from the rate: "27%" for the 27 % line and "TAM" for the 0 % line that had no VAT case.
    EXPECT_EQ(rows, (QStringList{QStringLiteral("-2.0|") + today() + QStringLiteral("|27%"),
                                 QStringLiteral("-1.0|") + today() + QStringLiteral("|TAM")}));
}

// New invoices restart the sequence after an empty last number or a blank sixth character;
// a storno reads characters 6 to 10 of the last number as they are.
TEST_F(ForeignRegister, NewAndStornoNumbering)
{
    struct Case {
        const char *lastNumber;
        const char *newNumber, *stornoNumber; // null: the command stops, nothing stored
    };
    // "2015-00042" continues to 43 for both commands. "2016- 0042" has a blank sixth character, so
    // a new invoice restarts at 00001, while a storno reads " 0042" as 42 and gets 43. An empty
    // number restarts new invoices but stops a storno. "2016-0004x" stops both.
    const Case cases[] = {
        {"2015-00042", "2016-00043", "2016-00043"},
        {"2016- 0042", "2016-00001", "2016-00043"},
        {"", "2016-00001", nullptr},
        {"2016-0004x", nullptr, nullptr},
    };
    for (const Case &c : cases) {
        for (bool storno : {false, true}) {
            SCOPED_TRACE(std::string(c.lastNumber) + (storno ? " storno" : " new"));
            // Both tables are emptied, so the seeded row is the only last number each run sees.
            context.db.exec(QStringLiteral("DELETE FROM mszkifej_deviza"));
            context.db.exec(QStringLiteral("DELETE FROM mktet_deviza"));
            // The seeded row's KOD is the last number under test, even when empty.
            storeForeign(QString::fromLatin1(c.lastNumber), QStringLiteral("EUR"), 400, {{"00001", "Chair", 1, 10, 27}});
            dialogs.messages.clear();
            auto reg = openForeign();
            // The editor closes at once, storing what the register prepared.
            editorAction = [](InvoiceSession &s) { done(s); };
            (storno ? reg->BitBtn3 : reg->BitBtn1)->click();
            const char *expected = storno ? c.stornoNumber : c.newNumber;
            // A stopped command leaves only the seeded row and shows exactly one message.
            if (!expected) {
                EXPECT_EQ(count(QStringLiteral("mszkifej_deviza")), 1);
                EXPECT_EQ(dialogs.messages.size(), 1);
                continue;
            }
            EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(count(QStringLiteral("mszkifej_deviza")), 2);
            EXPECT_FALSE(foreignHeader(QString::fromLatin1(expected), QStringLiteral("KOD")).isNull());
        }
    }
}

// The box "Fizetve ?": a date records the payment, an empty box clears it, anything else
// is told and changes nothing. The same rule holds in both registers.
TEST_F(ForeignRegister, PaymentBoxInBothRegisters)
{
    // The same number in both tables; the loop checks each register against its own table.
    storeInvoice(QStringLiteral("2016-00001"), {{"00001", "Szék", 2, 1000, 27}});
    storeForeign(QStringLiteral("2016-00001"), QStringLiteral("EUR"), 310, {{"00001", "Chair", 2, 100, 27}});
    for (const char *table : {"mszkifej", "mszkifej_deviza"}) {
        SCOPED_TRACE(table);
        const bool foreign = QLatin1String(table) == QLatin1String("mszkifej_deviza");
        // The text column is spelled lower case in the foreign table and upper case in the
        // domestic one.
        const QString textField = foreign ? QStringLiteral("steljesitve") : QStringLiteral("STELJESITVE");
        std::unique_ptr<InvoiceRegister> reg;
        if (foreign)
            reg = openForeign();
        else
            reg = openRegister();
        // Makes the register window active so focus changes reach the box.
        activate(reg.get());
        // Reads a field of the table's only stored row, so no KOD filter is needed.
        auto stored = [&](const QString &field) {
            return context.db.scalar(QStringLiteral("SELECT \"%1\" FROM %2").arg(field, QLatin1String(table))).toString();
        };
        struct Case {
            const char *typed;
            const char *teljesitve, *text; // stored afterwards
            bool message;
        };
        // The cases run in order, each starting from what the one before stored. The two rejected
        // inputs must leave the first case's 2016-05-02 in place.
        const Case cases[] = {
            {"2016.05.02", "2016-05-02", "2016.05.02", false},
            {"2016.13.01", "2016-05-02", "2016.05.02", true}, // one mistyped character
            {"nem datum", "2016-05-02", "2016.05.02", true},
            {"", "1900-01-01", "", false},                   // an empty box clears the payment
            {"1999.12.31", "1999-12-31", "1999.12.31", false},
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(c.typed);
            dialogs.messages.clear();
            reg->DBE_teljesitve->setFocus();
            reg->DBE_teljesitve->selectAll();
            // Select-all and Delete empty the box, so it holds only the typed text.
            QTest::keyClick(reg->DBE_teljesitve, Qt::Key_Delete);
            QTest::keyClicks(reg->DBE_teljesitve, QString::fromUtf8(c.typed));
            // Moving focus to the grid commits the box. processEvents lets the focus-out handling
            // run before the checks.
            reg->DBGrid1->setFocus(); // leaving the box
            QApplication::processEvents();
            EXPECT_EQ(stored(QStringLiteral("TELJESITVE")), QLatin1String(c.teljesitve));
            EXPECT_EQ(stored(textField), QLatin1String(c.text));
            EXPECT_EQ(dialogs.messages.size(), c.message ? 1 : 0);
            // A rejected value must not leave Table1 in edit mode.
            EXPECT_FALSE(reg->Table1.isEditing());
            if (foreign) {
                // Only the foreign register is checked for showing the stored text after leaving
                // the box.
                EXPECT_EQ(reg->DBE_teljesitve->text(), QLatin1String(c.text));
            }
        }
    }
}

// Printing goes through "szamla_en.lrf" with the title "Számla/Invoice"; the preview keeps
// its own title.
TEST_F(ForeignRegister, PrintUsesTheBilingualTemplate)
{
    storeForeign(QStringLiteral("2016-00001"), QStringLiteral("EUR"), 310, {{"00001", "Chair", 2, 100, 27}});
    auto reg = openForeign();
    // BitBtn5 prints the current invoice.
    reg->BitBtn5->click();
    ASSERT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(context.db.scalar(QStringLiteral("SELECT SOR5 FROM ptabla ORDER BY rowid DESC LIMIT 1")).toString(),
              QStringLiteral("Számla/Invoice"));
    // A real print marks the header's LEZARVA as 'L'.
    EXPECT_EQ(foreignHeader(QStringLiteral("2016-00001"), QStringLiteral("LEZARVA")).toString(), QStringLiteral("L"));
    EXPECT_EQ(reg->kind().templateFile, QStringLiteral("szamla_en.lrf"));
}

// The forint trap across editing sessions: an invoice stored in euros at rate 400 with a
// 1,000 Ft item (2.5 EUR) is turned into forints in a later session, by "Javítja" and by its
// storno. The lines' prices are given at the stored rate, so they are offered for conversion
// and stored as 1,000 Ft; on "No" the editor stays open and nothing is stored unasked.
TEST_F(ForeignRegister, CurrencyChangedInALaterSessionConvertsTheStoredPrices)
{
    struct Case {
        const char *what;
        bool storno;
        const char *original, *saved;
    };
    // Rows are not deleted between cases. The Javítja case edits 2016-00001 in place. The storno
    // case seeds 2016-00002, so its storno gets 2016-00003.
    const Case cases[] = {{"Javítja", false, "2016-00001", "2016-00001"},
                          {"storno", true, "2016-00002", "2016-00003"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString original = QString::fromLatin1(c.original);
        const QString saved = QString::fromLatin1(c.saved);
        storeForeign(original, QStringLiteral("EUR"), 400, {{"00010", "Csavar", 1, 2.5, 27}});
        // Uses the real foreign-currency editor factory instead of the fixture's, so the modal
        // action gets a Tszamlaimp1_deviza window.
        auto reg = std::make_unique<Teladasok_deviza>(context, makeForeignCurrencyInvoiceEditor);
        reg->openTables();
        // Line price stored under a number. 2.5 EUR at rate 400 converts to 1000 Ft.
        const auto linePrice = [this](const QString &kod) {
            return context.db.scalar(QStringLiteral("SELECT EGYSEGAR FROM mktet_deviza WHERE KOD = ?"), {kod}).toDouble();
        };
        // The "No" run comes first, so the "Yes" run still finds the original in euros.
        for (const bool convert : {false, true}) {
            SCOPED_TRACE(convert ? "Yes" : "No");
            dialogs.questions.clear();
            dialogs.messages.clear();
            // Puts Table1 back on the original before each command, since a previous run may have
            // moved it.
            ASSERT_TRUE(reg->Table1.locate(QStringLiteral("KOD"), original));
            bool stayedOpen = false;
            // Runs when the editor is shown modally. It switches the header currency to HUF,
            // queues the answer to the conversion question and presses BitBtn1. If the editor
            // stays visible, it confirms giving up the changes and presses BitBtn2. The window's
            // result goes back to the register.
            dialogs.modalActions.push_back([&](QDialog *window) {
                auto *editor = qobject_cast<Tszamlaimp1_deviza *>(window);
                EXPECT_NE(editor, nullptr);
                if (!editor)
                    return int(QDialog::Rejected);
                editor->session().header.setValue(QStringLiteral("DEVIZAKOD"), QStringLiteral("HUF"));
                // confirmAnswers are used in order, one per question.
                dialogs.confirmAnswers = {convert};
                editor->BitBtn1->click(); // "Kész"
                stayedOpen = editor->isVisible();
                if (stayedOpen) {
                    dialogs.confirmAnswers = {true}; // the changes are given up
                    editor->BitBtn2->click();        // "Mégsem"
                }
                return window->result();
            });
            (c.storno ? reg->BitBtn3 : reg->BitBtn2)->click();
            // The conversion's question, and on "No" the question before the changes are given up.
            EXPECT_EQ(dialogs.questions.size(), convert ? 1 : 2);
            EXPECT_EQ(stayedOpen, !convert);
            // On "No" nothing is saved: the original keeps 2.5 EUR and, for the storno, no
            // 2016-00003 row exists. In the Javítja case saved is the original itself, hence one
            // row.
            if (!convert) {
                EXPECT_DOUBLE_EQ(linePrice(original), 2.5);
                EXPECT_EQ(foreignHeader(original, QStringLiteral("DEVIZAKOD")).toString(), QStringLiteral("EUR"));
                EXPECT_EQ(context.db.scalar(QStringLiteral("SELECT count(*) FROM mszkifej_deviza WHERE KOD = ?"),
                                            {saved})
                              .toInt(),
                          c.storno ? 0 : 1);
                continue;
            }
            EXPECT_EQ(foreignHeader(saved, QStringLiteral("DEVIZAKOD")).toString(), QStringLiteral("HUF"));
            EXPECT_DOUBLE_EQ(foreignHeader(saved, QStringLiteral("ARFOLYAM")).toDouble(), 1);
            // The converted price is 2.5 × 400 = 1000, and the rate becomes 1 for forints.
            EXPECT_DOUBLE_EQ(linePrice(saved), 1000);
            // One line of 1 × 1000; the storno's total has the opposite sign.
            EXPECT_DOUBLE_EQ(foreignHeader(saved, QStringLiteral("SZAMLFT")).toDouble(), c.storno ? -1000 : 1000);
        }
    }
}
