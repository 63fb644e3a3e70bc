#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtEndian>

#include <cmath>

// WAVE files for the sound tests: a short tone, and ways to spoil it.
namespace wavefiles {

struct Tone {
    quint16 formatTag = 1;      // PCM
    quint16 channels = 1;
    quint32 sampleRate = 8000;
    int samples = 800;          // 16-bit samples
    QByteArray extraChunk = {}; // written between "fmt " and "data" (odd sizes get padded)
    int cutBytes = 0;           // left off the end of the file
};

inline QByteArray le16(quint16 value)
{
    QByteArray bytes(2, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

inline QByteArray le32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

inline QByteArray chunk(const char *id, const QByteArray &body)
{
    QByteArray bytes = QByteArray(id, 4) + le32(quint32(body.size())) + body;
    if (body.size() % 2)
        bytes.append('\0');
    return bytes;
}

inline QByteArray tone(const Tone &t = {})
{
    const quint16 blockAlign = quint16(t.channels * 2);
    const QByteArray format = le16(t.formatTag) + le16(t.channels) + le32(t.sampleRate)
                              + le32(t.sampleRate * blockAlign) + le16(blockAlign) + le16(16);
    QByteArray samples;
    for (int i = 0; i < t.samples; ++i)
        samples += le16(quint16(qint16(8000 * std::sin(i / 5.0))));
    QByteArray body = QByteArray("WAVE") + chunk("fmt ", format);
    if (!t.extraChunk.isEmpty())
        body += chunk("LIST", t.extraChunk);
    body += chunk("data", samples);
    QByteArray file = QByteArray("RIFF") + le32(quint32(body.size())) + body;
    file.chop(t.cutBytes);
    return file;
}

inline void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
}

} // namespace wavefiles
