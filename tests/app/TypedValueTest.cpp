/*
 * Checks that text typed into number and date fields is converted when the row is posted, or
 * refused with a message that quotes the user's words. kBoundFields lists, for each case, the
 * table, field, caption, typed text and the expected refusal fragment. openOneRow opens either an
 * SQL table or the work-list DBF file and makes sure there is a current row. The first test binds
 * a DbEdit and a caption label to each field, types the text, and expects post to throw while the
 * row stays in edit and the stored value stays unchanged. The other two tests check accepted
 * conversions directly on the dataset, and a refusal reached through the settings dialog.
 */
#include "AppFixture.h"
#include "personal/Tregisztracio1.h"
#include "data/SqlTable.h"
#include "platform/ComponentName.h"
#include "platform/DbControls.h"
#include "platform/dbf/WorkFiles.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

// The number and date fields the windows bind to an edit box or a grid cell, with the
// caption the user sees beside the box or above the column.
struct BoundField {
    const char *table; // a database table, or the work list file
    const char *field;
    // The caption goes into a label tied to the edit; the refusal must quote this caption and
    // never the field name.
    const char *caption;
    // Typed key by key into the box; the message must quote it back verbatim.
    const char *typed;
    const char *refusal; // the part of the message that tells what was expected
};

// Each entry is refused even when it starts like a valid value. "2 db" begins with a number, and
// "15.03.2016" is a day-first date, yet both must fail, while "2016.03.15" is accepted in the next
// test.
const BoundField kBoundFields[] = {
    {"system", "PELDANYSZ", "Számla példányszáma", "abc", "nem szám"}, // settings: number of copies
    {"system", "PELDANYSZ", "Számla példányszáma", "2 db", "nem szám"},
    {"cikktorzs", "ELADAR", "Eladási ár", "12 Ft", "nem szám"},         // item editor: price
    {"ugyfelek", "ATUT_HAT", "Átutalási határidő", "nyolc", "nem szám"}, // customer editor
    {"mszkifej", "KEDVEZMENY", "Kedvezmény", "tiz", "nem szám"},        // invoice register
    {"mszkifej", "TELJESITVE", "Fizetve ?", "2016.13.45", "nem dátum"},
    {"mszkifej", "DATUM", "Számla kelte", "holnap", "nem dátum"},
    {"mktetwork.dbf", "KESZLET", "Mennyiség", "ketto", "nem szám"},     // invoice editor: lines
    {"mktetwork.dbf", "DATUM", "Dátum", "15.03.2016", "nem dátum"},
};

// A name ending in ".dbf" opens a DbfTable prepared by workfiles::prepareMktetwork in the
// fixture's work folder; any other name opens an SqlTable on the database. An empty table gets one
// blank row appended and posted, so there is always a current row to edit.
std::unique_ptr<Dataset> openOneRow(AppFixture &app, const QString &table)
{
    std::unique_ptr<Dataset> dataset;
    if (table.endsWith(QLatin1String(".dbf"))) {
        auto work = std::make_unique<DbfTable>();
        workfiles::prepareMktetwork(*work, app.work.path());
        dataset = std::move(work);
    } else {
        dataset = std::make_unique<SqlTable>(app.context.db, table);
    }
    dataset->open();
    if (dataset->isEmpty()) {
        dataset->append();
        dataset->post();
    }
    dataset->first();
    return dataset;
}

} // namespace

