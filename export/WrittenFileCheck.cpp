/*
 * Checks the export file against the schema while the writer is still producing it. The file is
 * cut at invoice starts into parts of at least partBytes, and a pool of threads takes the parts in
 * order, each read through a Reader as a small document of its own. The writer drives the shared
 * state under one mutex and condition variable, through headerEnds, invoiceBegins, published as
 * bytes reach the file, and finish or stop at the end; readers block until the bytes they need are
 * published. result joins the threads, so it waits for finish or stop, and merges the errors,
 * renumbered to file lines, into one report.
 */
#include "export/WrittenFileCheck.h"

#include "data/UserError.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace navexport {

namespace {

// Appended after every part but the last, so that a part cut out of the middle of the file still
// ends as a complete document.
constexpr std::string_view kClosing = "</szamlak>\n";

} // namespace

// Serves one part as a document: the header block (for every part but the first), the
// part's bytes as the writer hands them over, and the closing tag (for every part but the
// last).
class WrittenFileCheck::Reader {
public:
    // The first part starts at offset zero and already holds the file's own header, so it begins
    // in the Body phase; every later part first reads the header from offset zero.
    Reader(WrittenFileCheck &check, size_t index) : m_check(check), m_index(index)
    {
        std::lock_guard lock(check.m_mutex);
        m_position = check.m_parts[index].begin;
        if (m_position > 0) {
            m_phase = Phase::Header;
            m_position = 0;
        }
    }

    int read(char *buffer, int length)
    {
        switch (m_phase) {
        case Phase::Header: return readHeader(buffer, length);
        case Phase::Body: return readBody(buffer, length);
        case Phase::Closing: return readClosing(buffer, length);
        case Phase::Done: return 0;
        }
        return -1;
    }

private:
    enum class Phase { Header, Body, Closing, Done };

    int readHeader(char *buffer, int length)
    {
        qint64 headerEnd = 0;
        {
            std::unique_lock lock(m_check.m_mutex);
            headerEnd = m_check.m_headerEnd;   // set before the second part began
            // Waits until the writer has published the whole header, or until a stop, which fails
            // the read.
            m_check.m_changed.wait(lock, [&] { return m_check.m_stopped || m_check.m_published >= headerEnd; });
            if (m_check.m_stopped)
                return -1;
        }
        const int n = readFile(buffer, int(std::min<qint64>(length, headerEnd - m_position)));
        // Once the header is read, the position jumps to where this part's own bytes begin in the
        // file.
        if (n > 0 && (m_position += n) == headerEnd) {
            m_phase = Phase::Body;
            std::lock_guard lock(m_check.m_mutex);
            m_position = m_check.m_parts[m_index].begin;
        }
        return n;
    }

    int readBody(char *buffer, int length)
    {
        qint64 available = 0;
        bool last = false;
        {
            std::unique_lock lock(m_check.m_mutex);
            m_check.m_changed.wait(lock, [&] {
                const Part &part = m_check.m_parts[m_index];
                // A part whose end is not yet known (-1) is read up to whatever has been published
                // so far.
                const qint64 end = part.end < 0 ? std::numeric_limits<qint64>::max() : part.end;
                available = std::min(end, m_check.m_published) - m_position;
                last = part.last;
                // Wakes when bytes are available, when the part's known end is reached, or on a
                // stop.
                return m_check.m_stopped || available > 0 || (part.end >= 0 && m_position >= part.end);
            });
            if (m_check.m_stopped)
                return -1;
        }
        // The part is read to its end: the last part is done, and any other part continues with
        // the closing tag from its first character.
        if (available <= 0) {   // the part is read to its end
            m_phase = last ? Phase::Done : Phase::Closing;
            m_position = 0;
            return read(buffer, length);
        }
        const int n = readFile(buffer, int(std::min<qint64>(length, available)));
        if (n > 0) {
            m_position += n;
            m_check.m_bytesChecked.fetch_add(n, std::memory_order_relaxed);
        }
        return n;
    }

    int readClosing(char *buffer, int length)
    {
        // Copies as much of the closing tag as fits, continuing from where the previous call
        // stopped.
        const int n = int(std::min<qint64>(length, qint64(kClosing.size()) - m_position));
        std::memcpy(buffer, kClosing.data() + m_position, size_t(n));
        m_position += n;
        if (m_position == qint64(kClosing.size()))
            m_phase = Phase::Done;
        return n;
    }

    int readFile(char *buffer, int length)
    {
        const ssize_t n = m_check.m_fd < 0 ? -1 : ::pread(m_check.m_fd, buffer, size_t(length), m_position);
        return n > 0 ? int(n) : -1;   // the writer handed these bytes over: none missing
    }

    WrittenFileCheck &m_check;
    size_t m_index;
    Phase m_phase = Phase::Body;
    qint64 m_position = 0;   // in the file, or in the closing tag
};

WrittenFileCheck::WrittenFileCheck(const QString &path, qint64 partBytes, int checkers, int maxErrors)
    : m_fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC)), m_partBytes(partBytes),
      m_maxErrors(maxErrors)
{
    // Loads the schema on the constructing thread, before any worker thread checks with it.
    prepareSchemaCheck();
    // One open part starting at offset zero exists from the start; invoiceBegins ends it and opens
    // the next ones.
    m_parts.push_back(Part{});
    // At least one thread runs, even when checkers is zero or less.
    for (int i = 0; i < std::max(1, checkers); ++i)
        m_threads.emplace_back([this] { checkParts(); });
}

