/*
 * The name-day calendar window over "naptar1". A calculated field gives each row's weekday from
 * its KOD and the year in `cmbaktev`, and changing the year refreshes the table. On activation,
 * the row for today, or for the day written into `betuk`, is made current. Return in `betuk`
 * locates a day; typing there looks up by code and then by name. Closing with acceptance posts any
 * row being edited first, and the window stays open if the post fails.
 */
#include "masters/lookups/Tnaptar.h"
#include "platform/ComponentName.h"
#include "data/ControlsOff.h"

#include "platform/AppContext.h"
#include "masters/TypeAhead.h"
#include "masters/lookups/CalendarDays.h"
#include "platform/DbControls.h"

#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>

namespace {

const QString kCode = QStringLiteral("KOD");
const QString kName = QStringLiteral("NEV");
// The name of the calculated weekday column; no stored field is used for it.
const QString kWeekday = QStringLiteral("milyennap");

} // namespace

Tnaptar::Tnaptar(AppContext &context, QWidget *parent) : ListWindow(context, QStringLiteral("naptar1"), parent)
{
    setWindowTitle(QStringLiteral("Naptár"));

    cmbaktev = named(new QComboBox(this), QStringLiteral("cmbaktev"));
    cmbaktev->setEditable(true);
    // A typed year is used as text without being added to the list.
    cmbaktev->setInsertPolicy(QComboBox::NoInsert);
    cmbaktev->addItems(calendar::yearChoices());
    // The weekdays are computed from the year box as the rows are read: the year is set
    // before the table opens.
    cmbaktev->setCurrentText(QString::number(QDate::currentDate().year()));

    // Each row's weekday is computed from its KOD and the trimmed year text. For example, year
    // "2016" and KOD "03.15" give "Kedd", and KOD "02.29" gives an empty value.
    Table1.addCalculatedField(FieldDef{kWeekday, FieldKind::Text, 10}, [this](const Dataset &row) {
        return QVariant(calendar::weekdayName(cmbaktev->currentText().trimmed(), row.text(kCode)));
    });
    run([this] { Table1.open(); });

    buildLayout();
    resize(522, 457);

    // Another year shows the weekdays of that year at once.
    connect(cmbaktev, &QComboBox::currentTextChanged, this, [this] {
        // The guard covers a table that failed to open. A refresh re-reads the rows, so the
        // calculated weekdays follow the new year.
        if (Table1.isOpen())
            run([this] { Table1.refresh(); });
    });
    // Return in the search box locates the typed day, inside run.
    connect(betuk, &QLineEdit::returnPressed, this, [this] { run([this] { searchDay(); }); });
    nameWindow(this, QStringLiteral("naptar"));
}

