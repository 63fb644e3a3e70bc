#pragma once

#include <QString>
#include <QStringList>

// Where the program works. Started from a terminal it works in its current directory;
// started from the desktop's menu (the entry passes --menu, as such a start has no
// directory of its own) it works in ~/Számlázó, made on the first such start.
namespace workfolder {

inline const QString kMenuOption = QStringLiteral("--menu");
inline const QString kFolderName = QStringLiteral("Számlázó");

struct Choice {
    QString path;        // the working directory, absolute
    bool created = false; // made now: the user is told where the data are
    QString problem;     // the folder could not be made, in Hungarian
};

// `arguments` as the program got them (the program's name first), `home` the user's home.
Choice choose(const QStringList &arguments, const QString &currentDir, const QString &home);

// The notice of a newly made folder.
QString createdNotice(const QString &path);

} // namespace workfolder
