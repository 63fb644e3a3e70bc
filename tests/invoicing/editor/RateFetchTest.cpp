// The central bank's rate fetched into the foreign-currency editor, against the stand-in.
#include "EditorFixture.h"

#include "data/Format.h"
#include "invoicing/rates/CentralBankRates.h"
#include "support/RateServer.h"

#include <QLabel>
#include <gtest/gtest.h>

namespace {

// A foreign-currency invoice delivered on Friday 2016-04-29, at a typed rate of 300.
struct RateFetch : EditorFixture {
    // Serves the published rates; its request counter, failing flag and stop call let the tests
    // count fetches and force each kind of failure.
    RateServer server;
    Tszamlaimp1_deviza *deviza = nullptr;

    // With automatic true, a change of currency or delivery date fetches a rate by itself; the
    // default leaves fetching to the button.
    explicit RateFetch(bool automatic = false)
    {
        server.publish(QDate(2016, 4, 28), QStringLiteral("EUR"), 1, QStringLiteral("311,2"));
        server.publish(QDate(2016, 4, 29), QStringLiteral("EUR"), 1, QStringLiteral("313,55"));
        server.publish(QDate(2016, 4, 29), QStringLiteral("USD"), 1, QStringLiteral("276,04"));
        // Published per 100 units, so the rate taken is per unit: 258.47 / 100 = 2.5847.
        server.publish(QDate(2016, 4, 29), QStringLiteral("JPY"), 100, QStringLiteral("258,47"));
        // Saved in the context's database with the automatic flag, before the editor is opened.
        centralbank::saveSettings(context.db, {server.address().toString(), automatic});
        kind = &InvoiceKind::foreignCurrency();
        factory = makeForeignCurrencyInvoiceEditor;
        currency = QStringLiteral("EUR");
        // The typed rate that a failed fetch must leave as it was.
        rate = 300;
        open(QStringLiteral("INS"), QStringLiteral("Átutalás"));
        deviza = static_cast<Tszamlaimp1_deviza *>(editor);
    }

    double headerRate() const { return header->number(QStringLiteral("ARFOLYAM")); }
};

} // namespace

TEST(RateFetch, TheButtonProposesTheRateOfTheDeliveryDay)
{
    // EUR on the delivery day is taken as published; JPY is divided by its unit of 100.
    for (const auto &[code, rate] : {std::pair{"EUR", 313.55}, std::pair{"JPY", 2.5847}}) {
        SCOPED_TRACE(code);
        RateFetch f;
        f.header->setValue(QStringLiteral("DEVIZAKOD"), QString::fromLatin1(code));
        f.deviza->bt_mnbarfolyam->click();
        EXPECT_TRUE(f.dialogs.messages.isEmpty()) << f.dialogs.messages.join(QLatin1Char('|')).toStdString();
        EXPECT_DOUBLE_EQ(f.headerRate(), rate);
        EXPECT_DOUBLE_EQ(parseNumber(f.deviza->ed_arfolyam->text()), rate) << f.deviza->ed_arfolyam->text().toStdString();
        EXPECT_EQ(f.deviza->lb_mnbarfolyam->text(), QStringLiteral("MNB, 2016.04.29."));
        // A second click must not reach the server again, so the request count stays at 1.
        f.deviza->bt_mnbarfolyam->click();
        EXPECT_EQ(f.server.requests, 1) << "the second fetch of the day comes from the table";
    }
}

TEST(RateFetch, AFailedFetchIsToldAndTheTypedRateStays)
{
    enum class Fault { UnknownCurrency, ServerError, ServerDown };
    // An unpublished code, a server that answers with an error and a stopped server each give
    // exactly one message starting "A központi bank" and leave the window open.
    for (Fault fault : {Fault::UnknownCurrency, Fault::ServerError, Fault::ServerDown}) {
        SCOPED_TRACE(int(fault));
        RateFetch f;
        if (fault == Fault::UnknownCurrency)
            f.header->setValue(QStringLiteral("DEVIZAKOD"), QStringLiteral("XYZ"));
        else if (fault == Fault::ServerError)
            f.server.failing = true;
        else
            f.server.stop();
        f.deviza->bt_mnbarfolyam->click();
        ASSERT_EQ(f.dialogs.messages.size(), 1);
        EXPECT_TRUE(f.dialogs.messages.first().startsWith(QStringLiteral("A központi bank")))
            << f.dialogs.messages.first().toStdString();
        EXPECT_DOUBLE_EQ(f.headerRate(), 300);
        EXPECT_EQ(f.deviza->ed_arfolyam->text(), QStringLiteral("300"));
        EXPECT_TRUE(f.editor->isVisible());
    }
}

TEST(RateFetch, WithTheSettingOnAChangeOfCurrencyOrDeliveryDateFetches)
{
    {
        RateFetch f(true);
        EXPECT_EQ(f.server.requests, 0) << "opening the invoice changes nothing";
        // A two-letter code is not yet a currency code and fetches nothing.
        f.header->setValue(QStringLiteral("DEVIZAKOD"), QStringLiteral("US"));
        QApplication::processEvents();
        EXPECT_EQ(f.server.requests, 0) << "no code yet";
        f.header->setValue(QStringLiteral("DEVIZAKOD"), QStringLiteral("USD"));
        QApplication::processEvents();
        EXPECT_DOUBLE_EQ(f.headerRate(), 276.04);
        // Both changes come before events are processed, so they share one fetch: one for USD plus
        // this one makes 2, and EUR on 2016-04-28 gives 311.2.
        f.header->setValue(QStringLiteral("DEVIZAKOD"), QStringLiteral("EUR"));
        f.header->setValue(QStringLiteral("TELJ_DAT"), QDate(2016, 4, 28));
        QApplication::processEvents();
        EXPECT_DOUBLE_EQ(f.headerRate(), 311.2);
        EXPECT_EQ(f.server.requests, 2) << "one fetch for the two changes";
        EXPECT_TRUE(f.dialogs.messages.isEmpty()) << f.dialogs.messages.join(QLatin1Char('|')).toStdString();
    }
    // Without the setting the same change neither fetches nor touches the typed rate of 300.
    RateFetch manual(false);
    manual.header->setValue(QStringLiteral("DEVIZAKOD"), QStringLiteral("USD"));
    QApplication::processEvents();
    EXPECT_EQ(manual.server.requests, 0);
    EXPECT_DOUBLE_EQ(manual.headerRate(), 300);
}
