#pragma once

#include <QString>
#include <QVector>

class Database;
class DbfTable;

// The stock card of one item: every domestic and then every foreign-currency invoice line
// that sold it, each kind in invoice-number order, with the running total of the
// quantities (storno lines, being negative, lower it).
namespace stockcard {

inline const QString kDomestic = QStringLiteral("Belföldi számla");
inline const QString kForeign = QStringLiteral("Dev. számla");

// One invoice line of the item, with its invoice header's customer.
struct SoldLine {
    QString invoice;       // invoice number
    QString date;          // "yyyy.mm.dd"
    QString customerCode;
    QString customerName;
    double quantity = 0;
    double unitPrice = 0;  // in the invoice's currency
};

// One row of the card file "forg100.dbf".
struct CardRow {
    QString KOD;
    QString MOZGASNEV;
    QString DATUM;
    QString IDOKOD;
    QString VEVOKOD;
    QString VEVONEV;
    double KI_KESZLET = 0;
    double KIEGYSEGAR = 0;
    double EGYENLEGME = 0;
};

enum class Currency { Domestic, Foreign };

// The lines whose item code is exactly `itemCode`, in invoice-number order (lines of one
// invoice in the order they were written). A line whose header is missing has no customer.
QVector<SoldLine> soldLines(Database &db, Currency currency, const QString &itemCode);

// The card rows of the domestic lines followed by the foreign-currency ones.
QVector<CardRow> buildCard(const QVector<SoldLine> &domestic, const QVector<SoldLine> &foreign);

// Both together: the card of the item as the database holds it now.
QVector<CardRow> cardOf(Database &db, const QString &itemCode);

// Empties the open card file physically and writes the rows in their order; the first
// row becomes current.
void writeCard(DbfTable &forg100, const QVector<CardRow> &rows);

} // namespace stockcard
