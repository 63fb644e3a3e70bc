#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

// The days of the name-day calendar: one row per day of the year, keyed "mm.dd".
namespace calendar {

// The key of a day: month and day with two digits each and a point between ("03.15").
QString dayKey(const QDate &date);

// The Hungarian name of the weekday on which the day falls in the given year ("2016" and
// "03.15" give "Kedd"). Empty for "02.29" in every year, and when the year text and the
// day make no valid date.
QString weekdayName(const QString &yearText, const QString &dayKey);

// The years offered by the calendar's year box.
QStringList yearChoices();

} // namespace calendar
