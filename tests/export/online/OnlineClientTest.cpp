/*
 * Runs OnlineClient against a local AuthorityServer that each test can steer through calls such as
 * setFailure, setDoneAfterPolls, abortInvoice or stop, and then reads back what it received
 * through timesSent, requestCount, httpRequests and listedRanges. The fixture builds the server
 * from kUser and starts it, then builds the client from the server's connection, so the client
 * always targets a live address. After each test the server's own list of violations must be
 * empty. The helpers load the sample invoice under a new number and flatten status results into
 * "index:status" strings, so one assertion can compare a whole batch.
 */
#include "export/online/OnlineClient.h"
#include "export/online/OnlineProgress.h"

#include "support/AuthorityServer.h"

#include <QFile>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace online;

namespace {

// The server and every client are built from this one value, so a failure case that needs a
// mismatch changes a copy of it and never the constant itself.
const Credentials kUser{QStringLiteral("tesztuser01"), QStringLiteral("Jelszó-123"),
                        QStringLiteral("ce-8f5e-215119fa7dd621DLMRHRLH2S"), QStringLiteral("FA3B1D8C6E0A9245"),
                        QStringLiteral("99999999")};   // the seller of the authority's sample

// The authority's sample invoice under another number; a storno refers to its original.
QByteArray invoice(const QString &number, const QString &stornoOf = QString())
{
    QFile file(QStringLiteral(ONLINE_FIXTURES "/sample-domestic-sale.xml"));
    // A failed open is only recorded, so the test goes on, readAll returns empty bytes and the
    // request carries an empty invoice.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray xml = file.readAll();
    // The match needs the fixture's exact number element; if that text ever differs, nothing is
    // replaced and every call returns the same invoice number.
    xml.replace("<invoiceNumber>2021/000123</invoiceNumber>", "<invoiceNumber>" + number.toUtf8() + "</invoiceNumber>");
    // The reference block is added inside each exact "<invoice>" tag, so a storno without a
    // reference differs from a plain invoice only in the number.
    if (!stornoOf.isEmpty())
        xml.replace("<invoice>", "<invoice><invoiceReference><originalInvoiceNumber>" + stornoOf.toUtf8()
                                     + "</originalInvoiceNumber><modifyWithoutMaster>false</modifyWithoutMaster>"
                                       "<modificationIndex>1</modificationIndex></invoiceReference>");
    return xml;
}

InvoiceOperation create(const QString &number)
{
    return {QStringLiteral("CREATE"), invoice(number)};
}

// Two results with index 1 and 2 that are both RECEIVED give {"1:RECEIVED", "2:RECEIVED"}.
QStringList statuses(const QVector<ProcessingResult> &results)
{
    QStringList list;
    for (const ProcessingResult &result : results)
        list << QStringLiteral("%1:%2").arg(result.index).arg(result.status);
    return list;
}

// Both the user-facing text and what() are searched for the password, the signature key and the
// exchange key; the login name and the tax number are not checked.
void expectNoSecret(const OnlineError &error, const Credentials &user)
{
    for (const QString &secret : {user.password, user.signatureKey, user.exchangeKey})
        EXPECT_FALSE(error.text.contains(secret) || QString::fromUtf8(error.what()).contains(secret));
}

class OnlineClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An ASSERT here ends the test before the body runs when the server did not start.
        ASSERT_TRUE(started);
        server.trustInThisProcess();
    }
    void TearDown() override
    {
        // The violations are joined one per line, so a failure prints every one of them.
        EXPECT_TRUE(server.violations().isEmpty()) << server.violations().join(QLatin1Char('\n')).toStdString();
    }

    // Members are built in declaration order, so the server exists before start() runs and has
    // started before the client copies its connection.
    AuthorityServer server{kUser};
    bool started = server.start();   // before the client takes the server's address
    OnlineClient client{server.connection(), kUser};
};

} // namespace

