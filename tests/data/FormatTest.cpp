/*
 * Checks the text helpers of data/Format.h: zero padding, the program's dotted year.month.day date
 * text and its parsing, and number display and parsing. The date checks compare against Qt's own
 * QDate::toString for extreme years. The number checks build their expected text from the system
 * locale's separators, so they pass under any locale.
 */
#include "data/Format.h"

#include <QLocale>
#include <gtest/gtest.h>

TEST(Format, ZeropadPadsButNeverCuts)
{
    const QList<std::tuple<qint64, int, QString>> cases = {
        {7, 4, "0007"}, {12345, 4, "12345"}, {0, 5, "00000"}, {42, 5, "00042"}, {100000, 5, "100000"}, {3, 0, "3"}};
    for (const auto &[number, width, expected] : cases)
        EXPECT_EQ(zeropad(number, width), expected) << number << "/" << width;
}

TEST(Format, DatesUseTheProgramFormat)
{
    EXPECT_EQ(formatDate(QDate(2016, 3, 5)), QStringLiteral("2016.03.05"));
    EXPECT_EQ(parseDate(QStringLiteral("2016.02.29")), QDate(2016, 2, 29));
    EXPECT_FALSE(parseDate(QStringLiteral("2015.02.29")).isValid());
    EXPECT_FALSE(parseDate(QStringLiteral("03/15/2016")).isValid());
    EXPECT_EQ(formatDateTime(QDateTime(QDate(2016, 3, 5), QTime(0, 0))), QStringLiteral("2016.03.05"));
}

TEST(Format, DatesWrittenByTheirPositionsAsTheToolkitWritesThem)
{
    for (const QDate &date : {QDate(1, 1, 1), QDate(999, 12, 31), QDate(2016, 2, 29), QDate(9999, 12, 31),
                              QDate(-44, 3, 15), QDate(12345, 1, 2)}) {
        EXPECT_EQ(formatDate(date), date.toString(QStringLiteral("yyyy.MM.dd"))) << date.year();
        EXPECT_EQ(dateText(date, QLatin1Char('-')), date.toString(QStringLiteral("yyyy-MM-dd"))) << date.year();
    }
    EXPECT_TRUE(formatDate(QDate()).isEmpty());
}

TEST(Format, DisplayFormats)
{
    const QString dp = QLocale::system().decimalPoint();
    const QString gs = QLocale::system().groupSeparator();
    EXPECT_EQ(formatNumber(1234567.891, QStringLiteral("#,##0.00")), "1" + gs + "234" + gs + "567" + dp + "89");
    // -0.001 rounds to zero at two places, and the expected text carries no minus sign.
    EXPECT_EQ(formatNumber(-0.001, QStringLiteral("0.00")), "0" + dp + "00");
    EXPECT_EQ(formatNumber(1500, QStringLiteral("#,##0")), "1" + gs + "500");
    EXPECT_EQ(formatNumber(2.5, QStringLiteral("0.##")), "2" + dp + "5");
    EXPECT_EQ(formatNumber(2.5), "2" + dp + "5");
    bool ok = false;
    // Spaces around and inside the text and a comma decimal point are all accepted here, giving
    // 1234.5.
    EXPECT_DOUBLE_EQ(parseNumber(QStringLiteral(" 1 234,5 "), &ok), 1234.5);
    EXPECT_TRUE(ok);
}
