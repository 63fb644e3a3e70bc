/*
 * Names an export's hidden temporary file after its target and this process's id, and clears such
 * files left by processes that have ended. The id embedded in the name is what removeLeftovers
 * tests with processRuns.
 */
#include "export/ExportTempFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <csignal>

namespace exporttemp {

namespace {

const QString kMark = QStringLiteral("export-felkesz");

// A process that still runs, or one that we may not ask about (another user's).
bool processRuns(qint64 pid)
{
    // The current process's own files are always kept, whatever kill would report.
    if (pid == QCoreApplication::applicationPid())
        return true;
    // Signal 0 only asks whether the process exists. EPERM means it exists under another user, so
    // its file is kept as well.
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

} // namespace

QString templateFor(const QString &targetPath)
{
    const QFileInfo target(targetPath);
    return target.absoluteDir().filePath(QStringLiteral(".%1.%2-%3.XXXXXX")
                                             .arg(target.fileName(), kMark)
                                             .arg(QCoreApplication::applicationPid()));
}

int removeLeftovers(const QString &directory)
{
    // The glob only narrows the list. The pattern then requires the leading dot, the mark, a
    // numeric id and the six-character suffix, so a file that merely starts alike is left alone.
    static const QRegularExpression name(QStringLiteral("^\\..+\\.%1-(\\d+)\\.[A-Za-z0-9]{6}$").arg(kMark));
    const QDir dir(directory);
    int removed = 0;
    const QStringList candidates = dir.entryList({QStringLiteral(".*.") + kMark + QStringLiteral("-*")},
                                                 QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QString &file : candidates) {
        const QRegularExpressionMatch match = name.match(file);
        if (match.hasMatch() && !processRuns(match.captured(1).toLongLong()) && QFile::remove(dir.filePath(file)))
            ++removed;
    }
    return removed;
}

} // namespace exporttemp
