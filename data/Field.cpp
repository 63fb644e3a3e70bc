/*
 * Converts values between the forms a window hands over, the field's own kind, and the stored text
 * or number in the database. It also derives a field's kind from its declared SQL type. convert()
 * is the core: it returns a null value for empty input and nothing for text that is not of the
 * field's kind. coerce() turns that nothing into a UserError, and toStored() writes coerced values
 * in fixed textual forms. fromStored() reads them back without refusing anything, giving null
 * where text does not parse.
 */
#include "data/Field.h"

#include "data/UserError.h"
#include "data/Format.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>

namespace storage {

FieldDef fieldFromDeclaredType(const QString &name, const QString &declaredType)
{
    FieldDef field;
    field.name = name;
    // Matching is case-insensitive and ignores surrounding blanks, e.g. " varchar(40) " is read as
    // "VARCHAR(40)".
    const QString type = declaredType.trimmed().toUpper();
    static const QRegularExpression sized(QStringLiteral("^(?:N?VAR)?CHAR(?:ACTER)?\\s*\\(\\s*(\\d+)"));
    if (type.startsWith(QLatin1String("BOOL"))) {
        field.kind = FieldKind::Boolean;
    } else if (type.startsWith(QLatin1String("DATETIME")) || type.startsWith(QLatin1String("TIMESTAMP"))) {
        field.kind = FieldKind::DateTime;
    } else if (type.startsWith(QLatin1String("DATE"))) {
        field.kind = FieldKind::Date;
    } else if (type == QLatin1String("TEXT") || type.startsWith(QLatin1String("MEMO"))
               || type.startsWith(QLatin1String("CLOB"))) {
        field.kind = FieldKind::Memo;
    } else if (type.startsWith(QLatin1String("BLOB"))) {
        field.kind = FieldKind::Blob;
    } else if (const auto match = sized.match(type); match.hasMatch()) {
        field.kind = FieldKind::Text;
        field.size = match.captured(1).toInt();
    } else if (type.contains(QLatin1String("INT"))) {
        field.kind = FieldKind::Integer;
    } else if (type.startsWith(QLatin1String("FLOAT")) || type.startsWith(QLatin1String("REAL"))
               || type.startsWith(QLatin1String("DOUB")) || type.startsWith(QLatin1String("NUMERIC"))
               || type.startsWith(QLatin1String("DECIMAL"))) {
        field.kind = FieldKind::Float;
    } else {
        // Unknown or empty types fall back to Text with size 0, meaning unlimited.
        field.kind = FieldKind::Text;
    }
    return field;
}

bool flagFromText(const QString &text)
{
    const QString t = text.trimmed().toUpper();
    if (t == QLatin1String("Y") || t == QLatin1String("YES") || t == QLatin1String("T")
        || t == QLatin1String("TRUE"))
        return true;
    // Any other text counts as true only if it is a non-zero number, e.g. "1" or "-2.5". "0",
    // "0.0", "" and "no" give false.
    bool isNumber = false;
    const double number = t.toDouble(&isNumber);
    return isNumber && number != 0.0;
}

namespace {

// Reads "yyyy-mm-dd" by its fixed positions: the stored form, read for every date shown.
QDate storedDate(QStringView t)
{
    if (t.size() < 10 || t.at(4) != QLatin1Char('-') || t.at(7) != QLatin1Char('-'))
        return {};
    const auto digits = [&](int from, int count) {
        int value = 0;
        for (int i = from; i < from + count; ++i) {
            const char16_t c = t.at(i).unicode();
            if (c < u'0' || c > u'9')
                return -1;
            value = value * 10 + (c - u'0');
        }
        return value;
    };
    // Fast path: all ten positions hold plain digits. QDate rejects impossible values such as
    // month 13, giving an invalid date.
    if (const int year = digits(0, 4), month = digits(5, 2), day = digits(8, 2); year >= 0 && month >= 0 && day >= 0)
        return QDate(year, month, day);
    // anything but plain digits (a sign, a blank) as the general number reading takes it
    bool okYear = false, okMonth = false, okDay = false;
    const int year = t.mid(0, 4).toInt(&okYear);
    const int month = t.mid(5, 2).toInt(&okMonth);
    const int day = t.mid(8, 2).toInt(&okDay);
    return okYear && okMonth && okDay ? QDate(year, month, day) : QDate();
}

// Reads a date-time from stored or typed text. The first branch handles exactly "yyyy-mm-dd
// hh:mm:ss" by position. Then several formats are tried on the first 19 characters. Last, a date
// alone is read and given midnight.
QDateTime dateTimeFromText(const QString &text)
{
    if (text.size() == 19 && text.at(10) == QLatin1Char(' ') && text.at(13) == QLatin1Char(':')) {
        const QDate date = storedDate(text);
        bool okH = false, okM = false, okS = false;
        const QTime time(QStringView(text).mid(11, 2).toInt(&okH), QStringView(text).mid(14, 2).toInt(&okM),
                         QStringView(text).mid(17, 2).toInt(&okS));
        if (date.isValid() && time.isValid() && okH && okM && okS)
            return QDateTime(date, time);
    }
    const QString t = text.trimmed();
    for (const char *format : {"yyyy-MM-dd hh:mm:ss", "yyyy-MM-ddThh:mm:ss", "yyyy.MM.dd hh:mm:ss",
                               "yyyy-MM-dd hh:mm", "yyyy.MM.dd hh:mm"}) {
        const QDateTime value = QDateTime::fromString(t.left(19), QLatin1String(format));
        if (value.isValid())
            return value;
    }
    const QDate date = dateFromText(t);
    return date.isValid() ? QDateTime(date, QTime(0, 0)) : QDateTime();
}

bool isTextual(const QVariant &value)
{
    return value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray;
}

} // namespace

QDate dateFromText(QStringView text)
{
    // The fast reading counts only if nothing but a blank follows the date. "2016-03-15T10:00"
    // falls to the format loop, whose first ten characters still read as a date.
    if (const QDate fast = storedDate(text); fast.isValid() && (text.size() == 10 || text.at(10) == QLatin1Char(' ')))
        return fast;
    const QString t = text.trimmed().toString();
    for (const char *format : {"yyyy-MM-dd", "yyyy.MM.dd", "yyyy/MM/dd"}) {
        const QDate date = QDate::fromString(t.left(10), QLatin1String(format));
        if (date.isValid())
            return date;
    }
    return {};
}

std::optional<QVariant> convert(const FieldDef &field, const QVariant &value)
{
    // An empty result here is an engaged optional holding a null value, which callers keep apart
    // from std::nullopt, meaning refusal.
    if (!value.isValid() || value.isNull())
        return QVariant();
    const bool numberOrDate = field.kind == FieldKind::Integer || field.kind == FieldKind::Float
                              || field.kind == FieldKind::Date || field.kind == FieldKind::DateTime;
    // Blank text for a number or date field is taken as no value rather than refused.
    if (numberOrDate && isTextual(value) && value.toString().trimmed().isEmpty())
        return QVariant();
    switch (field.kind) {
    case FieldKind::Text:
    case FieldKind::Memo:
        // A date put into a text field is written in the dotted display form, e.g. "2016.03.15".
        if (value.typeId() == QMetaType::QDate)
            return formatDate(value.toDate());
        return value.toString();
    case FieldKind::Blob:
        return value.typeId() == QMetaType::QByteArray ? value.toByteArray() : value.toString().toUtf8();
    case FieldKind::Integer: {
        if (isTextual(value)) {
            bool ok = false;
            // Whole-number text is read exactly first. Otherwise parseNumber accepts a decimal
            // comma and the result is truncated toward zero, e.g. "12,7" gives 12.
            const qint64 number = value.toString().trimmed().toLongLong(&ok);
            if (ok)
                return number;
            const double real = parseNumber(value.toString(), &ok);
            return ok ? std::optional<QVariant>(qint64(real)) : std::nullopt;
        }
        // Double values are truncated as well, e.g. 3.9 gives 3. Other types go through QVariant's
        // integer conversion.
        return value.typeId() == QMetaType::Double ? QVariant(qint64(value.toDouble())) : QVariant(value.toLongLong());
    }
    case FieldKind::Float: {
        if (isTextual(value)) {
            bool ok = false;
            const double number = parseNumber(value.toString(), &ok);
            return ok ? std::optional<QVariant>(number) : std::nullopt;
        }
        return value.toDouble();
    }
    case FieldKind::Boolean:
        if (value.typeId() == QMetaType::Bool)
            return value.toBool();
        if (isTextual(value))
            return flagFromText(value.toString());
        // Non-text, non-bool values such as numbers are true when non-zero.
        return value.toDouble() != 0.0;
    case FieldKind::Date:
        if (value.typeId() == QMetaType::QDate)
            return value.toDate();
        // A date-time put into a date field keeps only its date part.
        if (value.typeId() == QMetaType::QDateTime)
            return value.toDateTime().date();
        if (const QDate date = dateFromText(value.toString()); date.isValid())
            return date;
        return std::nullopt;
    case FieldKind::DateTime:
        if (value.typeId() == QMetaType::QDateTime)
            return value.toDateTime();
        if (value.typeId() == QMetaType::QDate)
            return QDateTime(value.toDate(), QTime(0, 0));
        if (const QDateTime dt = dateTimeFromText(value.toString()); dt.isValid())
            return dt;
        return std::nullopt;
    }
    return value;
}

QVariant coerce(const FieldDef &field, const QVariant &value)
{
    // Only Integer, Float, Date and DateTime can be refused by convert(), so the number message
    // covers the first two and the date message the other two.
    if (std::optional<QVariant> converted = convert(field, value))
        return *converted;
    const bool isDate = field.kind == FieldKind::Date || field.kind == FieldKind::DateTime;
    throw UserError(isDate ? QStringLiteral("A(z) „%1” mezőbe írt „%2” nem dátum. A dátumot éééé.hh.nn alakban "
                                          "írja be (például 2016.03.15), vagy hagyja üresen a mezőt.")
                                .arg(field.name, value.toString().trimmed())
                         : QStringLiteral("A(z) „%1” mezőbe írt „%2” nem szám. Számot írjon be (például 12 vagy "
                                          "1234,50), vagy hagyja üresen a mezőt.")
                                .arg(field.name, value.toString().trimmed()));
}

QVariant toStored(const FieldDef &field, const QVariant &value)
{
    // coerce() may throw. Nothing is stored then.
    const QVariant v = coerce(field, value);
    if (v.isNull())
        return {};
    switch (field.kind) {
    case FieldKind::Text:
        // A sized Text field keeps its first size characters, e.g. size 40 cuts a 50-character
        // text to 40.
        return field.size > 0 ? v.toString().left(field.size) : v.toString();
    case FieldKind::Boolean:
        return v.toBool() ? QStringLiteral("Y") : QStringLiteral("N");
    case FieldKind::Date:
        // Dates are stored with hyphens, e.g. "2016-03-15", the form storedDate reads back by
        // position.
        return dateText(v.toDate(), QLatin1Char('-'));
    case FieldKind::DateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    // Integer, Float, Memo and Blob are stored as coerced.
    default:
        return v;
    }
}

QVariant fromStored(const FieldDef &field, const QVariant &stored)
{
    if (!stored.isValid() || stored.isNull())
        return {};
    switch (field.kind) {
    case FieldKind::Boolean:
        if (isTextual(stored))
            return flagFromText(stored.toString());
        return stored.toDouble() != 0.0;
    case FieldKind::Integer:
        if (isTextual(stored)) {
            bool ok = false;
            // Integer text is read as a double and truncated, so "12.9" gives 12. Unreadable text
            // gives null instead of an error.
            const double number = stored.toString().trimmed().toDouble(&ok);
            return ok ? QVariant(qint64(number)) : QVariant();
        }
        return stored.toLongLong();
    case FieldKind::Float:
        if (isTextual(stored)) {
            bool ok = false;
            const double number = stored.toString().trimmed().toDouble(&ok);
            return ok ? QVariant(number) : QVariant();
        }
        return stored.toDouble();
    case FieldKind::Text:
    case FieldKind::Memo:
        // Bytes are decoded as UTF-8, matching how toStored leaves Blob text as UTF-8 bytes.
        return stored.typeId() == QMetaType::QByteArray ? QString::fromUtf8(stored.toByteArray())
                                                        : stored.toString();
    default:
        // Date, DateTime and Blob go through convert(). A stored text that does not parse gives
        // null.
        return convert(field, stored).value_or(QVariant());
    }
}

} // namespace storage
