/*
 * Writes the audit data file's XML through XmlOut, part by part: the header block, the issuer
 * part, then for each invoice its parties, lines and financial summary, in that order. Every value
 * is checked against the schema's rules as it is written. Each fault goes into Problems under its
 * subject instead of stopping the run, and the element is still written, so one pass gathers every
 * problem. linesPart fills the InvoiceSums that financialPart then writes, and partiesPart sets
 * the invoice number that later problems are filed with.
 */
#pragma once

#include "data/Field.h"
#include "data/SystemSettings.h"
#include "export/TextCheck.h"
#include "export/ExportProblems.h"
#include "export/ExportRules.h"
#include "export/XmlOut.h"
#include "invoicing/IssuedInvoice.h"

#include <QDate>

#include <utility>

// The parts of the audit data file: the header block, the issuer written once, and per
// invoice its parties, lines and summary, each value checked against what the schema takes.
namespace navexport {

// One object writes many invoices with the same output, problem list and type; only m_invoice
// changes, set by each partiesPart.
class InvoiceWriter {
public:
    InvoiceWriter(XmlOut &out, Problems &problems, const InvoiceType &type)
        : m_out(out), m_problems(problems), m_type(type)
    {
    }

    // first and last supply the range's opening and closing issue dates and long numbers; count is
    // written as given.
    void headerBlock(const QDate &exportDate, int count, const issued::Header &first, const issued::Header &last)
    {
        m_out.line("<?xml version=\"1.0\" encoding=\"utf-8\" ?>");
        // The root start tag spans two lines: raw writes the namespace with its own line end, and
        // the next line closes the tag.
        m_out.raw("<szamlak xmlns=\"" + kNamespace.toUtf8() + "\"\n");
        m_out.line("xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">");
        m_out.element("export_datuma", view(schemaDate(exportDate)));
        m_out.element("export_szla_db", view(QByteArray::number(count)));
        // The stored date text is parsed and rewritten as yyyy-mm-dd. An unreadable date gives an
        // empty element here with no check; partiesPart's date call reports it for that invoice.
        m_out.element("kezdo_ido", view(schemaDate(storage::dateFromText(first.issueDate))));
        m_out.element("zaro_ido", view(schemaDate(storage::dateFromText(last.issueDate))));
        m_out.element("kezdo_szla_szam", view(escaped(first.longNumber)));
        m_out.element("zaro_szla_szam", view(escaped(last.longNumber)));
    }

    // The issuer part, the same for every invoice: written once, checked once.
    void issuerPart(const issued::Party &issuer, const SystemSettings &settings)
    {
        // All issuer problems fall under the one issuer subject and carry the issuer hint from
        // hintFor.
        const Subject s{Subject::Kind::Issuer, {}, {}, {}};
        m_out.line("<szamlakibocsato>");
        text("adoszam", issuer.taxNumber, s, true);
        if (settings.kisadozo)
            m_out.element("kisadozo", "true");
        text("nev", issuer.name, s, true);
        address(issuer.address, s);
        if (settings.vallalkozo) {
            m_out.element("egyeni_vallalkozo", "true");
            // The register number is written only when set; the sole trader's name repeats the
            // issuer's name.
            optionalText("ev_nyilv_tart_szam", settings.nyilv_szam, s);
            text("ev_neve", issuer.name, s, true);
        }
        m_out.line("</szamlakibocsato>");
    }

    // First the header and the parties.
    void partiesPart(const issued::Invoice &invoiceData, const QByteArray &issuerBlock, const Subject &customerSubject)
    {
        const issued::Header &h = invoiceData.header;
        const issued::Party &customer = invoiceData.buyer;
        m_invoice = h.longNumber;
        // m_invoice is set first, so every problem of this invoice, its lines and its summary is
        // filed with its number.
        const Subject invoice = invoiceSubject(h);
        m_out.line("<szamla>");
        m_out.line(" <fejlec>");
        text("szlasorszam", h.longNumber, invoice, true);
        m_out.element("szlatipus", h.storno.isEmpty() ? "1" : "3");   // invoice, modifying invoice
        date("szladatum", h.issueDate, invoice);
        date("teljdatum", h.deliveryDate, invoice);
        m_out.line("</fejlec>");
        // issuerBlock is inserted as raw bytes right after the header, without being checked here.
        m_out.raw(issuerBlock);
        m_out.line("<vevo>");
        // The buyer's tax number may be empty, but the name and the address are required.
        optionalText("adoszam", customer.taxNumber, customerSubject);
        text("nev", customer.name, customerSubject, true);
        address(customer.address, customerSubject);
        m_out.line("</vevo>");
    }

    // Then one element per line, and the sums of the lines. Quantities and rates are written
    // to two decimals, as the schema's type takes them (a weight of 6.612 kg as 6.61); the
    // amounts are the printed line's, in forints.
    void linesPart(const issued::Invoice &invoiceData, InvoiceSums &sums)
    {
        const issued::Header &h = invoiceData.header;
        // One factor converts every line of the invoice.
        const double r = exchangeFactor(h.exchangeRate);
        // An invoice without lines is reported but still written, and its summary totals come out
        // as 0.
        if (invoiceData.lines.isEmpty())
            problem(invoiceSubject(h), QStringLiteral("a számlának nincs tétele"));
        int number = 0;
        for (const issued::Line &line : invoiceData.lines) {
            ++number;
            // Lines are numbered from 1 in stored order, and the line's description names it in
            // the problem text.
            const Subject s{Subject::Kind::Line, h.longNumber, {}, line.description, number};
            const LineAmounts amounts = lineAmounts(line.quantity, line.unitPrice, line.ratePercent, r);
            m_out.line("");
            m_out.line("<termek_szolgaltatas_tetelek>");
            text("termeknev", line.description, s, true);
            decimal("menny", line.quantity, s);
            text("mertekegys", line.unit, s, true);
            if (h.intermediated)
                m_out.element("kozv_szolgaltatas", "true");
            decimal("nettoar", amounts.net, s);
            decimal("nettoegysar", amounts.unitPrice, s);
            decimal("adokulcs", line.ratePercent, s);
            decimal("adoertek", amounts.vat, s);
            decimal("bruttoar", amounts.gross, s);
            m_out.line("</termek_szolgaltatas_tetelek>");
            // The sums receive the same rounded amounts that were written, so the summary matches
            // the lines.
            sums.add(line.ratePercent, amounts);
        }
    }

    // Last the reversed invoice, the clauses, the optional data and the summary.
    // `originalNumber` is the number the reversed invoice is exported with (for a storno).
    void financialPart(const issued::Header &h, const QString &originalNumber, const InvoiceSums &sums)
    {
        const Subject invoice = invoiceSubject(h);
        // Only a storno gets the modifying-invoice block. originalNumber comes from the caller,
        // and an empty one is reported as missing.
        if (!h.storno.isEmpty()) {
            m_out.line("");
            m_out.line("<modosito_szla>");
            text("eredeti_sorszam", originalNumber, invoice, true);
            m_out.line("</modosito_szla>");
        }
        m_out.line("");
        m_out.line("<zaradekok>");
        // The reverse-charge clause is written only for FAD; for the other types the clauses
        // element stays empty.
        if (m_type.code == QLatin1String("FAD"))
            m_out.element("ford_ado", "true");
        m_out.line("</zaradekok>");
        m_out.line("");
        m_out.line("<nem_kotelezo>");
        // The due date is optional: a blank one is skipped, but a filled one must parse as a date.
        if (!h.dueDate.trimmed().isEmpty())
            date("fiz_hatarido", h.dueDate, invoice);
        optionalText("fiz_mod", h.paymentMode, invoice);
        m_out.element("penznem", "HUF");
        m_out.element("szla_forma", "papír alapon továbbított számla");
        m_out.line("</nem_kotelezo>");
        m_out.line("");
        m_out.line("<osszesites>");
        m_out.line("");
        bool firstGroup = true;
        for (const RateGroup &group : sums.groups()) {
            // A rate group with zero net is left out of the summary, though its figures still
            // count in the totals below.
            if (group.net == 0)
                continue;
            // exchange returns the old flag, so every group after the first is preceded by a blank
            // line.
            if (!std::exchange(firstGroup, false))
                m_out.line("");
            m_out.line("<afarovat>");
            decimal("nettoar", group.net, invoice);
            decimal("adokulcs", group.rate, invoice);
            decimal("adoertek", group.vat, invoice);
            decimal("bruttoar", group.gross, invoice);
            m_out.line("</afarovat>");
        }
        m_out.line("");
        m_out.line("<vegosszeg>");
        decimal("nettoarossz", sums.netTotal(), invoice);
        decimal("afaertekossz", sums.vatTotal(), invoice);
        decimal("bruttoarossz", sums.grossTotal(), invoice);
        m_out.line("</vegosszeg>");
        m_out.line("");
        m_out.line("</osszesites>");
        m_out.line("</szamla>");
    }

    // The subject's key is the long number, so all invoice-level issues of one invoice merge into
    // one entry.
    static Subject invoiceSubject(const issued::Header &h) { return {Subject::Kind::Invoice, h.longNumber, {}, {}}; }

private:
    void address(const issued::Address &a, const Subject &s)
    {
        m_out.line("<cim>");
        text("iranyitoszam", a.postalCode, s, true);
        text("telepules", a.city, s, true);
        optionalText("kerulet", a.district, s);
        // Besides postal code and city, the street name is the required part; when it is empty for
        // a customer, the problem gets the street hint.
        text("kozterulet_neve", a.street, s, true);
        optionalText("kozterulet_jellege", a.streetKind, s);
        optionalText("hazszam", a.houseNumber, s);
        optionalText("epulet", a.building, s);
        optionalText("lepcsohaz", a.staircase, s);
        optionalText("szint", a.floor, s);
        optionalText("ajto", a.door, s);
        m_out.line("</cim>");
    }

    // A text element; the value must have a length the schema allows.
    void text(const char *name, const QString &value, const Subject &s, bool required)
    {
        // An empty optional value writes no element at all; an empty required one is reported and
        // still written empty.
        if (value.isEmpty() && !required)
            return;
        const int length = int(value.size());
        // Every length rule allows 8 to 10 characters, so the rule is looked up only outside that
        // range. Example: postal code "123" is reported as not 4–10 characters long.
        if (length < 8 || length > 10) {   // 8 to 10 characters fit every rule
            const ValueRule &rule = ruleOf(name);
            if (length == 0) {
                const bool street = qstrcmp(name, "kozterulet_neve") == 0;
                problem(s, QStringLiteral("hiányzik ") + QString::fromUtf8(rule.label), hintFor(s, street));
            } else if (length < rule.minLength || length > rule.maxLength) {
                problem(s, QStringLiteral("%1 („%2”) nem %3–%4 karakter hosszú")
                               .arg(QString::fromUtf8(rule.label), value)
                               .arg(rule.minLength)
                               .arg(rule.maxLength));
            }
        }
        // Any fault textFault finds is reported with the element's label, whatever the value's
        // length.
        if (const QString fault = textFault(value); !fault.isEmpty())
            problem(s, QString::fromUtf8(ruleOf(name).label) + QLatin1Char(' ') + fault);
        // The element is written even after a problem, so the run goes on to the next value.
        m_out.element(name, view(escaped(value)));
    }

    void optionalText(const char *name, const QString &value, const Subject &s) { text(name, value, s, false); }

    // A stored date as the schema's date.
    void date(const char *name, const QString &stored, const Subject &s)
    {
        // An invalid date is reported as missing or as not a date, then written as an empty
        // element.
        const QDate value = storage::dateFromText(stored);
        if (!value.isValid()) {
            const QString label = QString::fromUtf8(ruleOf(name).label);
            problem(s, stored.trimmed().isEmpty() ? QStringLiteral("hiányzik ") + label
                                                  : QStringLiteral("%1 („%2”) nem dátum").arg(label, stored));
        }
        m_out.element(name, view(schemaDate(value)));
    }

    // A number to two decimals; the schema's amount type takes 12 digits, 2 of them decimals.
    void decimal(const char *name, double value, const Subject &s)
    {
        char text[kAmountChars];
        // The text is made once, then both checked and written, so the check sees exactly the
        // output. Example: 6.612 becomes "6.61" and fits; 1e12 becomes 13 digits and is reported.
        const int length = amountChars(value, text);
        if (!fitsAmountType(text, length))
            problem(s, QStringLiteral("%1 („%2”) nem fér el az adóhatósági formátumban (legfeljebb 12 "
                                      "számjegy, ebből 2 tizedesjegy)")
                           .arg(QString::fromUtf8(ruleOf(name).label), QString::fromLatin1(text, length)));
        m_out.element(name, std::string_view(text, size_t(length)));
    }

    // Without an explicit hint, only issuer problems get one: hintFor gives the issuer hint and
    // nothing for other subjects.
    void problem(const Subject &s, const QString &issue) { problem(s, issue, hintFor(s, false)); }
    void problem(const Subject &s, const QString &issue, const QString &hint)
    {
        // m_invoice files the current invoice with the problem; before any partiesPart it is
        // empty, and Problems then names no invoice.
        m_problems.add(s, issue, m_invoice, hint);
    }

    XmlOut &m_out;
    Problems &m_problems;
    // A copy of the type; only its code is read, to choose the FAD clause.
    InvoiceType m_type;
    QString m_invoice;   // the invoice being written, named with each of its problems
};

} // namespace navexport
