/*
 * A dialog that edits two tables at once: the settings row of system, whose KELLSOUND flag is
 * bound to a check box, and the signal rows of hang, shown in a grid and in three bound edits.
 * Both tables are opened in the constructor before any bound control is built. Button commands and
 * closing pass through run. done posts whichever table is still in edit before the window closes,
 * and the destructor cancels whatever is left unposted.
 */
#include "personal/Tfhang.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridBinding.h"

#include "platform/AppContext.h"
#include "platform/ComponentName.h"
#include "platform/DbControls.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

namespace {

const QString kSoundFile = QStringLiteral("HANGFILE");

} // namespace

Tfhang::Tfhang(AppContext &context, QWidget *parent)
    : QDialog(parent), Table1(context.db, QStringLiteral("system")), dbsound(context.db, QStringLiteral("hang")),
      m_context(context)
{
    setWindowTitle(QStringLiteral("Hangeffektusok beálítása"));
    Table1.setObjectName(QStringLiteral("Table1"));
    dbsound.setObjectName(QStringLiteral("dbsound"));
    // Both tables are opened before buildLayout because the bound controls and the grid model
    // attach to them.
    Table1.open();
    dbsound.open();
    buildLayout();
    nameWindow(this, QStringLiteral("fhang"));
    resize(512, 482);
}

Tfhang::~Tfhang()
{
    // Whatever done left unposted is discarded here rather than written.
    Table1.cancel();
    dbsound.cancel();
}

void Tfhang::buildLayout()
{
    kellsound = named(new DbCheckBox(QStringLiteral("Szükség van a hangjelzésekre"), &Table1, QStringLiteral("KELLSOUND"), this),
                      QStringLiteral("kellsound"));
    DBNavigator1 = named(new QToolButton(this), QStringLiteral("DBNavigator1"));
    DBNavigator1->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    DBNavigator1->setToolTip(QStringLiteral("A beállítás mentése"));
    DBNavigator1->setAccessibleName(QStringLiteral("A beállítás mentése"));
    connect(DBNavigator1, &QToolButton::clicked, this, [this] { run([this] { saveSettingsRow(); }); });
    auto *top = new QHBoxLayout;
    top->addWidget(kellsound);
    top->addWidget(DBNavigator1);
    top->addStretch();

    DBEdit1 = named(new DbEdit(&dbsound, QStringLiteral("KOD"), this), QStringLiteral("DBEdit1"));
    DBEdit2 = named(new DbEdit(&dbsound, QStringLiteral("NEV"), this), QStringLiteral("DBEdit2"));
    DBEdit3 = named(new DbEdit(&dbsound, kSoundFile, this), QStringLiteral("DBEdit3"));
    // The width fits eight wide letters plus a margin, enough for a short code.
    DBEdit1->setMaximumWidth(DBEdit1->fontMetrics().horizontalAdvance(QStringLiteral("MMMMMMMM")) + 14);
    hangproba = named(new QPushButton(QStringLiteral("<- Hangpróba"), this), QStringLiteral("hangproba"));
    // This is not an auto-default button, so Enter in the dialog does not start the sound test.
    hangproba->setAutoDefault(false);
    connect(hangproba, &QPushButton::clicked, this, [this] { run([this] { soundTest(); }); });
    auto *form = new QGridLayout;
    const QList<QPair<QString, DbEdit *>> rows = {
        {QStringLiteral("Kód"), DBEdit1}, {QStringLiteral("Megnevezés"), DBEdit2}, {QStringLiteral("Hangfájl"), DBEdit3}};
    for (int row = 0; row < rows.size(); ++row) {
        auto *label = new QLabel(rows.at(row).first, this);
        label->setBuddy(rows.at(row).second);
        form->addWidget(label, row, 0);
        form->addWidget(rows.at(row).second, row, 1);
    }
    // The button sits in the HANGFILE row, beside the edit its arrow points to.
    form->addWidget(hangproba, 2, 2);
    form->setColumnStretch(1, 1);

    DBGrid1 = named(new DataGrid(this), QStringLiteral("DBGrid1"));
    DBGrid1->setAccessibleName(QStringLiteral("Hangjelzések"));
    DBGrid1->verticalHeader()->setVisible(false);
    DBGrid1->setAlternatingRowColors(true);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    // Any key press starts editing a grid cell, so overwriting a code or name needs no double
    // click.
    DBGrid1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                             | QAbstractItemView::AnyKeyPressed);
    model = new DatasetModel(&dbsound,
                             {{QStringLiteral("KOD"), QStringLiteral("KOD"), {}, 70},
                              {QStringLiteral("NEV"), QStringLiteral("NEV"), {}, 190},
                              {kSoundFile, QStringLiteral("HANGFILE"), {}, 0, true}},
                             this);
    attachView(DBGrid1, model);
    // The HANGFILE column takes whatever width the grid has left.
    DBGrid1->horizontalHeader()->setStretchLastSection(true);

    kilepes = named(new QPushButton(QStringLiteral("Kilépés"), this), QStringLiteral("kilepes"));
    kilepes->setAutoDefault(false);
    // accept goes through done, so leaving with Kilépés also stores pending edits.
    connect(kilepes, &QPushButton::clicked, this, &QDialog::accept);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(kilepes);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(form);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(bottom);
}

void Tfhang::run(const std::function<void()> &command)
{
    // Each command runs through runCommand, with the context's dialogs and this window as parent.
    runCommand(m_context.dialogs, this, command);
}

void Tfhang::saveSettingsRow()
{
    // The row is posted only when it is in edit, so pressing save with nothing changed does
    // nothing.
    if (Table1.isEditing())
        Table1.post();
}

void Tfhang::soundTest()
{
    // With no signal row there is no file to play.
    if (dbsound.isEmpty())
        return;
    if (!m_context.sound.play(dbsound.text(kSoundFile).trimmed()))
        m_context.dialogs.message(this, QStringLiteral("Hiba a hangfile lejátszsaásakor."));
}

void Tfhang::done(int result)
{
    // The settings row is saved before the signal row. QDialog::done is called once run returns,
    // so the window closes after the save attempt.
    run([this] {
        saveSettingsRow();
        if (dbsound.isEditing())
            dbsound.post();
    });
    QDialog::done(result);
}
