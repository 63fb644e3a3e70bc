#include "export/online/OnlineReporter.h"

#include "data/DbError.h"
#include "data/SqlTable.h"
#include "export/online/InvoiceData.h"
#include "export/online/OnlineClient.h"
#include "export/online/OnlineSchemas.h"
#include "export/online/OnlineSettings.h"
#include "platform/AppContext.h"

#include <QEventLoop>
#include <QTimer>

namespace online {

using onlinestate::InvoiceId;
using onlinestate::Record;
using onlinestate::Status;

namespace {

const QString kForeignHeader = QStringLiteral("mszkifej_deviza");

// How far the authority's clock may be off ours when a lost send is looked for.
constexpr int kClockMarginSeconds = 60;

InvoiceRef invoiceRef(const InvoiceId &invoice)
{
    return {invoice.headerTable == kForeignHeader ? InvoiceSource::Foreign : InvoiceSource::Domestic, invoice.number};
}

void wait(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

Status statusFromAuthority(const QString &status)
{
    if (status == QLatin1String("RECEIVED"))
        return Status::Received;
    if (status == QLatin1String("PROCESSING"))
        return Status::Processing;
    if (status == QLatin1String("SAVED"))
        return Status::Saved;
    if (status == QLatin1String("DONE"))
        return Status::Done;
    if (status == QLatin1String("ABORTED"))
        return Status::Aborted;
    return Status::Processing;
}

// The authority's messages of one invoice, each in words the user can act on.
QString messagesText(const ProcessingResult &result)
{
    QStringList lines;
    for (const ValidationMessage &message : result.messages) {
        // Warnings of a processed invoice are kept, but only errors explain a refusal.
        if (result.status == QLatin1String("ABORTED") && message.resultCode == QLatin1String("WARN"))
            continue;
        lines << describeAuthorityMessage(message.errorCode, message.message);
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace

OnlineReporter::OnlineReporter(AppContext &context) : m_context(context) {}

void OnlineReporter::setPolling(int attempts, int intervalMs)
{
    m_attempts = attempts;
    m_intervalMs = intervalMs;
}

OnlineReporter::Outcome OnlineReporter::outcomeOf(const InvoiceId &invoice) const
{
    const Record record = onlinestate::recordOf(m_context.db, invoice);
    const QString number = invoice.number;
    switch (record.status) {
    case Status::Done:
        return {record.status, QStringLiteral("A(z) %1 számú számlát a NAV befogadta és feldolgozta.").arg(number)};
    case Status::Aborted:
        return {record.status, QStringLiteral("A NAV elutasította a(z) %1 számú számlát:\n%2\n\nJavítsa a hibát, "
                                              "majd küldje be újra a számlát.").arg(number, record.message)};
    case Status::Sending:
        return {record.status, QStringLiteral("A NAV nem válaszolt a(z) %1 számú számla beküldésére. Lehet, hogy a "
                                              "számla megérkezett: a következő beküldés előtt a program megkérdezi a "
                                              "NAV-ot, így a számla nem megy be kétszer.").arg(number)};
    case Status::NotSent:
        return {record.status, QStringLiteral("A(z) %1 számú számla nincs beküldve a NAV-nak.\n%2")
                                   .arg(number, record.message).trimmed()};
    default:
        return {record.status, QStringLiteral("A(z) %1 számú számla beküldve, a NAV még feldolgozza (%2). Az "
                                              "állapotát később a „Frissítés” gombbal kérdezheti le.")
                                   .arg(number, onlinestate::statusText(record.status))};
    }
}

std::unique_ptr<OnlineClient> OnlineReporter::makeClient() const
{
    if (!m_context.secrets)
        throw DbError(QStringLiteral("A jelszótároló nem érhető el, a NAV-hoz nem lehet kapcsolódni."));
    const Settings settings = loadSettings(m_context.db);
    return std::make_unique<OnlineClient>(Connection{settings.activeUrl(), settings.timeoutSeconds * 1000},
                                          loadCredentials(*m_context.secrets, m_context.settings));
}

// Errors of the interface that end a command reach the windows as the program's own.
template <typename Step>
OnlineReporter::Outcome OnlineReporter::guarded(Step step)
{
    try {
        return step();
    } catch (const OnlineError &error) {
        throw DbError(error.text);
    }
}

OnlineReporter::Outcome OnlineReporter::send(const InvoiceId &invoice)
{
    return guarded([&] { return sendOrFollow(invoice); });
}

OnlineReporter::Outcome OnlineReporter::sendOrFollow(const InvoiceId &invoice)
{
    const Record record = onlinestate::recordOf(m_context.db, invoice);
    if (record.status == Status::Done)
        return outcomeOf(invoice);
    const std::unique_ptr<OnlineClient> client = makeClient();
    if (std::optional<Outcome> followed = resume(*client, record))
        return *followed;
    return sendNew(*client, invoice);
}

OnlineReporter::Outcome OnlineReporter::refresh(const InvoiceId &invoice)
{
    return guarded([&] {
        const Record record = onlinestate::recordOf(m_context.db, invoice);
        if (record.status == Status::NotSent || record.status == Status::Done || record.status == Status::Aborted)
            return outcomeOf(invoice);
        const std::unique_ptr<OnlineClient> client = makeClient();
        if (std::optional<Outcome> followed = resume(*client, record))
            return *followed;
        return outcomeOf(invoice);
    });
}

// Takes up a send already on its way: follows its transaction, or finds the transaction of
// a send whose answer was lost. A lost send the authority never got is marked not sent.
std::optional<OnlineReporter::Outcome> OnlineReporter::resume(OnlineClient &client, const Record &record)
{
    if (!record.transactionId.isEmpty() && record.status != Status::Aborted)
        return follow(client, record.invoice, record.transactionId);
    if (record.status != Status::Sending)
        return std::nullopt;
    if (findLostSend(client, record))
        return follow(client, record.invoice, onlinestate::recordOf(m_context.db, record.invoice).transactionId);
    onlinestate::recordNotSent(m_context.db, record.invoice,
                               QStringLiteral("Az előző, válasz nélkül maradt beküldés nem érkezett meg a NAV-hoz."));
    return std::nullopt;
}

// A send without an answer may have reached the authority. Its transactions since just
// before the send tell: one carrying this invoice number is the invoice's.
bool OnlineReporter::findLostSend(OnlineClient &client, const Record &record)
{
    const QDateTime sent = record.sentAt.isValid() ? record.sentAt : record.changedAt;
    // The authority knows the invoice by the number printed on it.
    const QString printedNumber = buildInvoiceData(m_context.db, m_context.settings, invoiceRef(record.invoice)).number;
    const QString transactionId =
        client.findTransaction(printedNumber, sent.addSecs(-kClockMarginSeconds),
                               QDateTime::currentDateTimeUtc().addSecs(kClockMarginSeconds));
    if (transactionId.isEmpty())
        return false;
    onlinestate::recordTransaction(m_context.db, record.invoice, transactionId);
    return true;
}

// The invoices the authority must have done before this one: a storno's original and, for the
// storno of a storno, also the storno it reverses.
QVector<InvoiceId> OnlineReporter::mustGoBefore(const InvoiceId &invoice, const InvoiceDataDocument &document) const
{
    if (document.operation == QLatin1String("CREATE"))
        return {};
    QVector<InvoiceId> earlier{{invoice.headerTable, document.original.number}};
    const QString reversed = m_context.db
                                 .scalar(QStringLiteral("SELECT STORNO FROM %1 WHERE KOD = ? ORDER BY rowid LIMIT 1")
                                             .arg(quoteIdentifier(invoice.headerTable)),
                                         {invoice.number})
                                 .toString()
                                 .trimmed();
    if (!reversed.isEmpty() && reversed != document.original.number)
        earlier.push_back({invoice.headerTable, reversed});
    return earlier;
}

OnlineReporter::Outcome OnlineReporter::sendNew(OnlineClient &client, const InvoiceId &invoice)
{
    const InvoiceDataDocument document = buildInvoiceData(m_context.db, m_context.settings, invoiceRef(invoice));
    for (const InvoiceId &earlier : mustGoBefore(invoice, document)) {
        if (onlinestate::statusOf(m_context.db, earlier) == Status::Done)
            continue;
        const Outcome first = sendOrFollow(earlier);
        if (first.status != Status::Done)
            return {onlinestate::statusOf(m_context.db, invoice),
                    QStringLiteral("A(z) %1 számú sztornó számla csak a(z) %2 számú számla után küldhető be, "
                                   "amelyet a NAV még nem dolgozott fel.\n\n%3")
                        .arg(invoice.number, earlier.number, first.text)};
    }
    const SchemaResult check = checkInvoiceData(document.xml);
    if (!check.valid) {
        onlinestate::recordNotSent(m_context.db, invoice,
                                   QStringLiteral("A számla adatai nem felelnek meg a NAV sémájának: %1")
                                       .arg(check.errors.join(QStringLiteral("; "))));
        return outcomeOf(invoice);
    }

    const QString requestId = OnlineClient::newRequestId();
    onlinestate::recordSending(m_context.db, invoice, requestId);
    QString transactionId;
    try {
        transactionId = client.manageInvoice(requestId, {{document.operation, document.xml}});
    } catch (const OnlineError &error) {
        if (error.kind == OnlineError::Timeout || error.kind == OnlineError::BadResponse)
            onlinestate::recordStatus(m_context.db, invoice, Status::Sending, error.text);
        else
            onlinestate::recordNotSent(m_context.db, invoice, error.text);
        return outcomeOf(invoice);
    }
    onlinestate::recordTransaction(m_context.db, invoice, transactionId);
    return follow(client, invoice, transactionId);
}

OnlineReporter::Outcome OnlineReporter::follow(OnlineClient &client, const InvoiceId &invoice,
                                               const QString &transactionId)
{
    for (int attempt = 0; attempt < m_attempts; ++attempt) {
        if (attempt > 0)
            wait(m_intervalMs);
        QVector<ProcessingResult> results;
        try {
            results = client.queryTransactionStatus(transactionId);
        } catch (const OnlineError &error) {
            Outcome outcome = outcomeOf(invoice);
            outcome.text += QStringLiteral("\n\nA feldolgozás állapota most nem kérdezhető le: %1").arg(error.text);
            return outcome;
        }
        if (results.isEmpty())
            continue;
        const Status status = statusFromAuthority(results.first().status);
        const QString message = messagesText(results.first());
        const Record stored = onlinestate::recordOf(m_context.db, invoice);
        if (stored.status != status || stored.message != message)
            onlinestate::recordStatus(m_context.db, invoice, status, message);
        if (status == Status::Done || status == Status::Aborted)
            break;
    }
    return outcomeOf(invoice);
}

} // namespace online
