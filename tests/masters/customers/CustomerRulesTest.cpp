/*
 * Tests the customer rules that need no window: proposing the next five-digit customer code from
 * the stored codes, reading those codes from the database, joining the address elements into one
 * line, and deciding when an address is incomplete, with the two wordings of that warning. Each
 * test passes plain values to a free function and compares the result.
 * StoredCodesIgnoreMissingOnes is the exception and goes through a temporary working database.
 */
#include "masters/customers/CustomerRules.h"
#include "support/TempWorkDir.h"

#include <gtest/gtest.h>

using namespace customers;

TEST(CustomerCode, NextCodeFromTheStoredCodes)
{
    QStringList allButOne;
    // Every five-digit code except 04711 is present, including 99999, so the proposal has to wrap
    // round and find that single gap.
    for (int n = 1; n <= 99999; ++n) {
        if (n != 4711)
            allButOne << QStringLiteral("%1").arg(n, 5, 10, QLatin1Char('0'));
    }
    struct Case {
        const char *what;
        QStringList codes;
        QString expected;
    };
    // Each case gives the stored codes and the expected proposal. Normally this is the highest
    // numeric value plus one, padded to five digits, so "9" and "00041" give 00042. Blank codes
    // count as none. Once 99999 is used, the lowest free number is taken instead, which gives
    // 00003 in the wrap-round case.
    const QList<Case> cases = {
        {"empty table", {}, "00001"},
        {"only empty codes", {"", "  "}, "00001"},
        {"after 00041", {"00003", "00041", "00012"}, "00042"},
        {"highest by value, not by text", {"9", "00041"}, "00042"},
        {"a code in the middle that is no number is passed over", {"00007", "0A001", "10000"}, "10001"},
        {"after 99999 the lowest free code", {"99999", "00001", "00002", "00004"}, "00003"},
        {"99999 alone", {"99999"}, "00001"},
        {"almost full", allButOne, "04711"},
    };
    for (const Case &c : cases) {
        const CodeProposal proposal = nextCode(c.codes);
        EXPECT_TRUE(proposal.ok()) << c.what << ": " << proposal.problem.toStdString();
        EXPECT_EQ(proposal.code, c.expected) << c.what;
    }

    // Once 99999 is reached, allocating again and again never repeats a code.
    QStringList codes = {"99999", "00001"};
    // The test starts from 99999 and 00001 and adds each proposal to the stored codes, so the
    // proposals must come out as successive free numbers, each of full width.
    for (int i = 0; i < 5; ++i) {
        const CodeProposal proposal = nextCode(codes);
        ASSERT_TRUE(proposal.ok());
        ASSERT_FALSE(codes.contains(proposal.code)) << proposal.code.toStdString();
        EXPECT_EQ(proposal.code.size(), kCodeWidth);
        codes << proposal.code;
    }
}

TEST(CustomerCode, NoCodeWhenTheLastIsNoNumberOrAllAreUsed)
{
    // A non-numeric code such as ABC12 stops the proposal and is named in the problem text, unlike
    // the 0A001 case above. A negative number is refused as well.
    const CodeProposal textual = nextCode({"00041", "ABC12"});
    EXPECT_FALSE(textual.ok());
    EXPECT_TRUE(textual.code.isEmpty());
    EXPECT_TRUE(textual.problem.contains(QStringLiteral("ABC12"))) << textual.problem.toStdString();
    EXPECT_FALSE(nextCode({"-5"}).ok());

    QStringList all;
    for (int n = 1; n <= 99999; ++n)
        all << QStringLiteral("%1").arg(n, 5, 10, QLatin1Char('0'));
    // With all 99999 codes taken there is no gap left, so the proposal fails with the "used up"
    // problem.
    const CodeProposal full = nextCode(all);
    EXPECT_FALSE(full.ok());
    EXPECT_TRUE(full.problem.startsWith(QStringLiteral("Elfogyott"))) << full.problem.toStdString();
}

TEST(CustomerCode, StoredCodesIgnoreMissingOnes)
{
    TempWorkDir work;
    work.db().exec(QStringLiteral("INSERT INTO ugyfelek (KOD, NEV1) VALUES ('00002', 'A'), (NULL, 'B'), ('00010', 'C')"));
    // The NULL code of customer B must not appear among the returned codes.
    QStringList codes = storedCodes(work.db());
    // The order of the returned codes is not under test, so they are sorted before the comparison.
    codes.sort();
    EXPECT_EQ(codes, (QStringList{"00002", "00010"}));
}

TEST(CustomerAddress, JoinedIntoOneLine)
{
    struct Case {
        AddressParts parts;
        QString expected;
    };
    // The eight parts are, in order: district, street name, street kind, house number, building,
    // staircase, floor and door. District, building, staircase, floor and door get an abbreviation
    // after them. An empty part is dropped together with its abbreviation, as the "7 aj." case
    // shows.
    const QList<Case> cases = {
        {{"XIII", "Váci", "út", "12", "A", "2", "3", "4"}, "XIII ker. Váci út 12 A ép. 2 lph. 3 em. 4 aj."},
        {{"", "Fő", "utca", "1", "", "", "", ""}, "Fő utca 1"},
        {{"", "Fő", "", "", "", "", "", ""}, "Fő"},
        {{"", "", "", "", "", "", "", ""}, ""},
        {{"", "", "", "", "", "", "", "7"}, "7 aj."},
        // Elements padded with blanks (as fixed-width files give them) keep single blanks.
        {{"", "Fő      ", "utca ", " 1", "", "", "", ""}, "Fő utca 1"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(joinAddress(c.parts), c.expected) << c.expected.toStdString();
}

TEST(CustomerAddress, IncompleteAddressAndItsTwoWordings)
{
    EXPECT_FALSE(addressIncomplete("1132", "Budapest", "Váci út 12", "Váci"));
    // Each of the four values is required, and a value made only of blanks, as in the next case,
    // counts as missing.
    EXPECT_TRUE(addressIncomplete("", "Budapest", "Váci út 12", "Váci"));
    EXPECT_TRUE(addressIncomplete("1132", " ", "Váci út 12", "Váci"));
    EXPECT_TRUE(addressIncomplete("1132", "Budapest", "", "Váci"));
    EXPECT_TRUE(addressIncomplete("1132", "Budapest", "Váci út 12", ""));

    // Both wordings are four lines joined by newlines, and the checks below show that they differ
    // only in their second line.
    const QStringList check = addressWarning(Wording::Check).split(QLatin1Char('\n'));
    const QStringList editor = addressWarning(Wording::Editor).split(QLatin1Char('\n'));
    ASSERT_EQ(check.size(), 4);
    ASSERT_EQ(editor.size(), 4);
    EXPECT_EQ(check[0], QStringLiteral("Hiányos az ügyfél címadata."));
    EXPECT_EQ(check[1], QStringLiteral("Kötelezően kitöltendő az irányítószám,a település neve és a cím."));
    EXPECT_EQ(editor[1], QStringLiteral("Kötelezően kitöltendő az irányítószám,a telepulés neve és a cím."));
    EXPECT_EQ(check[2], QStringLiteral("Ha másképp nem megy, a cimnév mezőnek tartalmaznia kell a teljes cím tartalmat."));
    EXPECT_EQ(check[3], QStringLiteral("A NAV elfogadja, de kéri törekedjenek a korrekt bontásra."));
    EXPECT_EQ(editor[0], check[0]);
    EXPECT_EQ(editor[2], check[2]);
    EXPECT_EQ(editor[3], check[3]);
}
