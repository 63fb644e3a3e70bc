/*
 * Checks how SqlTable and storage::toStored convert between the program's values and what sits in
 * SQLite. Values placed with plain SQL are read back by each column's declared type. Values set
 * through SqlTable are written in fixed stored forms (Y/N flags, ISO dates, real and integer
 * numbers, character-limited text), which raw queries then inspect. Each test works in its own
 * TempWorkDir database.
 */
#include "data/SqlTable.h"
#include "support/TempWorkDir.h"

#include <gtest/gtest.h>

// Values written by another tool, read through the declared column types.
TEST(Storage, ValuesWrittenByOtherToolsAreReadByDeclaredType)
{
    TempWorkDir work;
    Database &db = work.db();
    db.execScript(QStringLiteral(
        "CREATE TABLE probe (id INTEGER PRIMARY KEY, flag BOOLEAN, day DATE, stamp DATETIME, "
        "name VARCHAR(5), amount FLOAT, count INT, memo TEXT, data BLOB)"));
    struct Case {
        const char *column;
        QVariant stored;
        QVariant expected;
    };
    const Case cases[] = {
        {"flag", QStringLiteral("Y"), true},     {"flag", QStringLiteral("y"), true},
        {"flag", QStringLiteral("T"), true},     {"flag", QStringLiteral("TRUE"), true},
        {"flag", QStringLiteral("yes"), true},   {"flag", 1, true},
        {"flag", 7.5, true},                     {"flag", QStringLiteral("N"), false},
        {"flag", QStringLiteral("F"), false},    {"flag", 0, false},
        {"flag", QStringLiteral("no"), false},   {"flag", QStringLiteral("1"), true},
        {"day", QStringLiteral("2016-03-15"), QDate(2016, 3, 15)},
        {"day", QStringLiteral("2016-03-15 00:00:00"), QDate(2016, 3, 15)},
        {"stamp", QStringLiteral("2016-03-15 10:20:30"), QDateTime(QDate(2016, 3, 15), QTime(10, 20, 30))},
        {"stamp", QStringLiteral("2016-03-15"), QDateTime(QDate(2016, 3, 15), QTime(0, 0))},
        {"name", QStringLiteral("Ősz"), QStringLiteral("Ősz")},
        {"amount", QStringLiteral("12.5"), 12.5},  {"amount", 3, 3.0},
        {"count", QStringLiteral("42"), qint64(42)},
        {"memo", QStringLiteral("több\nsor"), QStringLiteral("több\nsor")},
        {"data", QByteArray("b\xc3\xa1jt"), QByteArray("b\xc3\xa1jt")},
    };
    for (const Case &c : cases) {
        // Each case starts from an empty table and opens a new SqlTable, so value() reads exactly
        // the one row just inserted.
        db.exec(QStringLiteral("DELETE FROM probe"));
        // The value is bound as a parameter rather than spliced into the SQL text.
        db.exec(QStringLiteral("INSERT INTO probe (%1) VALUES (?)").arg(QLatin1String(c.column)), {c.stored});
        SqlTable table(db, QStringLiteral("probe"));
        table.open();
        // Flags accept Y, y, T, TRUE, yes, "1", 1 and 7.5 as true. A date with a time part reads
        // as its date, and a datetime without one reads as midnight.
        EXPECT_EQ(table.value(QLatin1String(c.column)), c.expected)
            << c.column << " stored as " << c.stored.toString().toStdString();
    }
}

