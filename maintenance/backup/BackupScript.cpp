/*
 * Names, starts and installs the shell scripts for backup and restore. run() clears the old
 * message file and starts "sh" in the working directory, with the program's path in the
 * environment. It collects the merged output as it arrives and waits in a local event loop that
 * takes no user input. On failure it takes its error text from hiba.txt, then from the collected
 * output, then from the exit code. installScripts() copies the scripts bundled as resources into
 * the working directory.
 */
#include "maintenance/backup/BackupScript.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

// Q_INIT_RESOURCE cannot be used inside a namespace, so this wrapper stays outside backupscript.
static void initScriptResources()
{
    Q_INIT_RESOURCE(scripts);
}

namespace backupscript {

QString proposedName(const QDateTime &now)
{
    // Example: 2016-03-15 at 14:05 gives "m160315_1405_roru30v".
    return QLatin1Char('m') + now.date().toString(QStringLiteral("yyMMdd")) + QLatin1Char('_')
           + now.time().toString(QStringLiteral("hhmm")) + QStringLiteral("_roru30v");
}

QStringList arguments(const QString &script, const QString &name)
{
    return {QStringLiteral("./") + script, name, QStringLiteral(">"), kMessageFile};
}

namespace {

QString readMessageFile(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file gives an empty text, and run() then falls back to the output.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).trimmed();
}

} // namespace

Outcome run(const QString &workDir, const QString &script, const QString &name)
{
    // A message left by an earlier run must not pass for this run's.
    const QString messagePath = QDir(workDir).filePath(kMessageFile);
    QFile::remove(messagePath);

    QProcess process;
    process.setWorkingDirectory(workDir);
    process.setProgram(QStringLiteral("sh"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The rest of the environment is inherited unchanged. Only the checker variable is added or
    // replaced, with this program's path.
    environment.insert(kCheckerVariable, QCoreApplication::applicationFilePath());
    process.setProcessEnvironment(environment);
    process.setArguments(arguments(script, name));
    // The error output is merged into standard output, so one buffer holds everything the script
    // printed.
    process.setProcessChannelMode(QProcess::MergedChannels);
    QByteArray output; // read as it comes, so that a talkative script never blocks on a full pipe
    QObject::connect(&process, &QProcess::readyReadStandardOutput, &process,
                     [&process, &output] { output += process.readAllStandardOutput(); });
    QEventLoop waiting;
    QObject::connect(&process, &QProcess::finished, &waiting, &QEventLoop::quit);
    // Only a failed start ends the wait here, because finished is not emitted in that case. A
    // crash is followed by finished.
    QObject::connect(&process, &QProcess::errorOccurred, &waiting, [&waiting](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            waiting.quit();
    });
    process.start();
    // When the start failed at once, the state is already NotRunning and the loop would wait for a
    // quit that has already passed.
    if (process.state() != QProcess::NotRunning)
        waiting.exec(QEventLoop::ExcludeUserInputEvents);

    Outcome outcome;
    if (process.error() == QProcess::FailedToStart) {
        outcome.errorText = QStringLiteral("A(z) „sh” program nem indítható el: %1").arg(process.errorString());
        return outcome;
    }
    // A crash counts as a failure even if the exit code reads 0.
    outcome.succeeded = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (outcome.succeeded)
        return outcome;
    outcome.errorText = readMessageFile(messagePath);
    if (outcome.errorText.isEmpty())
        outcome.errorText = QString::fromLocal8Bit(output + process.readAllStandardOutput()).trimmed();
    if (outcome.errorText.isEmpty())
        outcome.errorText = QStringLiteral("A(z) „%1” parancsfájl hibával ért véget (kód: %2).")
                                .arg(script)
                                .arg(process.exitCode());
    return outcome;
}

QStringList installScripts(const QString &workDir)
{
    initScriptResources();
    QStringList copied;
    const QDir dir(workDir);
    for (const QString &name : {kBackupScript, kRestoreScript}) {
        const QString target = dir.filePath(name);
        // A script is skipped when it already exists or the copy fails. In both cases it is left
        // out of the returned list.
        if (QFileInfo::exists(target) || !QFile::copy(QStringLiteral(":/scripts/") + name, target))
            continue;
        // Resources are read-only; the copy belongs to the user.
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                          | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
        copied << name;
    }
    return copied;
}

} // namespace backupscript
