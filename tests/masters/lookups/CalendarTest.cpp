/*
 * Checks the calendar helpers (day keys, weekday names, year choices) and the Tnaptar window
 * against a naptar1 table holding one row per day of 2016. Row codes come from calendar::dayKey;
 * five days carry real names and the rest a placeholder built from the key. The window tests
 * change the year box and watch the computed weekday column, and they open the window modally
 * through scripted dialogs. They also type into the grid and the search box to drive the
 * type-ahead, then read rows back with stored() to see which edits were written.
 */
#include "LookupFixture.h"

#include "masters/lookups/CalendarDays.h"
#include "masters/lookups/Tnaptar.h"
#include "platform/DbControls.h"

#include <QComboBox>
#include <QTest>

namespace {

const QString kCode = QStringLiteral("KOD");

// Every day of a leap year, with a few real name days and a placeholder for the rest.
class Calendar : public LookupFixture {
protected:
    void SetUp() override
    {
        LookupFixture::SetUp();
        // The keys use the "MM.DD" form that calendar::dayKey produces, so these names land on the
        // matching generated rows.
        const QHash<QString, QString> names = {
            {"03.15", "Kristóf"}, {"03.16", "Henrietta"}, {"04.11", "Leó, Szaniszló"},
            {"06.06", "Ida"},     {"12.31", "Szilveszter"},
        };
        QList<std::pair<QString, QString>> rows;
        // 2016 is a leap year, so the loop yields 366 rows, including 02.29. It stops once addDays
        // crosses into 2017.
        for (QDate day(2016, 1, 1); day.year() == 2016; day = day.addDays(1)) {
            const QString key = calendar::dayKey(day);
            rows.append({key, names.value(key, QStringLiteral("Névnap ") + key)});
        }
        insertRows(QStringLiteral("naptar1"), rows);
    }

    // The weekday column of a day as the grid shows it.
    static QString shownWeekday(Tnaptar &naptar, const QString &day)
    {
        // locate moves Table1's current row. Column 2 of the model at that row is the weekday
        // column.
        EXPECT_TRUE(naptar.Table1.locate(kCode, day));
        return naptar.model->index(naptar.Table1.currentRow(), 2).data().toString();
    }
};

} // namespace

