#pragma once

#include "data/Database.h"

#include <QDate>
#include <QString>
#include <QVector>

#include <functional>
#include <optional>

// An invoice as it was issued, read from the stored header and lines: the one reading that
// the printing, the audit data export and the online invoice data share.
//
// The buyer is the one stored on the header at issue (AVNEV1/AVNEV2, AVADOSZAM, AVIRSZAM,
// AVVAROS, AVCIM and the r_* address parts, r_orszagkod where the file has it). Today's
// customer master only fills what the header does not store: the country when the header
// keeps none, and the parts of a structured address (street name and kind, house number ...)
// when the header has none of them and the master's postal code, settlement and one-line
// address are still those printed on the invoice.
namespace issued {

struct Address {
    QString postalCode, city, district;
    QString street, streetKind, houseNumber, building, staircase, floor, door;
    QString line;   // the address as one line (AVCIM / CIM)

    bool hasStructuredParts() const;
};

struct Party {
    QString taxNumber;
    QString name;
    Address address;
    QString countryCode = QStringLiteral("HU");
};

struct Line {
    QString description;
    QString unit;
    double quantity = 0;
    double unitPrice = 0;     // net, in the invoice's currency
    double ratePercent = 0;
    QString vatCase;          // the VAT case of a 0 % line as issued; empty when none is stored
};

struct Header {
    qint64 rowid = 0;
    QString number;           // KOD
    QString longNumber;       // the invoice's number everywhere (see invoiceNumber)
    QString issueDate, deliveryDate, dueDate;   // as stored
    QString paymentMode;
    QString storno;           // KOD of the invoice this one reverses; empty for an invoice
    QString customerCode;
    QString currency;
    double exchangeRate = 0;
    double grossTotal = 0;    // MINDOSSZESEN as stored
    bool intermediated = false;
};

struct Invoice {
    Header header;
    Party buyer;
    QVector<Line> lines;
};

// The number an invoice shows everywhere, unique across the domestic and foreign-currency
// series: its stored long number, or, for an invoice stored without one (converted from the
// oldest edition), the long number the register gives a new invoice of its series.
QString invoiceNumber(const QString &number, const QString &storedLongNumber, const QString &seriesTag,
                      const QString &seriesMark);

// The tables of one series of issued invoices.
struct Series {
    QString headerTable;
    QString lineTable;
    QString tag;          // BSZ, DEV ... in the long number
    QString seriesMark;   // the settings' series mark, in the long number
};

// Reads issued invoices of one series. Throws UserError when a table is missing.
class Reader {
public:
    Reader(Database &db, Series series);

    // The header of the stored row, or the first with the number (KOD); none when absent.
    std::optional<Header> header(qint64 rowid);
    std::optional<Header> headerByNumber(const QString &number);
    // Every header in stored order.
    void forEachHeader(const std::function<void(const Header &)> &visit);

    QVector<Line> lines(const QString &number);
    Party buyer(const Header &header);
    Invoice invoice(const Header &header);

    // The delivery date an output gives: a storno's is its original's.
    QString deliveryDate(const Header &header);
    // The number the storno's original shows; for an original no longer stored, the number
    // the register's rule gives it. Empty for an invoice that reverses none.
    QString originalNumber(const Header &storno);

    const Series &series() const { return m_series; }

private:
    QString headerQuery() const;
    Header headerOf(const Statement &row) const;

    Database &m_db;
    Series m_series;
    bool m_lineVatCase;
    bool m_headerCountry;
    bool m_hasCustomers;
    bool m_customerCountry;
    Statement m_lines;
    std::optional<Statement> m_storedBuyer;   // prepared at first use
    std::optional<Statement> m_customer;
};

// The seller from the settings row.
Party seller(Database &db);

// True when the table has the column (older files lack the newer ones).
bool hasColumn(Database &db, const QString &table, const QString &column);

} // namespace issued
