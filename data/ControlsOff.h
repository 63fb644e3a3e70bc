#pragma once

#include "data/Dataset.h"

// Keeps the bound controls of a dataset off while the program walks its rows, so that the
// walk repaints nothing and the controls are refreshed once when it ends, also when it
// ends with an error. With `KeepCurrentRow` the row that was current before the walk is
// current again afterwards (unless the walk left the dataset in insert or edit state).
class ControlsOff {
public:
    enum Restore { LeaveWhereItStops, KeepCurrentRow };

    explicit ControlsOff(Dataset &dataset, Restore restore = LeaveWhereItStops);
    ~ControlsOff();
    ControlsOff(const ControlsOff &) = delete;
    ControlsOff &operator=(const ControlsOff &) = delete;

    // Turns the controls on now, before the guard ends.
    void release();

private:
    Dataset *m_dataset;
    Restore m_restore;
    Dataset::Bookmark m_bookmark;
};
