#include "settings/StockCard.h"

#include "data/Database.h"
#include "data/Format.h"
#include "platform/dbf/DbfTable.h"

namespace stockcard {

namespace {

// The item's lines through the (CIKKSZAM, KOD) index, each with the first header of its
// invoice number. The table names come from the program, never from the user.
QString linesQuery(const QString &lines, const QString &headers)
{
    return QStringLiteral("SELECT l.KOD, l.DATUM, h.AVKOD, h.AVNEV1, l.KESZLET, l.EGYSEGAR FROM %1 l "
                          "LEFT JOIN %2 h ON h.rowid = (SELECT rowid FROM %2 WHERE KOD = l.KOD ORDER BY rowid LIMIT 1) "
                          "WHERE l.CIKKSZAM = ? ORDER BY l.KOD, l.rowid")
        .arg(lines, headers);
}

// A domestic line keeps its date as a stored date; a foreign-currency line as shown text.
QString dateText(const QString &stored, Currency currency)
{
    if (currency == Currency::Foreign)
        return stored;
    const QVariant date = storage::fromStored(FieldDef{QStringLiteral("DATUM"), FieldKind::Date}, stored);
    return date.isNull() ? stored : formatDate(date.toDate());
}

} // namespace

QVector<SoldLine> soldLines(Database &db, Currency currency, const QString &itemCode)
{
    const bool domestic = currency == Currency::Domestic;
    Statement query = db.prepare(domestic ? linesQuery(QStringLiteral("mktet"), QStringLiteral("mszkifej"))
                                          : linesQuery(QStringLiteral("mktet_deviza"), QStringLiteral("mszkifej_deviza")));
    query.bind(1, itemCode);
    QVector<SoldLine> lines;
    while (query.step()) {
        lines.append({query.columnText(0), dateText(query.columnText(1), currency), query.columnText(2),
                      query.columnText(3), query.columnDouble(4), query.columnDouble(5)});
    }
    return lines;
}

QVector<CardRow> buildCard(const QVector<SoldLine> &domestic, const QVector<SoldLine> &foreign)
{
    QVector<CardRow> rows;
    rows.reserve(domestic.size() + foreign.size());
    double balance = 0;
    const auto add = [&](const QVector<SoldLine> &lines, const QString &kind) {
        for (const SoldLine &line : lines) {
            balance += line.quantity;
            rows.append({line.invoice, kind, line.date, line.date + QLatin1Char('0'), line.customerCode,
                         line.customerName, line.quantity, line.unitPrice, balance});
        }
    };
    add(domestic, kDomestic);
    add(foreign, kForeign);
    return rows;
}

QVector<CardRow> cardOf(Database &db, const QString &itemCode)
{
    return buildCard(soldLines(db, Currency::Domestic, itemCode), soldLines(db, Currency::Foreign, itemCode));
}

void writeCard(DbfTable &forg100, const QVector<CardRow> &rows)
{
    const auto field = [&](const char *name) { return forg100.requireField(QLatin1String(name)); };
    const int kod = field("KOD"), kind = field("MOZGASNEV"), date = field("DATUM"), timeKey = field("IDOKOD"),
              customer = field("VEVOKOD"), customerName = field("VEVONEV"), quantity = field("KI_KESZLET"),
              price = field("KIEGYSEGAR"), balance = field("EGYENLEGME");
    QVector<Row> records;
    records.reserve(rows.size());
    for (const CardRow &row : rows) {
        Row record(forg100.fieldCount());
        record[kod] = row.KOD;
        record[kind] = row.MOZGASNEV;
        record[date] = row.DATUM;
        record[timeKey] = row.IDOKOD;
        record[customer] = row.VEVOKOD;
        record[customerName] = row.VEVONEV;
        record[quantity] = row.KI_KESZLET;
        record[price] = row.KIEGYSEGAR;
        record[balance] = row.EGYENLEGME;
        records.append(record);
    }
    forg100.emptyTable();
    forg100.appendRows(records);
    forg100.first();
}

} // namespace stockcard
