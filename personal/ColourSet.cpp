/*
 * Converts the nine screen colours between QColor and the text kept in each SZINnn column of
 * szinek, and reads and writes that one row. Colours pass between the two forms as 24-bit values
 * in 00BBGGRR order. toText prefers a name from kNamed and falls back to "$" and hexadecimal
 * digits. fromText accepts a name, "$" hex or a decimal number. load and fromTexts turn texts into
 * colours, and store and storeDefaults write them back through the Dataset's append, edit and post
 * calls.
 */
#include "personal/ColourSet.h"

#include "data/Dataset.h"

#include <QStringList>

namespace colourset {

namespace {

struct NamedColour {
    const char *name;
    quint32 bgr; // 00BBGGRR
};

constexpr NamedColour kNamed[] = {
    {"clBlack", 0x000000},  {"clMaroon", 0x000080}, {"clGreen", 0x008000},     {"clOlive", 0x008080},
    {"clNavy", 0x800000},   {"clPurple", 0x800080}, {"clTeal", 0x808000},      {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0}, {"clRed", 0x0000FF},    {"clLime", 0x00FF00},      {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},   {"clFuchsia", 0xFF00FF}, {"clAqua", 0xFFFF00},     {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0}, {"clSkyBlue", 0xF0CAA6}, {"clCream", 0xF0FBFF}, {"clMedGray", 0xA4A0A0},
};

// Example: 0x00123456 gives red 0x56, green 0x34 and blue 0x12, and the masks ignore any top byte.
QColor fromBgr(quint32 bgr)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

quint32 toBgr(const QColor &colour)
{
    return quint32(colour.red()) | (quint32(colour.green()) << 8) | (quint32(colour.blue()) << 16);
}

} // namespace

QVector<QColor> defaults()
{
    return {QColor(0x3D, 0x5E, 0x81), QColor(0x3E, 0x68, 0x94), QColor(0xC0, 0xC0, 0xC0),
            QColor(0xFF, 0xFF, 0xFF), QColor(0x00, 0x00, 0x00), QColor(0xCF, 0xCF, 0xCF),
            QColor(0xFF, 0xFF, 0xFF), QColor(0x00, 0x00, 0x00), QColor(0x00, 0x00, 0xFF)};
}

QString toText(const QColor &colour)
{
    const quint32 bgr = toBgr(colour);
    for (const NamedColour &named : kNamed) {
        if (named.bgr == bgr)
            return QLatin1String(named.name);
    }
    // A colour not in kNamed, with red 0x56, green 0x34 and blue 0x12, becomes 0x123456 and so
    // "$00123456".
    return QStringLiteral("$%1").arg(bgr, 8, 16, QLatin1Char('0')).toUpper();
}

std::optional<QColor> fromText(const QString &text)
{
    const QString t = text.trimmed();
    for (const NamedColour &named : kNamed) {
        if (t.compare(QLatin1String(named.name), Qt::CaseInsensitive) == 0)
            return fromBgr(named.bgr);
    }
    bool ok = false;
    // Empty text, a lone "$", stray characters or a value beyond 32 bits leave ok false. The top
    // byte of a valid value is masked away, so "$FF000000" reads as black.
    const quint32 value = t.startsWith(QLatin1Char('$')) ? t.mid(1).toUInt(&ok, 16) : t.toUInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return fromBgr(value & 0xFFFFFF);
}

QString columnName(int index)
{
    return QStringLiteral("SZIN%1").arg(index + 1, 2, 10, QLatin1Char('0'));
}

QStringList standardNames()
{
    QStringList names;
    for (const NamedColour &named : kNamed)
        names << QLatin1String(named.name);
    return names;
}

QVector<QColor> load(Dataset &szinek)
{
    if (szinek.isEmpty())
        return defaults();
    QVector<QColor> colours = defaults();
    for (int i = 0; i < kColourCount; ++i) {
        // A column whose text is not a colour keeps its default, so one bad cell does not spoil
        // the others.
        if (const auto colour = fromText(szinek.text(columnName(i))))
            colours[i] = *colour;
    }
    return colours;
}

Conversion fromTexts(const QStringList &texts)
{
    Conversion result;
    for (int i = 0; i < kColourCount; ++i) {
        // texts.value gives an empty string past the end of the list, so a list shorter than nine
        // fails at its own length, and the failure returns no colours.
        const auto colour = fromText(texts.value(i));
        if (!colour)
            return {{}, i};
        result.colours << *colour;
    }
    return result;
}

void store(Dataset &szinek, const QVector<QColor> &colours)
{
    // colours must hold at least nine entries. An edit already open is reused rather than started
    // again.
    if (szinek.isEmpty())
        szinek.append();
    else if (!szinek.isEditing())
        szinek.edit();
    for (int i = 0; i < kColourCount; ++i)
        szinek.setValue(columnName(i), toText(colours.at(i)));
    szinek.post();
}

QVector<QColor> storeDefaults(Dataset &szinek)
{
    // Any pending edit is dropped first so that the loop deletes stored rows. store then appends
    // the single new row, because the table is empty by then.
    szinek.cancel();
    szinek.first();
    while (!szinek.isEmpty())
        szinek.remove();
    const QVector<QColor> colours = defaults();
    store(szinek, colours);
    return colours;
}

} // namespace colourset
