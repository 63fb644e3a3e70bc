/*
 * Carries out the user's commands to send, refresh or mark an invoice as reported elsewhere.
 * guarded() loads the settings, opens the progress window and turns interface errors into
 * UserError. sendOrFollow() and resume() then use the stored record to choose one path: poll a
 * known transaction, look up a send that got no answer, ask whether the authority already holds
 * the number, or send anew. Each change of state is written through onlinestate before the next
 * network call, and outcomeOf() builds the user's text from the record as it stands afterwards.
 * m_system, m_reportFrom, m_progress and the client last one command only.
 */
#include "export/online/OnlineReporter.h"

#include "data/UserError.h"
#include "data/SqlTable.h"
#include "export/online/InvoiceData.h"
#include "export/online/OnlineClient.h"
#include "export/online/OnlineProgress.h"
#include "export/online/OnlineSchemas.h"
#include "export/online/OnlineSettings.h"
#include "platform/AppContext.h"

#include <QApplication>
#include <QTime>

#include <algorithm>
#include <QRegularExpression>

namespace online {

using onlinestate::InvoiceId;
using onlinestate::Record;
using onlinestate::Status;

namespace {

// Invoices of this header table go out as InvoiceSource::Foreign; any other table counts as
// Domestic.
const QString kForeignHeader = QStringLiteral("mszkifej_deviza");
// The authority's error code for a number it already has; follow() then asks whether the invoice
// is held.
const QString kDuplicateNumber = QStringLiteral("INVOICE_NUMBER_NOT_UNIQUE");

InvoiceRef invoiceRef(const InvoiceId &invoice)
{
    return {invoice.headerTable == kForeignHeader ? InvoiceSource::Foreign : InvoiceSource::Domestic, invoice.number};
}

// Unknown status text maps to Processing, so follow() keeps polling instead of stopping as it
// would on Done or Aborted.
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

// True when any message carries the duplicate-number code, whatever its resultCode.
bool abortedAsDuplicate(const ProcessingResult &result)
{
    return std::any_of(result.messages.begin(), result.messages.end(),
                       [](const ValidationMessage &message) { return message.errorCode == kDuplicateNumber; });
}

// Any code other than WEB, MGM and OPG, empty included, gets the last text.
QString sourceWords(const QString &source)
{
    if (source == QLatin1String("WEB"))
        return QStringLiteral("a NAV webes számlarögzítő felülete");
    if (source == QLatin1String("MGM"))
        return QStringLiteral("a NAV mobilalkalmazása");
    if (source == QLatin1String("OPG"))
        return QStringLiteral("online pénztárgép");
    return QStringLiteral("gépi adatszolgáltatás");
}

QString dateText(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy.MM.dd"));
}

} // namespace

// Chooses the branch sendNew() takes on a failed send: true keeps the invoice Sending so that only
// the look-up decides, false records NotSent. For example, a refused connection gives false, an
// HTTP 503 true and a 404 false.
bool mayHaveArrived(const OnlineError &error)
{
    if (error.beforeRequest)
        return false;
    switch (error.kind) {
    case OnlineError::Network:
        return false;
    case OnlineError::Http:
        return error.httpStatus >= 500;
    case OnlineError::Authority:
        // Only these two codes can hide a copy the authority accepted; any other code refuses this
        // request.
        return error.code == QLatin1String("REQUEST_ID_NOT_UNIQUE") || error.code == QLatin1String("OPERATION_FAILED");
    default:   // Timeout, Dropped, Cancelled, BadResponse
        return true;
    }
}

// The default clock is the system clock in UTC; tests replace it through setClock().
OnlineReporter::OnlineReporter(AppContext &context)
    : m_context(context), m_clock([] { return QDateTime::currentDateTimeUtc(); })
{
}

OnlineReporter::~OnlineReporter() = default;

// Zero or fewer attempts make follow() ask nothing and report the stored record.
void OnlineReporter::setPolling(int attempts, int intervalMs)
{
    m_attempts = attempts;
    m_intervalMs = intervalMs;
}

// Reads the record afresh, so the text reflects what the steps before it stored; Received,
// Processing, Saved and any other status get the default text.
OnlineReporter::Outcome OnlineReporter::outcomeOf(const InvoiceId &invoice) const
{
    const Record record = onlinestate::recordOf(m_context.db, m_system, invoice);
    const QString number = invoice.number;
    switch (record.status) {
    case Status::Done:
        // The transaction clause and the line with the stored message each appear only when
        // non-empty.
        return {record.status, QStringLiteral("A(z) %1 számú számlát a NAV befogadta és feldolgozta%2.%3")
                                   .arg(number,
                                        record.transactionId.isEmpty()
                                            ? QString()
                                            : QStringLiteral(" (tranzakció: %1)").arg(record.transactionId),
                                        record.message.isEmpty() ? QString() : QLatin1Char('\n') + record.message)};
    case Status::Aborted:
        return {record.status, QStringLiteral("A NAV elutasította a(z) %1 számú számlát:\n%2\n\nJavítsa a hibát, "
                                              "majd küldje be újra a számlát.").arg(number, record.message)};
    case Status::Sending:
        // trimmed() drops the trailing newline when the stored message is empty.
        return {record.status, QStringLiteral("A NAV nem válaszolt a(z) %1 számú számla beküldésére. Lehet, hogy a "
                                              "számla megérkezett: a következő beküldés előtt a program megkérdezi a "
                                              "NAV-ot, így a számla nem megy be kétszer.\n%2")
                                   .arg(number, record.message)
                                   .trimmed()};
    case Status::NotSent:
        return {record.status, QStringLiteral("A(z) %1 számú számla nincs beküldve a NAV-nak.\n%2")
                                   .arg(number, record.message).trimmed()};
    default:
        return {record.status, QStringLiteral("A(z) %1 számú számla beküldve, a NAV még feldolgozza (%2). Az "
                                              "állapotát később a „Frissítés” gombbal kérdezheti le.")
                                   .arg(number, onlinestate::statusText(record.status))};
    }
}

// Built on first use from the settings of that moment and the credentials of m_system. guarded()
// destroys it at the end, so each command reads both anew. Without a secrets store it throws
// UserError before any request.
OnlineClient &OnlineReporter::client()
{
    if (!m_client) {
        if (!m_context.secrets)
            throw UserError(QStringLiteral("A jelszótároló nem érhető el, a NAV-hoz nem lehet kapcsolódni."));
        const Settings settings = loadSettings(m_context.db);
        m_client = std::make_unique<OnlineClient>(
            Connection{settings.url(m_system), settings.timeoutSeconds * 1000},
            loadCredentials(*m_context.secrets, m_context.settings, m_system));
        m_client->setProgress(m_progress);
    }
    return *m_client;
}

// A wait set by tests comes first; without a progress window the call returns true at once,
// without pausing.
bool OnlineReporter::wait(int milliseconds)
{
    if (m_wait)
        return m_wait(milliseconds);
    return m_progress ? m_progress->wait(milliseconds) : true;
}

// One command: the system and reporting start of the settings, a modal progress window for
// its duration, a client made on first need; errors of the interface reach the windows as the
// program's own.
template <typename Step>
OnlineReporter::Outcome OnlineReporter::guarded(Step step)
{
    // Settings are read at every command, so a change takes effect on the next one.
    const Settings settings = loadSettings(m_context.db);
    m_system = settings.system();
    m_reportFrom = settings.reportFrom;
    // A local window: m_progress points at it only while this frame lives.
    OnlineProgress progress(QApplication::activeWindow());
    progress.setStep(QStringLiteral("Kapcsolódás a NAV %1 rendszeréhez…").arg(onlinestate::systemName(m_system)));
    m_progress = &progress;
    // Declared after progress, so it is destroyed first on every return or exception: the client,
    // which was handed the progress pointer, and m_progress go before the window does.
    struct Reset {
        OnlineReporter &reporter;
        ~Reset()
        {
            reporter.m_client.reset();
            reporter.m_progress = nullptr;
        }
    } reset{*this};
    try {
        return step();
    } catch (const OnlineError &error) {
        throw UserError(error.text);
    }
}

OnlineReporter::Outcome OnlineReporter::send(const InvoiceId &invoice)
{
    return guarded([&] { return sendOrFollow(invoice); });
}

OnlineReporter::Outcome OnlineReporter::refresh(const InvoiceId &invoice)
{
    return guarded([&] {
        const Record record = onlinestate::recordOf(m_context.db, m_system, invoice);
        // Unsent and final records are answered from the database alone; Aborted is excluded here,
        // so a refresh never asks whether the authority holds it.
        if (record.status == Status::NotSent || record.status == Status::Done || record.status == Status::Aborted)
            return outcomeOf(invoice);
        // With mayResend false, nothing here sends; nullopt leaves the stored outcome as the
        // answer.
        if (std::optional<Outcome> followed = resume(record, false))
            return *followed;
        return outcomeOf(invoice);
    });
}

// Runs outside guarded(): no window and no network, only the settings' system and a database
// write.
void OnlineReporter::markReportedElsewhere(const InvoiceId &invoice, const QString &transactionId)
{
    m_system = loadSettings(m_context.db).system();
    const QString id = transactionId.trimmed();
    // An empty id is allowed. A non-empty one must be 1 to 30 letters, digits, + or _, anchored to
    // the whole trimmed text: "AB_1+" passes, "AB-1" throws.
    if (!id.isEmpty() && !QRegularExpression(QStringLiteral("\\A[+a-zA-Z0-9_]{1,30}\\z")).match(id).hasMatch())
        throw UserError(QStringLiteral("A(z) „%1” nem NAV tranzakcióazonosító: legfeljebb 30 betű, számjegy, + vagy _ "
                                     "karakter.").arg(id));
    const Status status = onlinestate::statusOf(m_context.db, m_system, invoice);
    if (status == Status::Done)
        throw UserError(QStringLiteral("A(z) %1 számú számla már kész a NAV-nál.").arg(invoice.number));
    // Only NotSent and Aborted may be overridden; an invoice still on its way must first be
    // resolved by a refresh.
    if (status != Status::NotSent && status != Status::Aborted)
        throw UserError(QStringLiteral("A(z) %1 számú számla beküldése folyamatban van (%2): előbb kérdezze le az "
                                     "állapotát a „Frissítés” gombbal.")
                          .arg(invoice.number, onlinestate::statusText(status)));
    onlinestate::recordDoneElsewhere(m_context.db, m_system, invoice, id,
                                     QStringLiteral("Máshol (például a NAV webes felületén) bejelentett számla."));
}

// Why the invoice may not be submitted now, empty when it may.
QString OnlineReporter::refusal(const InvoiceId &invoice) const
{
    // A draft reason is reported ahead of the date check.
    const QString draft = onlinestate::draftReason(m_context.db, invoice);
    if (!draft.isEmpty())
        return draft;
    const QDate issued = onlinestate::issuedOn(m_context.db, invoice);
    // If either date is invalid, no check is made; an invoice dated the day before the start is
    // refused, one dated on the start day is not.
    if (issued.isValid() && m_reportFrom.isValid() && issued < m_reportFrom)
        return QStringLiteral("A(z) %1 számú számla kelte (%2) korábbi, mint a beküldés kezdete (%3): a program ezt a "
                              "számlát nem küldi be. A kezdő dátum az „Online számla beállítások” ablakban "
                              "módosítható.")
            .arg(invoice.number, dateText(issued), dateText(m_reportFrom));
    return {};
}

OnlineReporter::Outcome OnlineReporter::sendOrFollow(const InvoiceId &invoice)
{
    const Record record = onlinestate::recordOf(m_context.db, m_system, invoice);
    // Done answers without any network call.
    if (record.status == Status::Done)
        return outcomeOf(invoice);
    // refusal() only blocks a fresh send; an invoice already on its way is followed even if it has
    // since become a draft.
    if (record.status == Status::NotSent || record.status == Status::Aborted) {
        const QString refused = refusal(invoice);
        if (!refused.isEmpty())
            return {record.status, refused};
    }
    // sendNew() runs only when resume() returns nullopt.
    if (std::optional<Outcome> followed = resume(record, true))
        return *followed;
    return sendNew(invoice);
}

// Takes up a submission already on its way. Nullopt when a new send is due: a lost send the
// authority does not have (only when `mayResend`), or an aborted invoice it does not hold.
std::optional<OnlineReporter::Outcome> OnlineReporter::resume(const Record &record, bool mayResend)
{
    switch (record.status) {
    case Status::Received:
    case Status::Processing:
    case Status::Saved:
        // A stored transaction id means the authority answered, so it is polled directly; without
        // one, the fate of the send is unknown.
        if (!record.transactionId.isEmpty())
            return follow(record.invoice, record.transactionId);
        return findLostSend(record, mayResend);
    case Status::Sending:
        return findLostSend(record, mayResend);
    // An abort may be a copy of an invoice the authority holds. It is asked about by the printed
    // number from the invoice data, which may differ from invoice.number; when not held, nullopt
    // lets sendOrFollow() send again.
    case Status::Aborted:
        return heldByAuthority(
            record.invoice,
            buildInvoiceData(m_context.db, m_context.settings, invoiceRef(record.invoice)).number);
    // NotSent, Done and any other status: nothing to take up.
    default:
        return std::nullopt;
    }
}

// A send without an answer may have reached the authority: its transactions since the send
// tell, once the authority has surely saved what it got.
std::optional<OnlineReporter::Outcome> OnlineReporter::findLostSend(const Record &record, bool mayResend)
{
    const InvoiceId &invoice = record.invoice;
    // Falls back to changedAt when no send time was stored.
    const QDateTime sent = record.sentAt.isValid() ? record.sentAt : record.changedAt;
    const QDateTime saved = sent.addSecs(kSaveSeconds);
    // Worked example: sent 10:00:00, now 10:02:30, so saved is 10:05:00 and remaining is 150000
    // ms, shown as 2:30 and waited out. The value never exceeds 300000, so it fits an int.
    const qint64 remaining = m_clock().msecsTo(saved);
    if (remaining > 0) {
        // m_progress is dereferenced unchecked here and below, so these paths need the window
        // guarded() sets up.
        m_progress->setStep(QStringLiteral("A(z) %1 számú számla beküldésére nem jött válasz. A NAV a beküldést "
                                           "legfeljebb 5 perc alatt menti el; utána keresi meg a program "
                                           "(%2 múlva).")
                                .arg(invoice.number, QTime(0, 0).addMSecs(int(remaining)).toString(QStringLiteral("m:ss"))));
        // A cancelled wait stores nothing: the record stays Sending and a later command repeats
        // the look-up.
        if (!wait(int(remaining))) {
            Outcome outcome = outcomeOf(invoice);
            outcome.text += QStringLiteral("\n\nA keresést megszakította; a számla állapota „válaszra vár” marad.");
            return outcome;
        }
    }
    m_progress->setStep(QStringLiteral("A(z) %1 számú számla keresése a NAV tranzakciói között…").arg(invoice.number));
    const QString printedNumber = buildInvoiceData(m_context.db, m_context.settings, invoiceRef(invoice)).number;
    // Searches from a day before the send to a day after now, matching the printed number; a query
    // failure propagates as OnlineError to guarded().
    const QString transactionId =
        client().findTransaction(printedNumber, sent.addSecs(-kClockToleranceSeconds),
                                 m_clock().addSecs(kClockToleranceSeconds));
    if (!transactionId.isEmpty()) {
        onlinestate::recordTransaction(m_context.db, m_system, invoice, transactionId);
        return follow(invoice, transactionId);
    }
    // sendNew() later reuses the stored request id as long as it remains and no transaction id is
    // stored.
    onlinestate::recordNotSent(m_context.db, m_system, invoice,
                               QStringLiteral("Az előző, válasz nélkül maradt beküldés nem érkezett meg a NAV-hoz."));
    // A send goes on to sendNew(); a refresh only reports NotSent.
    if (mayResend)
        return std::nullopt;
    return outcomeOf(invoice);
}

// An invoice the authority already holds is done, whoever reported it.
std::optional<OnlineReporter::Outcome> OnlineReporter::heldByAuthority(const InvoiceId &invoice,
                                                                       const QString &printedNumber)
{
    m_progress->setStep(QStringLiteral("A NAV nyilvántartásának lekérdezése: %1…").arg(printedNumber));
    const HeldInvoice held = client().queryInvoiceData(printedNumber);
    // Not held: nothing is stored. A failed query throws to the caller, which decides.
    if (!held.held)
        return std::nullopt;
    onlinestate::recordDoneElsewhere(m_context.db, m_system, invoice, held.transactionId,
                                     QStringLiteral("A NAV már nyilvántartja a számlát (forrás: %1).")
                                         .arg(sourceWords(held.source)));
    return outcomeOf(invoice);
}

// The invoices the authority must have done before this one: a storno's original and, for the
// storno of a storno, also the storno it reverses.
QVector<InvoiceId> OnlineReporter::mustGoBefore(const InvoiceId &invoice, const InvoiceDataDocument &document) const
{
    // CREATE has no predecessor; any other operation depends on document.original.number in the
    // same header table.
    if (document.operation == QLatin1String("CREATE"))
        return {};
    QVector<InvoiceId> earlier{{invoice.headerTable, document.original.number}};
    // Reads the STORNO column of the invoice's first row by rowid; it is added only when non-empty
    // and different from the original, so no invoice is listed twice.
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

OnlineReporter::Outcome OnlineReporter::sendNew(const InvoiceId &invoice)
{
    const InvoiceDataDocument document = buildInvoiceData(m_context.db, m_context.settings, invoiceRef(invoice));
    // Predecessors are sent or followed within this same command, recursively through
    // sendOrFollow() for a chain of stornos; a predecessor already Done or issued before the
    // reporting start is skipped.
    for (const InvoiceId &earlier : mustGoBefore(invoice, document)) {
        // An invoice issued before the reporting start was reported before the program did.
        const QDate issued = onlinestate::issuedOn(m_context.db, earlier);
        if (onlinestate::statusOf(m_context.db, m_system, earlier) == Status::Done
            || (issued.isValid() && m_reportFrom.isValid() && issued < m_reportFrom))
            continue;
        const Outcome first = sendOrFollow(earlier);
        // The first predecessor not Done stops this send; nothing is recorded for this invoice, so
        // its stored status is returned.
        if (first.status != Status::Done)
            return {onlinestate::statusOf(m_context.db, m_system, invoice),
                    QStringLiteral("A(z) %1 számú sztornó számla csak a(z) %2 számú számla után küldhető be, "
                                   "amelyet a NAV még nem dolgozott fel.\n\n%3")
                        .arg(invoice.number, earlier.number, first.text)};
    }
    // The schema check comes before any network call; on failure the joined errors are stored as
    // NotSent and nothing goes out.
    const SchemaResult check = checkInvoiceData(document.xml);
    if (!check.valid) {
        onlinestate::recordNotSent(m_context.db, m_system, invoice,
                                   QStringLiteral("A számla adatai nem felelnek meg a NAV sémájának: %1")
                                       .arg(check.errors.join(QStringLiteral("; "))));
        return outcomeOf(invoice);
    }

    // A request id whose send never got a transaction is used again: should that send have
    // arrived after all, the authority refuses the copy itself.
    const Record record = onlinestate::recordOf(m_context.db, m_system, invoice);
    const bool again = !record.requestId.isEmpty() && record.transactionId.isEmpty()
                       && (record.status == Status::NotSent || record.status == Status::Sending);
    if (!again && record.status != Status::Aborted) {   // an aborted one was asked after in resume()
        try {
            // A failed query of the held number records NotSent and stops, rather than sending
            // without knowing whether the number is held.
            if (std::optional<Outcome> held = heldByAuthority(invoice, document.number))
                return *held;
        } catch (const OnlineError &error) {
            onlinestate::recordNotSent(m_context.db, m_system, invoice, error.text);
            return outcomeOf(invoice);
        }
    }
    const QString requestId = again ? record.requestId : OnlineClient::newRequestId();
    // A repeat keeps the first send's time, so a later look-up still starts before the first copy
    // could have arrived.
    const QDateTime sentAt = again && record.sentAt.isValid() ? record.sentAt : m_clock();

    m_progress->setStep(QStringLiteral("A(z) %1 számú számla beküldése a NAV %2 rendszerébe…")
                            .arg(invoice.number, onlinestate::systemName(m_system)));
    // Sending and its request id are stored before the request leaves, so a hang or crash leaves a
    // record the next command looks up.
    onlinestate::recordSending(m_context.db, m_system, invoice, requestId, sentAt);
    QString transactionId;
    try {
        transactionId = client().manageInvoice(requestId, {{document.operation, document.xml}});
    } catch (const OnlineError &error) {
        // mayHaveArrived() decides: kept Sending for the look-up, or NotSent, which lets the next
        // send reuse the request id.
        if (mayHaveArrived(error))
            onlinestate::recordStatus(m_context.db, m_system, invoice, Status::Sending, error.text);
        else
            onlinestate::recordNotSent(m_context.db, m_system, invoice, error.text);
        return outcomeOf(invoice);
    }
    // The transaction id is stored before polling, so a later refresh can follow it even if
    // polling fails.
    onlinestate::recordTransaction(m_context.db, m_system, invoice, transactionId);
    return follow(invoice, transactionId);
}

OnlineReporter::Outcome OnlineReporter::follow(const InvoiceId &invoice, const QString &transactionId)
{
    m_progress->setStep(QStringLiteral("A(z) %1 számú számla feldolgozásának lekérdezése…").arg(invoice.number));
    // Up to m_attempts queries, m_intervalMs apart, the first without waiting; with the defaults
    // of 5 and 1000 ms, at most about 4 s of waiting in all.
    for (int attempt = 0; attempt < m_attempts; ++attempt) {
        // A cancel ends the polling and reports the record as stored.
        if (attempt > 0 && !wait(m_intervalMs))
            break;
        QVector<ProcessingResult> results;
        try {
            results = client().queryTransactionStatus(transactionId);
        } catch (const OnlineError &error) {
            Outcome outcome = outcomeOf(invoice);
            outcome.text += QStringLiteral("\n\nA feldolgozás állapota most nem kérdezhető le: %1").arg(error.text);
            return outcome;
        }
        // An empty answer uses up an attempt and waits for the next.
        if (results.isEmpty())
            continue;
        // One invoice goes per request, so only the first result is read.
        const ProcessingResult &result = results.first();
        const Status status = statusFromAuthority(result.status);
        const QString message = messagesText(result);
        const Record stored = onlinestate::recordOf(m_context.db, m_system, invoice);
        // Written only on change, so repeated polls do not rewrite an unchanged record.
        if (stored.status != status || stored.message != message)
            onlinestate::recordStatus(m_context.db, m_system, invoice, status, message);
        if (status == Status::Aborted && abortedAsDuplicate(result)) {
            // A copy of an invoice the authority holds: the invoice itself is there.
            const QString printedNumber =
                buildInvoiceData(m_context.db, m_context.settings, invoiceRef(invoice)).number;
            // If held, the record turns Done with the authority's transaction id; otherwise it
            // stays Aborted and polling stops.
            if (std::optional<Outcome> held = heldByAuthority(invoice, printedNumber))
                return *held;
        }
        // Any other status lets the loop run out, and the stored intermediate status is reported.
        if (status == Status::Done || status == Status::Aborted)
            break;
    }
    return outcomeOf(invoice);
}

} // namespace online
