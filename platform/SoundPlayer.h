#pragma once

#include <QString>

#include <memory>

class QIODevice;
class QSoundEffect;

// What keeps a WAVE file from being played, in Hungarian; empty when the file has a RIFF
// WAVE header, a PCM or floating-point format chunk and a data chunk whose samples are all
// there. The sound effect of Qt Multimedia waits for ever on a file whose samples are
// cut short, so a file is checked before it is handed over.
QString waveProblem(QIODevice &file);

// Plays WAVE files through Qt Multimedia. A relative file name is taken from the working
// directory; blanks around the name are not part of it. One sound plays at a time: a new
// one stops the one before.
class SoundPlayer {
public:
    explicit SoundPlayer(QString workDir);
    ~SoundPlayer();
    SoundPlayer(const SoundPlayer &) = delete;
    SoundPlayer &operator=(const SoundPlayer &) = delete;

    // Starts playing and returns at once. False, with the reason in lastError(), when the
    // name is empty, the file is missing or damaged, or the player cannot decode it.
    // A machine without a sound device plays nothing and reports nothing.
    bool play(const QString &fileName);
    bool isPlaying() const;
    QString lastError() const { return m_lastError; }

private:
    bool fail(const QString &reason);

    QString m_workDir;
    QString m_lastError;
    std::unique_ptr<QSoundEffect> m_effect;
};
