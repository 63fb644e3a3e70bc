#pragma once

#include "data/Database.h"
#include "data/SystemSettings.h"
#include "platform/Dialogs.h"
#include "platform/ListPicker.h"
#include "platform/Printer.h"
#include "platform/SecretStore.h"
#include "platform/SoundPlayer.h"

#include <QColor>
#include <QStringList>
#include <QVector>

#include <functional>

// The long-lived objects of one run, handed to every window. Tests build the same
// context on a temporary working directory.
struct AppContext {
    AppContext(QString workDirectory, Dialogs &dialogService)
        : workDir(std::move(workDirectory)), dialogs(dialogService), sound(workDir) {}

    QString workDir;
    Dialogs &dialogs;
    Database db;
    SystemSettings settings;
    QVector<QColor> colours;   // the colour set, loaded at start
    Printer printer;
    SoundPlayer sound;

    // The keyring of the online reporting's secrets; the program sets the desktop's one.
    SecretStore *secrets = nullptr;

    // Sends an invoice (header table, number) to the authority's online invoice system and
    // follows it; `printed` is true when the first print of the invoice asks for it. Set by
    // the program where the reporting is built in; the registers call it.
    std::function<void(const QString &headerTable, const QString &number, bool printed)> reportInvoice;

    // The VAT cases an item can carry, as pick-list texts ("CODE – wording", the code being
    // the first word; an empty text for none, first); the program fills it from the
    // invoicing rules, the item editor offers it.
    QStringList vatCaseChoices;

    // The main window's sound routine: plays the sound registered under a code.
    std::function<void(const QString &)> playSound = [](const QString &) {};

    // The four lists, created at start and kept for the whole run, reached through the
    // interface the other windows use them by.
    ListPicker *fforaktar = nullptr;
    ListPicker *fugyfelek = nullptr;
    ListPicker *itjsztj = nullptr;
    ListPicker *varosok = nullptr;
};