TEST(CalendarDays, WeekdayOfADayInTheChosenYear)
{
    struct Case {
        const char *year;
        const char *day;
        QString weekday;
    };
    // 03.15 falls on a Sunday in 2015 and, with 366 days in between, two weekdays later on a
    // Tuesday in 2016. A non-numeric or empty year, an empty or impossible day such as 02.30, and
    // 02.29 in either year all give an empty string.
    const QList<Case> cases = {
        {"2016", "03.15", QStringLiteral("Kedd")},     {"2015", "03.15", QStringLiteral("Vasárnap")},
        {"2016", "02.29", QString()},                  {"2015", "02.29", QString()},
        {"2024", "12.31", QStringLiteral("Kedd")},     {"2020", "01.01", QStringLiteral("Szerda")},
        {"2015", "02.30", QString()},                  {"20x6", "03.15", QString()},
        {"", "03.15", QString()},                      {"2016", "", QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(calendar::weekdayName(QString::fromLatin1(c.year), QString::fromLatin1(c.day)), c.weekday)
            << c.year << " " << c.day;
    // dayKey zero-pads month and day and drops the year, so 5 March becomes "03.05".
    EXPECT_EQ(calendar::dayKey(QDate(2015, 12, 31)), QStringLiteral("12.31"));
    EXPECT_EQ(calendar::dayKey(QDate(2016, 3, 5)), QStringLiteral("03.05"));
    // yearChoices has 22 entries. Index 0 holds 2009 and index 12 holds 2011, so the entries are
    // not a consecutive ascending run of years.
    const QStringList years = calendar::yearChoices();
    EXPECT_EQ(years.size(), 22);
    EXPECT_EQ(years.first(), QStringLiteral("2009"));
    EXPECT_EQ(years.at(12), QStringLiteral("2011"));
}

TEST_F(Calendar, WeekdaysFollowTheYearBox)
{
    Tnaptar naptar(context);
    // The year box starts on the current year, so the expected weekday for this year is computed
    // with the same helper rather than fixed.
    EXPECT_EQ(naptar.cmbaktev->currentText(), QString::number(QDate::currentDate().year()));
    EXPECT_EQ(naptar.model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Hét melyik napja"));

    const QString thisYear = naptar.cmbaktev->currentText();
    EXPECT_EQ(shownWeekday(naptar, QStringLiteral("03.15")), calendar::weekdayName(thisYear, QStringLiteral("03.15")));

    // The rows already read are computed again for the new year.
    naptar.cmbaktev->setCurrentText(QStringLiteral("2016"));
    // For 2016, 03.15 is Tuesday and 03.16, one day later, is Wednesday, while 02.29 shows empty,
    // as weekdayName gives it.
    EXPECT_EQ(shownWeekday(naptar, QStringLiteral("03.15")), QStringLiteral("Kedd"));
    EXPECT_EQ(shownWeekday(naptar, QStringLiteral("02.29")), QString());
    EXPECT_EQ(shownWeekday(naptar, QStringLiteral("03.16")), QStringLiteral("Szerda"));

    naptar.cmbaktev->setCurrentText(QStringLiteral("2015"));
    EXPECT_EQ(shownWeekday(naptar, QStringLiteral("03.15")), QStringLiteral("Vasárnap"));
    // shownWeekday left the current row on 03.15, so the name column shows that row's stored name.
    EXPECT_EQ(naptar.Table1.text(QStringLiteral("NEV")), QStringLiteral("Kristóf"));
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(Calendar, OpensOnTodayOrOnTheGivenDay)
{
    {
        // The inner scope destroys the first window before the second is built. With betuk empty,
        // the window opens on today's key.
        Tnaptar naptar(context);
        dialogs.modalActions.push_back([](QDialog *window) {
            EXPECT_EQ(static_cast<Tnaptar *>(window)->Table1.text(QStringLiteral("KOD")),
                      calendar::dayKey(QDate::currentDate()));
            return int(QDialog::Rejected);
        });
        dialogs.showModal(&naptar);
    }
    Tnaptar naptar(context);
    // A preset betuk text makes the window open on that day. The name edit then shows that row,
    // and the grid's current index sits on the same row.
    naptar.betuk->setText(QStringLiteral("12.31"));
    dialogs.modalActions.push_back([](QDialog *window) {
        auto *calendarWindow = static_cast<Tnaptar *>(window);
        EXPECT_EQ(calendarWindow->Table1.text(QStringLiteral("KOD")), QStringLiteral("12.31"));
        EXPECT_EQ(calendarWindow->DBEdit1->text(), QStringLiteral("Szilveszter"));
        EXPECT_EQ(calendarWindow->DBGrid1->currentIndex().row(), calendarWindow->Table1.currentRow());
        return int(QDialog::Rejected);
    });
    dialogs.showModal(&naptar);
    // Each showModal records the window's name once, so two openings give two entries.
    EXPECT_EQ(dialogs.modalWindows, QStringList(2, QStringLiteral("naptar")));
}

TEST_F(Calendar, TypeAheadLimitsComeFromTheCurrentRow)
{
    Tnaptar naptar(context);
    naptar.show();

    // Code search: "04.1" first matches 04.10, and the typed text stays in betuk.
    typeKeys(naptar.DBGrid1, QStringLiteral("04.1"));
    EXPECT_EQ(naptar.Table1.text(kCode), QStringLiteral("04.10"));
    EXPECT_EQ(naptar.betuk->text(), QStringLiteral("04.1"));

    naptar.betuk->clear();
    // "Kris" starts no code, so the search goes on to names and lands on 03.15. The empty sound
    // list shows it succeeded.
    typeKeys(naptar.DBGrid1, QStringLiteral("Kris"));
    EXPECT_EQ(naptar.Table1.text(kCode), QStringLiteral("03.15"));
    EXPECT_EQ(naptar.Table1.order(), QStringList{QStringLiteral("NEV")}) << "the order of the last step stays";
    EXPECT_TRUE(sounds.isEmpty());

    // From a row whose name is shorter than the text, the name is not searched.
    naptar.Table1.locate(kCode, QStringLiteral("06.06"));
    // The numbers: "Ida" has 3 characters against 7 in "Kristóf". So the box is emptied, the row
    // stays on 06.06 and the nincs sound plays once.
    naptar.betuk->setText(QStringLiteral("Kristó"));
    typeKeys(naptar.DBGrid1, QStringLiteral("f"));
    EXPECT_EQ(naptar.betuk->text(), QString());
    EXPECT_EQ(naptar.Table1.text(kCode), QStringLiteral("06.06"));
    EXPECT_EQ(sounds, QStringList{QStringLiteral("nincs")});

    // Enter in the search box: the day whose code begins with the text, case respected.
    naptar.betuk->setText(QStringLiteral("12"));
    // Enter in betuk searches codes: "12" hits 12.01, the first December day, and the window stays
    // open.
    QTest::keyClick(naptar.betuk, Qt::Key_Return);
    EXPECT_EQ(naptar.Table1.text(kCode), QStringLiteral("12.01"));
    EXPECT_TRUE(naptar.isVisible());
}

TEST_F(Calendar, KilepesStoresTypedNamesAndMegseDiscardsThem)
{
    {
        Tnaptar naptar(context);
        naptar.show();
        naptar.Table1.locate(kCode, QStringLiteral("06.06"));
        // DBEdit1 is not selected first, so the typed text is added to the existing name; the memo
        // fills INFORMACIO. button1 then accepts, and both edits are stored.
        typeKeys(naptar.DBEdit1, QStringLiteral(", Ida"));
        typeKeys(naptar.DBMemo1, QStringLiteral("nyári szünet"));
        EXPECT_TRUE(naptar.DBEdit2->isReadOnly());
        naptar.button1->click();
        EXPECT_EQ(naptar.result(), QDialog::Accepted);
        EXPECT_NE(naptar.betuk->text(), QStringLiteral("xxx"));
    }
    EXPECT_EQ(stored(QStringLiteral("SELECT NEV || '/' || INFORMACIO FROM naptar1 WHERE KOD = '06.06'")),
              QStringLiteral("Ida, Ida/nyári szünet"));

    {
        Tnaptar naptar(context);
        naptar.show();
        naptar.Table1.locate(kCode, QStringLiteral("06.06"));
        // selectAll makes the typed text replace the name. Esc in the grid then sets betuk to
        // "xxx" and hides the window, and the replacement is not stored.
        naptar.DBEdit1->selectAll();
        typeKeys(naptar.DBEdit1, QStringLiteral("Valami"));
        QTest::keyClick(naptar.DBGrid1, Qt::Key_Escape);
        EXPECT_EQ(naptar.betuk->text(), QStringLiteral("xxx"));
        EXPECT_FALSE(naptar.isVisible());
    }
    EXPECT_EQ(stored(QStringLiteral("SELECT NEV FROM naptar1 WHERE KOD = '06.06'")), QStringLiteral("Ida, Ida"));
    EXPECT_TRUE(dialogs.messages.isEmpty());
}
