#pragma once

#include "data/Database.h"
#include "data/UserError.h"
#include "export/NavExporter.h"
#include "export/WrittenFileCheck.h"

#include <sqlite3.h>

#include <algorithm>

// What a run holds while it writes: its read snapshot, the check of the written file, and
// the progress shown.
namespace navexport {

// A read-only snapshot of the file for the whole run (and faster reading).
class ReadSnapshot {
public:
    explicit ReadSnapshot(Database &db) : m_db(db), m_own(sqlite3_get_autocommit(db.handle()) != 0)
    {
        if (m_own)
            m_db.execScript(QStringLiteral("BEGIN"));
    }
    ~ReadSnapshot()
    {
        if (m_own) {
            try {
                m_db.execScript(QStringLiteral("ROLLBACK"));
            } catch (const UserError &) {
                // Nothing was written; closing the connection ends the read anyway.
            }
        }
    }

private:
    Database &m_db;
    bool m_own;
};

// Stops the check when the writing ends early, before its thread is waited for.
class StopChecking {
public:
    explicit StopChecking(WrittenFileCheck &check) : m_check(&check) {}
    ~StopChecking()
    {
        if (m_check)
            m_check->stop();
    }
    void release() { m_check = nullptr; }

private:
    WrittenFileCheck *m_check;
};

// The progress of a run: the share of the invoices written and of the file checked,
// whichever is behind; it never moves back.
class RunProgress {
public:
    RunProgress(const Progress &progress, int invoices, const WrittenFileCheck &check)
        : m_progress(progress), m_invoices(invoices), m_check(check)
    {
    }

    void invoiceWritten(qint64 bytesWritten)
    {
        const int written = m_written++;
        // The file's size estimated from what is written so far.
        const double expectedBytes = written == 0 ? 0 : double(bytesWritten) / written * m_invoices;
        show(std::min(double(written) / m_invoices, checkedShare(expectedBytes)));
    }
    void checking(qint64 fileBytes) { show(checkedShare(double(fileBytes))); }
    void done() { show(1); }

private:
    double checkedShare(double fileBytes) const
    {
        return fileBytes <= 0 ? 0 : std::min(1.0, double(m_check.bytesChecked()) / fileBytes);
    }
    void show(double share)
    {
        const int percent = std::clamp(int(share * 100), 0, 100);
        if (percent <= m_shown && m_shown >= 0)
            return;
        m_shown = percent;
        if (m_progress)
            m_progress(percent);
    }

    const Progress &m_progress;
    int m_invoices;
    const WrittenFileCheck &m_check;
    int m_written = 0;
    int m_shown = -1;
};

} // namespace navexport
