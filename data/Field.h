#pragma once

#include <QDate>
#include <QString>
#include <QVariant>
#include <QVector>

#include <optional>

// How a column's values are read and written; decided by the declared column type.
enum class FieldKind { Text, Integer, Float, Boolean, Date, DateTime, Memo, Blob };

struct FieldDef {
    QString name;
    FieldKind kind = FieldKind::Text;
    int size = 0;              // Text: at most this many characters (0: unlimited)
    int decimals = 0;          // dBase numeric fields
    bool calculated = false;   // computed when a row is read, never stored
    QString displayFormat = {}; // "#,##0.00" style for numbers, empty for the default
};

using Row = QVector<QVariant>;

namespace storage {

// Kind of a column from its declared SQL type ("VARCHAR(40)", "BOOLEAN", "DATETIME", ...).
FieldDef fieldFromDeclaredType(const QString &name, const QString &declaredType);

// The stored form of a value: "Y"/"N" for flags, "yyyy-mm-dd" for dates,
// "yyyy-mm-dd hh:mm:ss" for date-times, text cut to the field's length.
QVariant toStored(const FieldDef &field, const QVariant &value);

// A stored value read back into the field's kind. Flags accept Y, YES, T, TRUE
// (any case) and non-zero numbers as true.
QVariant fromStored(const FieldDef &field, const QVariant &stored);

// Any value a window may hand over (text typed by the user, a number, a date) made into
// the field's kind; empty text gives a null value, text that is not a value of the
// field's kind gives nothing.
std::optional<QVariant> convert(const FieldDef &field, const QVariant &value);

// As convert(), but text that does not convert is refused with a UserError naming the field.
QVariant coerce(const FieldDef &field, const QVariant &value);

bool flagFromText(const QString &text);

// A stored date, "yyyy-mm-dd" (also "yyyy.mm.dd" or "yyyy/mm/dd", a time after it
// ignored), read back; invalid on anything else.
QDate dateFromText(QStringView text);

} // namespace storage
