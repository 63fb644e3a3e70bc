#pragma once

#include <QString>

// Plays a WAVE file by starting the first command-line player found on the PATH
// (paplay, pw-play, aplay). A relative file name is taken from the working directory.
class SoundPlayer {
public:
    explicit SoundPlayer(QString workDir) : m_workDir(std::move(workDir)) {}
    // Starts playing; false when the file is missing or no player could be started.
    bool play(const QString &fileName) const;
    static QString playerProgram();

private:
    QString m_workDir;
};
