#pragma once

#include "data/DatasetModel.h"
#include "platform/dbf/DbfTable.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include <optional>

struct AppContext;

// The item whose stock card is asked for.
struct CardItem {
    QString code;
    QString name;
};

// "Eseménykarton": the stock card of one item, the rows of "forg100.dbf" in the order
// they were written. The file is opened exclusively when the window is created (and
// created when missing); the card is built into it before the window is shown.
class Tforakkarton : public QDialog {
    Q_OBJECT
public:
    explicit Tforakkarton(AppContext &context, QWidget *parent = nullptr);

    void setItem(const CardItem &item);
    // Writes the item's card into the file and then fills the boxes; the grid shows it.
    void buildCard();
    // buildCard() with its error reported; false when no card of the item could be written.
    // Otherwise done on the first showing.
    bool build();

    DbfTable tforg100;
    DatasetModel *model = nullptr;
    QLineEdit *Ed_cikkszam = nullptr;
    QLineEdit *Ed_cikknev = nullptr;
    QPushButton *kilepes = nullptr; // "Kilépés"
    QTableView *DBGrid1 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildLayout();

    AppContext &m_context;
    CardItem m_item;
    bool m_built = false;
};

// Picks the item through the item list in its selection mode; nothing when the user
// cancelled the pick or the list has no item.
std::optional<CardItem> pickCardItem(AppContext &context);

// The main window's stock-card command: opens the card file, picks the item, shows its card.
void showStockCard(AppContext &context, QWidget *parent);
