/*
 * Formats and parses dates and numbers for display and storage, using the system locale's decimal
 * point and group separator.
 */
#include "data/Format.h"

#include <QLocale>

QString zeropad(qint64 number, int width)
{
    QString digits = QString::number(number < 0 ? -number : number);
    // The width includes the minus sign, e.g. zeropad(-5, 3) gives "-05" and zeropad(7, 3) gives
    // "007".
    if (digits.size() < width - (number < 0 ? 1 : 0))
        digits = QString(width - (number < 0 ? 1 : 0) - digits.size(), QLatin1Char('0')) + digits;
    return number < 0 ? QLatin1Char('-') + digits : digits;
}

QString formatDate(const QDate &date)
{
    return dateText(date, QLatin1Char('.'));
}

// By fixed positions: dates are written for every row shown or stored, and the toolkit's
// general date formatting costs many times more.
QString dateText(const QDate &date, QChar separator)
{
    int year = 0, month = 0, day = 0;
    date.getDate(&year, &month, &day);
    // Four fixed digits cannot hold years outside 1 to 9999, so those use the toolkit's
    // formatting.
    if (year < 1 || year > 9999) {
        const QString format = QStringLiteral("yyyy%1MM%1dd").arg(separator);
        return date.toString(format);
    }
    const auto digit = [](int value) { return QChar(u'0' + value % 10); };
    // Each digit is value modulo 10 of a shifted value, e.g. 2016-03-05 with '.' gives
    // "2016.03.05".
    const QChar text[10] = {digit(year / 1000), digit(year / 100), digit(year / 10), digit(year), separator,
                            digit(month / 10),  digit(month),      separator,        digit(day / 10), digit(day)};
    return QString(text, 10);
}

QString formatDateTime(const QDateTime &dateTime)
{
    if (!dateTime.isValid())
        return {};
    // A date-time at exactly midnight is shown as its date alone.
    if (dateTime.time() == QTime(0, 0))
        return formatDate(dateTime.date());
    return dateTime.toString(kDateFormat + QLatin1Char(' ') + kTimeFormat);
}

QDate parseDate(const QString &text)
{
    return QDate::fromString(text.trimmed(), kDateFormat);
}

QString formatNumber(double value, const QString &displayFormat)
{
    const QLocale locale = QLocale::system();
    if (displayFormat.isEmpty()) {
        // Without a format, six decimals are printed and trailing zeros are trimmed, e.g. 2.5
        // gives "2.500000" and then "2.5". A tiny negative value ends as "-0" and is shown as "0".
        QString text = QString::number(value, 'f', 6);
        if (text.contains(QLatin1Char('.'))) {
            while (text.endsWith(QLatin1Char('0')))
                text.chop(1);
            if (text.endsWith(QLatin1Char('.')))
                text.chop(1);
        }
        if (text == QLatin1String("-0"))
            text = QStringLiteral("0");
        return text.replace(QLatin1Char('.'), locale.decimalPoint());
    }
    // The digits after the point set the decimals: each character is allowed, each '0' is
    // required. E.g. "#,##0.00" gives two and two, and "0.##" gives two and none, so 2.5 shows as
    // "2.5".
    const int point = displayFormat.indexOf(QLatin1Char('.'));
    const QString fraction = point < 0 ? QString() : displayFormat.mid(point + 1);
    const int maxDecimals = int(fraction.size());
    const int minDecimals = int(fraction.count(QLatin1Char('0')));
    const bool grouped = displayFormat.left(point < 0 ? displayFormat.size() : point).contains(QLatin1Char(','));

    QString text = QString::number(value, 'f', maxDecimals);
    if (text.startsWith(QLatin1Char('-')) && text.mid(1).remove(QLatin1Char('0')).remove(QLatin1Char('.')).isEmpty())
        text.remove(0, 1); // no "-0.00"
    QString integer = text.section(QLatin1Char('.'), 0, 0);
    QString decimals = text.section(QLatin1Char('.'), 1, 1);
    while (decimals.size() > minDecimals && decimals.endsWith(QLatin1Char('0')))
        decimals.chop(1);
    if (grouped) {
        const bool negative = integer.startsWith(QLatin1Char('-'));
        QString digits = negative ? integer.mid(1) : integer;
        // Separators are inserted from the right, every three digits. Earlier insertions do not
        // shift later ones, e.g. "1234567" becomes "1 234 567" with the locale's separator.
        for (int i = int(digits.size()) - 3; i > 0; i -= 3)
            digits.insert(i, locale.groupSeparator());
        integer = negative ? QLatin1Char('-') + digits : digits;
    }
    return decimals.isEmpty() ? integer : integer + locale.decimalPoint() + decimals;
}

double parseNumber(const QString &text, bool *ok)
{
    QString t = text.trimmed();
    // Blanks, no-break spaces and narrow no-break spaces are taken as group separators and
    // removed. A comma becomes a decimal point, so "1 234,50" reads as 1234.5.
    t.remove(QLatin1Char(' '));
    t.remove(QChar(0x00A0));
    t.remove(QChar(0x202F));
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    return t.toDouble(ok);
}