TEST(Storage, ProgramWritesTheStoredForms)
{
    TempWorkDir work;
    Database &db = work.db();
    db.execScript(QStringLiteral(
        "CREATE TABLE probe (id INTEGER PRIMARY KEY, flag BOOLEAN, off BOOLEAN, day DATE, stamp DATETIME, "
        "name VARCHAR(5), amount FLOAT, count SMALLINT)"));
    SqlTable table(db, QStringLiteral("probe"));
    table.open();
    table.append();
    table.setValue(QStringLiteral("flag"), true);
    table.setValue(QStringLiteral("off"), false);
    // The date is given in the program's dotted format and must be stored as 2016-02-29, as
    // checked below.
    table.setValue(QStringLiteral("day"), QStringLiteral("2016.02.29"));
    table.setValue(QStringLiteral("stamp"), QDateTime(QDate(2016, 2, 29), QTime(8, 5, 0)));
    table.setValue(QStringLiteral("name"), QStringLiteral("Árvíztűrő"));
    // A comma decimal point and a digit string are both accepted here; the checks below expect
    // them stored as real and integer, not as text.
    table.setValue(QStringLiteral("amount"), QStringLiteral("1234,5"));
    table.setValue(QStringLiteral("count"), QStringLiteral("7"));
    table.post();

    // typeof shows the storage class SQLite gave each number, which a text comparison alone would
    // not reveal.
    Statement row = db.prepare(QStringLiteral(
        "SELECT flag, off, day, stamp, name, typeof(amount), amount, typeof(count), id FROM probe"));
    ASSERT_TRUE(row.step());
    EXPECT_EQ(row.columnText(0), QStringLiteral("Y"));
    EXPECT_EQ(row.columnText(1), QStringLiteral("N"));
    EXPECT_EQ(row.columnText(2), QStringLiteral("2016-02-29"));
    EXPECT_EQ(row.columnText(3), QStringLiteral("2016-02-29 08:05:00"));
    EXPECT_EQ(row.columnText(4), QStringLiteral("Árvíz")) << "cut to five characters, not bytes";
    EXPECT_EQ(row.columnText(5), QStringLiteral("real"));
    EXPECT_DOUBLE_EQ(row.columnDouble(6), 1234.5);
    EXPECT_EQ(row.columnText(7), QStringLiteral("integer"));
    EXPECT_FALSE(row.isNull(8)) << "the database fills the identity";
    // Reading back through the table gives the program's dotted date text again, not the stored
    // ISO form.
    EXPECT_EQ(table.text(QStringLiteral("day")), QStringLiteral("2016.02.29"));
}

TEST(Storage, DatesAreStoredAsYearMonthDayWithLeadingZeros)
{
    const FieldDef day{QStringLiteral("day"), FieldKind::Date};
    const struct {
        QDate date;
        const char *stored;
    } cases[] = {
        {QDate(2016, 2, 29), "2016-02-29"}, {QDate(1, 1, 1), "0001-01-01"},
        {QDate(999, 12, 31), "0999-12-31"}, {QDate(9999, 12, 31), "9999-12-31"},
        {QDate(2009, 10, 5), "2009-10-05"},
    };
    // Years below 1000 are padded to four digits, so year 1 is stored as 0001-01-01, and month and
    // day always take two digits.
    for (const auto &c : cases)
        EXPECT_EQ(storage::toStored(day, c.date).toString(), QString::fromLatin1(c.stored)) << c.stored;
    // A five-digit year lies past the padded range, so only agreement with Qt's own yyyy-MM-dd
    // text is required.
    const QDate farAhead(12345, 6, 7);
    EXPECT_EQ(storage::toStored(day, farAhead).toString(), farAhead.toString(QStringLiteral("yyyy-MM-dd")));
}

TEST(Storage, SqlTextInValuesIsStoredVerbatim)
{
    TempWorkDir work;
    // cikktorzs already exists in the TempWorkDir database; the test creates no table.
    SqlTable items(work.db(), QStringLiteral("cikktorzs"));
    items.open();
    items.append();
    items.setValue(QStringLiteral("NEV"), QStringLiteral("x'); DROP TABLE cikktorzs; --"));
    items.post();
    items.close();
    items.open();
    // One row and the exact text coming back show that the value was stored as data and the table
    // was not dropped.
    EXPECT_EQ(items.rowCount(), 1);
    EXPECT_EQ(items.text(QStringLiteral("NEV")), QStringLiteral("x'); DROP TABLE cikktorzs; --"));
}
