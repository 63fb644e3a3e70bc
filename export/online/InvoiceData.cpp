/*
 * Gathers one stored invoice's header, lines, buyer, seller and settings into InvoiceFacts, then
 * hands them to writeInvoiceData for the InvoiceData XML. InvoiceTables wraps the issued-invoice
 * reader for the domestic or foreign-currency table pair the source selects. It also adds the
 * counting and storno-link queries needed here. For an invoice with a storno link, placeInChain
 * walks back to the first invoice of the chain and places the storno among every document that
 * modifies it. That yields the operation, the modification index and the first line number to
 * reference. Faulty stored data is reported by throwing UserError.
 */
#include "export/online/InvoiceData.h"

#include "data/Database.h"
#include "data/Field.h"
#include "data/SystemSettings.h"
#include "export/ExportRules.h"
#include "export/online/InvoiceDataWriter.h"
#include "invoicing/CurrencyRules.h"
#include "invoicing/InvoiceKind.h"
#include "invoicing/InvoiceRules.h"
#include "invoicing/IssuedInvoice.h"
#include "invoicing/Money.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace online {

namespace {

// Foreign selects the foreign-currency tables. Every other source value selects the domestic ones.
const InvoiceKind &kindOf(InvoiceSource source)
{
    return source == InvoiceSource::Domestic ? InvoiceKind::domestic() : InvoiceKind::foreignCurrency();
}

// The table name is wrapped in double quotes so the SQL built with arg() treats it as an
// identifier.
QString quoted(const QString &table)
{
    return QLatin1Char('"') + table + QLatin1Char('"');
}

// The braced list passes the address fields in the order StoredAddress takes them. Reordering
// either side would silently swap fields.
StoredAddress storedAddress(const issued::Address &a)
{
    return {a.postalCode, a.city, a.street, a.streetKind, a.houseNumber, a.building, a.staircase, a.floor, a.door,
            a.line};
}

PartyData partyData(const issued::Party &party)
{
    return {party.taxNumber, party.name, storedAddress(party.address)};
}

using StoredHeader = issued::Header;

// Reads the stored invoices of one kind through the issued-invoice reader.
class InvoiceTables {
public:
    // m_kind is declared before m_reader, so it is already bound when the reader is built from its
    // table names. Swapping the two member declarations would hand the reader an unbound
    // reference.
    InvoiceTables(Database &db, InvoiceSource source, const QString &seriesMark)
        : m_db(db), m_kind(kindOf(source)),
          m_reader(db, {m_kind.headerTable, m_kind.lineTable, m_kind.seriesTag, seriesMark})
    {
    }

    const InvoiceKind &kind() const { return m_kind; }
    issued::Reader &reader() { return m_reader; }

    // Returns nullopt when the number is absent. When the reader finds a header, the KOD count is
    // checked as well. A number present on more than one header row throws, rather than picking
    // one of them.
    std::optional<StoredHeader> header(const QString &number)
    {
        std::optional<StoredHeader> found = m_reader.headerByNumber(number);
        if (found && m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE \"KOD\" = ?1").arg(quoted(m_kind.headerTable)),
                                 {number})
                             .toInt() > 1)
            throw UserError(QStringLiteral("A(z) %1 számlaszám több számlán is szerepel („%2” tábla), ezért nem dönthető el, "
                                         "melyiket kell beküldeni.")
                              .arg(number, m_kind.headerTable));
        return found;
    }

    // Copies the reader's lines into LineData in the order the reader returns them. That order
    // becomes the line numbering in the document.
    QVector<LineData> lines(const QString &number)
    {
        QVector<LineData> lines;
        for (const issued::Line &line : m_reader.lines(number))
            lines.push_back({line.description, line.unit, line.quantity, line.unitPrice, line.ratePercent,
                             line.vatCase});
        return lines;
    }

    // Line rows stored under this KOD. placeInChain adds these counts to find line references.
    int lineCount(const QString &number)
    {
        return m_db
            .scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE \"KOD\" = ?1").arg(quoted(m_kind.lineTable)), {number})
            .toInt();
    }

    // The invoices whose storno link names the invoice, as (rowid, number).
    QVector<std::pair<qint64, QString>> reversalsOf(const QString &number)
    {
        // Rows come back in rowid order, so the direct reversals of one invoice are listed as they
        // were inserted.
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
    issued::Reader m_reader;
};

