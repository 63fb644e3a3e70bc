/*
 * Reads the invoices of one series as issued: header rows, their lines, the buyer stored on the
 * header and the seller from the first settings row. Reader checks both tables when built and
 * probes once which optional columns exist, selecting '' in place of a missing one so every read
 * uses fixed column indexes. The line query is prepared at construction and the buyer and customer
 * queries at first use; each call resets and rebinds them. Stornos look up earlier headers by KOD
 * for their original's delivery date and number.
 */
#include "invoicing/IssuedInvoice.h"

#include "data/UserError.h"
#include "data/Field.h"
#include "invoicing/InvoiceRules.h"

#include <QSet>

namespace issued {

// Postal code, settlement and the one-line address do not count; a part holding only spaces counts
// as empty.
bool Address::hasStructuredParts() const
{
    for (const QString *part : {&district, &street, &streetKind, &houseNumber, &building, &staircase, &floor, &door})
        if (!part->trimmed().isEmpty())
            return true;
    return false;
}

QString invoiceNumber(const QString &number, const QString &storedLongNumber, const QString &seriesTag,
                      const QString &seriesMark)
{
    // A stored long number is returned even when the short number is blank, and both blank give an
    // empty result. Otherwise it is built: "2016-00001" with tag BSZ and no mark gives
    // "2016-00001/BSZ".
    const QString stored = storedLongNumber.trimmed();
    if (!stored.isEmpty() || number.trimmed().isEmpty())
        return stored;
    return invoicerules::longInvoiceNumber(number.trimmed(), seriesTag, seriesMark.trimmed());
}

bool hasColumn(Database &db, const QString &table, const QString &column)
{
    Statement stmt = db.prepare(QStringLiteral("SELECT name FROM pragma_table_info(?1)"));
    stmt.bind(1, table);
    while (stmt.step())
        if (stmt.columnText(0).compare(column, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

namespace {

QString quoted(const QString &name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

QString joinedName(const QString &first, const QString &second)
{
    // The outer trim drops the separating space when either half is blank: "Kiss" and "" give
    // "Kiss".
    return (first.trimmed() + QLatin1Char(' ') + second.trimmed()).trimmed();
}

// The one-line columns (postal code, settlement, address line), then the r_ columns.
const QString kStructuredColumns = QStringLiteral(
    "\"r_irszam\", \"r_varos\", \"r_kerulet\", \"r_cimnev\", \"r_jelleg\", \"r_hazszam\", \"r_epulet\", "
    "\"r_lepcsohaz\", \"r_szint\", \"r_ajto\"");

// An address from the one-line columns at `first` and the structured ones after them; a
// filled structured postal code or settlement wins over the one-line one.
Address addressAt(const Statement &row, int first)
{
    // Reads thirteen columns from first: one-line postal code, settlement and line, then r_irszam
    // and r_varos, then the eight parts in kStructuredColumns order.
    Address a;
    const auto either = [&row](int preferred, int other) {
        const QString value = row.columnText(preferred).trimmed();
        return value.isEmpty() ? row.columnText(other).trimmed() : value;
    };
    a.postalCode = either(first + 3, first);
    a.city = either(first + 4, first + 1);
    a.line = row.columnText(first + 2).trimmed();
    // The order of this array must match r_kerulet to r_ajto in kStructuredColumns, or the parts
    // land in the wrong fields.
    QString *parts[] = {&a.district, &a.street, &a.streetKind, &a.houseNumber,
                        &a.building, &a.staircase, &a.floor, &a.door};
    int column = first + 5;
    for (QString *part : parts)
        *part = row.columnText(column++).trimmed();
    return a;
}

bool sameAddressLine(const Address &a, const Address &b)
{
    // Both sides are already trimmed by addressAt; the lines also have inner whitespace collapsed,
    // so "Fő utca  1" matches "fő utca 1".
    return a.postalCode == b.postalCode && a.city.compare(b.city, Qt::CaseInsensitive) == 0 &&
           a.line.simplified().compare(b.line.simplified(), Qt::CaseInsensitive) == 0;
}

} // namespace

// m_lines is prepared in the initializer list by an immediately invoked lambda, which also checks
// the tables and sets m_lineVatCase; this relies on m_series and m_lineVatCase being declared
// before m_lines, so neither is initialized after the lambda has run.
Reader::Reader(Database &db, Series series)
    : m_db(db), m_series(std::move(series)),
      m_lineVatCase(false), m_headerCountry(false), m_hasCustomers(false), m_customerCountry(false),
      m_lines([&]() -> Statement {
          for (const QString &table : {m_series.headerTable, m_series.lineTable})
              if (!db.hasTable(table))
                  throw UserError(QStringLiteral("A(z) „%1” számlatípus táblája („%2”) nem található az adatbázisban.")
                                    .arg(m_series.tag, table));
          // Without afa_eset the query selects '', so column 5 exists either way and lines() reads
          // it the same.
          m_lineVatCase = hasColumn(db, m_series.lineTable, QStringLiteral("afa_eset"));
          return db.prepare(QStringLiteral("SELECT \"NEV\", \"MEGYSEG\", \"KESZLET\", \"EGYSEGAR\", \"AFA\", %1 FROM %2 "
                                           "WHERE \"KOD\" = ?1 ORDER BY rowid")
                                .arg(m_lineVatCase ? QStringLiteral("\"afa_eset\"") : QStringLiteral("''"),
                                     quoted(m_series.lineTable)));
      }())
{
    m_headerCountry = hasColumn(db, m_series.headerTable, QStringLiteral("r_orszagkod"));
    m_hasCustomers = db.hasTable(QStringLiteral("ugyfelek"));
    m_customerCountry = m_hasCustomers && hasColumn(db, QStringLiteral("ugyfelek"), QStringLiteral("orszagkod"));
}

QString Reader::headerQuery() const
{
    return QStringLiteral("SELECT rowid, \"KOD\", \"kod_hosszu\", \"DATUM\", \"TELJ_DAT\", \"FIZ_HAT\", \"FIZMOD\", "
                          "\"STORNO\", \"AVKOD\", \"DEVIZAKOD\", \"ARFOLYAM\", \"MINDOSSZESEN\", \"POTL_NKELL\" FROM %1")
        .arg(quoted(m_series.headerTable));
}

Header Reader::headerOf(const Statement &s) const
{
    Header h;
    h.rowid = s.columnInt64(0);
    // The number stays untrimmed so lines() binds it exactly as KOD is stored; storno is trimmed,
    // so an all-blank storno reads as none.
    h.number = s.columnText(1);
    h.longNumber = invoiceNumber(h.number, s.columnText(2), m_series.tag, m_series.seriesMark);
    h.issueDate = s.columnText(3);
    h.deliveryDate = s.columnText(4);
    h.dueDate = s.columnText(5);
    h.paymentMode = s.columnText(6);
    h.storno = s.columnText(7).trimmed();
    h.customerCode = s.columnText(8);
    h.currency = s.columnText(9).trimmed();
    h.exchangeRate = s.columnDouble(10);
    h.grossTotal = s.columnDouble(11);
    h.intermediated = storage::flagFromText(s.columnText(12));
    return h;
}

std::optional<Header> Reader::header(qint64 rowid)
{
    Statement stmt = m_db.prepare(headerQuery() + QStringLiteral(" WHERE rowid = ?1"));
    stmt.bind(1, rowid);
    if (!stmt.step())
        return std::nullopt;
    return headerOf(stmt);
}

std::optional<Header> Reader::headerByNumber(const QString &number)
{
    Statement stmt = m_db.prepare(headerQuery() + QStringLiteral(" WHERE \"KOD\" = ?1 ORDER BY rowid LIMIT 1"));
    stmt.bind(1, number);
    if (!stmt.step())
        return std::nullopt;
    return headerOf(stmt);
}

void Reader::forEachHeader(const std::function<void(const Header &)> &visit)
{
    // A fresh statement per call, so the visitor may itself call header lookups, lines() or
    // buyer() on this Reader.
    Statement stmt = m_db.prepare(headerQuery() + QStringLiteral(" ORDER BY rowid"));
    while (stmt.step())
        visit(headerOf(stmt));
}

QVector<Line> Reader::lines(const QString &number)
{
    m_lines.reset();
    m_lines.bind(1, number);
    QVector<Line> result;
    while (m_lines.step())
        result.push_back({m_lines.columnText(0), m_lines.columnText(1), m_lines.columnDouble(2),
                          m_lines.columnDouble(3), m_lines.columnDouble(4), m_lines.columnText(5).trimmed()});
    return result;
}

Party Reader::buyer(const Header &header)
{
    // Columns: 0 tax number, 1 and 2 the name halves, 3 to 15 the address as addressAt reads it,
    // 16 the country or ''.
    if (!m_storedBuyer)
        m_storedBuyer.emplace(m_db.prepare(
            QStringLiteral("SELECT \"AVADOSZAM\", \"AVNEV1\", \"AVNEV2\", \"AVIRSZAM\", \"AVVAROS\", \"AVCIM\", %1, %2 "
                           "FROM %3 WHERE rowid = ?1")
                .arg(kStructuredColumns, m_headerCountry ? QStringLiteral("\"r_orszagkod\"") : QStringLiteral("''"),
                     quoted(m_series.headerTable))));
    Statement &stored = *m_storedBuyer;
    stored.reset();
    stored.bind(1, header.rowid);
    Party buyer;
    if (!stored.step())
        return buyer;
    buyer.taxNumber = stored.columnText(0).trimmed();
    buyer.name = joinedName(stored.columnText(1), stored.columnText(2));
    buyer.address = addressAt(stored, 3);
    const QString country = stored.columnText(16).trimmed().toUpper();

    const bool needsParts = !buyer.address.hasStructuredParts();
    // The customer table is consulted only when the country or the structured parts are missing,
    // the header names a customer and the table exists.
    if ((country.isEmpty() || needsParts) && !header.customerCode.trimmed().isEmpty() && m_hasCustomers) {
        if (!m_customer)
            m_customer.emplace(m_db.prepare(
                QStringLiteral("SELECT \"IRSZAM\", \"VAROS\", \"CIM\", %1, %2 FROM \"ugyfelek\" WHERE \"KOD\" = ?1 "
                               "ORDER BY rowid LIMIT 1")
                    .arg(kStructuredColumns, m_customerCountry ? QStringLiteral("\"orszagkod\"") : QStringLiteral("''"))));
        Statement &master = *m_customer;
        master.reset();
        master.bind(1, header.customerCode);
        if (master.step()) {
            const Address known = addressAt(master, 0);
            // The master's parts are taken only while its postal code, settlement and line still
            // match what the header printed; the header's own line text is then kept over the
            // master's.
            if (needsParts && sameAddressLine(known, buyer.address)) {
                const QString line = buyer.address.line;
                buyer.address = known;
                buyer.address.line = line;
            }
            if (country.isEmpty())
                buyer.countryCode = master.columnText(13).trimmed().toUpper();
        }
    }
    if (!country.isEmpty())
        buyer.countryCode = country;
    if (buyer.countryCode.isEmpty())
        buyer.countryCode = QStringLiteral("HU");
    return buyer;
}

Invoice Reader::invoice(const Header &header)
{
    Invoice invoice{header, buyer(header), lines(header.number)};
    invoice.header.deliveryDate = deliveryDate(header);
    return invoice;
}

QString Reader::deliveryDate(const Header &header)
{
    if (header.storno.isEmpty())
        return header.deliveryDate;
    // Along the chain of stornos to the first invoice, whose delivery every one of them reverses.
    QSet<QString> seen{header.number};
    Header current = header;
    // seen starts with the storno's own number, so a chain looping back, say C reversing B and B
    // reversing C, stops at the repeat with the date of the last header reached, here B.
    while (!current.storno.isEmpty() && !seen.contains(current.storno)) {
        seen.insert(current.storno);
        const std::optional<Header> original = headerByNumber(current.storno);
        // A missing link falls back to the storno's own date; for C reversing B reversing A, with
        // all three stored, A's date is returned.
        if (!original)
            return header.deliveryDate;
        current = *original;
    }
    return current.deliveryDate;
}

QString Reader::originalNumber(const Header &storno)
{
    if (storno.storno.isEmpty())
        return {};
    const std::optional<Header> original = headerByNumber(storno.storno);
    return original ? original->longNumber
                    : invoiceNumber(storno.storno, QString(), m_series.tag, m_series.seriesMark);
}

Party seller(Database &db)
{
    // Only the first settings row is read; with none the seller is empty, and no country is read,
    // so it keeps the Party default HU.
    Statement stmt = db.prepare(QStringLiteral("SELECT \"ADOSZAM\", \"TULAJDONOS\", \"TULAJDON1\", \"IRSZAM\", \"VAROS\", "
                                               "\"CIM\", %1 FROM \"system\" ORDER BY rowid LIMIT 1")
                                    .arg(kStructuredColumns));
    Party seller;
    if (!stmt.step())
        return seller;
    seller.taxNumber = stmt.columnText(0).trimmed();
    seller.name = joinedName(stmt.columnText(1), stmt.columnText(2));
    seller.address = addressAt(stmt, 3);
    return seller;
}

} // namespace issued
