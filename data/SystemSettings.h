#pragma once

#include <QString>

class Database;
class Dataset;

// The in-memory copy of the settings row, made once at start and only read afterwards.
struct SystemSettings {
    QString TULAJDONOS;
    QString TULAJDON1;
    QString ADOSZAM;
    QString IRSZAM;
    QString CIM;
    QString varosSor;      // the owner's town line: IRSZAM, a blank, VAROS
    QString BANK;
    QString ALAIRAS;
    bool KELLLOGO = false;
    bool KELLSOUND = false;
    bool KELLJELSZO = false;
    bool KELLSZOVEG = false;
    QString SZ_SZOVEG;
    bool KELLKESES = false;
    QString K_SZOVEG;
    QString AKTEV;
    bool LEPORELLO = false;
    qint64 PELDANYSZ = 0;
    bool logika1 = false;
    QString BDENEV;
    bool barcodeReader = false;   // logika2: a bar-code reader is used
    QString szoveg1;
    bool logika5 = false;
    QString eubank;
    bool cashRounding = false;    // logika4: cash invoices rounded to 5 forints
    QString iban_code;
    QString swiftkod;
    QString web;
    QString email;
    QString telefon;
    QString fax;
    bool kisadozo = false;
    bool alanyiMentes = false; // the seller is exempt from VAT as a whole (alanyi_mentes)
    bool vallalkozo = false;
    QString nyilv_szam;
    QString cegj_szam;

    static SystemSettings fromRow(const Dataset &system);
};

namespace settingsrow {

// The year written into the first-run row. Always the four-digit current year: the
// short date format of the desktop need not begin with the year.
QString firstRunYear();

// Appends the first-run row to the (empty) settings table and posts it.
void appendFirstRunRow(Dataset &system);

// Start-up steps on the settings table: the first-run row when the table is empty,
// "2016" into an empty AKTEV; returns the settings loaded from the row.
SystemSettings prepare(Database &db);

} // namespace settingsrow
