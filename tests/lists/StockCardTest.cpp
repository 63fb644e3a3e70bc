/*
 * Tests the stock card of an item. stockcard::cardOf gathers the domestic and foreign invoice
 * lines of an exact item code, with the customer from their header and a running balance.
 * stockcard::writeCard writes either those rows or its own query into the forg100 dBase file that
 * workfiles::prepareForg100 prepares. showStockCard opens the Tfforaktar item list for a pick and
 * then the Tforakkarton window. The tests check order and matching, the fields as an outside dBase
 * reader sees them, equal bytes from both write paths, duplicate headers, and what happens when
 * the pick is cancelled or the file cannot be written.
 */
#include "support/SettingsFixture.h"

#include "data/Field.h"
#include "data/Format.h"
#include "masters/items/Tfforaktar.h"
#include "platform/dbf/WorkFiles.h"
#include "lists/StockCard.h"
#include "lists/Tforakkarton.h"
#include "support/SmallDisk.h"

#include <QFile>
#include <QProcess>
#include <QTest>

#include <iterator>

namespace {

// Invoices of two customers with lines of the items 12, 123 and 00005, written out of
// invoice-number order; a storno of the first invoice; a foreign-currency invoice.
class StockCardTest : public SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        header("mszkifej", "2016-00001", "00010", "Alfa Kft.");
        header("mszkifej", "2016-00002", "00011", "Béta Bt.");
        header("mszkifej", "2016-00003", "00010", "Alfa Kft.");
        header("mszkifej_deviza", "2016-00001", "00020", "Müller GmbH");
        // The lines go in out of invoice order, 2016-00002 first, so the order of the card cannot
        // come from the order of insertion.
        line("mktet", "2016-00002", "12", 2, 1500, "2016-03-02");
        line("mktet", "2016-00001", "00005", 1, 900, "2016-03-01");
        line("mktet", "2016-00001", "12", 3, 1400, "2016-03-01");
        line("mktet", "2016-00001", "123", 7, 300, "2016-03-01");
        // The foreign line's date is stored in dotted form, while the domestic ones use ISO form.
        line("mktet_deviza", "2016-00001", "12", 4, 4.5, "2016.03.05");
        // 00009 has a name but no line, which is the never-sold case.
        context.db.exec(QStringLiteral("INSERT INTO cikktorzs (KOD, NEV) VALUES ('12', 'Csavar'), ('123', 'Csavaralátét'), "
                                       "('00005', 'Kalapács'), ('00009', 'Fogó')"));
    }

    void header(const char *table, const char *number, const char *customer, const char *name)
    {
        // The table name cannot be a bound parameter, so it is put into the text with arg, and the
        // values are bound.
        context.db.exec(QStringLiteral("INSERT INTO %1 (KOD, AVKOD, AVNEV1) VALUES (?, ?, ?)").arg(QLatin1String(table)),
                        {QLatin1String(number), QLatin1String(customer), QString::fromUtf8(name)});
    }

    void line(const char *table, const char *number, const char *item, double quantity, double price, const char *date)
    {
        context.db.exec(QStringLiteral("INSERT INTO %1 (KOD, CIKKSZAM, KESZLET, EGYSEGAR, DATUM) VALUES (?, ?, ?, ?, ?)")
                            .arg(QLatin1String(table)),
                        {QLatin1String(number), QLatin1String(item), quantity, price, QString::fromUtf8(date)});
    }

    // The storno is a negative quantity under a third invoice of the same customer, dated after
    // the first two.
    void addStorno() { line("mktet", "2016-00003", "12", -3, 1400, "2016-03-10"); }

    // The card file as an earlier card of the item left it.
    void writeEarlierCard(const QString &item)
    {
        // This leaves forg100 holding another card, so a test can tell whether the new card
        // replaced it.
        DbfTable earlier;
        workfiles::prepareForg100(earlier, work.path());
        earlier.open();
        stockcard::writeCard(earlier, stockcard::cardOf(context.db, item));
    }
};

// One expected card row: invoice number, kind of movement, quantity and running balance.
struct Expected {
    QString invoice;
    QString kind;
    double quantity;
    double balance;
};

