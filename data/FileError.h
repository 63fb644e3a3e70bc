#pragma once

#include <QFileDevice>
#include <QFileInfo>
#include <QStorageInfo>
#include <QString>

// A short write leaves no error code behind; a full disk is then known by its free space.
inline bool diskFullAt(const QString &path)
{
    const QStorageInfo storage(QFileInfo(path).absolutePath());
    return storage.isValid() && storage.bytesAvailable() < 64 * 1024;
}

// Why a file operation failed, in Hungarian: the system's own texts are English.
inline QString fileErrorText(const QFileDevice &file)
{
    switch (file.error()) {
    case QFileDevice::ResourceError:
        return QStringLiteral("megtelt a lemez, szabadítson fel helyet");
    case QFileDevice::WriteError:
        if (diskFullAt(file.fileName()))
            return QStringLiteral("megtelt a lemez, szabadítson fel helyet");
        return QStringLiteral("az írás nem sikerült (megtelt a lemez, vagy a fájl túl nagy)");
    case QFileDevice::ReadError:
        return QStringLiteral("az olvasás nem sikerült");
    case QFileDevice::OpenError:
    case QFileDevice::PermissionsError:
        if (QFileInfo(file.fileName()).isDir())
            return QStringLiteral("a helyén egy könyvtár áll");
        return QStringLiteral("nincs hozzá írási vagy olvasási jog, vagy a lemez csak olvasható");
    case QFileDevice::ResizeError:
        return QStringLiteral("a fájl mérete nem változtatható");
    default:
        if (diskFullAt(file.fileName()))
            return QStringLiteral("megtelt a lemez, szabadítson fel helyet");
        return QStringLiteral("fájlkezelési hiba");
    }
}
