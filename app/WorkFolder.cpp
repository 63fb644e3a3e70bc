/*
 * Picks the program's working directory from its arguments. Without --menu it is the current
 * directory. With --menu it is the Számlázó folder in the home directory, created when missing, or
 * a Hungarian problem text when it cannot be made.
 */
#include "app/WorkFolder.h"

#include <QDir>
#include <QFileInfo>

namespace workfolder {

Choice choose(const QStringList &arguments, const QString &currentDir, const QString &home)
{
    // mid(1) drops the program's own name, so only the real arguments are searched.
    if (!arguments.mid(1).contains(kMenuOption))
        return Choice{QDir(currentDir).absolutePath(), false, QString()};
    const QString path = QDir(home).absoluteFilePath(kFolderName);
    if (QFileInfo(path).isDir())
        return Choice{path, false, QString()};
    if (!QDir().mkpath(path))
        return Choice{path, false,
                      QStringLiteral("A program adatainak mappája („%1”) nem hozható létre. Ellenőrizze, hogy a "
                                     "saját mappájába írhat-e, vagy indítsa a programot terminálból abban a mappában, "
                                     "ahol az adatait tartani szeretné.")
                          .arg(path)};
    // `created` is true only when mkpath has just made the folder. main uses it to show
    // createdNotice once.
    return Choice{path, true, QString()};
}

QString createdNotice(const QString &path)
{
    return QStringLiteral("Üdvözöljük! A program adatai ebben a mappában lesznek:\n%1\n\n"
                          "Itt van az adatbázis, a nyomtatási sablonok, a PDF-be nyomtatott és e-mailben küldött "
                          "számlák (pdf) és az adatmentések (mentes). Ezt a mappát mentse rendszeresen.")
        .arg(QDir::toNativeSeparators(path));
}

} // namespace workfolder