// Lists rows in failure messages only.
QString described(const QVector<stockcard::CardRow> &rows)
{
    QStringList parts;
    for (const stockcard::CardRow &row : rows)
        parts << QStringLiteral("%1 %2 %3 %4").arg(row.KOD, row.MOZGASNEV).arg(row.KI_KESZLET).arg(row.EGYENLEGME);
    return parts.join(QStringLiteral("; "));
}

} // namespace

TEST_F(StockCardTest, AllLinesOfTheExactCodeInInvoiceOrderWithRunningTotal)
{
    const QString domestic = stockcard::kDomestic;
    const QString foreign = stockcard::kForeign;
    struct Case {
        const char *name;
        const char *item;
        bool storno;
        QVector<Expected> rows;
    };
    // Domestic rows come first in invoice order, then foreign ones: 3, then 3+2 = 5, then 5+4 = 9.
    // With the storno, 5-3 = 2 and then 2+4 = 6. "123" does not take the lines of "12", and "1"
    // takes none, so codes must match exactly.
    const Case cases[] = {
        {"two domestic invoices and a foreign one", "12", false,
         {{"2016-00001", domestic, 3, 3}, {"2016-00002", domestic, 2, 5}, {"2016-00001", foreign, 4, 9}}},
        {"storno of the first invoice", "12", true,
         {{"2016-00001", domestic, 3, 3}, {"2016-00002", domestic, 2, 5}, {"2016-00003", domestic, -3, 2},
          {"2016-00001", foreign, 4, 6}}},
        {"a longer code with the same beginning", "123", false, {{"2016-00001", domestic, 7, 7}}},
        {"an item before the code in its invoice", "00005", false, {{"2016-00001", domestic, 1, 1}}},
        {"never sold", "00009", false, {}},
        {"a leading part alone matches nothing", "1", false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The storno stays in the table for the later cases, which are all of other items and so
        // unaffected.
        if (c.storno)
            addStorno();
        const QVector<stockcard::CardRow> rows = stockcard::cardOf(context.db, QLatin1String(c.item));
        ASSERT_EQ(rows.size(), c.rows.size()) << described(rows).toStdString();
        for (int i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].KOD, c.rows[i].invoice) << i;
            EXPECT_EQ(rows[i].MOZGASNEV, c.rows[i].kind) << i;
            EXPECT_EQ(rows[i].KI_KESZLET, c.rows[i].quantity) << i;
            EXPECT_EQ(rows[i].EGYENLEGME, c.rows[i].balance) << i;
        }
    }
}

