/*
 * Tests item code allocation. allocate takes the last code, if any, and a predicate that says
 * whether a candidate is taken. It returns an outcome, the code and any messages for the user.
 * Within a series the leading character is kept and the four digits after it are counted up. When
 * the series runs out, a free numeric code is searched from 00001 up to 65000. CodeIndex supplies
 * the taken predicate from a list of stored codes.
 */
#include "masters/items/ItemCodes.h"

#include <QSet>
#include <gtest/gtest.h>

using itemcodes::Allocation;

namespace {

// Builds the index once and lets the allocation query it through a lambda, the way a caller with
// stored codes would.
Allocation allocateWith(const std::optional<QString> &last, const QStringList &stored)
{
    const itemcodes::CodeIndex index(stored);
    return itemcodes::allocate(last, [&index](const QString &c) { return index.taken(c); });
}

} // namespace

TEST(ItemCodes, NextCodeOfTheSeries)
{
    struct Case {
        std::optional<QString> last;
        QStringList stored;
        QString expected;
    };
    // "A0005" keeps its series letter and counts 0005 up to 0006. With a0006 and A0007 taken, the
    // candidate is stepped on to A0008.
    const QList<Case> cases = {
        {std::nullopt, {}, "00002"},                          // an empty table starts at 00002
        {"00017", {"00017", "00003"}, "00018"},
        {"A0005", {"A0005"}, "A0006"},                        // the series character stays
        {"A0005", {"A0005", "a0006", "A0007"}, "A0008"},      // taken numbers are stepped over, any case
        {"0001", {"0001"}, "00002"},                          // a short code still gives five characters
        {"09989", {"09989"}, "09990"},                        // the last number of the series search
        {"09995", {"09995"}, "09996"},
    };
    for (const Case &c : cases) {
        const Allocation a = allocateWith(c.last, c.stored);
        EXPECT_EQ(a.outcome, Allocation::Outcome::Allocated) << c.expected.toStdString();
        EXPECT_EQ(a.code, c.expected);
        EXPECT_TRUE(a.messages.isEmpty());
    }
}

TEST(ItemCodes, UsedUpSeriesSearchesAGapAndNeverGivesSixCharacters)
{
    // 09999 + 1 would be 010000: the series counts as used up, a free numeric code is searched.
    Allocation a = allocateWith(QStringLiteral("09999"), {"00001", "00002", "09999"});
    EXPECT_EQ(a.outcome, Allocation::Outcome::FromGap);
    EXPECT_EQ(a.code, QStringLiteral("00003"));
    EXPECT_EQ(a.messages, QStringList{itemcodes::upperLimitMessage()});

    // Numbers taken up to 9990 in the series: the gap search starts from 00001.
    QStringList stored;
    for (int n = 18; n <= 9990; ++n)
        stored << QStringLiteral("B%1").arg(n, 4, 10, QLatin1Char('0'));
    a = allocateWith(QStringLiteral("B0017"), stored + QStringList{"B0017"});
    EXPECT_EQ(a.outcome, Allocation::Outcome::FromGap);
    EXPECT_EQ(a.code, QStringLiteral("00001"));

    // A taken number above 9990 is not stepped over either.
    a = allocateWith(QStringLiteral("09995"), {"09995", "09996"});
    EXPECT_EQ(a.outcome, Allocation::Outcome::FromGap);
    EXPECT_EQ(a.code, QStringLiteral("00001"));

    // Even when the series cannot grow, the allocated code must stay within kCodeLength
    // characters.
    for (const QString &last : {QStringLiteral("09999"), QStringLiteral("Z9999"), QStringLiteral("99999")}) {
        const Allocation b = allocateWith(last, {});
        EXPECT_LE(b.code.size(), itemcodes::kCodeLength) << last.toStdString();
    }
}

TEST(ItemCodes, NoFreeCodeAndNonNumericLastCode)
{
    // A predicate that calls every code taken leaves the gap search with nothing. Both the
    // upper-limit message and the no-free-code message come back, in that order.
    const Allocation full = itemcodes::allocate(QStringLiteral("09999"), [](const QString &) { return true; });
    EXPECT_EQ(full.outcome, Allocation::Outcome::Exhausted);
    EXPECT_TRUE(full.code.isEmpty());
    EXPECT_EQ(full.messages, (QStringList{itemcodes::upperLimitMessage(), itemcodes::noFreeCodeMessage()}));

    // The gap search stops at 65000 inclusive.
    QStringList checked;
    // The predicate records each candidate and always answers taken, so the gap search runs to its
    // end and the last recorded code shows where it stops.
    itemcodes::allocate(QStringLiteral("09999"), [&checked](const QString &c) {
        checked << c;
        return true;
    });
    EXPECT_EQ(checked.last(), QStringLiteral("65000"));

    // Each of these last codes has something other than digits where the counting needs digits.
    // The single message must quote the code between „ and ” marks.
    for (const QString &last : {QStringLiteral("ABCDE"), QStringLiteral("0-001"), QStringLiteral("0 12"),
                                QStringLiteral("A"), QString()}) {
        const Allocation bad = allocateWith(last, {last});
        EXPECT_EQ(bad.outcome, Allocation::Outcome::NotANumber) << last.toStdString();
        EXPECT_FALSE(bad.ok());
        EXPECT_TRUE(bad.code.isEmpty());
        ASSERT_EQ(bad.messages.size(), 1);
        EXPECT_TRUE(bad.messages.first().contains(QStringLiteral("„%1”").arg(last)));
    }
}

TEST(ItemCodes, TakenMeansAStoredCodeBeginsWithTheCandidate)
{
    // A candidate counts as taken when a stored code starts with it, regardless of letter case. So
    // "0012" is taken by 00120, while "00011" is not, because no stored code starts with it.
    const itemcodes::CodeIndex index({"A0006", "0001", "00120"});
    EXPECT_TRUE(index.taken(QStringLiteral("a0006")));
    EXPECT_TRUE(index.taken(QStringLiteral("0001")));
    EXPECT_TRUE(index.taken(QStringLiteral("0012")));
    EXPECT_FALSE(index.taken(QStringLiteral("00011")));
    EXPECT_FALSE(index.taken(QStringLiteral("A0007")));
}
