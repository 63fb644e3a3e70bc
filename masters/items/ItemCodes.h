#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class Database;

// Allocation of the code of a new item. A code is five characters: a series character
// and a four-digit serial number (00017, A0005). The next code continues the series of
// the greatest code; a code counts as taken when a stored code begins with it, letter
// case ignored. When the series is used up, the numeric codes 00001 to 65000 are
// searched for a gap.
namespace itemcodes {

inline constexpr int kCodeLength = 5;

// "Elérte a kódszámrendszer felső határát." ... shown before the search for a gap.
QString upperLimitMessage();
// "Nincs lehetőség uj tétel felvitelére." ... shown when no free code is left.
QString noFreeCodeMessage();
// The message for a greatest code whose number part is not a number.
QString notANumberMessage(const QString &lastCode);

struct Allocation {
    enum class Outcome {
        Allocated,   // `code` is the next code of the series
        FromGap,     // the series was used up; `code` is the first free numeric code
        Exhausted,   // no free code: nothing may be added
        NotANumber,  // the greatest code's number part is not a number: nothing may be added
    };
    Outcome outcome = Outcome::Allocated;
    QString code;          // empty unless allocated
    QStringList messages;  // to show the user, in this order

    bool ok() const { return outcome == Outcome::Allocated || outcome == Outcome::FromGap; }
};

using TakenCheck = std::function<bool(const QString &candidate)>;

// `lastCode` is the code of the last item in code order, none for an empty table.
// The result is never longer than five characters.
Allocation allocate(const std::optional<QString> &lastCode, const TakenCheck &taken);

// Every stored item code (cikktorzs.KOD), in no particular order.
QStringList storedCodes(Database &db);

// The stored codes, for the "taken" check: a candidate is taken when some code begins
// with it, ignoring letter case. Looks up in logarithmic time.
class CodeIndex {
public:
    explicit CodeIndex(const QStringList &codes);
    bool taken(const QString &candidate) const;

private:
    std::vector<QString> m_folded; // sorted
};

} // namespace itemcodes
