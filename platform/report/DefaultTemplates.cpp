/*
 * Copies the built-in report templates from the program's Qt resources into the work directory and
 * returns the names it copied. A file already there is left as it is.
 */
#include "platform/report/Report.h"

#include <QDir>
#include <QFile>

static void initTemplateResources()
{
    // Registers the "reports" resource collection, so that the ":/reports/" paths can be read.
    Q_INIT_RESOURCE(reports);
}

QStringList defaultTemplateNames()
{
    return {QStringLiteral("szamla.lrf"), QStringLiteral("szamla_en.lrf"), QStringLiteral("szamlak.lrf"),
            QStringLiteral("szamlak_fizetetlen.lrf"), QStringLiteral("raklistakod.lrf"), QStringLiteral("vtszlista.lrf")};
}

QStringList installDefaultTemplates(const QString &workDir)
{
    initTemplateResources();
    QStringList copied;
    const QDir dir(workDir);
    for (const QString &name : defaultTemplateNames()) {
        const QString target = dir.filePath(name);
        // An existing template, possibly changed by the user, is never overwritten.
        if (QFileInfo::exists(target))
            continue;
        // A failed copy is skipped silently and is left out of the returned list.
        if (!QFile::copy(QStringLiteral(":/reports/") + name, target))
            continue;
        // Resources are read-only; the copy belongs to the user, who may change it.
        QFile::setPermissions(target, QFile::permissions(target) | QFile::WriteOwner | QFile::ReadOwner);
        copied << name;
    }
    return copied;
}