TEST_F(StockCardTest, RowsCarryDatesCustomerAndPriceAsTheFileHoldsThem)
{
    // a line whose invoice header is missing shows no customer rather than another one's
    line("mktet", "2016-00099", "12", 1, 1000, "2016-04-01");
    DbfTable forg100;
    workfiles::prepareForg100(forg100, work.path());
    forg100.open();
    // The card is written from the database query, not from rows already gathered.
    stockcard::writeCard(forg100, context.db, QStringLiteral("12"));
    forg100.close();

    // read back by an independent dBase reader
    QProcess python;
    // This needs python3 with dbfread installed. The expected lines show DATUM in dotted form,
    // IDOKOD as DATUM followed by 0, an empty MOZGASNEM and a null BE_KESZLET. The balances run 3,
    // 5 and 6, then 10 on the foreign row.
    python.start(QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import dbfread,sys\n"
                                 "for r in dbfread.DBF(sys.argv[1], encoding='utf-8'):\n"
                                 "  print('|'.join(str(r[f]) for f in ('KOD','MOZGASNEV','DATUM','IDOKOD','VEVOKOD',"
                                 "'VEVONEV','KI_KESZLET','KIEGYSEGAR','EGYENLEGME','MOZGASNEM','BE_KESZLET')))"),
                  work.file(workfiles::kForg100)});
    ASSERT_TRUE(python.waitForFinished(30000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QStringList lines = QString::fromUtf8(python.readAllStandardOutput()).trimmed().split(QLatin1Char('\n'));
    EXPECT_EQ(lines, (QStringList{
                         "2016-00001|Belföldi számla|2016.03.01|2016.03.010|00010|Alfa Kft.|3.0|1400.0|3.0||None",
                         "2016-00002|Belföldi számla|2016.03.02|2016.03.020|00011|Béta Bt.|2.0|1500.0|5.0||None",
                         "2016-00099|Belföldi számla|2016.04.01|2016.04.010|||1.0|1000.0|6.0||None",
                         "2016-00001|Dev. számla|2016.03.05|2016.03.050|00020|Müller GmbH|4.0|4.5|10.0||None",
                     }));
}

namespace {

// The card file's bytes, the header's date of the last change left out.
QByteArray cardFileBytes(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    // In a dBase header, bytes 1 to 3 hold the date of the last change. They are blanked so two
    // writes made at different moments can compare equal.
    bytes.replace(1, 3, "   ");
    return bytes;
}

} // namespace

TEST_F(StockCardTest, CardWrittenFromTheQueryIsByteForByteTheCardOfItsRows)
{
    // customer names of plain ASCII, accented, of a three-byte character, and longer than
    // the field's 40 characters; stored dates of every form, readable or not
    const char *names[] = {"Plain Trading Ltd.", "Árvíztűrő Tükörfúrógép Kereskedelmi és Szolgáltató Kft.",
                           "Euro € Kft.", "Very Long Name Trading and Services Company Limited", "Ősz Bt."};
    const char *dates[] = {"2016-03-04",  "2016-03-04 10:15:00", "2016-03-04T10:15", "2016.03.05", "2016/03/06",
                           "2016-02-29",  "2015-02-29",          "2016-13-01",       "0000-01-01", "0999-12-31",
                           " 2016-03-07", "2016-03-0x",          "+016-03-01",       "",           "2016. márc. 8."};
    for (int i = 0; i < int(std::size(dates)); ++i) {
        // The numbers 2017-100 to 2017-114 have equal length, so their text order is the loop
        // order and rows[i] belongs to dates[i].
        const QByteArray number = QByteArray("2017-") + QByteArray::number(100 + i);
        header("mszkifej", number.constData(), "00100", names[i % std::size(names)]);
        // Quantity i+1 and price 1000.25*i make every row differ, and the first price is 0.
        line("mktet", number.constData(), "77", i + 1, 1000.25 * i, dates[i]);
    }
    header("mszkifej_deviza", "2017-00001", "00200", "Skåne Handel AB");
    line("mktet_deviza", "2017-00001", "77", 2.5, 12.34, "2017.01.02");
    // This foreign line has no header. Its undated text is checked below as rows[16], after the 15
    // domestic rows and the foreign row that has a header.
    line("mktet_deviza", "2017-00002", "77", 1, 7, "2017. jan. 3.");

    // the dates as the general reading shows them: a stored date readable as a date in the
    // program's form, anything else as it is stored
    const QVector<stockcard::CardRow> rows = stockcard::cardOf(context.db, QStringLiteral("77"));
    ASSERT_EQ(rows.size(), int(std::size(dates)) + 2);
    for (int i = 0; i < int(std::size(dates)); ++i) {
        const QString stored = QString::fromUtf8(dates[i]);
        const QDate date = storage::dateFromText(stored);
        // A date that storage::dateFromText reads is shown in formatDate's form, and anything else
        // is shown as stored, including "", "2016-13-01" and "2015-02-29".
        EXPECT_EQ(rows[i].DATUM, date.isValid() ? formatDate(date) : stored) << dates[i];
        EXPECT_EQ(rows[i].IDOKOD, rows[i].DATUM + QLatin1Char('0')) << dates[i];
    }
    EXPECT_EQ(rows[int(std::size(dates)) + 1].DATUM, QStringLiteral("2017. jan. 3."));

    DbfTable forg100;
    workfiles::prepareForg100(forg100, work.path());
    forg100.open();
    stockcard::writeCard(forg100, rows);
    const QByteArray fromRows = cardFileBytes(forg100.filePath());
    // The second write into the same open table replaces the first, so rowCount ends equal to the
    // rows and not double them.
    stockcard::writeCard(forg100, context.db, QStringLiteral("77"));
    const QByteArray fromQuery = cardFileBytes(forg100.filePath());
    EXPECT_EQ(forg100.rowCount(), rows.size());
    forg100.close();
    ASSERT_EQ(fromQuery.size(), fromRows.size());
    EXPECT_EQ(fromQuery, fromRows);
    // The cut counts characters, not bytes. The accented name keeps 40 characters, "Árvíztűrő
    // Tükörfúrógép Kereskedelmi és S", which take more than 40 bytes. The byte after the cut is a
    // space.
    EXPECT_TRUE(fromQuery.contains("Very Long Name Trading and Services Comp ")) << "cut at 40 characters";
    EXPECT_TRUE(fromQuery.contains("Árvíztűrő Tükörfúrógép Kereskedelmi és S ")) << "cut at 40 characters";
}

TEST_F(StockCardTest, ASecondHeaderUnderTheSameNumberNeitherDoublesALineNorChangesItsCustomer)
{
    // Later headers reuse the numbers of 2016-00001 in both tables. The card must still have 3
    // rows, with the first header's customer and a final balance of 9.
    header("mszkifej", "2016-00001", "00099", "Későbbi Kft.");
    header("mszkifej_deviza", "2016-00001", "00098", "Später AG");
    const QVector<stockcard::CardRow> rows = stockcard::cardOf(context.db, QStringLiteral("12"));
    ASSERT_EQ(rows.size(), 3) << described(rows).toStdString();
    EXPECT_EQ(rows[0].VEVOKOD, QStringLiteral("00010"));
    EXPECT_EQ(rows[0].VEVONEV, QStringLiteral("Alfa Kft."));
    EXPECT_EQ(rows[2].VEVONEV, QStringLiteral("Müller GmbH"));
    EXPECT_EQ(rows[2].EGYENLEGME, 9);
}

TEST_F(StockCardTest, PickedWithTheKeyboardThroughTheRealItemList)
{
    Tfforaktar items(context);
    // showStockCard uses the list registered in context.fforaktar for the pick.
    context.fforaktar = &items;
    // The earlier card is of 123, so the three rows of 12 in the grid show that the file was
    // emptied before the new card.
    writeEarlierCard(QStringLiteral("123")); // emptied for the new card
    QStringList grid;
    // During the pick the list is in its picking state. Typing "12" and Return chooses the item.
    dialogs.modalActions.push_back([&](QDialog *window) {
        EXPECT_EQ(items.button1->text(), QStringLiteral("Kiválasztás"));
        EXPECT_FALSE(items.button3->isHidden());
        QTest::keyClicks(items.DBGrid1, QStringLiteral("12"));
        QTest::keyClick(items.DBGrid1, Qt::Key_Return);
        return window->result();
    });
    dialogs.modalActions.push_back([&](QDialog *window) {
        auto *card = qobject_cast<Tforakkarton *>(window);
        EXPECT_EQ(card->windowTitle(), QStringLiteral("Eseménykarton"));
        EXPECT_EQ(card->Ed_cikkszam->text(), QStringLiteral("12"));
        EXPECT_EQ(card->Ed_cikknev->text(), QStringLiteral("Csavar"));
        QAbstractItemModel *model = card->DBGrid1->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < model->columnCount(); ++column)
                cells << model->index(row, column).data().toString();
            grid << cells.join(QLatin1Char('|'));
        }
        // The card window opens on its first row.
        EXPECT_EQ(card->DBGrid1->currentIndex().row(), 0);
        card->kilepes->click();
        return int(QDialog::Accepted);
    });
    showStockCard(context, nullptr);

    ASSERT_EQ(dialogs.modalWindows, (QStringList{"fforaktar", "forakkarton"}));
    ASSERT_EQ(grid.size(), 3) << grid.join('\n').toStdString();
    EXPECT_TRUE(grid[0].startsWith(QStringLiteral("2016-00001|2016.03.01|Belföldi számla|00010|Alfa Kft.|3|"))) << grid[0].toStdString();
    EXPECT_TRUE(grid[2].startsWith(QStringLiteral("2016-00001|2016.03.05|Dev. számla|00020|Müller GmbH|4|"))) << grid[2].toStdString();
    EXPECT_TRUE(grid[2].endsWith(QStringLiteral("|9"))) << grid[2].toStdString();
    // After the pick, the list must be back in its normal state: the button text restored, button3
    // hidden and betuk emptied.
    EXPECT_EQ(items.button1->text(), QStringLiteral("Kilépés"));
    EXPECT_TRUE(items.button3->isHidden());
    EXPECT_TRUE(items.betuk->text().isEmpty());
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join('|').toStdString();
}

