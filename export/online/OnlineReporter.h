#pragma once

#include "invoicing/OnlineState.h"

#include <QString>
#include <QVector>

#include <memory>
#include <optional>

struct AppContext;

namespace online {

class OnlineClient;
struct InvoiceDataDocument;
struct Settings;

// Sends invoices to the authority's online invoice system and follows them to the end,
// storing every step before the next network call. Two rules keep the authority's data
// right: a send whose answer was lost is first looked for among the authority's
// transactions, never sent blindly again; and a storno goes only after its original.
class OnlineReporter {
public:
    explicit OnlineReporter(AppContext &context);

    struct Outcome {
        onlinestate::Status status = onlinestate::Status::NotSent;
        QString text;   // what the user is told, in Hungarian
    };

    Outcome send(const onlinestate::InvoiceId &invoice);
    // Asks the authority where a sent invoice stands.
    Outcome refresh(const onlinestate::InvoiceId &invoice);

    // How often and how far apart the authority is asked while it processes an invoice.
    void setPolling(int attempts, int intervalMs);

private:
    template <typename Step>
    static Outcome guarded(Step step);
    Outcome sendOrFollow(const onlinestate::InvoiceId &invoice);
    std::unique_ptr<OnlineClient> makeClient() const;
    std::optional<Outcome> resume(OnlineClient &client, const onlinestate::Record &record);
    QVector<onlinestate::InvoiceId> mustGoBefore(const onlinestate::InvoiceId &invoice,
                                                 const InvoiceDataDocument &document) const;
    Outcome sendNew(OnlineClient &client, const onlinestate::InvoiceId &invoice);
    Outcome follow(OnlineClient &client, const onlinestate::InvoiceId &invoice, const QString &transactionId);
    bool findLostSend(OnlineClient &client, const onlinestate::Record &record);
    Outcome outcomeOf(const onlinestate::InvoiceId &invoice) const;

    AppContext &m_context;
    int m_attempts = 5;
    int m_intervalMs = 1000;
};

} // namespace online
