#pragma once

#include <QString>

class Dataset;

// A list of records (items, customers, settlements, TEAOR codes) as the other windows use
// it: picked from, shown on its own, its rows read and refreshed. The list windows
// implement it; the application context hands the lists out through it, so that no
// window reaches into another one's buttons, search box or grid.
class ListPicker {
public:
    struct Pick {
        QString search;             // preset in the search box: the list shows on the row it finds
        bool pickerButtons = false; // the list's choose and cancel buttons while it is open
    };
    // Shows the list modally for picking; true when a row was chosen (the current row of
    // rows()), false when the pick was cancelled. The search box is empty afterwards.
    virtual bool pick(const Pick &pick) = 0;
    // Shows the list modally on its own (from the menu); the search box is emptied afterwards.
    virtual void showList() = 0;
    // The list's rows; the current one is the last choice.
    virtual Dataset &rows() = 0;

protected:
    ~ListPicker() = default;
};
