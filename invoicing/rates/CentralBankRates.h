#pragma once

#include "data/UserError.h"

#include <QByteArray>
#include <QDate>
#include <QMap>
#include <QString>
#include <QUrl>

#include <optional>

class Database;

// The central bank's official exchange rates: the SOAP service that publishes them, and the
// table that keeps every rate once fetched, so that it is never asked for again. The rate of
// a day without publication (weekend, holiday) is the last one published before it.
namespace centralbank {

inline const QString kDefaultAddress = QStringLiteral("https://www.mnb.hu/arfolyamok.asmx");

// A rate that could not be learned; the text tells the user why, in Hungarian.
class RateError : public UserError {
public:
    using UserError::UserError;
};

// The body of a GetExchangeRates call for one currency between two days.
QByteArray ratesRequest(const QString &currency, const QDate &from, const QDate &to);

// The forint value of one unit of the currency by day of publication, from the answer to a
// GetExchangeRates call (days without the currency are absent). Throws RateError on a SOAP
// fault or an answer that is not the service's.
QMap<QDate, double> parseRatesAnswer(const QByteArray &answer, const QString &currency);

// The service at an address. Every call blocks its caller in a local event loop.
class RateClient {
public:
    explicit RateClient(QUrl address, int timeoutMs = 15000);
    // Throws RateError when the service cannot be reached or answers with an error.
    QMap<QDate, double> ratesBetween(const QString &currency, const QDate &from, const QDate &to);
    int requestCount() const { return m_requests; }

private:
    QUrl m_address;
    int m_timeoutMs;
    int m_requests = 0;
};

// The rate of one unit of a currency valid on a day, and the day it was published.
struct ValidRate {
    double rate = 0;
    QDate published;
};

// The rates once fetched, kept in the table mnb_arfolyam by currency and day.
class ExchangeRates {
public:
    ExchangeRates(Database &db, RateClient &client);
    // The rate of the currency (a three-letter code) valid on the day. `today` decides which
    // days are final: a rate of today may still be published, one of a past day not.
    ValidRate rateOn(const QString &currency, const QDate &day, const QDate &today = QDate::currentDate());

private:
    std::optional<ValidRate> kept(const QString &currency, const QDate &day) const;
    void keep(const QString &currency, const QMap<QDate, double> &published, const QDate &from, const QDate &to,
              const QDate &today);

    Database &m_db;
    RateClient &m_client;
};

// Where the service is and whether the foreign-currency editor asks it by itself when the
// invoice's currency or delivery date changes; kept in the table arfolyam_beallitas.
struct RateSettings {
    QString address = kDefaultAddress;
    bool automatic = false;
};
RateSettings loadSettings(Database &db);
void saveSettings(Database &db, const RateSettings &settings);

} // namespace centralbank
