#pragma once

#include "masters/ListWindow.h"

#include <QComboBox>

class DbMemo;
class QLabel;
class Report;
class Tfcikkimp;

// The item list "Cikktörzs": lists, searches, narrows, adds, changes, deletes and prints
// the items of `cikktorzs`, and serves as the item picker of the invoice editors and the
// stock card. Created once at start and kept for the whole run.
//
// Picked from through ListPicker::pick; with the picker buttons it is in selection mode
// while it is open.
class Tfforaktar : public ListWindow {
    Q_OBJECT
public:
    explicit Tfforaktar(AppContext &context, QWidget *parent = nullptr);
    ~Tfforaktar() override;

    QLabel *lbetuk = nullptr;
    QLineEdit *mszuro = nullptr;
    QComboBox *msturomezonev = nullptr;
    DbMemo *DBMemo1 = nullptr;
    QPushButton *BitBtn1 = nullptr;  // "Új"
    QPushButton *button2 = nullptr;  // "Javít"
    QPushButton *BitBtn4 = nullptr;  // "Töröl"
    QPushButton *BitBtn3 = nullptr;  // "Nyomtatás"
    QPushButton *button1 = nullptr;  // "Kilépés" ("Kiválasztás" in selection mode)
    QPushButton *button3 = nullptr;  // "Mégse", shown in selection mode only

    // Selection mode of the stock card: the first button reads "Kiválasztás" and the
    // cancel button is shown; off restores "Kilépés" and hides the cancel button.
    void setSelectionMode(bool on);
    bool selectionMode() const { return m_selectionMode; }

    // The commands of the buttons (errors are shown as messages by the buttons).
    void newItem();
    void changeItem();
    void deleteItem();
    void printList();
    // Enter in `mszuro`: narrows the list to the rows whose chosen field contains the text;
    // an empty box shows every row again.
    void applyNarrowing();
    bool narrowed() const { return Table1.isFiltered(); }

    // Binds the list and its variables to a report for "raklistakod.lrf" and loads it.
    bool setUpReport(Report &report);

    static QString deleteQuestion();

protected:
    void typeAhead() override;
    void activated() override;
    void showPickerButtons(bool shown) override { setSelectionMode(shown); }
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Shows the editor on the record the table holds in insert or edit state, then stores
    // or discards the record by `uzemmod`.
    void runItemEditor();
    void searchFromBox();

    bool m_selectionMode = false;
};
