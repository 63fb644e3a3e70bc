/*
 * Keeps the invoice extras as one row of szamla_kiegeszites and creates the table before each read
 * or write. load takes the row with the lowest id and keeps the struct's defaults when no row
 * exists or a column is NULL. save deletes every row and inserts one inside a transaction, so a
 * later load finds just the saved values.
 */
#include "data/InvoiceExtras.h"

#include "data/Database.h"

namespace {

void ensureTable(Database &db)
{
    db.execScript(QStringLiteral("CREATE TABLE IF NOT EXISTS szamla_kiegeszites ("
                                 " bic TEXT, qr_napok INTEGER, email_targy TEXT, email_szoveg TEXT,"
                                 " id INTEGER PRIMARY KEY)"));
}

} // namespace

InvoiceExtras InvoiceExtras::load(Database &db)
{
    ensureTable(db);
    InvoiceExtras extras;
    Statement row = db.prepare(
        QStringLiteral("SELECT bic, qr_napok, email_targy, email_szoveg FROM szamla_kiegeszites ORDER BY id LIMIT 1"));
    if (!row.step())
        return extras;
    extras.bic = row.columnText(0).trimmed();
    if (!row.isNull(1))
        extras.qrValidDays = int(row.columnInt64(1));
    if (!row.isNull(2))
        extras.mailSubject = row.columnText(2);
    if (!row.isNull(3))
        extras.mailBody = row.columnText(3);
    return extras;
}

void InvoiceExtras::save(Database &db) const
{
    ensureTable(db);
    Transaction transaction(db);
    // Deleting first keeps the table at a single row, however many rows it held before.
    db.exec(QStringLiteral("DELETE FROM szamla_kiegeszites"));
    db.exec(QStringLiteral("INSERT INTO szamla_kiegeszites (bic, qr_napok, email_targy, email_szoveg) VALUES (?, ?, ?, ?)"),
            {bic.trimmed().toUpper(), qrValidDays, mailSubject, mailBody});
    transaction.commit();
}
