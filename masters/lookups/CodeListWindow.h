#pragma once

#include "masters/ListWindow.h"

#include <QSize>

class DbEdit;
class DbMemo;
class QLabel;
class QRadioButton;
class QToolButton;
class Report;

// What tells one code list from the other: captions, size, column titles and the
// few commands only one of them has.
struct CodeListLayout {
    QString objectName;        // the window's one instance: "varosok", "itjsztj"
    QString table;
    QString caption;
    QSize size;
    bool centred = false;      // centred on the desktop rather than placed by the system
    QString codeTitle;         // grid column of KOD, also the label of DBE_kod
    QString nameTitle;         // grid column of NEV, also the label of DBE_nev
    int codeColumnWidth = 90;
    int nameColumnWidth = 220;
    QString changeCaption;     // caption of BitBtn3
    bool listReport = false;   // "Listáz" through the code-list template
    bool enterInCodeMovesToName = false;
};

// A short register of codes and names (settlements, TEAOR codes): a read-only grid with
// type-ahead search, order by code or by name, an edit panel with a post/cancel navigator
// for the current row, and the free-text memo. It doubles as a picker: the caller reads
// KOD and NEV of Table1's current row, "xxx" in `betuk` meaning cancelled.
class CodeListWindow : public ListWindow {
    Q_OBJECT
public:
    enum Order { ByCode = 1, ByName = 2 };

    CodeListWindow(AppContext &context, const CodeListLayout &layout, QWidget *parent = nullptr);
    // A row still being added or changed when the program ends is stored, not lost.
    ~CodeListWindow() override;

    static QString deleteQuestion();

    // The commands of the buttons.
    void newRecord();      // BitBtn1
    void changeRecord();   // BitBtn3
    void deleteRecord();   // BitBtn4: asks first
    void listRecords();    // button22: the code list report in a modal preview
    void orderBy(Order order);
    Order chosenOrder() const { return m_order; }

    // Loads the code-list template and binds the list (and the owner's data) to it.
    bool prepareList(Report &report);

    QPushButton *BitBtn1 = nullptr;
    QPushButton *BitBtn3 = nullptr;
    QPushButton *BitBtn4 = nullptr;
    QPushButton *button22 = nullptr;   // only where the list can be printed
    QPushButton *button1 = nullptr;
    QPushButton *button2 = nullptr;
    QRadioButton *RadioButton1 = nullptr; // "Sorszám"
    QRadioButton *RadioButton2 = nullptr; // "Név"
    DbEdit *DBE_kod = nullptr;
    DbEdit *DBE_nev = nullptr;
    DbMemo *DBMemo1 = nullptr;
    QWidget *DBNavigator1 = nullptr;
    QToolButton *nbPost = nullptr;
    QToolButton *nbCancel = nullptr;

protected:
    void typeAhead() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildLayout(const CodeListLayout &layout);
    void updateNavigator();

    CodeListLayout m_layout;
    Order m_order = ByCode;
    std::unique_ptr<SqlTable> m_owner;   // the owner's data for the report heading
};
