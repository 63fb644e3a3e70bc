/*
 * Loads Qt's Hungarian catalogue from Qt's translations folder and installs it into the
 * application, or warns and returns false when it cannot be loaded.
 */
#include "platform/QtTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

bool installQtHungarian(QCoreApplication &application)
{
    // The application is the translator's parent, so an installed translator lives for the whole
    // run; a failed load deletes it at once.
    auto *translator = new QTranslator(&application);
    // "qt_hu" gathers the Hungarian catalogues of every Qt module that has one.
    if (!translator->load(QLocale(QLocale::Hungarian, QLocale::Hungary), QStringLiteral("qt"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        qWarning("A Qt magyar fordítása nincs telepítve (qt6-translations-l10n), a Qt párbeszédablakai angolul jelennek meg.");
        return false;
    }
    return application.installTranslator(translator);
}
