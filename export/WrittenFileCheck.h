#pragma once

#include "export/SchemaCheck.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace navexport {

// The schema check of the export file while it is being written. The file is checked in
// parts cut at invoice boundaries: each part is checked as a document of its own, the header
// block in front and the closing tag behind, so that every core checks one part while the
// writer goes on. The schema sets no rule across invoices (no keys, no counts), so the file
// is valid exactly when every part is. The errors name the lines of the file itself.
class WrittenFileCheck {
public:
    // `partBytes`: where an invoice begins after at least this many bytes of the current part,
    // a new part begins. `checkers`: the threads checking parts (at least one).
    WrittenFileCheck(const QString &path, qint64 partBytes, int checkers, int maxErrors = 10);
    ~WrittenFileCheck();   // stops an unfinished check and waits for its threads
    WrittenFileCheck(const WrittenFileCheck &) = delete;
    WrittenFileCheck &operator=(const WrittenFileCheck &) = delete;

    // The writer's side, in the order of the file. Offsets are bytes from the file's start,
    // lines count from 1.
    void headerEnds(qint64 offset, int lines);          // the first invoice begins here
    void invoiceBegins(qint64 offset, qint64 line);     // at the start of each invoice
    void published(qint64 bytes);                       // bytes on the file so far
    void finish(qint64 bytes);                          // the whole file is written
    void stop();                                        // writing ended early: no result

    // Waits for every part; the first errors of the file by line.
    SchemaReport result();
    qint64 bytesChecked() const { return m_bytesChecked.load(std::memory_order_relaxed); }

private:
    struct Part {
        qint64 begin = 0;
        qint64 end = -1;        // -1 while the part is still being written
        qint64 firstLine = 1;   // the file's line of `begin`
        bool last = false;
    };
    class Reader;

    void checkParts();
    bool nextPart(size_t &index);
    void addErrors(const Part &part, const SchemaReport &report);

    int m_fd = -1;
    qint64 m_partBytes;
    int m_maxErrors;

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Part> m_parts;
    size_t m_nextToCheck = 0;
    qint64 m_headerEnd = -1;
    int m_headerLines = 0;
    qint64 m_published = 0;
    bool m_finished = false;
    bool m_stopped = false;
    bool m_unreadable = false;
    std::vector<SchemaError> m_errors;

    std::atomic<qint64> m_bytesChecked{0};
    std::vector<std::thread> m_threads;
};

} // namespace navexport
