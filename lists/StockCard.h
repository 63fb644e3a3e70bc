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

// The card of the item as the database holds it now: every line whose item code is
// exactly `itemCode`, each kind in invoice-number order (lines of one invoice in the order
// they were written). A line whose header is missing has no customer.
QVector<CardRow> cardOf(Database &db, const QString &itemCode);

// Empties the open card file physically and writes the rows in their order; the first
// row becomes current.
void writeCard(DbfTable &forg100, const QVector<CardRow> &rows);
// The same for the card of the item as the database holds it now, written straight from
// the query: the window's way, which holds no row longer than it takes to write it.
void writeCard(DbfTable &forg100, Database &db, const QString &itemCode);

} // namespace stockcard
