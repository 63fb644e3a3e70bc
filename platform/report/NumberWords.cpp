/*
 * Writes whole numbers and two-decimal amounts in Hungarian words. numberInWords splits the number
 * into groups of three digits from the lowest. It spells each group with belowThousand and adds
 * the group's name ("ezer", "millió", …). amountInWords reuses it for the whole part and for the
 * hundredths.
 */
#include "platform/report/NumberWords.h"

#include <QStringList>

namespace {

// 1..999; `final` is true when nothing follows (then 2 is "kettő", else "két").
QString belowThousand(int n, bool final)
{
    // Index 2 holds "két", the form used before another word; the final "kettő" is chosen
    // separately.
    static const char *const ones[] = {"", "egy", "két", "három", "négy", "öt", "hat", "hét", "nyolc", "kilenc"};
    static const char *const tensAlone[] = {"", "tíz", "húsz", "harminc", "negyven", "ötven", "hatvan", "hetven", "nyolcvan", "kilencven"};
    static const char *const tensJoined[] = {"", "tizen", "huszon", "harminc", "negyven", "ötven", "hatvan", "hetven", "nyolcvan", "kilencven"};
    QString text;
    // For 750: hundreds 7, tens 5, units 0, giving "hétszáz" + "ötven".
    const int hundreds = n / 100, tens = n / 10 % 10, units = n % 10;
    // One hundred is "száz", not "egyszáz".
    if (hundreds > 0)
        text += QString::fromUtf8(hundreds == 1 ? "" : ones[hundreds]) + QStringLiteral("száz");
    if (tens > 0)
        text += QString::fromUtf8(units > 0 ? tensJoined[tens] : tensAlone[tens]);
    if (units > 0)
        text += units == 2 && final ? QStringLiteral("kettő") : QString::fromUtf8(ones[units]);
    return text;
}

} // namespace

QString numberInWords(qint64 number)
{
    // Zero is the only case where no group is written, so it is handled first.
    if (number == 0)
        return QStringLiteral("nulla");
    if (number < 0)
        return QStringLiteral("mínusz ") + numberInWords(-number);
    static const char *const groupNames[] = {"", "ezer", "millió", "milliárd", "billió", "billiárd", "trillió"};
    QStringList groups; // from the highest
    int index = 0;
    qint64 rest = number;
    while (rest > 0) {
        const int group = int(rest % 1000);
        rest /= 1000;
        if (group > 0) {
            const bool final = index == 0;
            // From 1000 to 1999 the thousand group is written "ezer" alone: 1500 gives
            // "ezerötszáz". 2000 gives "két" + "ezer", because a non-final group takes the "két"
            // form.
            QString text = (index == 1 && group == 1 && number < 2000) ? QString() : belowThousand(group, final);
            groups.prepend(text + QString::fromUtf8(groupNames[index]));
        }
        ++index;
    }
    // For 13750 the groups are "tizenháromezer" and "hétszázötven", joined with a hyphen. At 2000
    // or below they are joined without one.
    return groups.join(number > 2000 ? QStringLiteral("-") : QString());
}

QString amountInWords(double amount)
{
    // The same rounding as the printed figure: two decimals of the shortest decimal form.
    QString figure = QString::number(amount, 'f', 2);
    const bool negative = figure.startsWith(QLatin1Char('-'));
    if (negative)
        figure.remove(0, 1);
    const qint64 whole = figure.section(QLatin1Char('.'), 0, 0).toLongLong();
    const qint64 hundredths = figure.section(QLatin1Char('.'), 1, 1).toLongLong();
    // An amount that rounds to 0.00, even from a negative value such as -0.001 ("-0.00"), gives
    // "nulla" without a sign.
    if (whole == 0 && hundredths == 0)
        return numberInWords(0);
    QString words = numberInWords(whole);
    if (hundredths > 0)
        words += QStringLiteral(" egész ") + numberInWords(hundredths) + QStringLiteral(" század");
    return negative ? QStringLiteral("mínusz ") + words : words;
}
