/*
 * Implements the list windows' type-ahead, which locates a row and then accepts it only on an
 * exact, case-sensitive prefix, together with the narrowing helpers that pick a field from a
 * selector text and test for a word inside a value.
 */
#include "masters/TypeAhead.h"

#include "data/Dataset.h"

namespace typeahead {

int byteLength(const QString &text)
{
    // Example: "Á" is 2 bytes and "ÁB" is 3.
    return int(text.toUtf8().size());
}

bool searchField(Dataset &table, const QString &field, const QString &text)
{
    // Unlike search, this leaves the table ordered by the field.
    table.setOrder({field});
    return table.locate(field, text) && table.text(field).startsWith(text, Qt::CaseSensitive);
}

namespace {

// Locates as ordering by the field would, without changing the table's order.
bool searchInOrderOf(Dataset &table, const QString &field, const QString &text)
{
    return table.locateInOrderOf(field, text) && table.text(field).startsWith(text, Qt::CaseSensitive);
}

} // namespace

Match search(Dataset &table, const QString &text, const QString &codeField, const QString &nameField,
             int codeLimit, int nameLimit)
{
    const int length = byteLength(text);
    // Example: with codeLimit 5, "ÉVA12" is 6 bytes, so only the name is tried.
    if (length <= codeLimit && searchInOrderOf(table, codeField, text))
        return Match::Code;
    if (length <= nameLimit && searchInOrderOf(table, nameField, text))
        return Match::Name;
    return Match::None;
}

} // namespace typeahead

namespace narrowing {

QString fieldFor(const QString &selectorText, const QString &nameField)
{
    if (selectorText == QStringLiteral("Megnevezés") || selectorText == QStringLiteral("név"))
        return nameField;
    if (selectorText == QStringLiteral("Sorszám"))
        return QStringLiteral("KOD");
    if (selectorText == QStringLiteral("Információ"))
        return QStringLiteral("INFORMACIO");
    // An empty field name means no narrowing.
    return {};
}

bool contains(const QString &value, const QString &word)
{
    return Dataset::containsWord(value, word);
}

} // namespace narrowing