TEST_F(OnlineClientTest, SendIsFollowedToDoneThroughPolls)
{
    // With three polls to DONE, the first status query gives RECEIVED, the second PROCESSING and
    // the third DONE for both indexes.
    server.setDoneAfterPolls(3);
    const QString transaction = client.manageInvoice(OnlineClient::newRequestId(), {create("A-1"), create("A-2")});
    ASSERT_FALSE(transaction.isEmpty());
    EXPECT_EQ(statuses(client.queryTransactionStatus(transaction)), QStringList({"1:RECEIVED", "2:RECEIVED"}));
    EXPECT_EQ(statuses(client.queryTransactionStatus(transaction)), QStringList({"1:PROCESSING", "2:PROCESSING"}));
    const QVector<ProcessingResult> done = client.queryTransactionStatus(transaction);
    EXPECT_EQ(statuses(done), QStringList({"1:DONE", "2:DONE"}));
    EXPECT_TRUE(done[0].messages.isEmpty());

    // Polling never sends an invoice again, and the whole test causes exactly one tokenExchange
    // request.
    EXPECT_EQ(server.timesSent(QStringLiteral("A-1")), 1);
    EXPECT_EQ(server.requestCount(QStringLiteral("tokenExchange")), 1);
    // An unknown transaction id gives an empty list and no exception.
    EXPECT_TRUE(client.queryTransactionStatus(QStringLiteral("ISMERETLEN1")).isEmpty());
}

TEST_F(OnlineClientTest, AbortedInvoicesCarryTheAuthoritysMessage)
{
    server.abortInvoice(QStringLiteral("B-1"), QStringLiteral("INVALID_VAT_DATA"),
                        QStringLiteral("Érvénytelen áfakulcs a 2. tételben"));
    // The first send of B-2 is followed by a status query, so a later send of the same number
    // counts as a duplicate.
    client.queryTransactionStatus(client.manageInvoice(OnlineClient::newRequestId(), {create("B-2")}));
    const QString transaction = client.manageInvoice(OnlineClient::newRequestId(),
                                                     {create("B-1"), create("B-2"),
                                                      {QStringLiteral("STORNO"), invoice("B-3", "SOSEM-KULDOTT")}});
    const QVector<ProcessingResult> results = client.queryTransactionStatus(transaction);
    ASSERT_EQ(results.size(), 3);

    struct Expected {
        const char *code;
        const char *hungarian;   // part of the words the user reads
    };
    // The entries follow index order: the forced abort of B-1, the repeated number B-2 and the
    // reference to an unknown original.
    const Expected expected[] = {{"INVALID_VAT_DATA", "áfakulcs"},
                                 {"INVOICE_NUMBER_NOT_UNIQUE", "számlaszámmal már"},
                                 {"INVALID_INVOICE_REFERENCE", "eredeti számlát"}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(results[i].status, QStringLiteral("ABORTED")) << i;
        ASSERT_EQ(results[i].messages.size(), 1) << i;
        const ValidationMessage &message = results[i].messages[0];
        EXPECT_EQ(message.resultCode, QStringLiteral("ERROR"));
        EXPECT_EQ(message.errorCode, QLatin1String(expected[i].code));
        // The check goes through describeAuthorityMessage, the text the user reads, and not
        // through the raw message.
        EXPECT_TRUE(describeAuthorityMessage(message.errorCode, message.message)
                        .contains(QString::fromUtf8(expected[i].hungarian)))
            << expected[i].code;
    }
    // For the forced abort, the authority's own detail must also reach the user's text, not only
    // the expected words for its code.
    EXPECT_TRUE(describeAuthorityMessage(results[0].messages[0].errorCode, results[0].messages[0].message)
                    .contains(QStringLiteral("2. tételben")));
    // An aborted repeat still counts as a send, so B-2 is counted twice.
    EXPECT_EQ(server.timesSent(QStringLiteral("B-2")), 2);
}

