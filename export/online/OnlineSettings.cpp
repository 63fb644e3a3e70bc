/*
 * Loads and saves the non-secret reporting settings as a single database row. It also derives the
 * seller's taxpayer id from the tax number. Credentials are handled through four keyring entries
 * per taxpayer and system. storedCredentials first moves any bare-named entries into the
 * per-seller names, then reads all four. storeCredentials writes only the non-empty fields.
 * loadCredentials adds the checks that both the tax number and all four secrets are present.
 */
#include "export/online/OnlineSettings.h"

#include "data/Database.h"
#include "data/SystemSettings.h"
#include "export/online/OnlineClient.h"
#include "platform/SecretStore.h"

namespace online {

Settings loadSettings(Database &db)
{
    Settings settings;
    // Today is the default starting day, both when no row exists and when the stored date does not
    // parse.
    settings.reportFrom = QDate::currentDate();
    Statement row = db.prepare(QStringLiteral(
        "SELECT eles, teszt_cim, eles_cim, idokorlat, nyomtataskor, kezdo_datum FROM nav_beallitas ORDER BY id LIMIT 1"));
    // With no settings row, every field keeps its default from Settings.
    if (!row.step())
        return settings;
    settings.production = row.columnInt64(0) != 0;
    if (!row.isNull(1))
        settings.testUrl = row.columnText(1);
    if (!row.isNull(2))
        settings.productionUrl = row.columnText(2);
    // Zero or a negative stored timeout keeps the default of 30 seconds.
    if (row.columnInt64(3) > 0)
        settings.timeoutSeconds = int(row.columnInt64(3));
    settings.sendOnFirstPrint = row.columnInt64(4) != 0;
    // A stored "2024-01-01" parses as an ISO date. An empty or malformed text gives an invalid
    // date and is ignored.
    const QDate from = QDate::fromString(row.columnText(5), Qt::ISODate);
    if (from.isValid())
        settings.reportFrom = from;
    return settings;
}

void saveSettings(Database &db, const Settings &settings)
{
    // Deleting every row before the insert keeps the table at exactly one row, which loadSettings
    // reads with LIMIT 1.
    Transaction transaction(db);
    db.exec(QStringLiteral("DELETE FROM nav_beallitas"));
    db.exec(QStringLiteral("INSERT INTO nav_beallitas (eles, teszt_cim, eles_cim, idokorlat, nyomtataskor, kezdo_datum) "
                           "VALUES (?, ?, ?, ?, ?, ?)"),
            {int(settings.production), settings.testUrl, settings.productionUrl, settings.timeoutSeconds,
             int(settings.sendOnFirstPrint), settings.reportFrom.toString(Qt::ISODate)});
    transaction.commit();
}

QString taxpayerId(const QString &taxNumber)
{
    QString digits;
    for (const QChar c : taxNumber)
        if (c.isDigit())
            digits += c;
    // "12345678-2-42" collects the digits "12345678242" and yields "12345678". "1234-567" has only
    // seven digits and yields an empty string.
    return digits.size() >= 8 ? digits.left(8) : QString();
}

QString secretName(const QString &taxpayer, onlinestate::System system, const QString &secret)
{
    // The system code is lowercased, so the same secret differs between the two systems and
    // between taxpayers.
    return QStringLiteral("%1/%2/%3").arg(taxpayer, onlinestate::systemCode(system).toLower(), secret);
}

namespace {

// The array holds the addresses of the secretkey constants, because field matches by address
// rather than by text.
const QString *const kSecrets[] = {&secretkey::login, &secretkey::password, &secretkey::signatureKey,
                                   &secretkey::exchangeKey};

QString *field(Credentials &credentials, const QString &secret)
{
    // A copy of "login" with equal text but a different address would fall through to exchangeKey.
    // Callers therefore pass only the kSecrets entries.
    if (&secret == &secretkey::login)
        return &credentials.login;
    if (&secret == &secretkey::password)
        return &credentials.password;
    if (&secret == &secretkey::signatureKey)
        return &credentials.signatureKey;
    return &credentials.exchangeKey;
}

// The earlier edition's one slot moves to the first seller and system that finds its own empty.
void adoptSharedSlot(SecretStore &secrets, const QString &taxpayer, onlinestate::System system)
{
    // With no bare login, there is nothing to move.
    if (secrets.read(secretkey::login).isEmpty())
        return;
    // If any of the four per-seller secrets already exists, the bare entries are left alone so
    // they never overwrite it.
    for (const QString *secret : kSecrets)
        if (!secrets.read(secretName(taxpayer, system, *secret)).isEmpty())
            return;
    // Each bare value is copied to the seller's name and then removed, so only the first seller
    // and system that finds its slot empty receives them.
    for (const QString *secret : kSecrets) {
        secrets.write(secretName(taxpayer, system, *secret), secrets.read(*secret));
        secrets.remove(*secret);
    }
}

} // namespace

Credentials storedCredentials(SecretStore &secrets, const QString &taxpayer, onlinestate::System system)
{
    Credentials credentials;
    credentials.taxNumber = taxpayer;
    // Without a taxpayer id, no keyring name can be formed. Only the empty taxNumber is returned,
    // and no migration is attempted.
    if (taxpayer.isEmpty())
        return credentials;
    adoptSharedSlot(secrets, taxpayer, system);
    for (const QString *secret : kSecrets)
        *field(credentials, *secret) = secrets.read(secretName(taxpayer, system, *secret));
    return credentials;
}

void storeCredentials(SecretStore &secrets, const QString &taxpayer, onlinestate::System system,
                      const Credentials &credentials)
{
    // A mutable copy is needed because field hands out non-const pointers.
    Credentials given = credentials;
    for (const QString *secret : kSecrets)
        if (!field(given, *secret)->isEmpty())
            secrets.write(secretName(taxpayer, system, *secret), *field(given, *secret));
}

Credentials loadCredentials(SecretStore &secrets, const SystemSettings &seller, onlinestate::System system)
{
    const QString taxpayer = taxpayerId(seller.ADOSZAM);
    if (taxpayer.isEmpty())
        throw UserError(QStringLiteral("A cég adószáma hiányzik vagy hibás a beállításokban (%1), a számla nem küldhető be.")
                          .arg(seller.ADOSZAM));
    Credentials credentials = storedCredentials(secrets, taxpayer, system);
    // All four secrets are required. A partly filled technical user is reported as missing rather
    // than sent.
    if (credentials.login.isEmpty() || credentials.password.isEmpty() || credentials.signatureKey.isEmpty() ||
        credentials.exchangeKey.isEmpty())
        throw UserError(QStringLiteral("A NAV %1 rendszerének technikai felhasználója hiányzik. Adja meg az adatait a "
                                     "„NAV export” → „Online számla beállítások” ablakban.")
                          .arg(onlinestate::systemName(system)));
    return credentials;
}

} // namespace online