// Prefixes every data fault with the invoice number. It always throws, so callers need no return
// after it.
[[noreturn]] void fail(const QString &number, const QString &issue)
{
    throw UserError(QStringLiteral("A(z) %1 számla adataiból nem készíthető az adóhatóságnak beküldhető adat: %2.")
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

// Called only for a header whose storno link is set. Trace with A the original, B a storno of A,
// and C a storno of B. For C, the loop reads B, whose link is set, then A, whose link is empty, so
// the original is A. B is not A, so the operation is MODIFY. For B, the first step reaches A,
// which equals B's link, so the operation is STORNO.
ChainPlace placeInChain(InvoiceTables &tables, const StoredHeader &storno)
{
    ChainPlace place;
    // seen starts with the storno itself. If B links to C and C links back to B, the second step
    // finds B in seen and fails, instead of looping forever.
    QSet<QString> seen{storno.number};
    QString link = storno.storno;
    for (;;) {
        const std::optional<StoredHeader> reversed = tables.header(link);
        // A link to a number with no header fails the whole document.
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
    // The reference carries the original's long number. Without one, nothing valid can be
    // referenced.
    if (place.original.longNumber.isEmpty())
        fail(storno.longNumber, QStringLiteral("a stornózott %1 számlának nincs hosszú számlaszáma").arg(place.original.number));
    place.reference.originalNumber = place.original.longNumber;

    // Every document of the chain in the order they were made.
    QVector<std::pair<qint64, QString>> chain;
    // Breadth-first search from the original over the storno links. It collects every document
    // that refers to the original directly or through others, the storno being placed among them.
    // visited keeps each document once, even if links form a cycle or lead back to the original.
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
    // Pairs sort by rowid first, putting the whole chain in insertion order.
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

double printedGross(const QVector<LineData> &lines)
{
    QVector<money::Line> rows;
    for (const LineData &line : lines)
        rows.push_back({line.quantity, line.unitPrice, line.vatRate});
    return money::total(money::rateSummary(rows)).gross;
}

} // namespace

// Reads the invoice named by ref and returns its document. May throw UserError from the header
// lookup, the chain walk or the writer.
InvoiceDataDocument buildInvoiceData(Database &db, const SystemSettings &settings, const InvoiceRef &ref)
{
    // settings.BDENEV is passed through as the series mark the reader filters on.
    InvoiceTables tables(db, ref.source, settings.BDENEV);
    const std::optional<StoredHeader> header = tables.header(ref.number);
    if (!header)
        throw UserError(QStringLiteral("A(z) %1 számla nem található („%2” tábla).").arg(ref.number, tables.kind().headerTable));
    const StoredHeader &h = *header;
    // The long number becomes invoiceNumber, so an invoice without one cannot be reported.
    if (h.longNumber.isEmpty())
        fail(h.number, QStringLiteral("nincs számlaszáma"));

    InvoiceFacts facts;
    facts.number = h.longNumber;
    // Dates are parsed here but not checked. The writer reports a missing or out-of-range required
    // date.
    facts.issueDate = storage::dateFromText(h.issueDate);
    facts.deliveryDate = storage::dateFromText(tables.reader().deliveryDate(h));
    facts.paymentDate = storage::dateFromText(h.dueDate);
    facts.paymentMode = h.paymentMode;
    facts.smallBusiness = settings.kisadozo;
    facts.intermediatedService = h.intermediated;
    facts.seller = partyData(issued::seller(db));
    facts.sellerBankAccount = settings.BANK;
    const issued::Party buyer = tables.reader().buyer(h);
    facts.buyer = partyData(buyer);
    facts.buyerCountry = buyer.countryCode;
    facts.lines = tables.lines(h.number);
    // Currency and exchange rate come from the header only for a foreign-source invoice in a
    // non-forint currency. Otherwise they keep the InvoiceFacts defaults.
    if (ref.source == InvoiceSource::Foreign && !currencyrules::isForint(h.currency)) {
        facts.currency = h.currency;
        facts.exchangeRate = h.exchangeRate;
    }
    // The editor rounds a domestic cash invoice's gross total to 5 forints when the setting
    // was on; the stored total tells whether it was.
    const double gross = printedGross(facts.lines);
    // All three tests must hold, besides a domestic source and a cash payment mode: the stored
    // total equals the rounded computed gross within half a cent, and it differs from the
    // unrounded gross. Example: computed gross 1002 and stored 1000 gives true if rounding 1002
    // yields 1000. A stored 1002 gives false. A computed gross already at 1000 gives false, which
    // changes no figure.
    facts.cashRounded = ref.source == InvoiceSource::Domestic && h.paymentMode.startsWith(QLatin1Char('K')) &&
                        std::fabs(h.grossTotal - money::cashRounded(gross)) < 0.005 &&
                        std::fabs(h.grossTotal - gross) >= 0.005;

    InvoiceDataDocument document;
    document.number = h.longNumber;
    document.operation = QStringLiteral("CREATE");
    // For a storno, the reference, operation and original number replace the CREATE defaults.
    // document.original keeps the original's stored KOD.
    if (!h.storno.isEmpty()) {
        const ChainPlace place = placeInChain(tables, h);
        facts.reference = place.reference;
        document.operation = place.operation;
        document.originalNumber = place.reference.originalNumber;
        document.original = {ref.source, place.original.number};
    }
    // The writer collects every data problem and throws one UserError for them. A returned
    // document therefore had none.
    document.xml = writeInvoiceData(facts);
    return document;
}

} // namespace online
