/*
 * Shows each widget, waits for it to settle, grabs its picture and saves it in the folder named by
 * SZAMLA_SHOT_DIR, or the current directory when that is unset.
 */
#include "support/Screenshots.h"

#include <QDir>
#include <QPixmap>
#include <QTest>
#include <QWidget>

#include <cstdio>

QString shotPath(const QString &fileName)
{
    const QString folder = qEnvironmentVariable("SZAMLA_SHOT_DIR", QDir::currentPath());
    return QDir(folder).filePath(fileName);
}

bool saveShot(QWidget *widget, const QString &fileName, int settleMs)
{
    if (!widget->isVisible())
        widget->show();
    QTest::qWait(settleMs);
    const QString path = shotPath(fileName);
    const bool saved = widget->grab().save(path);
    // The outcome and path are printed either way, so a run lists which pictures exist.
    std::printf("%s %s\n", saved ? "written:" : "NOT written:", qPrintable(path));
    return saved;
}
