#include "data/ControlsOff.h"

ControlsOff::ControlsOff(Dataset &dataset, Restore restore)
    : m_dataset(&dataset), m_restore(restore), m_bookmark(dataset.bookmark())
{
    m_dataset->disableControls();
}

ControlsOff::~ControlsOff()
{
    release();
}

void ControlsOff::release()
{
    if (!m_dataset)
        return;
    Dataset *dataset = m_dataset;
    m_dataset = nullptr;
    if (m_restore == KeepCurrentRow && !dataset->isEditing()
        && dataset->bookmark() != m_bookmark) {
        try {
            dataset->gotoBookmark(m_bookmark);
        } catch (const UserError &) {
            // The row cannot be read back: the walk's own outcome stands, on the row it reached.
        }
    }
    dataset->enableControls();
}
