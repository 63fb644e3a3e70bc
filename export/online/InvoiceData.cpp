#include "export/online/InvoiceData.h"

#include "data/Database.h"
#include "data/Field.h"
#include "data/SystemSettings.h"
#include "export/ExportRules.h"
#include "export/online/InvoiceDataWriter.h"
#include "invoicing/CurrencyRules.h"
#include "invoicing/InvoiceKind.h"
#include "invoicing/InvoiceRules.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace online {

namespace {

const InvoiceKind &kindOf(InvoiceSource source)
{
    return source == InvoiceSource::Domestic ? InvoiceKind::domestic() : InvoiceKind::foreignCurrency();
}

QString quoted(const QString &table)
{
    return QLatin1Char('"') + table + QLatin1Char('"');
}

QString joinedName(const QString &first, const QString &second)
{
    return (first.trimmed() + QLatin1Char(' ') + second.trimmed()).trimmed();
}

// The structured address columns, from the postal code on.
const QString kAddressColumns = QStringLiteral(
    "\"r_irszam\", \"r_varos\", \"r_cimnev\", \"r_jelleg\", \"r_hazszam\", \"r_epulet\", \"r_lepcsohaz\", \"r_szint\", "
    "\"r_ajto\"");

// An address from the one-line columns (postal code, settlement, address line) and the
// structured columns that follow from `structured` on; filled structured values win.
StoredAddress addressAt(const Statement &row, int postalCode, int city, int line, int structured)
{
    StoredAddress a;
    const auto either = [&row](int preferred, int other) {
        const QString value = row.columnText(preferred).trimmed();
        return value.isEmpty() ? row.columnText(other) : value;
    };
    a.postalCode = either(structured, postalCode);
    a.city = either(structured + 1, city);
    a.line = row.columnText(line);
    QString *parts[] = {&a.street, &a.streetKind, &a.houseNumber, &a.building, &a.staircase, &a.floor, &a.door};
    int column = structured + 2;
    for (QString *part : parts)
        *part = row.columnText(column++);
    return a;
}

struct StoredHeader {
    qint64 rowid = 0;
    QString number, longNumber, storno, customerCode, paymentMode, currency;
    QDate issueDate, deliveryDate, dueDate;
    double exchangeRate = 0, grossTotal = 0;
    bool intermediated = false;
    PartyData buyer;   // the buyer data kept on the invoice itself
};

// Reads the stored invoices of one kind.
class InvoiceTables {
public:
    InvoiceTables(Database &db, InvoiceSource source) : m_db(db), m_kind(kindOf(source)) {}

    const InvoiceKind &kind() const { return m_kind; }

    std::optional<StoredHeader> header(const QString &number)
    {
        Statement stmt = m_db.prepare(
            QStringLiteral("SELECT rowid, \"KOD\", \"kod_hosszu\", \"DATUM\", \"TELJ_DAT\", \"FIZ_HAT\", \"FIZMOD\", "
                           "\"STORNO\", \"AVKOD\", \"DEVIZAKOD\", \"ARFOLYAM\", \"MINDOSSZESEN\", \"POTL_NKELL\", "
                           "\"AVADOSZAM\", \"AVNEV1\", \"AVNEV2\", \"AVIRSZAM\", \"AVVAROS\", \"AVCIM\", %1 "
                           "FROM %2 WHERE \"KOD\" = ?1 ORDER BY rowid LIMIT 2")
                .arg(kAddressColumns, quoted(m_kind.headerTable)));
        stmt.bind(1, number);
        if (!stmt.step())
            return std::nullopt;
        StoredHeader h;
        h.rowid = stmt.columnInt64(0);
        h.number = stmt.columnText(1);
        h.longNumber = stmt.columnText(2).trimmed();
        h.issueDate = storage::dateFromText(stmt.columnText(3));
        h.deliveryDate = storage::dateFromText(stmt.columnText(4));
        h.dueDate = storage::dateFromText(stmt.columnText(5));
        h.paymentMode = stmt.columnText(6);
        h.storno = stmt.columnText(7).trimmed();
        h.customerCode = stmt.columnText(8);
        h.currency = stmt.columnText(9).trimmed();
        h.exchangeRate = stmt.columnDouble(10);
        h.grossTotal = stmt.columnDouble(11);
        h.intermediated = storage::flagFromText(stmt.columnText(12));
        h.buyer = {stmt.columnText(13), joinedName(stmt.columnText(14), stmt.columnText(15)),
                   addressAt(stmt, 16, 17, 18, 19)};
        if (stmt.step())
            throw DbError(QStringLiteral("A(z) %1 számlaszám több számlán is szerepel („%2” tábla), ezért nem dönthető el, "
                                         "melyiket kell beküldeni.")
                              .arg(number, m_kind.headerTable));
        return h;
    }

