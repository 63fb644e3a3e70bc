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
// The nine colours of the table's current row, or the defaults when the table has no row.
QVector<QColor> load(Dataset &szinek);

} // namespace colourset
