/*
 * Builds the in-memory settings from the single settings row and prepares that row at start-up.
 * prepare opens the system table and appends a first-run row of demo values when the table is
 * empty. It then reopens the table and fills an empty AKTEV, and fromRow copies the current row's
 * fields into SystemSettings.
 */
#include "data/SystemSettings.h"

#include "data/FirstRun.h"
#include "data/SqlTable.h"

#include <QDate>

SystemSettings SystemSettings::fromRow(const Dataset &system)
{
    SystemSettings s;
    const auto text = [&](const char *name) { return system.value(QLatin1String(name)).toString(); };
    const auto flag = [&](const char *name) { return system.value(QLatin1String(name)).toBool(); };
    s.TULAJDONOS = text("TULAJDONOS");
    s.TULAJDON1 = text("TULAJDON1");
    s.ADOSZAM = text("ADOSZAM");
    s.IRSZAM = text("IRSZAM");
    s.CIM = text("CIM");
    // IRSZAM and VAROS are joined by a blank; an empty VAROS still leaves the trailing blank.
    s.varosSor = text("IRSZAM") + QLatin1Char(' ') + text("VAROS");
    s.BANK = text("BANK");
    s.ALAIRAS = text("ALAIRAS");
    s.KELLLOGO = flag("KELLLOGO");
    s.KELLSOUND = flag("KELLSOUND");
    s.KELLJELSZO = flag("KELLJELSZO");
    s.KELLSZOVEG = flag("KELLSZOVEG");
    s.SZ_SZOVEG = text("SZ_SZOVEG");
    s.KELLKESES = flag("KELLKESES");
    s.K_SZOVEG = text("K_SZOVEG");
    s.AKTEV = text("AKTEV");
    s.LEPORELLO = flag("LEPORELLO");
    s.PELDANYSZ = system.value(QStringLiteral("PELDANYSZ")).toLongLong();
    s.logika1 = flag("logika1");
    s.BDENEV = text("BDENEV");
    s.barcodeReader = flag("logika2");
    s.szoveg1 = text("szoveg1");
    s.logika5 = flag("logika5");
    s.eubank = text("eubank");
    s.cashRounding = flag("logika4");
    s.iban_code = text("iban_code");
    s.swiftkod = text("swiftkod");
    s.web = text("web");
    s.email = text("email");
    s.telefon = text("telefon");
    s.fax = text("fax");
    s.kisadozo = flag("kisadozo");
    // The field index is checked first, so a table lacking the alanyi_mentes column gives false
    // without the name being looked up.
    s.alanyiMentes = system.fieldIndex(QStringLiteral("alanyi_mentes")) >= 0 && flag("alanyi_mentes");
    s.vallalkozo = flag("vallalkozo");
    s.nyilv_szam = text("nyilv_szam");
    s.cegj_szam = text("cegj_szam");
    return s;
}

namespace settingsrow {

QString firstRunYear()
{
    return QString::number(QDate::currentDate().year());
}

void appendFirstRunRow(Dataset &system)
{
    // append starts a new row; the values set below reach the table only with the post at the end.
    system.append();
    system.setValue(QStringLiteral("AKTEV"), firstRunYear());
    system.setValue(QStringLiteral("TULAJDONOS"), firstrun::kOwner);
    system.setValue(QStringLiteral("TULAJDON1"), QStringLiteral("Bemutató "));
    system.setValue(QStringLiteral("ADOSZAM"), firstrun::kTaxNumber);
    system.setValue(QStringLiteral("euadoszam"), QStringLiteral("HU12345678"));
    system.setValue(QStringLiteral("IRSZAM"), QStringLiteral("9999"));
    system.setValue(QStringLiteral("VAROS"), QStringLiteral("9999 Üveghegy"));
    system.setValue(QStringLiteral("CIM"), QStringLiteral("seholsincs utca -3"));
    system.setValue(QStringLiteral("BANK"), QStringLiteral("12345678-12345678-12345678"));
    system.setValue(QStringLiteral("ALAIRAS"), QStringLiteral("Kiállította"));
    system.setValue(QStringLiteral("eubank"), QStringLiteral("XX-12345678-12345678"));
    system.setValue(QStringLiteral("swiftkod"), QStringLiteral("SW 99999999"));
    system.setValue(QStringLiteral("PELDANYSZ"), 2);
    system.setValue(QStringLiteral("SZ_SZOVEG"), QStringLiteral("Köszönjük hogy nálunk vásárolt."));
    system.setValue(QStringLiteral("K_SZOVEG"),
                    QStringLiteral("A késedelmi kamat a jegybank alapkamat kétszerese. Ezt érvényesítjük."));
    // The seven flags in this list start off, and the four in the next list start on.
    for (const char *name : {"KELLLOGO", "LEPORELLO", "logika1", "logika2", "logika3", "logika4", "logika5"})
        system.setValue(QLatin1String(name), false);
    for (const char *name : {"KELLSOUND", "KELLJELSZO", "KELLKESES", "KELLSZOVEG"})
        system.setValue(QLatin1String(name), true);
    system.post();
}

SystemSettings prepare(Database &db)
{
    SqlTable system(db, QStringLiteral("system"));
    system.open();
    if (system.isEmpty())
        appendFirstRunRow(system);
    system.close();

    // Reopening reads the table anew, so the check below sees the stored row, whether it was just
    // appended or already there.
    system.open();
    // An empty AKTEV gets the fixed "2016", unlike the first-run row, which gets the current year
    // from firstRunYear.
    if (system.text(QStringLiteral("AKTEV")).isEmpty()) {
        system.edit();
        system.setValue(QStringLiteral("AKTEV"), QStringLiteral("2016"));
        system.post();
    }
    // The settings are copied out while the local table is still open, so the returned struct does
    // not depend on it after this scope ends.
    return SystemSettings::fromRow(system);
}

} // namespace settingsrow
