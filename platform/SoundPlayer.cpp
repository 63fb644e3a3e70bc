/*
 * Checks a WAVE file's RIFF structure by hand before Qt Multimedia sees it, then loads it with a
 * bounded wait and starts it. waveProblem() reads the 12-byte RIFF header, walks the chunks with
 * readChunkHeader(), checks the format chunk with formatProblem() and stops at the data chunk.
 * SoundPlayer::play() resolves the name against the working directory, runs that check, and reuses
 * one QSoundEffect, made on first use, whose source is replaced for each sound; failures are
 * recorded through fail().
 */
#include "platform/SoundPlayer.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QSoundEffect>
#include <QTimer>
#include <QUrl>
#include <QtEndian>

namespace {

// The longest wait for the player to read a checked file.
constexpr int kLoadTimeoutMs = 5000;

// The format tags accepted in the format chunk; any other tag is reported as compressed.
constexpr quint16 kFormatPcm = 1;
constexpr quint16 kFormatFloat = 3;
constexpr quint16 kFormatExtensible = 0xFFFE;

struct ChunkHeader {
    QByteArray id;
    quint32 size = 0;
};

// Reads the eight-byte chunk header, a four-byte id and a little-endian size; false on a short
// read, which ends the chunk walk.
bool readChunkHeader(QIODevice &file, ChunkHeader &chunk)
{
    const QByteArray bytes = file.read(8);
    if (bytes.size() != 8)
        return false;
    chunk.id = bytes.left(4);
    chunk.size = qFromLittleEndian<quint32>(bytes.constData() + 4);
    return true;
}

QString formatProblem(const QByteArray &format)
{
    // The fixed part of a format chunk is 16 bytes: tag, channels, rate, byte rate, block align
    // and bits, all little-endian; the byte rate at offset 8 is not checked.
    if (format.size() < 16)
        return QStringLiteral("a formátumleírás csonka");
    const char *p = format.constData();
    const quint16 tag = qFromLittleEndian<quint16>(p);
    const quint16 channels = qFromLittleEndian<quint16>(p + 2);
    const quint32 rate = qFromLittleEndian<quint32>(p + 4);
    const quint16 blockAlign = qFromLittleEndian<quint16>(p + 12);
    const quint16 bits = qFromLittleEndian<quint16>(p + 14);
    if (tag != kFormatPcm && tag != kFormatFloat && tag != kFormatExtensible)
        return QStringLiteral("tömörített hangformátum (%1)").arg(tag);
    // A zero in any of these fields makes the format unusable.
    if (channels == 0 || rate == 0 || blockAlign == 0 || bits == 0)
        return QStringLiteral("hibás formátumleírás");
    return {};
}

} // namespace

QString waveProblem(QIODevice &file)
{
    const QByteArray riff = file.read(12);
    // The RIFF header's size field at offset 4 is not used; the real file size is checked chunk by
    // chunk instead.
    if (riff.size() != 12 || !riff.startsWith("RIFF") || riff.mid(8, 4) != "WAVE")
        return QStringLiteral("nem WAVE hangfájl");
    const qint64 fileSize = file.size();
    bool formatSeen = false;
    ChunkHeader chunk;
    while (readChunkHeader(file, chunk)) {
        const qint64 start = file.pos();
        // A chunk whose declared size runs past the end of the file is cut short. Example: a
        // 1000-byte file whose data chunk body starts at 44 with a size of 2000 gives 44 + 2000 >
        // 1000, the damaged-samples message.
        if (start + qint64(chunk.size) > fileSize) {
            return chunk.id == "data" ? QStringLiteral("a hangminták egy része hiányzik (csonka fájl)")
                                      : QStringLiteral("csonka fájl");
        }
        if (chunk.id == "fmt ") {
            if (const QString problem = formatProblem(file.read(chunk.size)); !problem.isEmpty())
                return problem;
            formatSeen = true;
        } else if (chunk.id == "data") {
            if (!formatSeen)
                return QStringLiteral("a hangminták a formátumleírás előtt állnak");
            if (chunk.size == 0)
                return QStringLiteral("nincsenek benne hangminták");
            return {};
        }
        // Example: a chunk of size 13 whose body starts at 20 is followed by the next header at 20
        // + 13 + 1 = 34.
        file.seek(start + chunk.size + (chunk.size & 1)); // chunks are padded to even lengths
    }
    // The chunks ran out before a data chunk was found.
    return formatSeen ? QStringLiteral("nincsenek benne hangminták") : QStringLiteral("hiányzik a formátumleírás");
}

SoundPlayer::SoundPlayer(QString workDir) : m_workDir(std::move(workDir)) {}

SoundPlayer::~SoundPlayer() = default;

bool SoundPlayer::fail(const QString &reason)
{
    m_lastError = reason;
    return false;
}

bool SoundPlayer::play(const QString &fileName)
{
    // Cleared first, so lastError() describes only the latest call.
    m_lastError.clear();
    const QString name = fileName.trimmed();
    if (name.isEmpty())
        return fail(QStringLiteral("Nincs megadva hangfájl."));
    // An absolute name stays as it is; a relative one is placed under the working directory.
    const QString path = QDir(m_workDir).absoluteFilePath(name);
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("A(z) „%1” hangfájl nem található vagy nem olvasható.").arg(name));
    if (const QString problem = waveProblem(file); !problem.isEmpty())
        return fail(QStringLiteral("A(z) „%1” hangfájl nem játszható le: %2.").arg(name, problem));
    file.close();

    if (!m_effect)
        m_effect = std::make_unique<QSoundEffect>();
    // Stops the sound before its source is replaced, so only one plays at a time.
    m_effect->stop();
    m_effect->setSource(QUrl::fromLocalFile(path));
    if (m_effect->status() == QSoundEffect::Loading) {
        // The player reads the file on a thread of its own; the user's input waits meanwhile.
        QEventLoop loop;
        QObject::connect(m_effect.get(), &QSoundEffect::statusChanged, &loop, [&] {
            if (m_effect->status() != QSoundEffect::Loading)
                loop.quit();
        });
        // Bounds the wait: if the player is still loading after kLoadTimeoutMs, the status check
        // below rejects the file.
        QTimer::singleShot(kLoadTimeoutMs, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (m_effect->status() != QSoundEffect::Ready) {
        // Clearing the source leaves no failed sound behind for the next call or for isPlaying().
        m_effect->setSource({});
        return fail(QStringLiteral("A(z) „%1” hangfájlt a lejátszó nem tudja feldolgozni.").arg(name));
    }
    m_effect->play();
    return true;
}

bool SoundPlayer::isPlaying() const
{
    // False before the first successful play(), when no effect has been made yet.
    return m_effect && m_effect->isPlaying();
}
