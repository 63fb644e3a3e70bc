#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

struct AppContext;
struct InvoiceKind;
class SqlTable;
class QWidget;

// E-mailing an invoice: its PDF is made as the PDF printer makes it (so it counts as a
// print) and handed to the desktop's mail program through xdg-email, with the customer's
// address and the subject and text of the settings.
namespace invoicemail {

inline const QString kMailCommand = QStringLiteral("xdg-email");

// The template text with each {name} replaced by its value; unknown names stay as written.
QString fill(const QString &text, const QMap<QString, QString> &values);

// xdg-email's arguments: subject, body, the attachment and the recipient last.
QStringList mailArguments(const QString &recipient, const QString &subject, const QString &body,
                          const QString &attachment);

// A file in `folder` named after `name`, not yet used: "name.pdf", "name_2.pdf", ...
QString unusedPdfPath(const QString &folder, const QString &name);

// The whole command on the current invoice of a register (header and lines). Returns true
// when the invoice was printed into its PDF (it then counts as printed), even when the
// mail program did not come up; every refusal is told to the user in a Hungarian message.
bool mailInvoice(AppContext &context, const InvoiceKind &kind, SqlTable &header, SqlTable &lines, QWidget *parent);

} // namespace invoicemail