    QVector<LineData> lines(const QString &number)
    {
        Statement stmt = m_db.prepare(
            QStringLiteral("SELECT \"NEV\", \"MEGYSEG\", \"KESZLET\", \"EGYSEGAR\", \"AFA\", \"afa_eset\" FROM %1 WHERE \"KOD\" = ?1 "
                           "ORDER BY rowid")
                .arg(quoted(m_kind.lineTable)));
        stmt.bind(1, number);
        QVector<LineData> lines;
        while (stmt.step())
            lines.push_back({stmt.columnText(0), stmt.columnText(1), stmt.columnDouble(2), stmt.columnDouble(3),
                             stmt.columnDouble(4), stmt.columnText(5)});
        return lines;
    }

    // The buyer's country as issued; for an invoice issued before countries were kept, the
    // customer's country in the master.
    QString buyerCountry(const StoredHeader &h)
    {
        const QString issued =
            m_db.scalar(QStringLiteral("SELECT \"r_orszagkod\" FROM %1 WHERE rowid = ?1").arg(quoted(m_kind.headerTable)),
                        {h.rowid})
                .toString();
        if (!issued.trimmed().isEmpty() || h.customerCode.trimmed().isEmpty())
            return issued;
        return m_db.scalar(QStringLiteral("SELECT \"orszagkod\" FROM \"ugyfelek\" WHERE \"KOD\" = ?1 ORDER BY rowid LIMIT 1"),
                           {h.customerCode})
            .toString();
    }

    int lineCount(const QString &number)
    {
        return m_db
            .scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE \"KOD\" = ?1").arg(quoted(m_kind.lineTable)), {number})
            .toInt();
    }

    // The invoices whose storno link names the invoice, as (rowid, number).
    QVector<std::pair<qint64, QString>> reversalsOf(const QString &number)
    {
        Statement stmt = m_db.prepare(QStringLiteral("SELECT rowid, \"KOD\" FROM %1 WHERE \"STORNO\" = ?1 ORDER BY rowid")
                                          .arg(quoted(m_kind.headerTable)));
        stmt.bind(1, number);
        QVector<std::pair<qint64, QString>> found;
        while (stmt.step())
            found.push_back({stmt.columnInt64(0), stmt.columnText(1)});
        return found;
    }

private:
    Database &m_db;
    const InvoiceKind &m_kind;
};

[[noreturn]] void fail(const QString &number, const QString &issue)
{
    throw DbError(QStringLiteral("A(z) %1 számla adataiból nem készíthető az adóhatóságnak beküldhető adat: %2.")
                      .arg(number, issue));
}

// Where a storno stands in the chain of documents that modify one original invoice. The
// authority counts modifications and their lines per original, so a storno of a storno
// refers to the first invoice and modifies it back.
struct ChainPlace {
    QString operation;
    StoredHeader original;
    ReferenceData reference;
};

ChainPlace placeInChain(InvoiceTables &tables, const StoredHeader &storno)
{
    ChainPlace place;
    QSet<QString> seen{storno.number};
    QString link = storno.storno;
    for (;;) {
        const std::optional<StoredHeader> reversed = tables.header(link);
        if (!reversed)
            fail(storno.longNumber, QStringLiteral("a stornózott %1 számla nem található").arg(link));
        place.original = *reversed;
        if (reversed->storno.isEmpty())
            break;
        if (seen.contains(reversed->number))
            fail(storno.longNumber, QStringLiteral("a stornó-hivatkozások körbeérnek (%1)").arg(reversed->number));
        seen.insert(reversed->number);
        link = reversed->storno;
    }
    place.operation = place.original.number == storno.storno ? QStringLiteral("STORNO") : QStringLiteral("MODIFY");
    if (place.original.longNumber.isEmpty())
        fail(storno.longNumber, QStringLiteral("a stornózott %1 számlának nincs hosszú számlaszáma").arg(place.original.number));
    place.reference.originalNumber = place.original.longNumber;

    // Every document of the chain in the order they were made.
    QVector<std::pair<qint64, QString>> chain;
    QVector<QString> pending{place.original.number};
    QSet<QString> visited{place.original.number};
    while (!pending.isEmpty()) {
        for (const auto &entry : tables.reversalsOf(pending.takeFirst())) {
            if (visited.contains(entry.second))
                continue;
            visited.insert(entry.second);
            chain.push_back(entry);
            pending.push_back(entry.second);
        }
    }
    std::sort(chain.begin(), chain.end());
    int lines = tables.lineCount(place.original.number);
    int index = 1;
    for (const auto &[rowid, number] : chain) {
        if (rowid == storno.rowid)
            break;
        lines += tables.lineCount(number);
        ++index;
    }
    place.reference.modificationIndex = index;
    place.reference.firstLineReference = lines + 1;
    return place;
}

