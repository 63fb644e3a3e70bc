#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// The program shows and reads dates as "yyyy.mm.dd" for the whole run.
inline const QString kDateFormat = QStringLiteral("yyyy.MM.dd");
inline const QString kTimeFormat = QStringLiteral("hh:mm:ss");

// A number in decimal, left-padded with "0" to at least `width` characters, never cut.
QString zeropad(qint64 number, int width);

QString formatDate(const QDate &date);              // "2016.03.15", empty for an invalid date
// "yyyy", "mm" and "dd" joined by the separator, empty for an invalid date.
QString dateText(const QDate &date, QChar separator);
QString formatDateTime(const QDateTime &dateTime);  // date alone when the time is midnight
QDate parseDate(const QString &text);               // "yyyy.mm.dd"; invalid on anything else

// A number written with a display format of the form "0.00", "#,##0", "#,##0.00";
// decimal and group separators of the user's locale. An empty format writes the
// number with as many decimals as it needs.
QString formatNumber(double value, const QString &displayFormat = {});

// Reads a number typed with either "." or "," as decimal separator; blanks ignored.
double parseNumber(const QString &text, bool *ok = nullptr);
