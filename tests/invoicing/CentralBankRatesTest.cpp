/*
 * Drives ExchangeRates against a RateServer that serves a few published rates. A RateClient points
 * at the server's address, and a temporary database keeps the fetched rates. The tests check which
 * published rate counts for a delivery day, and that stored answers let repeat lookups skip the
 * server. Failures must come back as RateError with Hungarian messages, and loadSettings and
 * saveSettings must round-trip.
 */
#include "invoicing/rates/CentralBankRates.h"
#include "support/RateServer.h"
#include "support/TempWorkDir.h"

#include <gtest/gtest.h>

using namespace centralbank;

namespace {

// A week of January 2024 as the stand-in publishes it: Wednesday the 3rd to Friday the 5th,
// no rates on the weekend, the yen for 100 units.
struct RatesFixture {
    TempWorkDir work;
    RateServer server;
    // Members are built in declaration order, so the work directory and server exist before the
    // client and rates are made from them.
    RateClient client{server.address()};
    ExchangeRates rates{work.db(), client};
    // Passed as "today" to every lookup; it lies well after the published week.
    const QDate today{2024, 2, 1};

    RatesFixture()
    {
        server.publish(QDate(2024, 1, 3), QStringLiteral("EUR"), 1, QStringLiteral("378,5"));
        server.publish(QDate(2024, 1, 3), QStringLiteral("JPY"), 100, QStringLiteral("243,67"));
        server.publish(QDate(2024, 1, 4), QStringLiteral("EUR"), 1, QStringLiteral("379,12"));
        server.publish(QDate(2024, 1, 5), QStringLiteral("EUR"), 1, QStringLiteral("380,01"));
        // Monday the 8th is also published, after the weekend the tests ask about.
        server.publish(QDate(2024, 1, 8), QStringLiteral("EUR"), 1, QStringLiteral("381"));
    }

    // Returns the RateError message of a lookup, or a fixed marker when it succeeds, so tests can
    // inspect texts.
    QString refusal(const QString &currency, const QDate &day)
    {
        try {
            rates.rateOn(currency, day, today);
        } catch (const RateError &error) {
            return error.message();
        }
        return QStringLiteral("(no error)");
    }
};

} // namespace

TEST(CentralBankRates, TheRateValidOnTheDeliveryDay)
{
    const struct {
        const char *currency;
        QDate day;
        double rate;
        QDate published;
    } cases[] = {
        {"EUR", QDate(2024, 1, 3), 378.5, QDate(2024, 1, 3)},   // a Wednesday
        {"EUR", QDate(2024, 1, 7), 380.01, QDate(2024, 1, 5)},  // a Sunday: Friday's rate
        {"EUR", QDate(2024, 1, 6), 380.01, QDate(2024, 1, 5)},  // a Saturday
        {"JPY", QDate(2024, 1, 3), 2.4367, QDate(2024, 1, 3)},  // 100 units
    };
    // A fresh fixture per case keeps the request count starting at zero.
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.currency) + " " + c.day.toString(Qt::ISODate).toStdString());
        RatesFixture f;
        const ValidRate rate = f.rates.rateOn(QString::fromLatin1(c.currency), c.day, f.today);
        // For JPY, 243.67 quoted for 100 units gives 2.4367 per unit.
        EXPECT_DOUBLE_EQ(rate.rate, c.rate);
        EXPECT_EQ(rate.published, c.published);
        // Exactly one request per lookup, carrying the expected SOAP action and naming the
        // currency in its body.
        EXPECT_EQ(f.server.requests, 1);
        EXPECT_EQ(f.server.soapActions.value(0),
                  QStringLiteral("\"http://www.mnb.hu/webservices/MNBArfolyamServiceSoap/GetExchangeRates\""));
        EXPECT_TRUE(f.server.lastBody.contains("<currencyNames>" + QByteArray(c.currency) + "</currencyNames>"));
    }
}