TEST_F(StockCardTest, CancelledPickShowsNoCardAndKeepsTheFile)
{
    Tfforaktar items(context);
    context.fforaktar = &items;
    writeEarlierCard(QStringLiteral("12"));
    // The list stands on 123 before Escape, so a cancel that still built the card of the current
    // row would change the file to one row.
    ASSERT_TRUE(items.Table1.locate(QStringLiteral("KOD"), QStringLiteral("123")));
    dialogs.modalActions.push_back([&](QDialog *) {
        QTest::keyClick(items.DBGrid1, Qt::Key_Escape);
        return int(QDialog::Rejected);
    });
    showStockCard(context, nullptr);
    EXPECT_EQ(dialogs.modalWindows, QStringList{"fforaktar"});
    EXPECT_TRUE(items.betuk->text().isEmpty()) << "the cancel mark is emptied";
    DbfTable check;
    workfiles::prepareForg100(check, work.path());
    check.open();
    // The three rows are the earlier card of 12, still in the file.
    EXPECT_EQ(check.rowCount(), 3) << "the last card stays until the next one is built";
}

TEST_F(StockCardTest, CardFileHeldByAnotherWindowIsReported)
{
    Tfforaktar items(context);
    context.fforaktar = &items;
    DbfTable holder;
    workfiles::prepareForg100(holder, work.path());
    // The holder keeps forg100 open for the whole test, so the card cannot be written.
    holder.open();
    EXPECT_FALSE(runCommand(dialogs, nullptr, [&] { showStockCard(context, nullptr); }));
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages.first().contains(workfiles::kForg100)) << dialogs.messages.first().toStdString();
    // The file is checked before the pick, so no list is shown at all.
    EXPECT_TRUE(dialogs.modalWindows.isEmpty()) << "no pick when the card cannot be written";
}

