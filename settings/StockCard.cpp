#include "settings/StockCard.h"

#include "data/Database.h"
#include "data/Field.h"
#include "data/Format.h"
#include "platform/dbf/DbfTable.h"

#include <sqlite3.h>

#include <algorithm>
#include <functional>

namespace stockcard {

namespace {

// The item's lines through the (CIKKSZAM, KOD) index, each with the headers of its invoice
// number in the order they were written (the walk keeps the first). The table names come
// from the program, never from the user.
QString linesQuery(const QString &lines, const QString &headers)
{
    return QStringLiteral("SELECT l.rowid, l.KOD, l.DATUM, h.AVKOD, h.AVNEV1, l.KESZLET, l.EGYSEGAR FROM %1 l "
                          "LEFT JOIN %2 h ON h.KOD = l.KOD WHERE l.CIKKSZAM = ? ORDER BY l.KOD, l.rowid, h.rowid")
        .arg(lines, headers);
}

// One card row while the card is walked; its texts are valid only during the call.
struct CardLine {
    QStringView KOD;
    QStringView MOZGASNEV;
    QStringView DATUM;
    QStringView IDOKOD;
    QStringView VEVOKOD;
    QStringView VEVONEV;
    double KI_KESZLET = 0;
    double KIEGYSEGAR = 0;
    double EGYENLEGME = 0;
};

// A text column of the current row in `buffer`, which keeps its room from row to row:
// plain ASCII (codes, numbers, dates) is copied in place, other text decoded.
QStringView textOf(const Statement &query, int column, QString &buffer)
{
    const auto *utf8 = reinterpret_cast<const char *>(sqlite3_column_text(query.handle(), column));
    const int size = sqlite3_column_bytes(query.handle(), column);
    if (std::all_of(utf8, utf8 + size, [](char c) { return quint8(c) < 0x80; }))
        buffer = QLatin1String(utf8, size);
    else
        buffer = QString::fromUtf8(utf8, size);
    return buffer;
}

// A domestic line keeps its date as a stored date; a foreign-currency line as shown text.
QStringView shownDate(QStringView stored, bool domestic, QString &buffer)
{
    const QDate date = domestic ? storage::dateFromText(stored) : QDate();
    if (!date.isValid())
        return stored;
    buffer = formatDate(date);
    return buffer;
}

// Hands over the card rows of the item in their order: the domestic lines, then the
// foreign-currency ones, the balance carried on from the first to the last.
void walkCard(Database &db, const QString &itemCode, const std::function<void(const CardLine &)> &use)
{
    QString invoice, stored, date, timeKey, customer, customerName;
    double balance = 0;
    for (const bool domestic : {true, false}) {
        Statement query = db.prepare(domestic ? linesQuery(QStringLiteral("mktet"), QStringLiteral("mszkifej"))
                                              : linesQuery(QStringLiteral("mktet_deviza"), QStringLiteral("mszkifej_deviza")));
        query.bind(1, itemCode);
        qint64 previous = 0;
        while (query.step()) {
            const qint64 lineId = query.columnInt64(0);
            if (lineId == previous)
                continue; // a later header under the same invoice number
            previous = lineId;
            CardLine line;
            line.KOD = textOf(query, 1, invoice);
            line.MOZGASNEV = domestic ? kDomestic : kForeign;
            line.DATUM = shownDate(textOf(query, 2, stored), domestic, date);
            timeKey.resize(0);
            timeKey.append(line.DATUM).append(QLatin1Char('0'));
            line.IDOKOD = timeKey;
            line.VEVOKOD = textOf(query, 3, customer);
            line.VEVONEV = textOf(query, 4, customerName);
            line.KI_KESZLET = query.columnDouble(5);
            line.KIEGYSEGAR = query.columnDouble(6);
            balance += line.KI_KESZLET;
            line.EGYENLEGME = balance;
            use(line);
        }
    }
}

// The fields of the open card file a card row fills.
class CardFields {
public:
    explicit CardFields(DbfTable &forg100)
        : m_kod(forg100.requireField(QStringLiteral("KOD"))), m_kind(forg100.requireField(QStringLiteral("MOZGASNEV"))),
          m_date(forg100.requireField(QStringLiteral("DATUM"))), m_timeKey(forg100.requireField(QStringLiteral("IDOKOD"))),
          m_customer(forg100.requireField(QStringLiteral("VEVOKOD"))),
          m_customerName(forg100.requireField(QStringLiteral("VEVONEV"))),
          m_quantity(forg100.requireField(QStringLiteral("KI_KESZLET"))),
          m_price(forg100.requireField(QStringLiteral("KIEGYSEGAR"))),
          m_balance(forg100.requireField(QStringLiteral("EGYENLEGME")))
    {
    }

    void fill(DbfRecord record, const CardLine &line) const
    {
        record.setText(m_kod, line.KOD);
        record.setText(m_kind, line.MOZGASNEV);
        record.setText(m_date, line.DATUM);
        record.setText(m_timeKey, line.IDOKOD);
        record.setText(m_customer, line.VEVOKOD);
        record.setText(m_customerName, line.VEVONEV);
        record.setNumber(m_quantity, line.KI_KESZLET);
        record.setNumber(m_price, line.KIEGYSEGAR);
        record.setNumber(m_balance, line.EGYENLEGME);
    }

private:
    const int m_kod, m_kind, m_date, m_timeKey, m_customer, m_customerName, m_quantity, m_price, m_balance;
};

// The built records replace the card file's rows; the first row becomes current.
void replaceRows(DbfTable &forg100, DbfRecords &&records)
{
    forg100.emptyTable();
    forg100.appendRecords(std::move(records));
    forg100.first();
}

} // namespace

QVector<CardRow> cardOf(Database &db, const QString &itemCode)
{
    QVector<CardRow> rows;
    walkCard(db, itemCode, [&](const CardLine &line) {
        rows.append({line.KOD.toString(), line.MOZGASNEV.toString(), line.DATUM.toString(), line.IDOKOD.toString(),
                     line.VEVOKOD.toString(), line.VEVONEV.toString(), line.KI_KESZLET, line.KIEGYSEGAR,
                     line.EGYENLEGME});
    });
    return rows;
}

void writeCard(DbfTable &forg100, const QVector<CardRow> &rows)
{
    const CardFields fields(forg100);
    DbfRecords records = forg100.newRecords();
    for (const CardRow &row : rows) {
        fields.fill(records.add(), {row.KOD, row.MOZGASNEV, row.DATUM, row.IDOKOD, row.VEVOKOD, row.VEVONEV,
                                    row.KI_KESZLET, row.KIEGYSEGAR, row.EGYENLEGME});
    }
    replaceRows(forg100, std::move(records));
}

void writeCard(DbfTable &forg100, Database &db, const QString &itemCode)
{
    const CardFields fields(forg100);
    DbfRecords records = forg100.newRecords();
    walkCard(db, itemCode, [&](const CardLine &line) { fields.fill(records.add(), line); });
    replaceRows(forg100, std::move(records));
}

} // namespace stockcard
