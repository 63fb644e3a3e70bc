#pragma once

#include <QComboBox>
#include <QDialog>

#include <functional>

struct AppContext;
class Dataset;
class DbComboBox;
class DbEdit;
class DbMemo;
class ListWindow;
class QLabel;
class QPushButton;

// The item editor "Anyagok - tevékenységek adatainak karbantartása". It has no data of its
// own: its controls are bound to the list's table and edit the record the list has put
// into insert or edit state. "Kész" closes it; "Mégsem" writes "xxx" into the list's
// `uzemmod` and closes it. The list stores or discards the record afterwards.
class Tfcikkimp : public QDialog {
    Q_OBJECT
public:
    Tfcikkimp(AppContext &context, ListWindow &list, QWidget *parent = nullptr);

    DbEdit *EditKOD = nullptr;
    DbEdit *EditNEV = nullptr;
    DbComboBox *DBCafa = nullptr;
    QComboBox *DBCafaeset = nullptr; // the VAT case of a sale without VAT (afa_eset)
    DbEdit *edmegyseg = nullptr;
    QPushButton *Bbtitj = nullptr;
    DbEdit *Edititjsztj = nullptr;
    DbEdit *Editeladar = nullptr;
    DbEdit *cvonalkod = nullptr;
    DbMemo *DBMemo1 = nullptr;
    QPushButton *btenter = nullptr;
    QPushButton *btmegszakitas = nullptr;

    static QString vatMissingMessage();
    static QString nameMissingMessage();

    // Replaces every "ö" of a bar code by "0" (a reader set to another keyboard layout types ö for 0).
    static QString cleanBarCode(const QString &code);

    // The commands of the buttons.
    void finish();     // "Kész"
    void cancelEdit(); // "Mégsem"
    void pickTeaor();  // ">"

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override; // Esc: the same as "Mégsem"
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLabel *addLabel(const QString &text, QWidget *buddy);
    void enterPressed(QWidget *control);
    // The VAT-case box shows the record's case and writes the chosen one's code.
    void showVatCase();
    void storeVatCase();
    void cleanBarCodeField();
    // The two mandatory fields; a missing one is told and gets the focus back.
    bool checkVat();
    bool checkName();
    void run(const std::function<void()> &command);

    AppContext &m_context;
    ListWindow &m_list;
    Dataset &m_table;
    bool m_checking = false;
};
