#pragma once

#include "masters/ListWindow.h"

class DbEdit;
class DbMemo;
class QComboBox;

// The name-day calendar: one row per day ("mm.dd") with its name days and a note, and the
// weekday of each day in the year chosen in `cmbaktev`. Created for each opening.
class Tnaptar : public ListWindow {
    Q_OBJECT
public:
    explicit Tnaptar(AppContext &context, QWidget *parent = nullptr);

    // Enter in `betuk`: the first day whose KOD begins with the text, letter case respected.
    void searchDay();

    QComboBox *cmbaktev = nullptr;
    DbEdit *DBEdit2 = nullptr;    // KOD, read-only
    DbEdit *DBEdit1 = nullptr;    // NEV
    DbMemo *DBMemo1 = nullptr;    // INFORMACIO
    QPushButton *button1 = nullptr;
    QPushButton *button2 = nullptr;

protected:
    void typeAhead() override;
    void activated() override;
    // Closing with "Kilépés" (or Enter) stores a name or note still being typed.
    void done(int result) override;

private:
    void buildLayout();
};
