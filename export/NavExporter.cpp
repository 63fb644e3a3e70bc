#include "export/NavExporter.h"

#include "data/Database.h"
#include "data/Field.h"
#include "data/SystemSettings.h"
#include "data/FileError.h"
#include "export/ExportTempFile.h"
#include "export/SchemaCheck.h"
#include "export/TextCheck.h"
#include "export/WrittenFileCheck.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryFile>

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <future>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace navexport {

namespace {

// ------------------------------------------------------------------ problems of the data

// Who a problem belongs to: the issuer, one customer, the buyer stored on one invoice, one
// invoice or one of its lines. Cheap to make; its texts are made only for a problem.
struct Subject {
    enum class Kind { Issuer, Customer, StoredBuyer, Invoice, Line };
    Kind kind;
    QString invoice;   // the invoice's number
    QString code;      // the customer's code
    QString name;      // the customer's or the line's name
    int line = 0;      // the line's number on the invoice

    QString key() const
    {
        switch (kind) {
        case Kind::Issuer: return QStringLiteral("issuer");
        case Kind::Customer: return QStringLiteral("customer:") + code;
        case Kind::StoredBuyer: return QStringLiteral("buyer:") + invoice;
        case Kind::Invoice: return QStringLiteral("invoice:") + invoice;
        case Kind::Line: return QStringLiteral("line:%1:%2").arg(invoice).arg(line);
        }
        return {};
    }
    QString title() const
    {
        switch (kind) {
        case Kind::Issuer: return QStringLiteral("A számlakibocsátó");
        case Kind::Customer: return QStringLiteral("A(z) „%1” kódú ügyfél (%2)").arg(code, name.trimmed());
        case Kind::StoredBuyer:
            return QStringLiteral("A(z) %1 számlán tárolt vevőadatok (az ügyféltörzsben nincs „%2” kódú ügyfél)")
                .arg(invoice, code);
        case Kind::Invoice: return QStringLiteral("A(z) %1 számla").arg(invoice);
        case Kind::Line: return QStringLiteral("A(z) %1 számla %2. tétele („%3”)").arg(invoice).arg(line).arg(name);
        }
        return {};
    }
};

// What keeps the data from making a valid file, gathered by subject so that each is named
// once, with its issues and the invoices concerned.
class Problems {
public:
    void add(const Subject &subject, const QString &issue, const QString &invoice, const QString &hint)
    {
        ++m_total;
        const QString key = subject.key();
        auto found = m_index.constFind(key);
        if (found == m_index.constEnd()) {
            if (int(m_entries.size()) >= kMaxEntries)
                return;
            found = m_index.insert(key, int(m_entries.size()));
            m_entries.push_back({subject.title(), {}, {}, 0, {}});
        }
        Entry &entry = m_entries[*found];
        if (!entry.issues.contains(issue))
            entry.issues << issue;
        if (!hint.isEmpty() && !entry.hints.contains(hint))
            entry.hints << hint;
        if (!invoice.isEmpty() && !entry.invoices.contains(invoice) && ++entry.invoiceCount <= kInvoicesNamed)
            entry.invoices << invoice;
    }

    bool isEmpty() const { return m_total == 0; }

    QString message() const
    {
        QString text = QStringLiteral("Az export fájl nem készült el, mert az alábbi adatokból nem készíthető az "
                                      "adóhatóság számlasémájának megfelelő fájl. Javítsa őket, majd indítsa újra "
                                      "az exportot.\n");
        for (size_t i = 0; i < m_entries.size() && i < kEntriesShown; ++i) {
            const Entry &entry = m_entries[i];
            text += QStringLiteral("\n• ") + entry.subject + QStringLiteral(": ") + entry.issues.join(QStringLiteral("; "));
            if (entry.invoiceCount > 0) {
                text += QStringLiteral(" (számla: ") + entry.invoices.join(QStringLiteral(", "));
                if (entry.invoiceCount > kInvoicesNamed)
                    text += QStringLiteral(" és további %1").arg(entry.invoiceCount - kInvoicesNamed);
                text += QLatin1Char(')');
            }
            text += QLatin1Char('.');
            for (const QString &hint : entry.hints)
                text += QLatin1Char(' ') + hint;
        }
        if (m_entries.size() > kEntriesShown || m_index.size() >= kMaxEntries)
            text += QStringLiteral("\n• … és további hibák.");
        return text;
    }

private:
    static constexpr int kMaxEntries = 200;
    static constexpr size_t kEntriesShown = 12;
    static constexpr int kInvoicesNamed = 5;

    struct Entry {
        QString subject;
        QStringList issues;
        QStringList invoices;
        int invoiceCount;
        QStringList hints;
    };

    QHash<QString, int> m_index;
    std::vector<Entry> m_entries;
    int m_total = 0;
};

const QString kStreetHint = QStringLiteral(
    "A közterület nevét az ügyfél adatai között a „Cim megnevezése ” mezőbe kell beírni, vagy a „Special” menü "
    "„Ügyfelek címadatainak feltöltése a NAV export cím adatmezőbe” parancsa tölti ki minden ügyfélnél a címből.");
const QString kIssuerHint =
    QStringLiteral("A számlakibocsátó adatai a „Special” menü „program működésének beállítása” pontjában javíthatók.");

// How to mend a problem of a subject; a missing street name has its own way.
QString hintFor(const Subject &s, bool streetName)
{
    if (s.kind == Subject::Kind::Issuer)
        return kIssuerHint;
    return s.kind == Subject::Kind::Customer && streetName ? kStreetHint : QString();
}

// The Hungarian name of an element's value, with its article, and the lengths the schema allows.
struct ValueRule {
    const char *element;
    const char *label;
    int minLength;
    int maxLength;
};

const ValueRule &ruleOf(const char *element)
{
    static const ValueRule rules[] = {
        {"adoszam", "az adószám", 8, 20},
        {"iranyitoszam", "az irányítószám", 4, 10},
        {"nev", "a név", 1, 100},
        {"telepules", "a település", 1, 100},
        {"kerulet", "a kerület", 1, 100},
        {"kozterulet_neve", "a közterület neve", 1, 100},
        {"kozterulet_jellege", "a közterület jellege", 1, 100},
        {"hazszam", "a házszám", 1, 100},
        {"epulet", "az épület", 1, 100},
        {"lepcsohaz", "a lépcsőház", 1, 100},
        {"szint", "az emelet", 1, 100},
        {"ajto", "az ajtó", 1, 100},
        {"ev_nyilv_tart_szam", "az egyéni vállalkozói nyilvántartási szám", 1, 100},
        {"ev_neve", "az egyéni vállalkozó neve", 1, 100},
        {"szlasorszam", "a hosszú számlaszám", 1, 100},
        {"szladatum", "a számla kelte", 0, 0},
        {"teljdatum", "a teljesítés dátuma", 0, 0},
        {"fiz_hatarido", "a fizetési határidő", 0, 0},
        {"fiz_mod", "a fizetés módja", 1, 100},
        {"eredeti_sorszam", "a stornózott számla száma", 1, 100},
        {"termeknev", "a megnevezés", 1, 100},
        {"mertekegys", "a mennyiségi egység", 1, 100},
        {"menny", "a mennyiség", 0, 0},
        {"nettoar", "a nettó érték", 0, 0},
        {"nettoegysar", "a nettó egységár", 0, 0},
        {"adokulcs", "az ÁFA-kulcs", 0, 0},
        {"adoertek", "az ÁFA-érték", 0, 0},
        {"bruttoar", "a bruttó érték", 0, 0},
        {"nettoarossz", "a nettó végösszeg", 0, 0},
        {"afaertekossz", "az ÁFA végösszege", 0, 0},
        {"bruttoarossz", "a bruttó végösszeg", 0, 0},
    };
    static const ValueRule other{"", "az adat", 1, 100};
    // The names come as literals: once a name is found, its address finds the rule.
    thread_local std::vector<std::pair<const char *, const ValueRule *>> found;
    for (const auto &[name, rule] : found)
        if (name == element)
            return *rule;
    const auto known = std::find_if(std::begin(rules), std::end(rules),
                                    [&](const ValueRule &rule) { return qstrcmp(rule.element, element) == 0; });
    const ValueRule &rule = known == std::end(rules) ? other : *known;
    found.emplace_back(element, &rule);
    return rule;
}

// ------------------------------------------------------------------ the file


std::string_view view(const QByteArray &bytes)
{
    return {bytes.constData(), size_t(bytes.size())};
}

class WriteError {
public:
    QString message;
};

// The file being written, through a buffer; every element or tag on its own line. Without
// a device the text stays in the buffer (a part written once and used for every invoice).
class XmlOut {
public:
    explicit XmlOut(QFileDevice *device = nullptr, WrittenFileCheck *check = nullptr) : m_device(device), m_check(check)
    {
        if (device)
            m_buffer.reserve(kChunk + 4096);
    }

    void line(std::string_view text)
    {
        m_buffer += text;
        m_buffer += '\n';
        ++m_lines;
        flushIfFull();
    }
    void raw(const QByteArray &text)
    {
        m_buffer.append(text.constData(), size_t(text.size()));
        m_lines += text.count('\n');
        flushIfFull();
    }
    void element(std::string_view name, std::string_view content)
    {
        m_buffer += '<';
        m_buffer += name;
        m_buffer += '>';
        m_buffer += content;
        m_buffer += "</";
        m_buffer += name;
        m_buffer += ">\n";
        ++m_lines;
        flushIfFull();
    }
    QByteArray take()
    {
        QByteArray text(m_buffer.data(), qsizetype(m_buffer.size()));
        m_buffer.clear();
        return text;
    }
    // Everything on the disk, not only handed to the system: the file is renamed into place next.
    void finish()
    {
        flush();
        if (m_device && ::fsync(m_device->handle()) != 0)
            throw WriteError{QStringLiteral("Az export fájl nem írható: %1 (%2).")
                                 .arg(QDir::toNativeSeparators(m_device->fileName()), syncErrorText())};
    }
    // Bytes handed to the file so far, and those still in the buffer.
    qint64 bytesWritten() const { return m_written + qint64(m_buffer.size()); }
    // Lines ended so far.
    qint64 linesWritten() const { return m_lines; }

private:
    static constexpr size_t kChunk = 256 * 1024;

    void flushIfFull()
    {
        if (m_device && m_buffer.size() >= kChunk)
            flush();
    }
    void flush()
    {
        if (m_buffer.empty())
            return;
        if (m_device->write(m_buffer.data(), qint64(m_buffer.size())) != qint64(m_buffer.size()) || !m_device->flush())
            fail();
        m_written += qint64(m_buffer.size());
        m_buffer.clear();   // keeps the capacity
        if (m_check)
            m_check->published(m_written);
    }
    [[noreturn]] void fail()
    {
        throw WriteError{QStringLiteral("Az export fájl nem írható: %1 (%2).")
                             .arg(QDir::toNativeSeparators(m_device->fileName()), fileErrorText(*m_device))};
    }
    QString syncErrorText() const
    {
        return errno == ENOSPC || errno == EDQUOT ? QStringLiteral("megtelt a lemez, szabadítson fel helyet")
                                                  : QString::fromLocal8Bit(std::strerror(errno));
    }

    QFileDevice *m_device;
    WrittenFileCheck *m_check;
    std::string m_buffer;
    qint64 m_written = 0;
    qint64 m_lines = 0;
};

// ------------------------------------------------------------------ data read

struct Address {
    QString irszam, varos, kerulet, cimnev, jelleg, hazszam, epulet, lepcsohaz, szint, ajto;
};

struct Party {
    QString adoszam;
    QString nev;
    Address cim;
};

struct Header {
    QString kod, kodHosszu, datum, teljDat, fizHat, fizmod, storno, avkod;
    double arfolyam = 0;
    bool potlNkell = false;
};

struct Line {
    QString nev, megyseg;
    double keszlet = 0, egysegar = 0, afa = 0;
};

QString joinedName(const QString &first, const QString &second)
{
    return first.trimmed() + QLatin1Char(' ') + second.trimmed();
}

// Columns of an address, from `first` on: postal code, settlement, then the r_ fields.
Address addressAt(const Statement &row, int first)
{
    Address a;
    QString *parts[] = {&a.irszam, &a.varos, &a.kerulet, &a.cimnev, &a.jelleg,
                        &a.hazszam, &a.epulet, &a.lepcsohaz, &a.szint, &a.ajto};
    for (QString *part : parts)
        *part = row.columnText(first++);
    return a;
}

const QString kAddressColumns = QStringLiteral(
    "\"r_kerulet\", \"r_cimnev\", \"r_jelleg\", \"r_hazszam\", \"r_epulet\", \"r_lepcsohaz\", \"r_szint\", \"r_ajto\"");

// A read-only snapshot of the file for the whole run (and faster reading).
class ReadSnapshot {
public:
    explicit ReadSnapshot(Database &db) : m_db(db), m_own(sqlite3_get_autocommit(db.handle()) != 0)
    {
        if (m_own)
            m_db.execScript(QStringLiteral("BEGIN"));
    }
    ~ReadSnapshot()
    {
        if (m_own) {
            try {
                m_db.execScript(QStringLiteral("ROLLBACK"));
            } catch (const DbError &) {
                // Nothing was written; closing the connection ends the read anyway.
            }
        }
    }

private:
    Database &m_db;
    bool m_own;
};

// Stops the check when the writing ends early, before its thread is waited for.
class StopChecking {
public:
    explicit StopChecking(WrittenFileCheck &check) : m_check(&check) {}
    ~StopChecking()
    {
        if (m_check)
            m_check->stop();
    }
    void release() { m_check = nullptr; }

private:
    WrittenFileCheck *m_check;
};

// The progress of a run: the share of the invoices written and of the file checked,
// whichever is behind; it never moves back.
class RunProgress {
public:
    RunProgress(const Progress &progress, int invoices, const WrittenFileCheck &check)
        : m_progress(progress), m_invoices(invoices), m_check(check)
    {
    }

    void invoiceWritten(qint64 bytesWritten)
    {
        const int written = m_written++;
        // The file's size estimated from what is written so far.
        const double expectedBytes = written == 0 ? 0 : double(bytesWritten) / written * m_invoices;
        show(std::min(double(written) / m_invoices, checkedShare(expectedBytes)));
    }
    void checking(qint64 fileBytes) { show(checkedShare(double(fileBytes))); }
    void done() { show(1); }

private:
    double checkedShare(double fileBytes) const
    {
        return fileBytes <= 0 ? 0 : std::min(1.0, double(m_check.bytesChecked()) / fileBytes);
    }
    void show(double share)
    {
        const int percent = std::clamp(int(share * 100), 0, 100);
        if (percent <= m_shown && m_shown >= 0)
            return;
        m_shown = percent;
        if (m_progress)
            m_progress(percent);
    }

    const Progress &m_progress;
    int m_invoices;
    const WrittenFileCheck &m_check;
    int m_written = 0;
    int m_shown = -1;
};

// ------------------------------------------------------------------ the writer of the parts

class InvoiceWriter {
public:
    InvoiceWriter(XmlOut &out, Problems &problems, const InvoiceType &type)
        : m_out(out), m_problems(problems), m_type(type)
    {
    }

    void headerBlock(const QDate &exportDate, int count, const Header &first, const Header &last)
    {
        m_out.line("<?xml version=\"1.0\" encoding=\"utf-8\" ?>");
        m_out.raw("<szamlak xmlns=\"" + kNamespace.toUtf8() + "\"\n");
        m_out.line("xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">");
        m_out.element("export_datuma", view(schemaDate(exportDate)));
        m_out.element("export_szla_db", view(QByteArray::number(count)));
        m_out.element("kezdo_ido", view(schemaDate(storage::dateFromText(first.datum))));
        m_out.element("zaro_ido", view(schemaDate(storage::dateFromText(last.datum))));
        m_out.element("kezdo_szla_szam", view(escaped(first.kodHosszu)));
        m_out.element("zaro_szla_szam", view(escaped(last.kodHosszu)));
    }

    // The issuer part, the same for every invoice: written once, checked once.
    void issuerPart(const Party &issuer, const SystemSettings &settings)
    {
        const Subject s{Subject::Kind::Issuer, {}, {}, {}};
        m_out.line("<szamlakibocsato>");
        text("adoszam", issuer.adoszam, s, true);
        if (settings.kisadozo)
            m_out.element("kisadozo", "true");
        text("nev", issuer.nev, s, true);
        address(issuer.cim, s);
        if (settings.vallalkozo) {
            m_out.element("egyeni_vallalkozo", "true");
            optionalText("ev_nyilv_tart_szam", settings.nyilv_szam, s);
            text("ev_neve", issuer.nev, s, true);
        }
        m_out.line("</szamlakibocsato>");
    }

    // First the header and the parties.
    void partiesPart(const Header &h, const QByteArray &issuerBlock, const Party &customer, const Subject &customerSubject)
    {
        m_invoice = h.kod;
        const Subject invoice = invoiceSubject(h);
        m_out.line("<szamla>");
        m_out.line(" <fejlec>");
        text("szlasorszam", h.kodHosszu, invoice, true);
        m_out.element("szlatipus", h.storno.isEmpty() ? "1" : "3");   // invoice, modifying invoice
        date("szladatum", h.datum, invoice);
        date("teljdatum", h.teljDat, invoice);
        m_out.line("</fejlec>");
        m_out.raw(issuerBlock);
        m_out.line("<vevo>");
        optionalText("adoszam", customer.adoszam, customerSubject);
        text("nev", customer.nev, customerSubject, true);
        address(customer.cim, customerSubject);
        m_out.line("</vevo>");
    }

    // Then one element per line, and the sums of the lines. Quantities and rates are written
    // to two decimals, as the schema's type takes them (a weight of 6.612 kg as 6.61); the
    // amounts are computed from the stored values.
    void linesPart(const Header &h, const std::vector<Line> &lines, InvoiceSums &sums)
    {
        const double r = exchangeFactor(h.arfolyam);
        if (lines.empty())
            problem(invoiceSubject(h), QStringLiteral("a számlának nincs tétele"));
        int number = 0;
        for (const Line &line : lines) {
            ++number;
            const Subject s{Subject::Kind::Line, h.kod, {}, line.nev, number};
            const LineAmounts amounts = lineAmounts(line.keszlet, line.egysegar, line.afa, r);
            m_out.line("");
            m_out.line("<termek_szolgaltatas_tetelek>");
            text("termeknev", line.nev, s, true);
            decimal("menny", line.keszlet, s);
            text("mertekegys", line.megyseg, s, true);
            if (h.potlNkell)
                m_out.element("kozv_szolgaltatas", "true");
            decimal("nettoar", amounts.net, s);
            decimal("nettoegysar", amounts.unitPrice, s);
            decimal("adokulcs", line.afa, s);
            decimal("adoertek", amounts.vat, s);
            decimal("bruttoar", amounts.gross, s);
            m_out.line("</termek_szolgaltatas_tetelek>");
            sums.addLine(line.keszlet, line.egysegar, line.afa, r);
        }
    }

    // Last the reversed invoice, the clauses, the optional data and the summary.
    void financialPart(const Header &h, const InvoiceSums &sums)
    {
        const Subject invoice = invoiceSubject(h);
        if (!h.storno.isEmpty()) {
            m_out.line("");
            m_out.line("<modosito_szla>");
            text("eredeti_sorszam", h.storno, invoice, true);
            m_out.line("</modosito_szla>");
        }
        m_out.line("");
        m_out.line("<zaradekok>");
        if (m_type.code == QLatin1String("FAD"))
            m_out.element("ford_ado", "true");
        m_out.line("</zaradekok>");
        m_out.line("");
        m_out.line("<nem_kotelezo>");
        if (!h.fizHat.trimmed().isEmpty())
            date("fiz_hatarido", h.fizHat, invoice);
        optionalText("fiz_mod", h.fizmod, invoice);
        m_out.element("penznem", "HUF");
        m_out.element("szla_forma", "papír alapon továbbított számla");
        m_out.line("</nem_kotelezo>");
        m_out.line("");
        m_out.line("<osszesites>");
        m_out.line("");
        bool firstGroup = true;
        for (const RateGroup &group : sums.groups()) {
            if (group.net == 0)
                continue;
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

    static Subject invoiceSubject(const Header &h) { return {Subject::Kind::Invoice, h.kod, {}, {}}; }

private:
    void address(const Address &a, const Subject &s)
    {
        m_out.line("<cim>");
        text("iranyitoszam", a.irszam, s, true);
        text("telepules", a.varos, s, true);
        optionalText("kerulet", a.kerulet, s);
        text("kozterulet_neve", a.cimnev, s, true);
        optionalText("kozterulet_jellege", a.jelleg, s);
        optionalText("hazszam", a.hazszam, s);
        optionalText("epulet", a.epulet, s);
        optionalText("lepcsohaz", a.lepcsohaz, s);
        optionalText("szint", a.szint, s);
        optionalText("ajto", a.ajto, s);
        m_out.line("</cim>");
    }

    // A text element; the value must have a length the schema allows.
    void text(const char *name, const QString &value, const Subject &s, bool required)
    {
        if (value.isEmpty() && !required)
            return;
        const int length = int(value.size());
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
        if (const QString fault = textFault(value); !fault.isEmpty())
            problem(s, QString::fromUtf8(ruleOf(name).label) + QLatin1Char(' ') + fault);
        m_out.element(name, view(escaped(value)));
    }

    void optionalText(const char *name, const QString &value, const Subject &s) { text(name, value, s, false); }

    // A stored date as the schema's date.
    void date(const char *name, const QString &stored, const Subject &s)
    {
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
        const int length = amountChars(value, text);
        if (!fitsAmountType(text, length))
            problem(s, QStringLiteral("%1 („%2”) nem fér el az adóhatósági formátumban (legfeljebb 12 "
                                      "számjegy, ebből 2 tizedesjegy)")
                           .arg(QString::fromUtf8(ruleOf(name).label), QString::fromLatin1(text, length)));
        m_out.element(name, std::string_view(text, size_t(length)));
    }

    void problem(const Subject &s, const QString &issue) { problem(s, issue, hintFor(s, false)); }
    void problem(const Subject &s, const QString &issue, const QString &hint)
    {
        m_problems.add(s, issue, m_invoice, hint);
    }

    XmlOut &m_out;
    Problems &m_problems;
    InvoiceType m_type;
    QString m_invoice;   // the invoice being written, named with each of its problems
};

// ------------------------------------------------------------------ reading the data

class InvoiceReader {
public:
    InvoiceReader(Database &db, const InvoiceType &type) : m_db(db), m_type(type)
    {
        for (const QString &table : {type.headerTable, type.lineTable})
            if (!db.hasTable(table))
                throw DbError(QStringLiteral("A(z) „%1” számlatípus táblája („%2”) nem található az adatbázisban.")
                                  .arg(type.code, table));
    }

    // The selected headers, in stored order: their count and the first and last of them.
    struct Scan {
        int count = 0;
        qint64 firstRow = 0;
        qint64 lastRow = 0;
    };
    Scan scan(const Selection &selection)
    {
        Statement stmt = m_db.prepare(QStringLiteral("SELECT rowid, \"KOD\", \"DATUM\" FROM %1 ORDER BY rowid")
                                          .arg(quoted(m_type.headerTable)));
        Scan result;
        while (stmt.step()) {
            if (!selection.contains(stmt.columnText(1), QString::fromLatin1(dateText(storage::dateFromText(stmt.columnText(2)), '.'))))
                continue;
            if (result.count++ == 0)
                result.firstRow = stmt.columnInt64(0);
            result.lastRow = stmt.columnInt64(0);
        }
        return result;
    }

    Header header(qint64 rowid)
    {
        Statement stmt = m_db.prepare(headerQuery() + QStringLiteral(" WHERE rowid = ?1"));
        stmt.bind(1, rowid);
        if (!stmt.step())
            throw DbError(QStringLiteral("A(z) „%1” tábla olvasás közben megváltozott.").arg(m_type.headerTable));
        return headerOf(stmt);
    }

    // Every selected header in stored order, with its lines.
    template <typename Visit>
    void forEachInvoice(const Selection &selection, Visit visit)
    {
        Statement headers = m_db.prepare(headerQuery() + QStringLiteral(" ORDER BY rowid"));
        Statement lineQuery = m_db.prepare(
            QStringLiteral("SELECT \"NEV\", \"KESZLET\", \"MEGYSEG\", \"EGYSEGAR\", \"AFA\" FROM %1 WHERE \"KOD\" = ?1 "
                           "ORDER BY rowid")
                .arg(quoted(m_type.lineTable)));
        std::vector<Line> lines;
        while (headers.step()) {
            const Header h = headerOf(headers);
            if (!selection.contains(h.kod, QString::fromLatin1(dateText(storage::dateFromText(h.datum), '.'))))
                continue;
            lines.clear();
            lineQuery.reset();
            lineQuery.bind(1, h.kod);
            while (lineQuery.step())
                lines.push_back({lineQuery.columnText(0), lineQuery.columnText(2), lineQuery.columnDouble(1),
                                 lineQuery.columnDouble(3), lineQuery.columnDouble(4)});
            visit(headers.columnInt64(0), h, lines);
        }
    }

    // The buyer data stored on the invoice itself.
    Party storedBuyer(qint64 rowid)
    {
        Statement stmt = m_db.prepare(
            QStringLiteral("SELECT \"AVADOSZAM\", \"AVNEV1\", \"AVNEV2\", \"AVIRSZAM\", \"AVVAROS\", \"r_irszam\", "
                           "\"r_varos\", %1 FROM %2 WHERE rowid = ?1")
                .arg(kAddressColumns, quoted(m_type.headerTable)));
        stmt.bind(1, rowid);
        Party buyer;
        if (!stmt.step())
            return buyer;
        buyer.adoszam = stmt.columnText(0);
        buyer.nev = joinedName(stmt.columnText(1), stmt.columnText(2));
        buyer.cim = addressAt(stmt, 5);
        if (buyer.cim.irszam.isEmpty())
            buyer.cim.irszam = stmt.columnText(3);
        if (buyer.cim.varos.isEmpty())
            buyer.cim.varos = stmt.columnText(4);
        return buyer;
    }

private:
    static QString quoted(const QString &table) { return QLatin1Char('"') + table + QLatin1Char('"'); }

    QString headerQuery() const
    {
        return QStringLiteral("SELECT rowid, \"KOD\", \"kod_hosszu\", \"DATUM\", \"TELJ_DAT\", \"FIZ_HAT\", \"FIZMOD\", "
                              "\"STORNO\", \"AVKOD\", \"arfolyam\", \"POTL_NKELL\" FROM %1")
            .arg(quoted(m_type.headerTable));
    }

    static Header headerOf(const Statement &s)
    {
        Header h;
        h.kod = s.columnText(1);
        h.kodHosszu = s.columnText(2);
        h.datum = s.columnText(3);
        h.teljDat = s.columnText(4);
        h.fizHat = s.columnText(5);
        h.fizmod = s.columnText(6);
        h.storno = s.columnText(7);
        h.avkod = s.columnText(8);
        h.arfolyam = s.columnDouble(9);
        h.potlNkell = storage::flagFromText(s.columnText(10));
        return h;
    }

    Database &m_db;
    InvoiceType m_type;
};

// The customer of an invoice: the customer record whose code is the invoice's customer code.
class CustomerReader {
public:
    explicit CustomerReader(Database &db)
        : m_stmt(db.prepare(QStringLiteral("SELECT \"ADOSZAM\", \"NEV1\", \"NEV2\", \"IRSZAM\", \"VAROS\", %1 FROM "
                                           "\"ugyfelek\" WHERE \"KOD\" = ?1 ORDER BY rowid LIMIT 1")
                                .arg(kAddressColumns)))
    {
    }

    std::optional<Party> find(const QString &code)
    {
        m_stmt.reset();
        m_stmt.bind(1, code);
        if (code.isEmpty() || !m_stmt.step())
            return std::nullopt;
        return Party{m_stmt.columnText(0), joinedName(m_stmt.columnText(1), m_stmt.columnText(2)), addressAt(m_stmt, 3)};
    }

private:
    Statement m_stmt;
};

Party readIssuer(Database &db)
{
    Statement stmt = db.prepare(QStringLiteral("SELECT \"ADOSZAM\", \"TULAJDONOS\", \"TULAJDON1\", \"IRSZAM\", \"VAROS\", "
                                               "%1 FROM \"system\" ORDER BY rowid LIMIT 1")
                                    .arg(kAddressColumns));
    if (!stmt.step())
        return {};
    return Party{stmt.columnText(0), joinedName(stmt.columnText(1), stmt.columnText(2)), addressAt(stmt, 3)};
}

// ------------------------------------------------------------------ after writing

// The invoice number written last before a line of the file.
QString invoiceBeforeLine(const QString &path, int lineNumber)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString invoice;
    for (int line = 1; line <= lineNumber && !file.atEnd(); ++line) {
        const QByteArray text = file.readLine();
        if (text.startsWith("<szlasorszam>"))
            invoice = QString::fromUtf8(text.mid(13, text.indexOf("</") - 13));
    }
    return invoice;
}

QString rejectionMessage(const SchemaReport &report, const QString &path)
{
    QString text = QStringLiteral("Az export fájl nem készült el: az elkészült adatokat az adóhatóság számlasémája "
                                  "nem fogadja el.\n");
    for (const SchemaError &error : report.errors) {
        const QString invoice = error.line > 0 ? invoiceBeforeLine(path, error.line) : QString();
        text += QStringLiteral("\n• ");
        if (!invoice.isEmpty())
            text += QStringLiteral("%1 számla: ").arg(invoice);
        if (error.line > 0)
            text += QStringLiteral("%1. sor: ").arg(error.line);
        text += error.text;
    }
    return text;
}

// The file is checked in parts side by side: parts large enough that the header block checked
// again in front of each costs nothing, small enough that every core stays busy to the end.
constexpr qint64 kCheckPartBytes = 4 * 1024 * 1024;

int checkingThreads()
{
    return int(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
}

// Moves the checked file into place in one step: the target is either the old file or the new one.
void moveIntoPlace(QTemporaryFile &temp, const QString &target)
{
    const QFileInfo existing(target);
    temp.setPermissions(existing.exists() ? existing.permissions()
                                          : QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ReadGroup | QFileDevice::ReadOther);
    if (std::rename(QFile::encodeName(temp.fileName()).constData(), QFile::encodeName(target).constData()) != 0)
        throw WriteError{QStringLiteral("Az export fájl nem tehető a helyére: %1 (%2).")
                             .arg(QDir::toNativeSeparators(target), QString::fromLocal8Bit(std::strerror(errno)))};
    temp.setAutoRemove(false);
    // the new name itself on the disk
    const int directory = ::open(QFile::encodeName(QFileInfo(target).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    if (directory >= 0) {
        ::fsync(directory);
        ::close(directory);
    }
}

} // namespace

Exporter::Exporter(Database &db, const SystemSettings &settings) : m_db(db), m_settings(settings) {}

Outcome Exporter::run(const Request &request, const Progress &progress)
{
    ReadSnapshot snapshot(m_db);
    InvoiceReader invoices(m_db, request.type);
    const InvoiceReader::Scan selected = invoices.scan(request.selection);
    if (selected.count == 0)
        return {Outcome::Status::NoInvoice, 0, kNoInvoiceMessage};

    Problems problems;
    XmlOut issuerOut;
    InvoiceWriter(issuerOut, problems, request.type).issuerPart(readIssuer(m_db), m_settings);
    const QByteArray issuerBlock = issuerOut.take();

    const QFileInfo target(request.targetPath);
    exporttemp::removeLeftovers(target.absolutePath());
    QTemporaryFile temp(exporttemp::templateFor(target.absoluteFilePath()));
    try {
        if (!temp.open())
            throw WriteError{QStringLiteral("Az export fájl nem hozható létre a(z) %1 könyvtárban (%2).")
                                 .arg(QDir::toNativeSeparators(target.absolutePath()), temp.errorString())};
        // The check reads the file on other threads while it is being written.
        WrittenFileCheck check(temp.fileName(), kCheckPartBytes, checkingThreads());
        StopChecking stopOnFailure{check};
        RunProgress bar(progress, selected.count, check);

        XmlOut out(&temp, &check);
        InvoiceWriter writer(out, problems, request.type);
        writer.headerBlock(request.exportDate, selected.count, invoices.header(selected.firstRow),
                           invoices.header(selected.lastRow));
        check.headerEnds(out.bytesWritten(), int(out.linesWritten()));
        CustomerReader customers(m_db);
        invoices.forEachInvoice(request.selection, [&](qint64 rowid, const Header &h, const std::vector<Line> &lines) {
            bar.invoiceWritten(out.bytesWritten());
            check.invoiceBegins(out.bytesWritten(), out.linesWritten() + 1);
            Subject customerSubject{Subject::Kind::Customer, h.kod, h.avkod, {}};
            Party customer;
            if (std::optional<Party> found = customers.find(h.avkod)) {
                customer = *found;
                customerSubject.name = customer.nev;
            } else {
                customer = invoices.storedBuyer(rowid);
                customerSubject.kind = Subject::Kind::StoredBuyer;
            }
            writer.partiesPart(h, issuerBlock, customer, customerSubject);
            InvoiceSums sums;
            writer.linesPart(h, lines, sums);
            writer.financialPart(h, sums);
        });
        out.line("</szamlak>");
        out.finish();
        if (!problems.isEmpty())
            return {Outcome::Status::DataProblems, selected.count, problems.message()};
        check.finish(out.bytesWritten());
        stopOnFailure.release();
        std::future<SchemaReport> report = std::async(std::launch::async, [&check] { return check.result(); });
        while (report.wait_for(std::chrono::milliseconds(40)) != std::future_status::ready)
            bar.checking(out.bytesWritten());
        const SchemaReport checked = report.get();
        temp.close();
        if (!checked.valid)
            return {Outcome::Status::SchemaRejected, selected.count, rejectionMessage(checked, temp.fileName())};
        moveIntoPlace(temp, target.absoluteFilePath());
        bar.done();
    } catch (const WriteError &error) {
        return {Outcome::Status::WriteFailed, selected.count,
                error.message + QStringLiteral(" A korábbi export fájl változatlan maradt.")};
    }
    return {Outcome::Status::Done, selected.count, kDoneMessage};
}

} // namespace navexport
