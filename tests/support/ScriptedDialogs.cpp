/*
 * Answers each dialog call from queues the test fills beforehand, taking one answer from the front
 * per call and recording texts, window names and proposed paths for later checks. An empty queue
 * gives a fixed default: no, rejected, no date, an empty path, the initial colour, or no printer.
 * saveFile and chooseDirectory forward to openFile, so all three draw from one answer queue and
 * record into one proposal list.
 */
#include "support/ScriptedDialogs.h"

#include <QApplication>
#include <QDialog>

void ScriptedDialogs::message(QWidget *, const QString &text)
{
    messages << text;
}

bool ScriptedDialogs::confirm(QWidget *, const QString &text)
{
    questions << text;
    if (confirmAnswers.empty())
        return false;
    const bool answer = confirmAnswers.front();
    confirmAnswers.pop_front();
    return answer;
}

int ScriptedDialogs::showModal(QDialog *window)
{
    modalWindows << window->objectName();
    // The window is really shown and pending events handled, so the scripted action finds live
    // widgets it can press.
    window->setAttribute(Qt::WA_DontShowOnScreen, false);
    window->show();
    QApplication::processEvents();
    int result = QDialog::Rejected;
    if (!modalActions.empty()) {
        ModalAction action = std::move(modalActions.front());
        modalActions.pop_front();
        result = action(window);
    }
    // A result the window set itself, such as Accepted after the action pressed an OK button, wins
    // over the action's return value.
    if (window->result() != QDialog::Rejected)
        result = window->result();
    window->hide();
    return result;
}

std::optional<QDate> ScriptedDialogs::pickDate(QWidget *, const QDate &)
{
    if (dateAnswers.empty())
        return std::nullopt;
    auto answer = dateAnswers.front();
    dateAnswers.pop_front();
    return answer;
}

QString ScriptedDialogs::openFile(QWidget *, const QString &, const QString &directory, const QString &)
{
    fileProposals << directory;
    if (fileAnswers.empty())
        return {};
    const QString answer = fileAnswers.front();
    fileAnswers.pop_front();
    return answer == QLatin1String("=") ? directory : answer;
}

QString ScriptedDialogs::saveFile(QWidget *parent, const QString &caption, const QString &proposed,
                                  const QString &filter)
{
    return openFile(parent, caption, proposed, filter);
}

QString ScriptedDialogs::chooseDirectory(QWidget *parent, const QString &caption, const QString &directory)
{
    return openFile(parent, caption, directory, {});
}

std::optional<QColor> ScriptedDialogs::chooseColour(QWidget *, const QColor &initial)
{
    if (colourAnswers.empty())
        return initial;
    const auto answer = colourAnswers.front();
    colourAnswers.pop_front();
    return answer;
}

bool ScriptedDialogs::choosePrinter(QWidget *, QPrinter &printer)
{
    if (printerChoices.empty())
        return false;
    printerChoices.front()(printer);
    printerChoices.pop_front();
    return true;
}
