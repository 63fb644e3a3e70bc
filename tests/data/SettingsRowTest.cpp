/*
 * Checks settingsrow::prepare on a work database. On a first run it inserts the single system row
 * with fixed demo values and the current year, and it returns a SystemSettings read from that row.
 * When a row already exists, its values are kept and only an empty year is filled, both in the
 * returned settings and in the stored row.
 */
#include "data/SqlTable.h"
#include "data/SystemSettings.h"
#include "support/TempWorkDir.h"

#include <QDate>
#include <QLocale>
#include <gtest/gtest.h>

TEST(SettingsRow, FirstRunRowHoldsTheListedValues)
{
    TempWorkDir work;
    const SystemSettings settings = settingsrow::prepare(work.db());
    EXPECT_EQ(work.db().scalar(QStringLiteral("SELECT count(*) FROM system")).toInt(), 1);

    Statement row = work.db().prepare(QStringLiteral(
        "SELECT AKTEV, TULAJDONOS, TULAJDON1, ADOSZAM, euadoszam, IRSZAM, VAROS, CIM, BANK, ALAIRAS, eubank, "
        "swiftkod, PELDANYSZ, SZ_SZOVEG, K_SZOVEG, KELLLOGO, LEPORELLO, logika1, logika2, logika3, logika4, "
        "logika5, KELLSOUND, KELLJELSZO, KELLKESES, KELLSZOVEG, BDENEV, web FROM system"));
    ASSERT_TRUE(row.step());
    const QStringList expected = {
        QString::number(QDate::currentDate().year()), "Demó KFT ", "Bemutató ", "12345678-1-11", "HU12345678",
        "9999", "9999 Üveghegy", "seholsincs utca -3", "12345678-12345678-12345678", "Kiállította",
        "XX-12345678-12345678", "SW 99999999", "2", "Köszönjük hogy nálunk vásárolt.",
        "A késedelmi kamat a jegybank alapkamat kétszerese. Ezt érvényesítjük.",
        "N", "N", "N", "N", "N", "N", "N", "Y", "Y", "Y", "Y"};
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(row.columnText(i), expected.at(i)) << "column " << i;
    // The expected list covers only the first 26 selected columns, so BDENEV and web, at 26 and
    // 27, must be left NULL.
    EXPECT_TRUE(row.isNull(26)) << "other columns stay empty";
    EXPECT_TRUE(row.isNull(27));

    // varosSor joins IRSZAM and VAROS with a space: "9999" and "9999 Üveghegy" give the text here.
    EXPECT_EQ(settings.varosSor, QStringLiteral("9999 9999 Üveghegy"));
    EXPECT_EQ(settings.PELDANYSZ, 2);
    EXPECT_TRUE(settings.KELLSOUND);
    EXPECT_FALSE(settings.LEPORELLO);
}

TEST(SettingsRow, FirstRunYearIsTheCurrentYearUnderAnyLocale)
{
    const QString year = QString::number(QDate::currentDate().year());
    for (const char *name : {"en_US", "hu_HU", "de_DE"}) {
        // The default locale changes before each fresh database, so the stored year must not pick
        // up a locale's digit grouping.
        QLocale::setDefault(QLocale(QLatin1String(name)));
        TempWorkDir work;
        EXPECT_EQ(settingsrow::prepare(work.db()).AKTEV, year) << name;
    }
    // Sets the default back to the C locale so later tests in the same process do not inherit
    // de_DE.
    QLocale::setDefault(QLocale::c());
}

TEST(SettingsRow, EmptyYearBecomes2016AndOtherValuesStay)
{
    TempWorkDir work;
    work.db().exec(QStringLiteral("INSERT INTO system (AKTEV, TULAJDONOS, LEPORELLO) VALUES ('', 'Kft', 'T')"));
    const SystemSettings settings = settingsrow::prepare(work.db());
    EXPECT_EQ(settings.AKTEV, QStringLiteral("2016"));
    EXPECT_EQ(settings.TULAJDONOS, QStringLiteral("Kft"));
    // A 'T' stored in LEPORELLO reads as true.
    EXPECT_TRUE(settings.LEPORELLO);
    EXPECT_EQ(work.db().scalar(QStringLiteral("SELECT AKTEV FROM system")).toString(), QStringLiteral("2016"));
    EXPECT_EQ(work.db().scalar(QStringLiteral("SELECT count(*) FROM system")).toInt(), 1);
}
