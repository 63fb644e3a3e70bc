#pragma once

#include <QDate>
#include <QString>
#include <QUrl>

class Database;
class SecretStore;
struct SystemSettings;

namespace online {

struct Credentials;

// The reporting's settings that are not secret, kept in the database's `nav_beallitas` row.
struct Settings {
    bool production = false;   // the authority's production system, else its test system
    QString testUrl = QStringLiteral("https://api-test.onlineszamla.nav.gov.hu/invoiceService/v3");
    QString productionUrl = QStringLiteral("https://api.onlineszamla.nav.gov.hu/invoiceService/v3");
    int timeoutSeconds = 30;
    bool sendOnFirstPrint = false;
    QDate reportFrom;          // invoices issued on or after this day are to be reported

    QUrl activeUrl() const { return QUrl(production ? productionUrl : testUrl); }
};

Settings loadSettings(Database &db);
void saveSettings(Database &db, const Settings &settings);

// The names of the technical user's four secrets in the keyring.
namespace secretkey {
inline const QString login = QStringLiteral("login");
inline const QString password = QStringLiteral("password");
inline const QString signatureKey = QStringLiteral("signatureKey");
inline const QString exchangeKey = QStringLiteral("exchangeKey");
} // namespace secretkey

// The first eight digits of the seller's tax number, empty when it has not so many.
QString taxpayerId(const QString &taxNumber);

// The technical user from the keyring and the seller's tax number from the settings row.
// Throws DbError with what to fill in where something is missing.
Credentials loadCredentials(SecretStore &secrets, const SystemSettings &seller);

} // namespace online
