#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

// What keeps the data from making a valid audit data file, gathered while it is written, and
// the names and lengths of the values the schema takes.
namespace navexport {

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
            return QStringLiteral("A(z) %1 számlán tárolt vevőadatok").arg(invoice);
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

inline const QString kStreetHint = QStringLiteral(
    "A közterület nevét az ügyfél adatai között a „Cim megnevezése ” mezőbe kell beírni, vagy a „Special” menü "
    "„Ügyfelek címadatainak feltöltése a NAV export cím adatmezőbe” parancsa tölti ki minden ügyfélnél a címből.");
inline const QString kIssuerHint =
    QStringLiteral("A számlakibocsátó adatai a „Special” menü „program működésének beállítása” pontjában javíthatók.");

// How to mend a problem of a subject; a missing street name has its own way.
inline QString hintFor(const Subject &s, bool streetName)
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

inline const ValueRule &ruleOf(const char *element)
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

} // namespace navexport