TEST_F(OnlineClientTest, FailuresGiveTheirKindAndHungarianWords)
{
    struct Case {
        const char *what;
        // arrange changes a fresh server, a copy of the credentials and a copy of the connection
        // before the failing client is built from them.
        std::function<void(AuthorityServer &, Credentials &, Connection &)> arrange;
        OnlineError::Kind kind;
        const char *code;
        const char *words;
    };
    const Case cases[] = {
        {"signature key differs", [](AuthorityServer &s, Credentials &, Connection &) {
             s.setSignatureKey(QStringLiteral("masik-alairokulcs"));
         }, OnlineError::Authority, "INVALID_REQUEST_SIGNATURE", "aláírókulcs"},
        {"password differs", [](AuthorityServer &, Credentials &u, Connection &) {
             u.password = QStringLiteral("rossz-jelszo");
         }, OnlineError::Authority, "INVALID_SECURITY_USER", "jelszavát"},
        {"exchange key differs", [](AuthorityServer &, Credentials &u, Connection &) {
             // The expected code is empty for this case, so only the kind and the words are
             // checked.
             u.exchangeKey = QStringLiteral("0000000000000000");
         }, OnlineError::Authority, "", "cserekulcs"},
        {"HTTP 500 with the authority's error", [](AuthorityServer &s, Credentials &, Connection &) {
             s.setFailure(AuthorityServer::Failure::ServerError);
         }, OnlineError::Authority, "OPERATION_FAILED", "váratlan hiba"},
        {"HTTP 500 without it", [](AuthorityServer &s, Credentials &, Connection &) {
             s.setFailure(AuthorityServer::Failure::PlainServerError);
         }, OnlineError::Http, "", "HTTP 500"},
        {"no answer", [](AuthorityServer &s, Credentials &, Connection &c) {
             s.setFailure(AuthorityServer::Failure::Silent);
             // The timeout is cut to 300 ms so the silent server ends this case quickly.
             c.timeoutMs = 300;
         }, OnlineError::Timeout, "", "nem válaszolt"},
        {"server down", [](AuthorityServer &s, Credentials &, Connection &) { s.stop(); },
         OnlineError::Network, "", "nem érhető el"},
        {"host not named by the certificate", [](AuthorityServer &, Credentials &, Connection &c) {
             c.baseUrl.setHost(QStringLiteral("localhost"));
         }, OnlineError::Network, "", "tanúsítvány"},
        {"plain http address", [](AuthorityServer &, Credentials &, Connection &c) {
             c.baseUrl.setScheme(QStringLiteral("http"));
         }, OnlineError::Authority, "", "https://"},
    };
    for (const Case &c : cases) {
        // Each case gets its own server, so a stop or a forced failure never reaches the fixture's
        // server.
        AuthorityServer authority(kUser);
        ASSERT_TRUE(authority.start());
        Credentials user = kUser;
        Connection connection = authority.connection();
        c.arrange(authority, user, connection);
        OnlineClient failing(connection, user);
        try {
            failing.manageInvoice(OnlineClient::newRequestId(), {create("C-1")});
            // ADD_FAILURE does not stop the loop, so the remaining cases still run.
            ADD_FAILURE() << c.what << ": no error";
        } catch (const OnlineError &e) {
            EXPECT_EQ(e.kind, c.kind) << c.what << ": " << e.what();
            EXPECT_EQ(e.code, QLatin1String(c.code)) << c.what;
            // The words are compared without regard to case.
            EXPECT_TRUE(e.text.contains(QString::fromUtf8(c.words), Qt::CaseInsensitive)) << c.what << ": " << e.what();
            expectNoSecret(e, user);
        }
        // In no case may C-1 reach the server.
        EXPECT_EQ(authority.timesSent(QStringLiteral("C-1")), 0) << c.what;
        EXPECT_TRUE(authority.violations().isEmpty()) << c.what;
    }
}

// Hostile or broken answers: none is read whole, none waits for ever, and the signed request
// never goes anywhere but the address set.
TEST_F(OnlineClientTest, AnswersAreBoundedInSizeAndTimeAndNeverRedirected)
{
    struct Case {
        const char *what;
        AuthorityServer::Failure failure;
        int timeoutMs;
        OnlineError::Kind kind;
        const char *words;
    };
    // Only the trickle case has a short timeout: at one byte every 200 ms, 1500 ms allows about
    // seven bytes, so it must end as a Timeout and not by its size.
    const Case cases[] = {
        {"an answer of 20 MB", AuthorityServer::Failure::HugeAnswer, 60000, OnlineError::BadResponse, "nagyobb 8 MB"},
        {"an answer of a byte every 200 ms", AuthorityServer::Failure::TrickleAnswer, 1500, OnlineError::Timeout,
         "nem válaszolt"},
        {"a redirect to another address", AuthorityServer::Failure::Redirect, 60000, OnlineError::Http,
         "máshová irányít"},
    };
    for (const Case &c : cases) {
        AuthorityServer authority(kUser);
        ASSERT_TRUE(authority.start());
        authority.setFailure(c.failure);
        OnlineClient failing(authority.connection(c.timeoutMs), kUser);
        try {
            failing.queryTaxpayer(QStringLiteral("12345678"));
            ADD_FAILURE() << c.what << ": no error";
        } catch (const OnlineError &e) {
            EXPECT_EQ(e.kind, c.kind) << c.what << ": " << e.what();
            EXPECT_TRUE(e.text.contains(QString::fromUtf8(c.words))) << c.what << ": " << e.what();
        }
        // One request per case means the client neither retried nor followed the redirect.
        EXPECT_EQ(authority.httpRequests(), 1) << c.what;
    }
}

