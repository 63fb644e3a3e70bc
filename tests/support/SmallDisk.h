#pragma once

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

// A folder on a disk of its own, of the given size (a tmpfs): a full disk for a test.
// Mounting needs the superuser; where it is impossible, mounted() is false and the test
// skips: GTEST_SKIP() << SmallDisk::kNoMount.
class SmallDisk {
public:
    static constexpr const char *kNoMount = "no tmpfs can be mounted here (not the superuser)";

    explicit SmallDisk(qint64 bytes)
    {
        if (!m_base.isValid())
            return;
        m_mounted = QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"),
                                                                QStringLiteral("-o"), QStringLiteral("size=%1").arg(bytes),
                                                                QStringLiteral("tmpfs"), m_base.path()}) == 0;
    }
    ~SmallDisk()
    {
        if (m_mounted)
            QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), m_base.path()});
    }
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool mounted() const { return m_mounted; }
    QString path() const { return m_base.path(); }
    QString file(const QString &name) const { return QDir(m_base.path()).filePath(name); }

private:
    QTemporaryDir m_base;
    bool m_mounted = false;
};
