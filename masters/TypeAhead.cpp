#include "masters/TypeAhead.h"

#include "data/Dataset.h"

namespace typeahead {

int byteLength(const QString &text)
{
    return int(text.toUtf8().size());
}

bool searchField(Dataset &table, const QString &field, const QString &text)
{
    table.setOrder({field});
    return table.locate(field, text) && table.text(field).startsWith(text, Qt::CaseSensitive);
}

Match search(Dataset &table, const QString &text, const QString &codeField, const QString &nameField,
             int codeLimit, int nameLimit)
{
    const int length = byteLength(text);
    table.setOrder({codeField});
    if (length <= codeLimit && searchField(table, codeField, text))
        return Match::Code;
    table.setOrder({nameField});
    if (length <= nameLimit && searchField(table, nameField, text))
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
    return {};
}

namespace {

QString upperAsciiOnly(const QString &text)
{
    QString result = text;
    for (QChar &c : result) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    }
    return result;
}

} // namespace

bool contains(const QString &value, const QString &word)
{
    return upperAsciiOnly(value).contains(upperAsciiOnly(word), Qt::CaseSensitive);
}

} // namespace narrowing