WrittenFileCheck::~WrittenFileCheck()
{
    // The stop wakes every waiting thread so the joins below cannot hang; result may already have
    // joined the threads and cleared the list.
    stop();
    for (std::thread &thread : m_threads)
        if (thread.joinable())
            thread.join();
    if (m_fd >= 0)
        ::close(m_fd);
}

void WrittenFileCheck::headerEnds(qint64 offset, int lines)
{
    std::lock_guard lock(m_mutex);
    m_headerEnd = offset;
    m_headerLines = lines;
}

void WrittenFileCheck::invoiceBegins(qint64 offset, qint64 line)
{
    {
        std::lock_guard lock(m_mutex);
        Part &current = m_parts.back();
        // A part is cut only at an invoice start, once it holds bytes past its own begin and past
        // the header and is at least m_partBytes long; for example, with 4 MiB parts, an invoice
        // starting 4.5 MiB into a part opened at 0 ends that part, and the next part begins there.
        const bool hasInvoice = offset > std::max(current.begin, m_headerEnd);
        if (!hasInvoice || offset - current.begin < m_partBytes)
            return;
        current.end = offset;
        m_parts.push_back(Part{offset, -1, line, false});
    }
    m_changed.notify_all();
}

void WrittenFileCheck::published(qint64 bytes)
{
    {
        std::lock_guard lock(m_mutex);
        m_published = bytes;
    }
    m_changed.notify_all();
}

void WrittenFileCheck::finish(qint64 bytes)
{
    {
        std::lock_guard lock(m_mutex);
        m_published = bytes;
        // The last part gets its real end and no closing tag, because the file's own closing tag
        // lies inside it.
        m_parts.back().end = bytes;
        m_parts.back().last = true;
        m_finished = true;
    }
    m_changed.notify_all();
}

void WrittenFileCheck::stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopped = true;
    }
    m_changed.notify_all();
}

SchemaReport WrittenFileCheck::result()
{
    // The joins return only once the threads find no further part, which happens after finish or
    // stop.
    for (std::thread &thread : m_threads)
        thread.join();
    m_threads.clear();

    SchemaReport report;
    std::lock_guard lock(m_mutex);
    std::vector<SchemaError> errors = m_errors;
    // Errors arrive in the order parts finish; a stable sort by line puts them in file order, and
    // the loop drops repeats of the same line and text and stops adding at m_maxErrors.
    std::stable_sort(errors.begin(), errors.end(),
                     [](const SchemaError &a, const SchemaError &b) { return a.line < b.line; });
    for (const SchemaError &error : errors) {
        const bool again = std::any_of(report.errors.cbegin(), report.errors.cend(), [&](const SchemaError &e) {
            return e.line == error.line && e.text == error.text;
        });
        if (!again && report.errors.size() < m_maxErrors)
            report.errors.push_back(error);
    }
    // A file that could not be opened, a part that could not be read, or a stopped check adds one
    // more error, so the report is invalid in each of these cases.
    if (m_fd < 0 || m_unreadable || m_stopped)
        report.errors.push_back({0, QStringLiteral("a fájl nem olvasható vissza")});
    report.valid = report.errors.isEmpty();
    return report;
}

void WrittenFileCheck::checkParts()
{
    size_t index = 0;
    while (nextPart(index)) {
        Reader reader(*this, index);
        SchemaReport report;
        // Each part is checked as a separate document, with its own error limit.
        try {
            report = checkStream([&reader](char *buffer, int length) { return reader.read(buffer, length); },
                                 m_maxErrors);
        } catch (const UserError &error) {
            report.errors.push_back({0, error.message()});
        }
        std::lock_guard lock(m_mutex);
        // Results that finish after a stop are dropped, and the thread ends.
        if (m_stopped)
            return;
        addErrors(m_parts[index], report);
    }
}

bool WrittenFileCheck::nextPart(size_t &index)
{
    std::unique_lock lock(m_mutex);
    // Waits for a new part, for the end of writing, or for a stop; after finish, the threads keep
    // taking parts until every part has been handed out.
    m_changed.wait(lock, [this] { return m_stopped || m_finished || m_nextToCheck < m_parts.size(); });
    if (m_stopped || m_nextToCheck >= m_parts.size())
        return false;
    // Parts are handed out in order, each to exactly one thread.
    index = m_nextToCheck++;
    return true;
}

// The lines of a part's document as lines of the file (called with the mutex held).
void WrittenFileCheck::addErrors(const Part &part, const SchemaReport &report)
{
    for (SchemaError error : report.errors) {
        if (part.begin > 0 && error.line > m_headerLines)
            error.line = int(part.firstLine + (error.line - m_headerLines - 1));
        m_errors.push_back(error);
    }
    // An invalid report without any error is taken as a failed read, which result later reports as
    // an unreadable file.
    if (!report.valid && report.errors.isEmpty())
        m_unreadable = true;
}

} // namespace navexport