TEST_F(OnlineClientTest, CancelEndsTheWaitAtOnceAndEveryLaterCall)
{
    server.setFailure(AuthorityServer::Failure::Silent);
    // A ten-minute timeout (600000 ms) leaves cancel as the only way this wait can end within the
    // test.
    OnlineClient patient(server.connection(600000), kUser);
    OnlineProgress progress;
    patient.setProgress(&progress);
    // A single-shot timer fires only while this thread's event loop runs, so it cancels the call
    // that is already waiting.
    QTimer::singleShot(100, &progress, &OnlineProgress::cancel);
    // After the cancel, a second call must also fail as Cancelled; the count below shows it never
    // reached the server.
    for (int call = 0; call < 2; ++call) {
        try {
            patient.queryTaxpayer(QStringLiteral("12345678"));
            ADD_FAILURE() << "no error";
        } catch (const OnlineError &e) {
            EXPECT_EQ(e.kind, OnlineError::Cancelled) << e.what();
        }
    }
    EXPECT_EQ(server.httpRequests(), 1);   // the second call never left
}

TEST_F(OnlineClientTest, InvoiceDataQueryTellsWhetherTheAuthorityHoldsANumber)
{
    client.manageInvoice(OnlineClient::newRequestId(), {create("H-1")});
    server.addWebFormInvoice(QStringLiteral("H-2"));
    // Right after the send, the server does not yet report H-1 as held.
    const HeldInvoice notYetProcessed = client.queryInvoiceData(QStringLiteral("H-1"));
    EXPECT_FALSE(notYetProcessed.held);
    // With zero polls, the invoice counts as processed, and the next query finds it.
    server.setDoneAfterPolls(0);
    const HeldInvoice sent = client.queryInvoiceData(QStringLiteral("H-1"));
    EXPECT_TRUE(sent.held);
    // The transaction id must be the one the server recorded for H-1.
    EXPECT_EQ(sent.transactionId, server.heldTransaction(QStringLiteral("H-1")));
    EXPECT_EQ(sent.source, QStringLiteral("XML"));
    const HeldInvoice typed = client.queryInvoiceData(QStringLiteral("H-2"));
    EXPECT_TRUE(typed.held);
    EXPECT_EQ(typed.source, QStringLiteral("WEB"));
    // A number that was never sent is reported as not held and raises no exception.
    EXPECT_FALSE(client.queryInvoiceData(QStringLiteral("H-3")).held);
    EXPECT_TRUE(server.violations().isEmpty()) << server.violations().join(QLatin1Char('\n')).toStdString();
}

TEST_F(OnlineClientTest, LongLookUpIsAskedInRangesTheAuthorityAccepts)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    client.manageInvoice(OnlineClient::newRequestId(), {create("L-1")});
    // The 81 days from -80 to +1 cannot fit in one range of at most 35 days, so three requests are
    // needed, for example 35, 35 and 11 days.
    EXPECT_FALSE(client.findTransaction(QStringLiteral("L-1"), now.addDays(-80), now.addDays(1)).isEmpty());
    ASSERT_EQ(server.listedRanges().size(), 3);
    for (const auto &[from, to] : server.listedRanges())
        EXPECT_LE(from.secsTo(to), 35 * 24 * 3600);
    // The split must start exactly at the requested start and end exactly at the requested end,
    // with no gap or cut at either side.
    EXPECT_EQ(server.listedRanges().front().first, now.addDays(-80));
    EXPECT_EQ(server.listedRanges().back().second, now.addDays(1));
}