void Tnaptar::buildLayout()
{
    setColumns({{kCode, QStringLiteral("Nap"), {}, 60},
                {kName, QStringLiteral("Névnap"), {}, 230},
                {kWeekday, QStringLiteral("Hét melyik napja"), {}, 120}});
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    DBGrid1->setAccessibleName(QStringLiteral("Naptár"));

    auto *yearLabel = named(labelFor(QStringLiteral("Vizsgált év"), cmbaktev, this), QStringLiteral("Label1"));
    cmbaktev->setMinimumWidth(90);
    auto *searchLabel = named(new QLabel(QStringLiteral("Keresés "), this), QStringLiteral("Label2"));
    searchLabel->setBuddy(betuk);
    betuk->setAccessibleName(QStringLiteral("Keresés"));
    betuk->setMaximumWidth(120);

    auto *top = new QHBoxLayout;
    top->addWidget(yearLabel);
    top->addWidget(cmbaktev);
    top->addSpacing(24);
    top->addWidget(searchLabel);
    top->addWidget(betuk);
    top->addStretch();

    DBEdit2 = named(new DbEdit(&Table1, kCode, this), QStringLiteral("DBEdit2"));
    // The day key cannot be edited or focused; only the name and the memo are editable.
    DBEdit2->setReadOnly(true);
    DBEdit2->setFocusPolicy(Qt::NoFocus);
    // The day box is wide enough for the text "00.000", plus 14 for the frame.
    DBEdit2->setFixedWidth(DBEdit2->fontMetrics().horizontalAdvance(QStringLiteral("00.000")) + 14);
    DBEdit1 = named(new DbEdit(&Table1, kName, this), QStringLiteral("DBEdit1"));
    DBMemo1 = named(new DbMemo(&Table1, QStringLiteral("INFORMACIO"), this), QStringLiteral("DBMemo1"));
    DBMemo1->setTabChangesFocus(true);
    DBMemo1->setFixedHeight(64);
    auto *dayLabel = named(new QLabel(QStringLiteral("Nap"), this), QStringLiteral("Label3"));
    dayLabel->setBuddy(DBEdit2);
    auto *nameLabel = named(new QLabel(QStringLiteral("Névnap"), this), QStringLiteral("Label4"));
    nameLabel->setBuddy(DBEdit1);
    auto *noteLabel = named(new QLabel(QStringLiteral("Információ"), this), QStringLiteral("Label5"));
    noteLabel->setBuddy(DBMemo1);

    auto *panel = new QGridLayout;
    panel->addWidget(dayLabel, 0, 0);
    auto *dayRow = new QHBoxLayout;
    dayRow->addWidget(DBEdit2);
    dayRow->addSpacing(12);
    dayRow->addWidget(nameLabel);
    dayRow->addWidget(DBEdit1, 1);
    panel->addLayout(dayRow, 0, 1);
    panel->addWidget(noteLabel, 1, 0, Qt::AlignTop);
    panel->addWidget(DBMemo1, 1, 1);

    // button1 runs choose() and button2 runs cancelPick(). Their captions are fixed here.
    button1 = addCommand(QStringLiteral("button1"), QStringLiteral("Kilépés"), QString(), {}, [this] { choose(); });
    button2 = addCommand(QStringLiteral("button2"), QStringLiteral("Mégse"), QString(), {}, [this] { cancelPick(); });
    for (QPushButton *button : {button1, button2})
        button->setMinimumWidth(96);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(button2);
    buttons->addWidget(button1);

    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(8, 8, 8, 8);
    main->setSpacing(6);
    main->addLayout(top);
    main->addWidget(DBGrid1, 1);
    main->addLayout(panel);
    main->addLayout(buttons);

    setTabOrder(cmbaktev, betuk);
    setTabOrder(betuk, DBGrid1);
    setTabOrder(DBGrid1, DBEdit1);
    setTabOrder(DBEdit1, DBMemo1);
    setTabOrder(DBMemo1, button2);
    setTabOrder(button2, button1);
}

void Tnaptar::activated()
{
    // Today's day, or the day a caller wrote into the search box.
    const QString key = betuk->text().isEmpty() ? calendar::dayKey(QDate::currentDate()) : betuk->text();
    Table1.locate(kCode, key);
}

void Tnaptar::searchDay()
{
    // Unlike activated, an empty box is searched as it stands.
    Table1.locate(kCode, betuk->text(), false);
}

void Tnaptar::typeAhead()
{
    // As in the code lists, but the limits are the lengths of the current row's fields and
    // the list keeps the order of the last step.
    const QString text = betuk->text();
    // Lengths are compared in bytes. A text longer than the current row's field skips that field's
    // search: with KOD "03.15" (5 bytes), "03.155" (6 bytes) is never searched by code.
    const int length = typeahead::byteLength(text);
    const ControlsOff controlsOff(Table1);
    // The code order is tried first. If it fails, the name order is set and stays, since nothing
    // restores it afterwards.
    Table1.setOrder({kCode});
    bool found = length <= typeahead::byteLength(Table1.text(kCode)) && typeahead::searchField(Table1, kCode, text);
    if (!found) {
        Table1.setOrder({kName});
        found = length <= typeahead::byteLength(Table1.text(kName)) && typeahead::searchField(Table1, kName, text);
    }
    // With no match in either field, the box is cleared and the "nincs" sound plays.
    if (!found) {
        betuk->clear();
        m_context.playSound(QStringLiteral("nincs"));
    }
}

void Tnaptar::done(int result)
{
    // Only an accepted close posts, and only while a row is being edited. A rejected close leaves
    // the row as it is.
    if (result == QDialog::Accepted && Table1.isEditing()) {
        // When runCommand reports failure, the return skips ListWindow::done, so the window stays
        // open.
        if (!runCommand(m_context.dialogs, this, [this] { Table1.post(); }))
            return; // the typed text stays on screen for another try
    }
    ListWindow::done(result);
}
