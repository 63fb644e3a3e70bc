#pragma once

#include "invoicing/OnlineState.h"

#include <QDateTime>
#include <QString>
#include <QVector>

#include <functional>
#include <memory>
#include <optional>

struct AppContext;

namespace online {

class OnlineClient;
class OnlineProgress;
struct InvoiceDataDocument;
struct OnlineError;
struct Settings;

// Sends invoices to the authority's online invoice system and follows them to the end,
// storing every step before the next network call, in the system (test or production) the
// settings choose. Every invoice reaches the authority once, and only when it is final.
//
// The submission of one invoice, as stored in `nav_bekuldes` (onlinestate::Status):
//
//   NotSent --(request id stored, then manageInvoice)--> Sending
//   Sending --transaction id--> Received --polls--> Processing / Saved --> Done | Aborted
//   Sending --"not sent" answer--> NotSent         (the next send goes under the same id)
//   Sending --"may have arrived" answer--> Sending  (the look-up decides, never a new send)
//
// "Not sent": the request provably never reached the authority's processing: connection
// refused, host not found, TLS refused, a redirect (never followed), the token step failing,
// the authority's own refusal of the request (an HTTP 3xx/4xx answer, or its error code
// other than REQUEST_ID_NOT_UNIQUE and OPERATION_FAILED).
// "May have arrived": everything after the body may have left: timeout, dropped connection,
// the user's cancel, an HTTP 5xx (gateway) answer, OPERATION_FAILED, REQUEST_ID_NOT_UNIQUE,
// an unreadable or oversized answer.
//
// The look-up of a Sending invoice waits until five minutes have passed since the send (the
// authority takes that long to save a submission for sure), then lists the authority's
// transactions from a day before the send to a day after now (the clock difference the
// authority accepts), in ranges of at most 35 days, and matches the invoice number. Found:
// followed to its end. Not found: the send is repeated under the stored request id, so that
// the authority itself refuses a copy of a request it got after all.
//
// An invoice the authority already holds (from its web form, another program, or an earlier
// copy) ends Done with the authority's transaction id, never Aborted: its number is asked
// for before the first submission, and after an abort as a duplicate number.
//
// A storno goes only after its original; an original issued before the reporting start date
// (settings) counts as reported elsewhere.
class OnlineReporter {
public:
    explicit OnlineReporter(AppContext &context);
    ~OnlineReporter();

    struct Outcome {
        onlinestate::Status status = onlinestate::Status::NotSent;
        QString text;   // what the user is told, in Hungarian
    };

    Outcome send(const onlinestate::InvoiceId &invoice);
    // Asks the authority where a sent invoice stands; never sends.
    Outcome refresh(const onlinestate::InvoiceId &invoice);
    // The user's word that the invoice reached the authority elsewhere (its web form), with
    // the authority's transaction id where known: done without sending; its storno may go.
    // Throws UserError when the invoice is on its way or the id is malformed.
    void markReportedElsewhere(const onlinestate::InvoiceId &invoice, const QString &transactionId);

    // How often and how far apart the authority is asked while it processes an invoice.
    void setPolling(int attempts, int intervalMs);
    // The clock of the look-up and its wait (false: the user stopped waiting). The program
    // uses the system clock and the progress window; tests pass their own.
    using Clock = std::function<QDateTime()>;
    using Wait = std::function<bool(int milliseconds)>;
    void setClock(Clock clock) { m_clock = std::move(clock); }
    void setWait(Wait wait) { m_wait = std::move(wait); }

    // How long after a send the authority has surely saved it.
    static constexpr int kSaveSeconds = 5 * 60;
    // How far the authority lets the client's clock be off its own.
    static constexpr int kClockToleranceSeconds = 24 * 3600;

private:
    template <typename Step>
    Outcome guarded(Step step);
    Outcome sendOrFollow(const onlinestate::InvoiceId &invoice);
    QString refusal(const onlinestate::InvoiceId &invoice) const;
    OnlineClient &client();
    bool wait(int milliseconds);
    std::optional<Outcome> resume(const onlinestate::Record &record, bool mayResend);
    QVector<onlinestate::InvoiceId> mustGoBefore(const onlinestate::InvoiceId &invoice,
                                                 const InvoiceDataDocument &document) const;
    Outcome sendNew(const onlinestate::InvoiceId &invoice);
    Outcome follow(const onlinestate::InvoiceId &invoice, const QString &transactionId);
    std::optional<Outcome> findLostSend(const onlinestate::Record &record, bool mayResend);
    std::optional<Outcome> heldByAuthority(const onlinestate::InvoiceId &invoice, const QString &printedNumber);
    Outcome outcomeOf(const onlinestate::InvoiceId &invoice) const;

    AppContext &m_context;
    int m_attempts = 5;
    int m_intervalMs = 1000;
    Clock m_clock;
    Wait m_wait;

    // Of the command under way.
    onlinestate::System m_system = onlinestate::System::Test;
    QDate m_reportFrom;
    std::unique_ptr<OnlineClient> m_client;
    OnlineProgress *m_progress = nullptr;
};

// Whether a failed manageInvoice may still have reached the authority (see OnlineReporter).
bool mayHaveArrived(const OnlineError &error);

} // namespace online
