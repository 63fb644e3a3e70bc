#include "export/online/OnlineSettings.h"

#include "data/Database.h"
#include "data/SystemSettings.h"
#include "export/online/OnlineClient.h"
#include "platform/SecretStore.h"

namespace online {

Settings loadSettings(Database &db)
{
    Settings settings;
    settings.reportFrom = QDate::currentDate();
    Statement row = db.prepare(QStringLiteral(
        "SELECT eles, teszt_cim, eles_cim, idokorlat, nyomtataskor, kezdo_datum FROM nav_beallitas ORDER BY id LIMIT 1"));
    if (!row.step())
        return settings;
    settings.production = row.columnInt64(0) != 0;
    if (!row.isNull(1))
        settings.testUrl = row.columnText(1);
    if (!row.isNull(2))
        settings.productionUrl = row.columnText(2);
    if (row.columnInt64(3) > 0)
        settings.timeoutSeconds = int(row.columnInt64(3));
    settings.sendOnFirstPrint = row.columnInt64(4) != 0;
    const QDate from = QDate::fromString(row.columnText(5), Qt::ISODate);
    if (from.isValid())
        settings.reportFrom = from;
    return settings;
}

void saveSettings(Database &db, const Settings &settings)
{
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
    return digits.size() >= 8 ? digits.left(8) : QString();
}

Credentials loadCredentials(SecretStore &secrets, const SystemSettings &seller)
{
    Credentials credentials;
    credentials.login = secrets.read(secretkey::login);
    credentials.password = secrets.read(secretkey::password);
    credentials.signatureKey = secrets.read(secretkey::signatureKey);
    credentials.exchangeKey = secrets.read(secretkey::exchangeKey);
    credentials.taxNumber = taxpayerId(seller.ADOSZAM);
    if (credentials.login.isEmpty() || credentials.password.isEmpty() || credentials.signatureKey.isEmpty() ||
        credentials.exchangeKey.isEmpty())
        throw DbError(QStringLiteral("A NAV technikai felhasználó adatai hiányoznak. Adja meg őket a „NAV export” → "
                                     "„Online számla beállítások” ablakban."));
    if (credentials.taxNumber.isEmpty())
        throw DbError(QStringLiteral("A cég adószáma hiányzik vagy hibás a beállításokban (%1), a számla nem küldhető be.")
                          .arg(seller.ADOSZAM));
    return credentials;
}

} // namespace online
