#pragma once

#include <QColor>
#include <QDate>
#include <QString>

#include <optional>

class QDialog;
class QPrinter;
class QWidget;

// Every message, question and modal window of the program goes through this service,
// so that tests can answer them. The real one uses Qt's own (non-native) dialogs.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    virtual void message(QWidget *parent, const QString &text) = 0;
    virtual bool confirm(QWidget *parent, const QString &text) = 0;   // true on "Igen"
    virtual int showModal(QDialog *window) = 0;                        // QDialog result code
    virtual std::optional<QDate> pickDate(QWidget *parent, const QDate &initial) = 0;
    virtual QString openFile(QWidget *parent, const QString &caption, const QString &directory,
                             const QString &filter) = 0;
    virtual QString saveFile(QWidget *parent, const QString &caption, const QString &proposed,
                             const QString &filter) = 0;
    virtual QString chooseDirectory(QWidget *parent, const QString &caption, const QString &directory) = 0;
    virtual std::optional<QColor> chooseColour(QWidget *parent, const QColor &initial) = 0;
    virtual bool choosePrinter(QWidget *parent, QPrinter &printer) = 0;
};

class QtDialogs : public Dialogs {
public:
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

#include <functional>

// Runs one command of a window. An error ends the command and is shown as a message;
// the user goes on working. Returns false when the command failed.
bool runCommand(Dialogs &dialogs, QWidget *parent, const std::function<void()> &command);
