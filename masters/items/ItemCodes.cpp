/*
 * Finds the code for a new item. allocate continues the series of the greatest stored code and,
 * once that series is used up, searches the numeric codes from the start for a gap. The caller
 * supplies the taken test; CodeIndex answers it from the codes storedCodes reads from cikktorzs,
 * case-folded and sorted once. Messages are gathered in the result in the order they arise, for
 * the caller to show.
 */
#include "masters/items/ItemCodes.h"

#include "data/Database.h"
#include "data/Format.h"

#include <algorithm>

namespace itemcodes {

namespace {

constexpr int kNumberDigits = kCodeLength - 1;
const QString kSeriesLimit = QStringLiteral("9990");  // the series is searched up to this number
const QString kGapLimit = QStringLiteral("65000");    // the gap search goes up to this code

// An empty text is not a number, so a greatest code of one character or less gives NotANumber.
bool isNumber(const QString &text)
{
    if (text.isEmpty())
        return false;
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

} // namespace

QString upperLimitMessage()
{
    return QStringLiteral("Elérte a kódszámrendszer felső határát.\nLassú müködésű kódhézag keresés következik.");
}

QString noFreeCodeMessage()
{
    return QStringLiteral("Nincs lehetőség uj tétel felvitelére.\nKérjen tanácsot a program szerzőjétől.");
}

QString notANumberMessage(const QString &lastCode)
{
    return QStringLiteral("A legnagyobb cikkszám („%1”) 2–5. karaktere nem egész szám, ezért az új tétel "
                          "cikkszáma nem képezhető.\nÚj tétel nem került felvitelre; javítsa ki a hibás cikkszámot.")
        .arg(lastCode);
}

Allocation allocate(const std::optional<QString> &lastCode, const TakenCheck &taken)
{
    Allocation result;
    // With an empty table the series is "0" and the number after "0001" is tried first, so the
    // first code is "00002".
    QString series = QStringLiteral("0");
    QString lastNumber = QStringLiteral("0001");
    if (lastCode) {
        // Example: "A0017" gives series "A" and number "0017"; characters past the fifth are
        // ignored.
        series = lastCode->left(1);
        lastNumber = lastCode->mid(1, kNumberDigits);
    }
    if (!isNumber(lastNumber)) {
        result.outcome = Allocation::Outcome::NotANumber;
        result.messages << notANumberMessage(lastCode.value_or(QString()));
        return result;
    }

    int number = lastNumber.toInt() + 1;
    QString numberText = zeropad(number, kNumberDigits);
    QString candidate = series + numberText;
    // A fifth digit would make the code longer than the field: the series is used up then.
    auto fits = [&] { return numberText.size() <= kNumberDigits; };
    // Steps past taken codes, but the string comparison stops the stepping once the number reaches
    // "9990". Example: a last code of "A9999" gives "10000", which is five digits, so fits() is
    // false and the gap search follows at once.
    while (fits() && taken(candidate) && numberText < kSeriesLimit) {
        ++number;
        numberText = zeropad(number, kNumberDigits);
        candidate = series + numberText;
    }
    // Also reached when the loop stopped at the limit; the candidate is used only if it is free,
    // and the outcome stays Allocated.
    if (fits() && !taken(candidate)) {
        result.code = candidate;
        return result;
    }

    // The notice comes before the gap search, whether or not that search finds a code.
    result.messages << upperLimitMessage();
    int gap = 1;
    // Gap candidates are numeric, five digits, "00001" up to "65000", whatever the series was.
    candidate = zeropad(gap, kCodeLength);
    while (taken(candidate) && candidate < kGapLimit) {
        ++gap;
        candidate = zeropad(gap, kCodeLength);
    }
    // The loop also ends at the limit, so the last candidate is tested again: a free "65000" is
    // still used.
    if (taken(candidate)) {
        result.outcome = Allocation::Outcome::Exhausted;
        result.messages << noFreeCodeMessage();
        return result;
    }
    result.outcome = Allocation::Outcome::FromGap;
    result.code = candidate;
    return result;
}

CodeIndex::CodeIndex(const QStringList &codes)
{
    m_folded.reserve(size_t(codes.size()));
    for (const QString &code : codes)
        m_folded.push_back(code.toCaseFolded());
    std::sort(m_folded.begin(), m_folded.end());
}

bool CodeIndex::taken(const QString &candidate) const
{
    const QString folded = candidate.toCaseFolded();
    // Every code that begins with the candidate sorts at or after it, and any code between the
    // candidate and such a code begins with it too, so testing the first code not less than the
    // candidate is enough. Example: a stored "a0005" makes "A0005" taken.
    const auto it = std::lower_bound(m_folded.begin(), m_folded.end(), folded);
    return it != m_folded.end() && it->startsWith(folded);
}

QStringList storedCodes(Database &db)
{
    QStringList codes;
    // Null codes are left out; every other row adds its code, duplicates included.
    Statement select = db.prepare(QStringLiteral("SELECT KOD FROM cikktorzs WHERE KOD IS NOT NULL"));
    while (select.step())
        codes << select.columnText(0);
    return codes;
}

} // namespace itemcodes