// A card file that takes no card, read-only or on a full disk, shows no card: the message
// names the cause, no window shows the item over other rows, and no partial card stays.
TEST_F(StockCardTest, CardThatCannotBeWrittenIsNotShown)
{
    // enough lines of item 12 that its card outgrows the small disk
    context.db.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                                   "INSERT INTO mktet (KOD, CIKKSZAM, KESZLET, EGYSEGAR, DATUM) "
                                   "SELECT '2016-00002', '12', 1, 100, '2016-03-02' FROM n"));
    const struct {
        const char *what;
        bool readOnly;
        const char *cause;
        int rowsLeft;
    } cases[] = {
        {"read-only disk", true, "csak olvasható", 1}, // the earlier card, of another item, never shown
        {"full disk", false, "megtelt a lemez", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        SmallDisk disk(128 * 1024);
        // Mounting a small disk needs privileges the test machine may lack, so the test is skipped
        // instead of failed.
        if (!disk.mounted())
            GTEST_SKIP() << SmallDisk::kNoMount;
        // The work directory points at the small disk so showStockCard writes its card there.
        context.workDir = disk.path();
        {
            // The block closes the earlier table before the remount, so no open file is held on
            // the disk.
            DbfTable earlier;
            workfiles::prepareForg100(earlier, disk.path());
            earlier.open();
            stockcard::writeCard(earlier, stockcard::cardOf(context.db, QStringLiteral("123")));
        }
        if (c.readOnly) {
            ASSERT_EQ(QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("remount,ro"), disk.path()}), 0);
        }
        Tfforaktar items(context);
        context.fforaktar = &items;
        dialogs.messages.clear();
        dialogs.modalWindows.clear();
        dialogs.modalActions.push_back([&](QDialog *window) {
            QTest::keyClicks(items.DBGrid1, QStringLiteral("12"));
            QTest::keyClick(items.DBGrid1, Qt::Key_Return);
            return window->result();
        });
        runCommand(dialogs, nullptr, [&] { showStockCard(context, nullptr); });

        EXPECT_EQ(dialogs.modalWindows, QStringList{"fforaktar"}) << "no card window";
        ASSERT_EQ(dialogs.messages.size(), 1);
        EXPECT_TRUE(dialogs.messages.first().contains(workfiles::kForg100)) << dialogs.messages.first().toStdString();
        EXPECT_TRUE(dialogs.messages.first().contains(QString::fromUtf8(c.cause))) << dialogs.messages.first().toStdString();
        DbfTable check;
        // The check opens the file read-only, so it also works on the disk remounted read-only.
        check.setReadOnly(true);
        workfiles::prepareForg100(check, disk.path());
        check.open();
        EXPECT_EQ(check.rowCount(), c.rowsLeft);
        // items is destroyed at the end of the iteration, so the pointer is cleared to keep
        // context from pointing at a destroyed list.
        context.fforaktar = nullptr;
    }
}
