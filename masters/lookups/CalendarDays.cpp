/*
 * Turns dates into the calendar's day keys and names the Hungarian weekday that a key falls on in
 * a given year. It also builds, as text, the list of years for the year box.
 */
#include "masters/lookups/CalendarDays.h"

namespace calendar {

QString dayKey(const QDate &date)
{
    // "MM" and "dd" pad to two digits, so 5 March gives "03.05", the form the calendar rows are
    // keyed by.
    return date.toString(QStringLiteral("MM.dd"));
}

QString weekdayName(const QString &yearText, const QString &dayKey)
{
    // The leap day has no weekday of its own in the calendar, not even in leap years.
    if (dayKey == QStringLiteral("02.29"))
        return {};
    // The year text and the key are joined into one date text, so "2016" and "03.15" give
    // "2016.03.15". Text that does not fit the pattern gives an invalid date, and so an empty
    // name.
    const QDate date = QDate::fromString(yearText + QLatin1Char('.') + dayKey, QStringLiteral("yyyy.MM.dd"));
    if (!date.isValid())
        return {};
    // dayOfWeek counts 1 for Monday up to 7 for Sunday, so the default branch is Sunday.
    switch (date.dayOfWeek()) {
    case 1: return QStringLiteral("Hétfő");
    case 2: return QStringLiteral("Kedd");
    case 3: return QStringLiteral("Szerda");
    case 4: return QStringLiteral("Csütörtök");
    case 5: return QStringLiteral("Péntek");
    case 6: return QStringLiteral("Szombat");
    default: return QStringLiteral("Vasárnap");
    }
}

QStringList yearChoices()
{
    QStringList years;
    for (int year = 2009; year <= 2020; ++year)
        years.append(QString::number(year));
    for (int year = 2011; year <= 2020; ++year)
        years.append(QString::number(year));
    return years;
}

} // namespace calendar
