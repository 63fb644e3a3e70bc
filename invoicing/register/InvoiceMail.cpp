/*
 * Sends an invoice as an e-mail attachment through the desktop mail command. mailInvoice finds the
 * customer's address and checks its form, locates kMailCommand, and prints the invoice to an
 * unused PDF name under the work folder's pdf directory. It then fills the subject and body
 * templates of InvoiceExtras with the invoice's values through fill(), and starts the mail program
 * without waiting for it. Each failure before the print shows a message and returns false. True
 * means the PDF was written, whatever the mail program then does.
 */
#include "invoicing/register/InvoiceMail.h"

#include "data/Format.h"
#include "data/InvoiceExtras.h"
#include "data/SqlTable.h"
#include "invoicing/InvoiceKind.h"
#include "invoicing/register/InvoicePrint.h"
#include "platform/AppContext.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QWidget>

namespace invoicemail {
namespace {

const QString kNoAddress = QStringLiteral(
    "A(z) „%1” vevőnek nincs e-mail címe, ezért a számla nem küldhető el.\n"
    "Írja be a címét az ügyfelek között (Ügyfelek → a vevő javítása → E-mail), majd küldje újra.");

const QString kNoMailProgram = QStringLiteral(
    "A számla nem küldhető e-mailben: nincs levelezőprogram beállítva (az „xdg-email” nem található).\n"
    "Telepítse az xdg-utils csomagot és egy levelezőprogramot (például a Thunderbirdöt), vagy nyomtassa a "
    "számlát a „PDF fájl” nyomtatóra, és csatolja a levélhez kézzel.");

QString customerAddress(AppContext &context, const QString &customerCode)
{
    Statement row = context.db.prepare(QStringLiteral("SELECT email FROM ugyfelek WHERE KOD = ? LIMIT 1"));
    row.bind(1, customerCode);
    // With no customer of that code, the address is empty, which leads to the kNoAddress message.
    return row.step() ? row.columnText(0).trimmed() : QString();
}

bool looksLikeAddress(const QString &address)
{
    // The address needs exactly one "@", no spaces or list separators, and a dot after the "@". A
    // leading "-" is refused, so the recipient argument cannot look like an option.
    static const QRegularExpression form(QStringLiteral("^[^-@\\s,;<>\"][^@\\s,;<>\"]*@[^@\\s,;<>\"]+\\.[^@\\s,;<>\"]+$"));
    return form.match(address).hasMatch();
}

QMap<QString, QString> invoiceValues(AppContext &context, const InvoiceKind &kind, const SqlTable &header)
{
    // Only the domestic header table is shown in forints; any other kind takes its currency code
    // from DEVIZAKOD.
    const bool domestic = kind.headerTable == InvoiceKind::domestic().headerTable;
    const QString currency = domestic ? QStringLiteral("Ft") : header.text(QStringLiteral("DEVIZAKOD")).trimmed();
    // These keys are the placeholder names the templates may use, such as {szamlaszam} or
    // {osszeg}.
    return {
        {QStringLiteral("szamlaszam"), header.text(QStringLiteral("KOD")).trimmed()},
        {QStringLiteral("vevo"), header.text(QStringLiteral("AVNEV1")).trimmed()},
        {QStringLiteral("osszeg"), formatNumber(header.number(QStringLiteral("MINDOSSZESEN")), QStringLiteral("#,##0.00"))
                                       + QLatin1Char(' ') + currency},
        {QStringLiteral("hatarido"), formatDate(header.date(QStringLiteral("FIZ_HAT")))},
        {QStringLiteral("kiallito"), context.settings.TULAJDONOS.trimmed()},
    };
}

// Starts the mail program without waiting for it (a mail program may stay in the
// foreground until it is closed); a failure it reports is told when it ends.
void startMailProgram(AppContext &context, const QString &program, const QStringList &arguments, QWidget *parent)
{
    // The process is parented to the application, not to the window, so it outlives a window
    // closed before the mail program ends. The finished handler deletes it.
    auto *process = new QProcess(qApp);
    // The QPointer becomes null if the window is gone when the program ends; the message is then
    // shown without a parent.
    QPointer<QWidget> messageParent(parent);
    Dialogs *dialogs = &context.dialogs;
    QObject::connect(process, &QProcess::finished, process, [process, dialogs, messageParent](int code) {
        if (code != 0)
            dialogs->message(messageParent,
                             QStringLiteral("A levelezőprogram nem nyitotta meg a levelet (xdg-email hibakód: %1). "
                                            "Ellenőrizze, hogy a gépen be van-e állítva levelezőprogram.")
                                 .arg(code));
        process->deleteLater();
    });
    process->start(program, arguments);
    // The program gets up to ten seconds to start. If it does not start, the process is deleted
    // here because finished is not emitted for a process that never started.
    if (!process->waitForStarted(10000)) {
        context.dialogs.message(parent, kNoMailProgram);
        process->deleteLater();
    }
}

} // namespace

QString fill(const QString &text, const QMap<QString, QString> &values)
{
    // One pass over the text: a value that itself holds "{name}" is not filled again.
    static const QRegularExpression placeholder(QStringLiteral("\\{(\\w+)\\}"));
    QString result;
    qsizetype done = 0;
    // A placeholder without a value is not replaced, and done is not advanced, so it is copied as
    // written with the next slice. For example, "Számla {szamlaszam} {x}" with szamlaszam "A-1"
    // gives "Számla A-1 {x}".
    for (auto it = placeholder.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const auto value = values.constFind(m.captured(1));
        if (value == values.cend())
            continue;
        result += text.mid(done, m.capturedStart() - done) + value.value();
        done = m.capturedEnd();
    }
    return result + text.mid(done);
}

QStringList mailArguments(const QString &recipient, const QString &subject, const QString &body,
                          const QString &attachment)
{
    // The options come first and the recipient is the last argument.
    return {QStringLiteral("--utf8"), QStringLiteral("--subject"), subject, QStringLiteral("--body"), body,
            QStringLiteral("--attach"), attachment, recipient};
}

QString unusedPdfPath(const QString &folder, const QString &name)
{
    QString safe = name;
    static const QRegularExpression unsafe(QStringLiteral("[^\\w.-]+"), QRegularExpression::UseUnicodePropertiesOption);
    // Each run of characters other than letters, digits, "_", "." and "-" becomes a single "_", so
    // "A/15" becomes "A_15".
    safe.replace(unsafe, QStringLiteral("_"));
    // Leading dots are removed so the file is not hidden and the name cannot begin with "..". A
    // name left empty becomes "szamla".
    while (safe.startsWith(QLatin1Char('.')))
        safe.remove(0, 1);
    if (safe.isEmpty())
        safe = QStringLiteral("szamla");
    const QDir dir(folder);
    QString path = dir.filePath(safe + QStringLiteral(".pdf"));
    // Existing files are never overwritten: "A_15.pdf" is followed by "A_15_2.pdf", then
    // "A_15_3.pdf".
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = dir.filePath(QStringLiteral("%1_%2.pdf").arg(safe).arg(n));
    return path;
}

bool mailInvoice(AppContext &context, const InvoiceKind &kind, SqlTable &header, SqlTable &lines, QWidget *parent)
{
    const QString customer = header.text(QStringLiteral("AVNEV1")).trimmed();
    const QString recipient = customerAddress(context, header.text(QStringLiteral("AVKOD")).trimmed());
    if (recipient.isEmpty()) {
        context.dialogs.message(parent, kNoAddress.arg(customer));
        return false;
    }
    if (!looksLikeAddress(recipient)) {
        context.dialogs.message(parent, QStringLiteral("A(z) „%1” vevő e-mail címe („%2”) hibás. Javítsa az ügyfelek "
                                                       "között, majd küldje újra.")
                                            .arg(customer, recipient));
        return false;
    }
    const QString program = QStandardPaths::findExecutable(kMailCommand);
    if (program.isEmpty()) {
        context.dialogs.message(parent, kNoMailProgram);
        return false;
    }

    const QString folder = QDir(context.workDir).filePath(QStringLiteral("pdf"));
    QDir().mkpath(folder);
    const QString longNumber = header.text(QStringLiteral("kod_hosszu")).trimmed();
    // The long invoice number is preferred for the file name, with KOD used when it is blank. The
    // absolute path is passed because the mail program resolves the attachment on its own.
    const QString pdf = QFileInfo(unusedPdfPath(folder, longNumber.isEmpty() ? header.text(QStringLiteral("KOD")).trimmed()
                                                                             : longNumber))
                            .absoluteFilePath();
    InvoicePrint print(context, kind, header, lines, parent);
    // When the print fails, no mail is started and false is returned.
    if (!print.printToFile(pdf))
        return false;

    // The templates are read from the database on every send, so edits to them apply to the next
    // mail.
    const InvoiceExtras extras = InvoiceExtras::load(context.db);
    const QMap<QString, QString> values = invoiceValues(context, kind, header);
    startMailProgram(context, program,
                     mailArguments(recipient, fill(extras.mailSubject, values), fill(extras.mailBody, values), pdf), parent);
    return true; // printed, whether or not the mail program came up
}

} // namespace invoicemail