PartyData seller(Database &db)
{
    Statement stmt = db.prepare(QStringLiteral("SELECT \"ADOSZAM\", \"TULAJDONOS\", \"TULAJDON1\", \"IRSZAM\", \"VAROS\", "
                                               "\"CIM\", %1 FROM \"system\" ORDER BY rowid LIMIT 1")
                                    .arg(kAddressColumns));
    if (!stmt.step())
        return {};
    return {stmt.columnText(0), joinedName(stmt.columnText(1), stmt.columnText(2)), addressAt(stmt, 3, 4, 5, 6)};
}

// The customer master's record of the invoice's customer; the data kept on the invoice
// when the master has no such customer.
PartyData buyer(Database &db, const StoredHeader &h)
{
    Statement stmt = db.prepare(QStringLiteral("SELECT \"ADOSZAM\", \"NEV1\", \"NEV2\", \"IRSZAM\", \"VAROS\", \"CIM\", %1 "
                                               "FROM \"ugyfelek\" WHERE \"KOD\" = ?1 ORDER BY rowid LIMIT 1")
                                    .arg(kAddressColumns));
    stmt.bind(1, h.customerCode);
    if (h.customerCode.trimmed().isEmpty() || !stmt.step())
        return h.buyer;
    return {stmt.columnText(0), joinedName(stmt.columnText(1), stmt.columnText(2)), addressAt(stmt, 3, 4, 5, 6)};
}

double exactGross(const QVector<LineData> &lines)
{
    QVector<invoicerules::Line> rows;
    for (const LineData &line : lines)
        rows.push_back({line.quantity, line.unitPrice, line.vatRate});
    return invoicerules::totals(rows, false).gross;
}

} // namespace

InvoiceDataDocument buildInvoiceData(Database &db, const SystemSettings &settings, const InvoiceRef &ref)
{
    InvoiceTables tables(db, ref.source);
    const std::optional<StoredHeader> header = tables.header(ref.number);
    if (!header)
        throw DbError(QStringLiteral("A(z) %1 számla nem található („%2” tábla).").arg(ref.number, tables.kind().headerTable));
    const StoredHeader &h = *header;
    if (h.longNumber.isEmpty())
        fail(h.number, QStringLiteral("nincs hosszú számlaszáma"));

    InvoiceFacts facts;
    facts.number = h.longNumber;
    facts.issueDate = h.issueDate;
    facts.deliveryDate = h.deliveryDate;
    facts.paymentDate = h.dueDate;
    facts.paymentMode = h.paymentMode;
    facts.smallBusiness = settings.kisadozo;
    facts.intermediatedService = h.intermediated;
    facts.seller = seller(db);
    facts.sellerBankAccount = settings.BANK;
    facts.buyer = buyer(db, h);
    facts.buyerCountry = tables.buyerCountry(h);
    facts.lines = tables.lines(h.number);
    if (ref.source == InvoiceSource::Foreign && !currencyrules::isForint(h.currency)) {
        facts.currency = h.currency;
        facts.exchangeRate = h.exchangeRate;
    }
    // The editor rounds a domestic cash invoice's gross total to 5 forints when the setting
    // was on; the stored total tells whether it was.
    const double gross = exactGross(facts.lines);
    facts.cashRounded = ref.source == InvoiceSource::Domestic && h.paymentMode.startsWith(QLatin1Char('K')) &&
                        std::fabs(h.grossTotal - invoicerules::otrekerekites(gross)) < 0.005;

    InvoiceDataDocument document;
    document.number = h.longNumber;
    document.operation = QStringLiteral("CREATE");
    if (!h.storno.isEmpty()) {
        const ChainPlace place = placeInChain(tables, h);
        facts.reference = place.reference;
        document.operation = place.operation;
        document.originalNumber = place.reference.originalNumber;
        document.original = {ref.source, place.original.number};
    }
    document.xml = writeInvoiceData(facts);
    return document;
}

} // namespace online
