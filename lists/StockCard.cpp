#include "lists/StockCard.h"

#include "data/Database.h"
#include "data/Field.h"
#include "data/Format.h"
#include "platform/dbf/DbfTable.h"

#include <sqlite3.h>

#include <cstring>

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

// One card row while the card is walked: texts as UTF-8 bytes, valid only during the call.
struct CardLine {
    QByteArrayView KOD;
    QByteArrayView MOZGASNEV;
    QByteArrayView DATUM;
    QByteArrayView IDOKOD;
    QByteArrayView VEVOKOD;
    QByteArrayView VEVONEV;
    double KI_KESZLET = 0;
    double KIEGYSEGAR = 0;
    double EGYENLEGME = 0;
};

// A text column of the current row as SQLite holds it, valid until the next step.
QByteArrayView utf8Of(const Statement &query, int column)
{
    const auto *utf8 = reinterpret_cast<const char *>(sqlite3_column_text(query.handle(), column));
    return QByteArrayView(utf8, sqlite3_column_bytes(query.handle(), column));
}

constexpr int kShownDateSize = 10; // "yyyy.mm.dd"

// A stored date of the plain form "yyyy-mm-dd" (a time after a blank left out) written
// as shown, "yyyy.mm.dd": the same digits in the same places. False for any other form
// and for a day that does not exist; storage::dateFromText() judges those.
bool showPlainDate(QByteArrayView stored, char *shown)
{
    if (stored.size() < kShownDateSize || (stored.size() > kShownDateSize && stored[kShownDateSize] != ' ')
        || stored[4] != '-' || stored[7] != '-')
        return false;
    const auto number = [&](int from, int count) {
        int value = 0;
        for (int i = from; i < from + count; ++i) {
            if (stored[i] < '0' || stored[i] > '9')
                return -1;
            value = value * 10 + (stored[i] - '0');
        }
        return value;
    };
    const int year = number(0, 4), month = number(5, 2), day = number(8, 2);
    if (year <= 0 || month <= 0 || day <= 0 || !QDate::isValid(year, month, day))
        return false;
    std::memcpy(shown, stored.data(), kShownDateSize);
    shown[4] = shown[7] = '.';
    return true;
}

// The shown date of a card line and its time key (the date and "0"), in one buffer kept
// from row to row.
class LineDate {
public:
    // A domestic line keeps its date as a stored date; a foreign-currency line as shown text.
    void read(QByteArrayView stored, bool domestic)
    {
        m_key.resize(kShownDateSize + 1);
        if (domestic && showPlainDate(stored, m_key.data())) {
            m_key[kShownDateSize] = '0';
            return;
        }
        if (!domestic && stored.isValidUtf8()) {
            m_key.resize(0);
            m_key.append(stored).append('0');
            return;
        }
        QString shown = QString::fromUtf8(stored);
        if (const QDate date = domestic ? storage::dateFromText(shown) : QDate(); date.isValid())
            shown = formatDate(date);
        m_key = (shown + QLatin1Char('0')).toUtf8();
    }
    QByteArrayView shown() const { return QByteArrayView(m_key).chopped(1); }
    QByteArrayView timeKey() const { return m_key; }

private:
    QByteArray m_key;
};

// Hands over the card rows of the item in their order: the domestic lines, then the
// foreign-currency ones, the balance carried on from the first to the last.
template <typename Use>
void walkCard(Database &db, const QString &itemCode, Use &&use)
{
    LineDate date;
    double balance = 0;
    for (const bool domestic : {true, false}) {
        const QByteArray kind = (domestic ? kDomestic : kForeign).toUtf8();
        Statement query = db.prepare(domestic ? linesQuery(QStringLiteral("mktet"), QStringLiteral("mszkifej"))
                                              : linesQuery(QStringLiteral("mktet_deviza"), QStringLiteral("mszkifej_deviza")));
        query.bind(1, itemCode);
        qint64 previous = 0;
        while (query.step()) {
            const qint64 lineId = query.columnInt64(0);
            if (lineId == previous)
                continue; // a later header under the same invoice number
            previous = lineId;
            date.read(utf8Of(query, 2), domestic);
            const double quantity = query.columnDouble(5);
            balance += quantity;
            use(CardLine{utf8Of(query, 1), kind, date.shown(), date.timeKey(),
                         utf8Of(query, 3), utf8Of(query, 4), quantity, query.columnDouble(6), balance});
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

    // A row walked from the query (texts as UTF-8 bytes) or one read beforehand (QString).
    template <typename Row>
    void fill(DbfRecord record, const Row &row) const
    {
        setText(record, m_kod, row.KOD);
        setText(record, m_kind, row.MOZGASNEV);
        setText(record, m_date, row.DATUM);
        setText(record, m_timeKey, row.IDOKOD);
        setText(record, m_customer, row.VEVOKOD);
        setText(record, m_customerName, row.VEVONEV);
        record.setNumber(m_quantity, row.KI_KESZLET);
        record.setNumber(m_price, row.KIEGYSEGAR);
        record.setNumber(m_balance, row.EGYENLEGME);
    }

private:
    static void setText(DbfRecord &record, int field, QByteArrayView utf8) { record.setUtf8(field, utf8); }
    static void setText(DbfRecord &record, int field, QStringView text) { record.setText(field, text); }

    const int m_kod, m_kind, m_date, m_timeKey, m_customer, m_customerName, m_quantity, m_price, m_balance;
};

// The built records replace the card file's rows; the first row becomes current.
// A card stopped half way (a full disk) is emptied: no partial card stays in the file.
void replaceRows(DbfTable &forg100, DbfRecords &&records)
{
    forg100.emptyTable();
    try {
        forg100.appendRecords(std::move(records));
    } catch (const UserError &) {
        try {
            forg100.emptyTable();
        } catch (const UserError &) {
            // the first error names the cause
        }
        throw;
    }
    forg100.first();
}

} // namespace

QVector<CardRow> cardOf(Database &db, const QString &itemCode)
{
    QVector<CardRow> rows;
    walkCard(db, itemCode, [&](const CardLine &line) {
        rows.append({QString::fromUtf8(line.KOD), QString::fromUtf8(line.MOZGASNEV), QString::fromUtf8(line.DATUM),
                     QString::fromUtf8(line.IDOKOD), QString::fromUtf8(line.VEVOKOD), QString::fromUtf8(line.VEVONEV),
                     line.KI_KESZLET, line.KIEGYSEGAR, line.EGYENLEGME});
    });
    return rows;
}

void writeCard(DbfTable &forg100, const QVector<CardRow> &rows)
{
    const CardFields fields(forg100);
    DbfRecords records = forg100.newRecords();
    for (const CardRow &row : rows)
        fields.fill(records.add(), row);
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
