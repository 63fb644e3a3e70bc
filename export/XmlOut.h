#pragma once

#include "data/FileError.h"
#include "export/WrittenFileCheck.h"

#include <QByteArray>
#include <QDir>
#include <QFileDevice>
#include <QString>

#include <cerrno>
#include <exception>
#include <cstring>
#include <string>

#include <unistd.h>
#include <string_view>
#include <utility>

// The audit data file being written, through a buffer.
namespace navexport {

inline std::string_view view(const QByteArray &bytes)
{
    return {bytes.constData(), size_t(bytes.size())};
}

// The export file could not be written; the text names the file and the cause.
class WriteError : public std::exception {
public:
    explicit WriteError(QString text) : message(std::move(text)) {}
    const char *what() const noexcept override { return "export file not written"; }
    QString message;
};

// The file being written, through a buffer; every element or tag on its own line. Without
// a device the text stays in the buffer (a part written once and used for every invoice).
class XmlOut {
public:
    explicit XmlOut(QFileDevice *device = nullptr, WrittenFileCheck *check = nullptr) : m_device(device), m_check(check)
    {
        if (device)
            m_buffer.reserve(kChunk + 4096);
    }

    void line(std::string_view text)
    {
        m_buffer += text;
        m_buffer += '\n';
        ++m_lines;
        flushIfFull();
    }
    void raw(const QByteArray &text)
    {
        m_buffer.append(text.constData(), size_t(text.size()));
        m_lines += text.count('\n');
        flushIfFull();
    }
    void element(std::string_view name, std::string_view content)
    {
        m_buffer += '<';
        m_buffer += name;
        m_buffer += '>';
        m_buffer += content;
        m_buffer += "</";
        m_buffer += name;
        m_buffer += ">\n";
        ++m_lines;
        flushIfFull();
    }
    QByteArray take()
    {
        QByteArray text(m_buffer.data(), qsizetype(m_buffer.size()));
        m_buffer.clear();
        return text;
    }
    // Everything on the disk, not only handed to the system: the file is renamed into place next.
    void finish()
    {
        flush();
        if (m_device && ::fsync(m_device->handle()) != 0)
            throw WriteError{QStringLiteral("Az export fájl nem írható: %1 (%2).")
                                 .arg(QDir::toNativeSeparators(m_device->fileName()), syncErrorText())};
    }
    // Bytes handed to the file so far, and those still in the buffer.
    qint64 bytesWritten() const { return m_written + qint64(m_buffer.size()); }
    // Lines ended so far.
    qint64 linesWritten() const { return m_lines; }

private:
    static constexpr size_t kChunk = 256 * 1024;

    void flushIfFull()
    {
        if (m_device && m_buffer.size() >= kChunk)
            flush();
    }
    void flush()
    {
        if (m_buffer.empty())
            return;
        if (m_device->write(m_buffer.data(), qint64(m_buffer.size())) != qint64(m_buffer.size()) || !m_device->flush())
            fail();
        m_written += qint64(m_buffer.size());
        m_buffer.clear();   // keeps the capacity
        if (m_check)
            m_check->published(m_written);
    }
    [[noreturn]] void fail()
    {
        throw WriteError{QStringLiteral("Az export fájl nem írható: %1 (%2).")
                             .arg(QDir::toNativeSeparators(m_device->fileName()), fileErrorText(*m_device))};
    }
    static QString syncErrorText()
    {
        return errno == ENOSPC || errno == EDQUOT ? QStringLiteral("megtelt a lemez, szabadítson fel helyet")
                                                  : QString::fromLocal8Bit(std::strerror(errno));
    }

    QFileDevice *m_device;
    WrittenFileCheck *m_check;
    std::string m_buffer;
    qint64 m_written = 0;
    qint64 m_lines = 0;
};

} // namespace navexport
