/*
 * Builds, once, the fixed table of conversion entries for the two earlier editions and answers
 * lookups into it. The helpers same, f and table turn Latin-1 literals into FieldMapping and
 * TableMapping values, with Copy as the default conversion. buildEntries lists the oldest
 * edition's entries first and then the V200 ones, each under its menu caption. importEntry finds
 * an entry by edition and caption, and the per-edition functions give the heading, the source
 * subdirectory and the file that every conversion opens first.
 */
#include "maintenance/import/ImportEntries.h"

#include "data/UserError.h"
#include "invoicing/Money.h"

#include <QStringList>

#include <cmath>

namespace earlier {

namespace {

const QString kDone = QStringLiteral("Elkészült");
const QString kLoaded = QStringLiteral("Az adatok beemelése befejeződött.");

// Fields carried over under their own names.
QVector<FieldMapping> same(const QStringList &names, Convert convert = Convert::Copy)
{
    QVector<FieldMapping> fields;
    for (const QString &name : names)
        fields.append({name, name, convert});
    return fields;
}

FieldMapping f(const char *target, const char *source, Convert convert = Convert::Copy)
{
    return {QString::fromLatin1(target), QString::fromLatin1(source), convert};
}

// One name for both sides: f("KOD") maps source field KOD to target column KOD with Copy.
FieldMapping f(const char *both, Convert convert = Convert::Copy)
{
    return f(both, both, convert);
}

TableMapping table(const char *file, const char *index, const char *target, const char *nameField,
                   QVector<FieldMapping> fields)
{
    return {QString::fromLatin1(file), QString::fromLatin1(index), QString::fromLatin1(target),
            QString::fromLatin1(nameField), std::move(fields)};
}

// Has the same fields as v200Items and differs only in conversions: here NEV, INFORMACIO and
// ITJSZTJ are read in code page 852, while the V200 list copies them and instead writes AFA as
// integer text and rounds SZAM.
QVector<FieldMapping> oldestItems()
{
    return {f("KOD"), f("NEV", Convert::Cp852), f("INFORMACIO", Convert::Cp852), f("AFA"),
            f("KESZLET", Convert::Rounded), f("BESZAR"), f("ELADAR", Convert::Rounded),
            f("ITJSZTJ", Convert::Cp852), f("MEGYSEG"), f("OKESZLET", Convert::Rounded), f("SZAM"), f("ERTEK"),
            f("OERTEK"), f("EGYSEGAR"), f("MAXBESZAR"), f("UTBESZAR")};
}

QVector<FieldMapping> v200Items()
{
    return {f("KOD"), f("NEV"), f("INFORMACIO"), f("AFA", Convert::IntegerText), f("KESZLET", Convert::Rounded),
            f("BESZAR"), f("ELADAR", Convert::Rounded), f("ITJSZTJ"), f("MEGYSEG"), f("OKESZLET", Convert::Rounded),
            f("SZAM", Convert::Rounded), f("ERTEK"), f("OERTEK"), f("EGYSEGAR"), f("MAXBESZAR"), f("UTBESZAR")};
}

QVector<ImportEntry> buildEntries()
{
    const Edition oldest = Edition::Oldest;
    const Edition v200 = Edition::V200;
    const auto window = ProgressShown::Window;
    QVector<ImportEntry> entries;

    // The two settings entries are the only ones with settingsRow true and no progress; every
    // other entry shows a window, except the V200 item list, which uses the panel.
    entries.append({oldest, QStringLiteral("Rendszeradatok"),
                    {table("system.dbf", "", "system", "",
                           {f("AKTEV"), f("AKTHO"), f("TULAJDONOS", Convert::Cp852), f("ADOSZAM"), f("CIM"), f("BANK"),
                            f("VAROS", Convert::Cp852), f("IRSZAM"), f("BDENEV"), f("BDEUTVONAL"),
                            f("ALAIRAS", Convert::Cp852), f("KELLJELSZO"), f("KELLKESES"),
                            f("SZ_SZOVEG", Convert::Cp852), f("K_SZOVEG", Convert::Cp852), f("KELLSZOVEG"),
                            f("TULAJDON1", Convert::Cp852), f("LEPORELLO"), f("PELDANYSZ")})},
                    true, ProgressShown::None, kDone});
    entries.append({oldest, QStringLiteral("Ügyfelek"),
                    {table("ugyfelek.dbf", "", "ugyfelek", "NEV1",
                           {f("KOD"), f("NEV1", Convert::Cp852), f("NEV2", Convert::Cp852), f("IRSZAM"), f("TAVOLSAG"),
                            f("VAROS", Convert::Cp852), f("BANK", "SZAMLASZAM"), f("TELEFON"), f("TELEFAX"),
                            f("INFORMACIO", Convert::Cp852), f("FIZMOD"), f("ATUT_HAT"), f("KEDVEZMENY"),
                            // the oldest edition has no tax-number field
                            f("ADOSZAM", "TELEFAX")})},
                    false, window, kDone});
    entries.append({oldest, QStringLiteral("Cikktörzs"), {table("cikktorzs.dbf", "", "cikktorzs", "NEV", oldestItems())},
                    false, window, kDone});
    // One field list serves both the calendar and the settlements table, and each of them is read
    // in the order of its KOD index tag.
    const QVector<FieldMapping> codeAndName{f("KOD"), f("NEV", Convert::Cp852)};
    entries.append({oldest, QStringLiteral("Naptár"), {table("naptar1.dbf", "KOD", "naptar1", "NEV", codeAndName)},
                    false, window, kDone});
    entries.append({oldest, QStringLiteral("Települések"),
                    {table("varosok.dbf", "KOD", "varosok", "NEV", codeAndName)}, false, window, kDone});
    // Two tables in one entry: the invoice headers and then their lines are replaced in the same
    // run, both read in KOD tag order. The lower-case target ertek still finds its column, because
    // target names are compared upper-cased.
    entries.append({oldest, QStringLiteral("Belfőldi számlák"),
                    {table("mszkifej.dbf", "KOD", "mszkifej", "NEV",
                           {f("KOD"), f("AVKOD"), f("AVIRSZAM"), f("AVCIM", Convert::Cp852), f("POTL_FT"),
                            f("NY_PELDANY"), f("FIZMOD"), f("SZAMLFT"), f("DATUM"), f("FIZ_HAT"), f("TELJ_DAT")}),
                     table("mktet.dbf", "KOD", "mktet", "NEV",
                           {f("KOD"), f("CIKKSZAM"), f("NEV", Convert::Cp852), f("ITJ"), f("AVKOD"), f("KESZLET"),
                            f("EGYSEGAR"), f("AFA"), f("MEGYSEG"), f("DATUM"), f("ertek", "ERTEK"), f("AFAERTEK")})},
                    false, window, kDone});
    entries.append({oldest, QStringLiteral("Hang"),
                    {table("HANG.DBF", "KOD", "hang", "NEV", {f("KOD"), f("NEV", Convert::Cp852), f("HANGFILE")})},
                    false, window, kDone});

    // Built in pieces because KELLLOGO takes its value from a source field with a different name,
    // and the last three targets are lower-case names filled from upper-case source fields.
    QVector<FieldMapping> v200Settings =
        same({"AKTEV", "AKTHO", "TULAJDONOS", "ADOSZAM", "CIM", "BANK", "VAROS", "IRSZAM", "BDENEV", "BDEUTVONAL",
              "ALAIRAS"});
    v200Settings << f("KELLLOGO", "KELLOGO");
    v200Settings << same({"KELLJELSZO", "KELLKESES", "SZ_SZOVEG", "K_SZOVEG", "KELLSZOVEG", "TULAJDON1", "LEPORELLO",
                          "PELDANYSZ"});
    v200Settings << f("telefon", "TELEFON") << f("fax", "FAX") << f("email", "EMAIL");
    entries.append({v200, QStringLiteral("Rendszeradatok"), {table("System.DBF", "", "system", "", v200Settings)},
                    true, ProgressShown::None, kLoaded});
    entries.append({v200, QStringLiteral("Ügyféltörzs"),
                    {table("ugyfelek.dbf", "", "ugyfelek", "NEV1",
                           same({"KOD", "NEV1", "NEV2", "IRSZAM", "TAVOLSAG", "VAROS", "BANK", "TELEFON", "TELEFAX",
                                 "INFORMACIO", "FIZMOD", "ATUT_HAT", "ADOSZAM"}))},
                    false, window, kLoaded});
    entries.append({v200, QStringLiteral("Cikktörzs"), {table("cikktorzs.dbf", "", "cikktorzs", "NEV", v200Items())},
                    false, ProgressShown::Panel, kLoaded});
    return entries;
}

} // namespace

QString menuHeading(Edition edition)
{
    // The oldest edition's heading ends in a space; importEntry trims it before putting it in its
    // error message.
    return edition == Edition::Oldest ? QStringLiteral("Számlázó win egysoros 1.0.4 ")
                                      : QStringLiteral("Számlázó Tarkanix 2.0.0 verzió");
}

QString sourceDirectory(Edition edition)
{
    return edition == Edition::Oldest ? QStringLiteral("forras") : QStringLiteral("forras_fp_szamla200");
}

QString holderFile(Edition edition)
{
    return edition == Edition::Oldest ? QStringLiteral("system.dbf") : QStringLiteral("cikktorzs.dbf");
}

const QVector<ImportEntry> &importEntries()
{
    // Built on the first call and kept for the life of the program, so the references that
    // importEntry returns stay valid.
    static const QVector<ImportEntry> entries = buildEntries();
    return entries;
}

const ImportEntry &importEntry(Edition edition, const QString &caption)
{
    // A linear search. Captions repeat across editions, since both have a settings entry and an
    // item entry, so the edition must match too; the first match is returned.
    for (const ImportEntry &entry : importEntries()) {
        if (entry.edition == edition && entry.caption == caption)
            return entry;
    }
    throw UserError(QStringLiteral("Nincs „%1” nevű átvétel a(z) „%2” menüben.").arg(caption, menuHeading(edition).trimmed()));
}

double roundHalfEven(double value)
{
    return money::wholeHalfEven(value);
}

} // namespace earlier