TEST(CentralBankRates, ARateOnceFetchedNeedsNoRequest)
{
    RatesFixture f;
    f.rates.rateOn(QStringLiteral("EUR"), QDate(2024, 1, 7), f.today);
    ASSERT_EQ(f.server.requests, 1);
    // The same day again, and the days of the same answer, come from the table.
    for (const QDate &day : {QDate(2024, 1, 7), QDate(2024, 1, 4), QDate(2024, 1, 6)})
        f.rates.rateOn(QStringLiteral("EUR"), day, f.today);
    EXPECT_EQ(f.server.requests, 1);
    // With the server stopped, a second ExchangeRates over the same database still answers, and
    // its new client sends no request.
    f.server.stop();
    RateClient offline(f.server.address());
    ExchangeRates again(f.work.db(), offline);
    EXPECT_DOUBLE_EQ(again.rateOn(QStringLiteral("EUR"), QDate(2024, 1, 7), f.today).rate, 380.01)
        << "kept in the database file";
    EXPECT_EQ(offline.requestCount(), 0);

    // Today's rate may still change until it is published: a weekend today is asked again.
    RatesFixture g;
    const QDate saturday(2024, 1, 6);
    g.rates.rateOn(QStringLiteral("EUR"), saturday, saturday);
    g.rates.rateOn(QStringLiteral("EUR"), saturday, saturday);
    EXPECT_EQ(g.server.requests, 2);
}

TEST(CentralBankRates, FailuresAreToldInHungarian)
{
    RatesFixture f;
    EXPECT_TRUE(f.refusal(QStringLiteral("XYZ"), QDate(2024, 1, 3))
                    .startsWith(QStringLiteral("A központi bank nem tett közzé árfolyamot a(z) „XYZ” devizára")))
        << f.refusal(QStringLiteral("XYZ"), QDate(2024, 1, 3)).toStdString();
    // June 2023 is far before the published week, so no rate is found.
    EXPECT_TRUE(f.refusal(QStringLiteral("EUR"), QDate(2023, 6, 1)).contains(QStringLiteral("nem tett közzé")))
        << "no rate within the two weeks before";
    // Requests counted so far; the next two refusals must add none.
    const int asked = f.server.requests;
    // A malformed code and an invalid QDate are refused before the server is contacted.
    EXPECT_TRUE(f.refusal(QStringLiteral("eu'r"), QDate(2024, 1, 3)).contains(QStringLiteral("nem devizakód")));
    EXPECT_TRUE(f.refusal(QStringLiteral("EUR"), QDate()).contains(QStringLiteral("teljesítés dátuma hiányzik")));
    EXPECT_EQ(f.server.requests, asked) << "nothing asked for a code or day that cannot be";

    // A failing server is reported with the service's error text; a stopped one is reported as
    // unreachable.
    f.server.failing = true;
    EXPECT_TRUE(f.refusal(QStringLiteral("EUR"), QDate(2024, 1, 3))
                    .startsWith(QStringLiteral("A központi bank árfolyam-szolgáltatása hibát jelzett (Belső kiszolgálóhiba)")))
        << f.refusal(QStringLiteral("EUR"), QDate(2024, 1, 3)).toStdString();
    f.server.stop();
    EXPECT_TRUE(f.refusal(QStringLiteral("EUR"), QDate(2024, 1, 3)).contains(QStringLiteral("nem érhető el")))
        << f.refusal(QStringLiteral("EUR"), QDate(2024, 1, 3)).toStdString();
    // None of the failed lookups left a row in the rates table.
    EXPECT_EQ(f.work.db().scalar(QStringLiteral("SELECT count(*) FROM mnb_arfolyam")).toInt(), 0);
}

TEST(CentralBankRates, SettingsAreKeptInTheirTable)
{
    TempWorkDir work;
    // A fresh database yields the defaults: kDefaultAddress with automatic fetching off.
    EXPECT_EQ(loadSettings(work.db()).address, kDefaultAddress);
    EXPECT_FALSE(loadSettings(work.db()).automatic);
    saveSettings(work.db(), {QStringLiteral("http://127.0.0.1:9/arfolyamok.asmx"), true});
    EXPECT_EQ(loadSettings(work.db()).address, QStringLiteral("http://127.0.0.1:9/arfolyamok.asmx"));
    EXPECT_TRUE(loadSettings(work.db()).automatic);
}
