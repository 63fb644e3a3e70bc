/*
 * A dialog that shows one item's stock card from the "forg100" work file, through a DatasetModel
 * bound to tforg100. showStockCard creates the dialog, which prepares and opens that file, and
 * lets the user pick an item from context.fforaktar. It then stores the item with setItem and
 * writes the card with stockcard::writeCard inside runCommand, showing the dialog modally only
 * when that succeeds. showEvent runs build itself when nothing has been built yet, so a dialog
 * shown without it still fills its card.
 */
#include "lists/Tforakkarton.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridBinding.h"

#include "platform/AppContext.h"
#include "platform/ComponentName.h"
#include "platform/WindowPlacement.h"
#include "platform/dbf/WorkFiles.h"
#include "lists/StockCard.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>

Tforakkarton::Tforakkarton(AppContext &context, QWidget *parent) : QDialog(parent), m_context(context)
{
    setWindowTitle(QStringLiteral("Eseménykarton"));
    tforg100.setObjectName(QStringLiteral("tforg100"));
    // The file is prepared and opened before buildLayout, because the model created there reads
    // tforg100.
    workfiles::prepareForg100(tforg100, context.workDir);
    tforg100.open();
    buildLayout();
    nameWindow(this, QStringLiteral("forakkarton"));
    resize(927, 461);
    centreOnScreen(this);
}

void Tforakkarton::buildLayout()
{
    Ed_cikkszam = named(new QLineEdit(this), QStringLiteral("Ed_cikkszam"));
    Ed_cikknev = named(new QLineEdit(this), QStringLiteral("Ed_cikknev"));
    for (QLineEdit *box : {Ed_cikkszam, Ed_cikknev}) {
        box->setReadOnly(true);
        box->setFocusPolicy(Qt::NoFocus);
    }
    // The width fits nine digits plus a 14-pixel margin.
    Ed_cikkszam->setFixedWidth(Ed_cikkszam->fontMetrics().horizontalAdvance(QStringLiteral("000000000")) + 14);
    auto *codeLabel = new QLabel(QStringLiteral("Cikkszám"), this);
    codeLabel->setBuddy(Ed_cikkszam);
    auto *nameLabel = new QLabel(QStringLiteral("Megnevezése"), this);
    nameLabel->setBuddy(Ed_cikknev);
    kilepes = named(new QPushButton(QStringLiteral("Kilépés"), this), QStringLiteral("kilepes"));
    kilepes->setAutoDefault(false);
    kilepes->setMinimumWidth(96);
    connect(kilepes, &QPushButton::clicked, this, &QDialog::accept);

    auto *top = new QGridLayout;
    top->addWidget(codeLabel, 0, 0);
    top->addWidget(nameLabel, 0, 1);
    top->addWidget(Ed_cikkszam, 1, 0);
    top->addWidget(Ed_cikknev, 1, 1);
    top->addWidget(kilepes, 1, 3);
    top->setColumnStretch(1, 1);
    // Column 2 stays empty as a gap of at least 24 pixels before the button, while column 1,
    // holding the name, takes the spare width.
    top->setColumnMinimumWidth(2, 24);

    DBGrid1 = named(new DataGrid(this), QStringLiteral("DBGrid1"));
    DBGrid1->setAccessibleName(QStringLiteral("Eseménykarton sorai"));
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setAlternatingRowColors(true);
    DBGrid1->verticalHeader()->setVisible(false);
    const QString price = QStringLiteral("#,##0.00");
    // Only the unit price column gets a display format; the other columns show their values as the
    // file holds them.
    model = new DatasetModel(&tforg100,
                             {{QStringLiteral("KOD"), QStringLiteral("Biz.szám"), {}, 95},
                              {QStringLiteral("DATUM"), QStringLiteral("Dátum"), {}, 85},
                              {QStringLiteral("MOZGASNEV"), QStringLiteral("Bizonylat tipus"), {}, 115},
                              {QStringLiteral("VEVOKOD"), QStringLiteral("Vevő"), {}, 60},
                              {QStringLiteral("VEVONEV"), QStringLiteral("vevőnév"), {}, 250},
                              {QStringLiteral("KI_KESZLET"), QStringLiteral("Elad.me"), {}, 80},
                              {QStringLiteral("KIEGYSEGAR"), QStringLiteral("Egységár"), price, 100},
                              {QStringLiteral("EGYENLEGME"), QStringLiteral("Egyenleg "), {}, 80}},
                             this);
    attachView(DBGrid1, model);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(DBGrid1, 1);
}

void Tforakkarton::setItem(const CardItem &item)
{
    m_item = item;
}

void Tforakkarton::buildCard()
{
    // writeCard empties and refills the file. On an error the exception reaches runCommand before
    // the boxes are set, so they stay empty.
    stockcard::writeCard(tforg100, m_context.db, m_item.code);
    // named only over its own rows
    Ed_cikkszam->setText(m_item.code);
    Ed_cikknev->setText(m_item.name);
}

bool Tforakkarton::build()
{
    // The flag is set before running, so showEvent makes no second attempt even after a failed
    // build.
    m_built = true;
    // runCommand's result is what showStockCard tests before it shows the dialog.
    return runCommand(m_context.dialogs, this, [this] { buildCard(); });
}

void Tforakkarton::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_built)
        build();
    // The grid takes the focus on every show, because both boxes are read-only and take no focus.
    DBGrid1->setFocus();
}

std::optional<CardItem> pickCardItem(AppContext &context)
{
    ListPicker *items = context.fforaktar;
    // Returns no item when there is no picker, when the pick is not accepted, or when the picker
    // has no rows.
    if (!items || !items->pick({{}, true}) || items->rows().isEmpty())
        return std::nullopt;
    return CardItem{items->rows().text(QStringLiteral("KOD")), items->rows().text(QStringLiteral("NEV"))};
}

void showStockCard(AppContext &context, QWidget *parent)
{
    // The dialog is constructed before the pick, so the card file is prepared and opened even when
    // the user cancels.
    Tforakkarton card(context, parent);
    const std::optional<CardItem> item = pickCardItem(context);
    if (!item)
        return;
    card.setItem(*item);
    if (!card.build())
        return; // the message said why; the card file holds no card of this item
    context.dialogs.showModal(&card);
}
