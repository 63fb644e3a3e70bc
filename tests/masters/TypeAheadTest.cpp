/*
 * Checks typeahead::search and the narrowing helpers against a real ugyfelek table. search first
 * tries the text as a code prefix and then as a name prefix with exact case, each within its own
 * byte limit. On a match it moves the table's current row, which the test reads back through the
 * KOD field. narrowing::fieldFor maps a column caption to the field to filter on, and
 * narrowing::contains looks for a word anywhere in a value, folding case only for ASCII letters.
 */
#include "data/SqlTable.h"
#include "masters/TypeAhead.h"
#include "support/TempWorkDir.h"

#include <gtest/gtest.h>

TEST(TypeAhead, CodeFirstThenNameWithExactCase)
{
    TempWorkDir work;
    for (const auto &[code, name] : QList<QPair<QString, QString>>{{"00120", "Kovács és Társa"},
                                                                    {"00041", "Árpád Kft"},
                                                                    {"12000", "kovász pékség"}})
        work.db().exec(QStringLiteral("INSERT INTO ugyfelek (KOD, NEV1) VALUES (?, ?)"), {code, name});
    SqlTable customers(work.db(), QStringLiteral("ugyfelek"));
    customers.open();
    struct Case {
        QString text;
        typeahead::Match match;
        QString code;
    };
    // With code "00", the lowest matching code is 00041. "Kov" is not a code prefix but matches a
    // name with the same case.
    const QList<Case> cases = {
        {"00", typeahead::Match::Code, "00041"},
        {"12", typeahead::Match::Code, "12000"},
        {"Kov", typeahead::Match::Name, "00120"},
        {"kov", typeahead::Match::None, ""},                 // the first name found is "Kovács": case differs
        {"KOVÁ", typeahead::Match::None, ""},                // located, but the case differs
        {"Árpád", typeahead::Match::Name, "00041"},         // 6 bytes: past the code limit, within the name limit
        {"Kovács és", typeahead::Match::None, ""},           // 11 bytes: past the name limit
    };
    for (const Case &c : cases) {
        // The code limit is 5 bytes and the name limit 10, so a text longer than 5 bytes can only
        // match a name.
        const auto match = typeahead::search(customers, c.text, QStringLiteral("KOD"), QStringLiteral("NEV1"), 5, 10);
        EXPECT_EQ(match, c.match) << c.text.toStdString();
        // When nothing matches, the current row is left unchecked.
        if (match != typeahead::Match::None) {
            EXPECT_EQ(customers.text(QStringLiteral("KOD")), c.code) << c.text.toStdString();
        }
    }
    // Each accented letter counts two bytes: Á2 + r1 + p1 + á2 + d1 = 7.
    EXPECT_EQ(typeahead::byteLength(QStringLiteral("Árpád")), 7);
}

TEST(Narrowing, FieldsAndAsciiOnlyFolding)
{
    // The caption's name field is passed in and returned for "Megnevezés" and "név". The other
    // known captions map to fixed columns, and an unknown caption gives an empty field.
    EXPECT_EQ(narrowing::fieldFor(QStringLiteral("Megnevezés"), QStringLiteral("NEV1")), QStringLiteral("NEV1"));
    EXPECT_EQ(narrowing::fieldFor(QStringLiteral("név"), QStringLiteral("NEV")), QStringLiteral("NEV"));
    EXPECT_EQ(narrowing::fieldFor(QStringLiteral("Sorszám"), QStringLiteral("NEV")), QStringLiteral("KOD"));
    EXPECT_EQ(narrowing::fieldFor(QStringLiteral("Információ"), QStringLiteral("NEV")), QStringLiteral("INFORMACIO"));
    EXPECT_TRUE(narrowing::fieldFor(QStringLiteral("bármi"), QStringLiteral("NEV")).isEmpty());
    // ASCII letters are folded, so "kft" is found in "KFT". The word may sit anywhere in the
    // value, as "01" does in "a0012".
    EXPECT_TRUE(narrowing::contains(QStringLiteral("Alfa KFT"), QStringLiteral("kft")));
    EXPECT_TRUE(narrowing::contains(QStringLiteral("a0012"), QStringLiteral("01")));
    EXPECT_FALSE(narrowing::contains(QStringLiteral("ÁRVÍZ"), QStringLiteral("árvíz"))) << "accents compared as they are";
    // Lowering the word first is the only way to match accented capitals here.
    EXPECT_TRUE(narrowing::contains(QStringLiteral("árvíz"), QStringLiteral("ÁRVÍZ").toLower()));
}
