#pragma once

#include "invoicing/OnlineState.h"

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
    onlinestate::System system() const
    {
        return production ? onlinestate::System::Production : onlinestate::System::Test;
    }
    QUrl url(onlinestate::System which) const
    {
        return QUrl(which == onlinestate::System::Production ? productionUrl : testUrl);
    }
};

Settings loadSettings(Database &db);
void saveSettings(Database &db, const Settings &settings);

// The names of the technical user's four secrets. In the keyring each is kept per seller and
// system (secretName); the bare names are the slots of the earlier edition, shared by every
// company and system, which the first use moves into the current seller's slot.
namespace secretkey {
inline const QString login = QStringLiteral("login");
inline const QString password = QStringLiteral("password");
inline const QString signatureKey = QStringLiteral("signatureKey");
inline const QString exchangeKey = QStringLiteral("exchangeKey");
} // namespace secretkey

// The first eight digits of the seller's tax number, empty when it has not so many.
QString taxpayerId(const QString &taxNumber);

// "12345678/eles/password": the keyring name of one secret of the seller's technical user
// in one system, so that two working directories, and the two systems, never share a slot.
QString secretName(const QString &taxpayer, onlinestate::System system, const QString &secret);

// The four secrets stored for the seller (first 8 digits) in the system, empty where none is.
Credentials storedCredentials(SecretStore &secrets, const QString &taxpayer, onlinestate::System system);
// Stores every non-empty secret of `credentials` in the seller's slot of the system.
void storeCredentials(SecretStore &secrets, const QString &taxpayer, onlinestate::System system,
                      const Credentials &credentials);

// The technical user of the system from the keyring and the seller's tax number from the
// settings row. Throws UserError with what to fill in where something is missing.
Credentials loadCredentials(SecretStore &secrets, const SystemSettings &seller, onlinestate::System system);

} // namespace online
