/*
 * Implements the dialog service with Qt's own message boxes and dialogs, using Hungarian button
 * texts and the application name as the title. It also provides runCommand, which runs a window's
 * command and turns the errors it throws into messages. The pickers report a cancel as an empty
 * optional, an empty string or false.
 */
#include "platform/Dialogs.h"

#include <QAbstractPrintDialog>
#include <QApplication>
#include <QCalendarWidget>
#include <QColorDialog>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString title()
{
    return QApplication::applicationName();
}

} // namespace

void QtDialogs::message(QWidget *parent, const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, title(), text, QMessageBox::Ok, parent);
    box.button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
    box.exec();
}

bool QtDialogs::confirm(QWidget *parent, const QString &text)
{
    QMessageBox box(QMessageBox::Question, title(), text, QMessageBox::Yes | QMessageBox::No, parent);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("Igen"));
    box.button(QMessageBox::No)->setText(QStringLiteral("Nem"));
    // "Nem" is the default button, so pressing Enter without a choice answers no.
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

int QtDialogs::showModal(QDialog *window)
{
    // The result is QDialog::Accepted or Rejected, unless the window ends itself with its own code
    // through done().
    return window->exec();
}

std::optional<QDate> QtDialogs::pickDate(QWidget *parent, const QDate &initial)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Dátum választása"));
    auto *calendar = new QCalendarWidget(&dialog);
    calendar->setObjectName(QStringLiteral("calendar"));
    calendar->setFirstDayOfWeek(Qt::Monday);
    // An invalid initial date opens the calendar on today.
    calendar->setSelectedDate(initial.isValid() ? initial : QDate::currentDate());
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Rendben"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Mégsem"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // Double-clicking a day, or pressing Enter on it, accepts the dialog at once without the OK
    // button.
    QObject::connect(calendar, &QCalendarWidget::activated, &dialog, &QDialog::accept);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(calendar);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // The calendar is read after exec() while it still exists, since it is owned by the dialog on
    // the stack.
    return calendar->selectedDate();
}

QString QtDialogs::openFile(QWidget *parent, const QString &caption, const QString &directory,
                            const QString &filter)
{
    // Qt's widget dialog is used instead of the desktop's; an empty string means the user
    // cancelled.
    return QFileDialog::getOpenFileName(parent, caption, directory, filter, nullptr,
                                        QFileDialog::DontUseNativeDialog);
}

QString QtDialogs::saveFile(QWidget *parent, const QString &caption, const QString &proposed,
                            const QString &filter)
{
    return QFileDialog::getSaveFileName(parent, caption, proposed, filter, nullptr,
                                        QFileDialog::DontUseNativeDialog);
}

QString QtDialogs::chooseDirectory(QWidget *parent, const QString &caption, const QString &directory)
{
    return QFileDialog::getExistingDirectory(parent, caption, directory,
                                             QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
}

std::optional<QColor> QtDialogs::chooseColour(QWidget *parent, const QColor &initial)
{
    const QColor colour = QColorDialog::getColor(initial, parent, QStringLiteral("Szín választása"),
                                                 QColorDialog::DontUseNativeDialog);
    // QColorDialog returns an invalid colour when cancelled, and that becomes an empty optional.
    if (!colour.isValid())
        return std::nullopt;
    return colour;
}

bool QtDialogs::choosePrinter(QWidget *parent, QPrinter &printer)
{
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("Nyomtató választása"));
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true); // a PDF file beside the printers
    return dialog.exec() == QDialog::Accepted;
}

#include "data/UserError.h"

bool runCommand(Dialogs &dialogs, QWidget *parent, const std::function<void()> &command)
{
    try {
        // A UserError's message is shown as it is. Any other std::exception is shown as "Hiba: "
        // followed by its what() text read as UTF-8. Exceptions of other types are not caught
        // here.
        command();
        return true;
    } catch (const UserError &error) {
        dialogs.message(parent, error.message());
    } catch (const std::exception &error) {
        dialogs.message(parent, QStringLiteral("Hiba: %1").arg(QString::fromUtf8(error.what())));
    }
    return false;
}