TEST(TypedValue, TextThatIsNoNumberOrDateIsRefusedAndNothingIsStored)
{
    AppFixture app;
    auto fomenu = app.startMainWindow();
    for (const BoundField &c : kBoundFields) {
        // Each failure is labelled with table.field = typed text, because one test body runs every
        // case.
        SCOPED_TRACE(std::string(c.table) + "." + c.field + " = " + c.typed);
        const QString field = QString::fromLatin1(c.field);
        std::unique_ptr<Dataset> dataset = openOneRow(app, QString::fromLatin1(c.table));
        const QVariant before = dataset->value(field);

        DbEdit edit(dataset.get(), field);
        // labelFor ties the label to the edit. The colon added here is not part of the quoted
        // caption that the message must contain.
        std::unique_ptr<QLabel> label(labelFor(QString::fromUtf8(c.caption) + QLatin1Char(':'), &edit, nullptr));
        edit.selectAll();
        // After selectAll, the keystrokes replace the whole current text.
        QTest::keyClicks(&edit, QString::fromUtf8(c.typed));
        EXPECT_EQ(edit.text(), QString::fromUtf8(c.typed)) << "the typed text stays in the box";
        try {
            dataset->post();
            ADD_FAILURE() << "stored without a word";
        } catch (const UserError &error) {
            EXPECT_TRUE(error.message().contains(QStringLiteral("A(z) „%1” mezőbe írt").arg(QString::fromUtf8(c.caption))))
                << error.what();
            EXPECT_FALSE(error.message().contains(field)) << error.what();
            EXPECT_TRUE(error.message().contains(QString::fromUtf8(c.typed))) << error.what();
            EXPECT_TRUE(error.message().contains(QString::fromUtf8(c.refusal))) << error.what();
        }
        // A refused post leaves the dataset in edit state. cancel, refresh and first then re-read
        // the row from storage, so the comparison sees the stored value and not the edit buffer.
        EXPECT_TRUE(dataset->isEditing());
        dataset->cancel();
        dataset->refresh();
        dataset->first();
        EXPECT_EQ(dataset->value(field), before);
    }
}

TEST(TypedValue, NumbersAndDatesAsUsersTypeThemAreStored)
{
    AppFixture app;
    auto fomenu = app.startMainWindow();
    // Each case pairs the typed text with its stored form. "1234,50" takes a decimal comma and
    // becomes 1234.5, the spaces around " 12.5 " are dropped, an empty text stores a null
    // QVariant, PELDANYSZ stores a qint64, and the DBF quantity stores a double.
    const struct {
        const char *table, *field, *typed;
        QVariant stored;
    } cases[] = {
        {"system", "PELDANYSZ", "3", qint64(3)},
        {"cikktorzs", "ELADAR", "1234,50", 1234.5},
        {"cikktorzs", "ELADAR", " 12.5 ", 12.5},
        {"cikktorzs", "ELADAR", "", QVariant()},
        {"mszkifej", "TELJESITVE", "2016.03.15", QDate(2016, 3, 15)},
        {"mktetwork.dbf", "KESZLET", "-2", -2.0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.table) + "." + c.field + " = " + c.typed);
        std::unique_ptr<Dataset> dataset = openOneRow(app, QString::fromLatin1(c.table));
        dataset->edit();
        dataset->setValue(QString::fromLatin1(c.field), QString::fromUtf8(c.typed));
        ASSERT_NO_THROW(dataset->post());
        EXPECT_EQ(dataset->value(QString::fromLatin1(c.field)), c.stored);
    }
}

TEST(TypedValue, SettingsWindowRefusesCopiesThatAreNoNumber)
{
    AppFixture app;
    auto fomenu = app.startMainWindow();
    Tregisztracio1 window(app.context);
    window.show();
    auto *copies = window.findChild<DbEdit *>(QStringLiteral("PELDANYSZ"));
    ASSERT_NE(copies, nullptr);
    copies->selectAll();
    QTest::keyClicks(copies, QStringLiteral("abc"));
    for (QPushButton *button : window.findChildren<QPushButton *>())
        if (button->text() == QStringLiteral("Rendben"))
            button->click();
    ASSERT_EQ(app.dialogs.messages.size(), 1);
    EXPECT_TRUE(app.dialogs.messages.first().contains(QStringLiteral("A(z) „Számla példányszáma” mezőbe írt „abc” nem szám")))
        << app.dialogs.messages.first().toStdString();
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.Table1.isEditing());
    // The refused "abc" never reached the database, which still holds 2.
    EXPECT_EQ(app.context.db.scalar(QStringLiteral("SELECT PELDANYSZ FROM system")).toInt(), 2);
}
