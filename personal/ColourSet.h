#pragma once

#include <QColor>
#include <QString>
#include <QVector>

#include <optional>

class Dataset;

// The nine screen colours kept in the table szinek. A colour is stored as its text form:
// a standard colour name ("clBlack", "clSilver", ...) or "$" and eight hexadecimal digits
// of 00, blue, green, red.
namespace colourset {

constexpr int kColourCount = 9;

QVector<QColor> defaults();
QString toText(const QColor &colour);
// A colour name, "$" and hexadecimal digits, or a decimal number; nothing on other text.
std::optional<QColor> fromText(const QString &text);
// The column of colour i (0-based): SZIN01 ... SZIN09.
QString columnName(int index);
// The standard colour names, in the order of the reference list.
QStringList standardNames();

// The nine colours of the table's current row, or the defaults when the table has no row.
QVector<QColor> load(Dataset &szinek);

// The nine texts converted, or the index of the first text that is not a colour.
struct Conversion {
    QVector<QColor> colours;
    int invalid = -1;
    bool ok() const { return invalid < 0; }
};
Conversion fromTexts(const QStringList &texts);

// Writes the text forms of the nine colours into the current row of the open table, or
// into a new row when it has none, and saves it.
void store(Dataset &szinek, const QVector<QColor> &colours);
// Deletes every row and stores the defaults in one new row; returns the defaults.
QVector<QColor> storeDefaults(Dataset &szinek);

} // namespace colourset
