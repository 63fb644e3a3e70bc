#include "platform/SoundPlayer.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

QString SoundPlayer::playerProgram()
{
    for (const char *name : {"paplay", "pw-play", "aplay"}) {
        const QString path = QStandardPaths::findExecutable(QLatin1String(name));
        if (!path.isEmpty())
            return path;
    }
    return {};
}

bool SoundPlayer::play(const QString &fileName) const
{
    const QString path = QDir(m_workDir).filePath(fileName);
    if (fileName.isEmpty() || !QFileInfo(path).isFile())
        return false;
    const QString program = playerProgram();
    if (program.isEmpty())
        return false;
    return QProcess::startDetached(program, {path}, m_workDir);
}
