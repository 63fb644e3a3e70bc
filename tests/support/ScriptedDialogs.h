#pragma once

#include "platform/Dialogs.h"

#include <QStringList>

#include <deque>
#include <functional>

// Dialog service for tests: records every message and answers questions and modal
// windows from a script. A modal window is handed to the scripted action, which may
// press its buttons; the window counts as closed when the action returns.
class ScriptedDialogs : public Dialogs {
public:
    using ModalAction = std::function<int(QDialog *)>;

    QStringList messages;
    QStringList questions;
    QStringList modalWindows;        // object names of the windows shown modally
    std::deque<bool> confirmAnswers; // default answer when empty: no
    std::deque<ModalAction> modalActions;
    std::deque<std::optional<QDate>> dateAnswers;
    std::deque<QString> fileAnswers;   // an answer of "=" takes the proposed name
    QStringList fileProposals;         // the names or folders the file dialogs proposed
    // The printer-selection dialog: each choice sets up the printer and confirms.
    std::deque<std::function<void(QPrinter &)>> printerChoices;
    std::deque<std::optional<QColor>> colourAnswers; // default when empty: the initial colour

    void message(QWidget *parent, const QString &text) override;
    bool confirm(QWidget *parent, const QString &text) override;
    int showModal(QDialog *window) override;
    std::optional<QDate> pickDate(QWidget *parent, const QDate &initial) override;
    QString openFile(QWidget *parent, const QString &caption, const QString &directory,
                     const QString &filter) override;
    QString saveFile(QWidget *parent, const QString &caption, const QString &proposed,
                     const QString &filter) override;
    QString chooseDirectory(QWidget *parent, const QString &caption, const QString &directory) override;
    std::optional<QColor> chooseColour(QWidget *parent, const QColor &initial) override;
    bool choosePrinter(QWidget *parent, QPrinter &printer) override;
};
