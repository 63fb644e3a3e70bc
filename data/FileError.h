#pragma once

#include <QFileDevice>
#include <QFileInfo>
#include <QString>

// Why a file operation failed, in Hungarian: the system's own texts are English.
inline QString fileErrorText(const QFileDevice &file)
{
    switch (file.error()) {
    case QFileDevice::ResourceError:
        return QStringLiteral("megtelt a lemez, szabadítson fel helyet");
    case QFileDevice::WriteError:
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
        return QStringLiteral("fájlkezelési hiba");
    }
}