TEST_F(OnlineClientTest, ServerBackAfterBeingDownAnswersOnTheSameAddress)
{
    // The server stops and then starts again on the same address, while the client keeps the
    // connection it was built with.
    server.stop();
    // While the server is down the call throws; what comes next shows the client is still usable.
    EXPECT_THROW(client.queryTaxpayer(QStringLiteral("12345678")), OnlineError);
    ASSERT_TRUE(server.start());
    EXPECT_FALSE(client.manageInvoice(OnlineClient::newRequestId(), {create("E-1")}).isEmpty());
    EXPECT_EQ(server.timesSent(QStringLiteral("E-1")), 1);
}

TEST_F(OnlineClientTest, SwallowedAnswerIsFoundAgainInTheTransactionList)
{
    const QDateTime sentAt = QDateTime::currentDateTimeUtc();
    // The first, normal send gives the list a second transaction.
    client.manageInvoice(OnlineClient::newRequestId(), {create("D-1")});

    server.setFailure(AuthorityServer::Failure::SwallowManageInvoice);
    // The short timeout ends only the swallowed manageInvoice call.
    OnlineClient impatient(server.connection(1000), kUser);   // the token still comes in time
    const QString requestId = OnlineClient::newRequestId();
    try {
        impatient.manageInvoice(requestId, {create("D-2"), create("D-3")});
        ADD_FAILURE() << "the swallowed answer came";
    } catch (const OnlineError &e) {
        EXPECT_EQ(e.kind, OnlineError::Timeout);
    }
    server.setFailure(AuthorityServer::Failure::None);
    // A page size of 1 puts each of the two transactions on its own page, so the list must follow
    // the pages to get both.
    server.setTransactionPageSize(1);

    const QDateTime until = QDateTime::currentDateTimeUtc().addSecs(60);
    const QVector<TransactionEntry> list = client.queryTransactionList(sentAt.addSecs(-60), until);
    ASSERT_EQ(list.size(), 2);   // one per page
    // The second entry is the swallowed request, which carried two invoices.
    EXPECT_EQ(list[1].itemCount, 2);

    const QString found = client.findTransaction(QStringLiteral("D-3"), sentAt.addSecs(-60), until);
    EXPECT_EQ(found, list[1].transactionId);
    // The swallowed send went through on the server side, so both of its invoices reach DONE.
    EXPECT_EQ(statuses(client.queryTransactionStatus(found)), QStringList({"1:DONE", "2:DONE"}));
    // A number that is in no transaction gives an empty string and no exception.
    EXPECT_EQ(client.findTransaction(QStringLiteral("D-9"), sentAt.addSecs(-60), until), QString());

    // A repeat under the stored request id is refused: the first one went through.
    try {
        client.manageInvoice(requestId, {create("D-2"), create("D-3")});
        ADD_FAILURE() << "sent twice";
    } catch (const OnlineError &e) {
        EXPECT_EQ(e.code, QStringLiteral("REQUEST_ID_NOT_UNIQUE"));
    }
    // The refused repeat did not reach the server, so D-3 stays at one send.
    EXPECT_EQ(server.timesSent(QStringLiteral("D-3")), 1);
}

TEST_F(OnlineClientTest, TaxpayerQuery)
{
    server.addTaxpayer(QStringLiteral("12345678"), QStringLiteral("Vevő és Társa Kft."));
    const TaxpayerInfo known = client.queryTaxpayer(QStringLiteral("12345678"));
    EXPECT_TRUE(known.valid);
    EXPECT_EQ(known.name, QStringLiteral("Vevő és Társa Kft."));
    // An unknown but well-formed number gives valid false with an empty name and no exception.
    const TaxpayerInfo unknown = client.queryTaxpayer(QStringLiteral("87654321"));
    EXPECT_FALSE(unknown.valid);
    EXPECT_TRUE(unknown.name.isEmpty());
    // A number that is not all digits raises an error instead of a negative answer.
    EXPECT_THROW(client.queryTaxpayer(QStringLiteral("1234567X")), OnlineError);
}
