/*
 * Turns an error or validation code returned by the tax authority into a Hungarian message for the
 * user. A static table maps each known code to a message and to a flag that says whether the
 * authority's own text should follow it. describeAuthorityMessage looks the code up and builds the
 * message from the table entry. For a code the table lacks, it falls back to a generic message
 * that carries the code and the trimmed authority text.
 */
#include "export/online/AuthorityMessages.h"

#include <QHash>

namespace online {

namespace {

// Faults of the program itself rather than of the data or the settings.
const char *const kProgramFault =
    "A NAV a program által összeállított kérést hibásnak találta. Kérjük, jelezze a program fejlesztőjének.";
// Three version-related codes share this one text, so the user gets the same advice whichever of
// them the authority sends.
const char *const kVersionRefused =
    "A NAV már nem fogadja el a program által használt interfészváltozatot. Frissítse a programot.";

// One table entry: the message shown for a code, and whether the authority's text is appended to
// it.
struct Words {
    const char *text;
    bool withAuthorityText;   // the authority's text names the faulty field: keep it
};

// A function-local static is built on the first call, and its initialisation is thread-safe under
// C++11. Every later call returns the same table, so iterators from separate calls can be
// compared. Lookup is by the exact, case-sensitive code string.
const QHash<QString, Words> &wordsByCode()
{
    // Six entries set the flag: INVALID_REQUEST, SCHEMA_VIOLATION, INVALID_VAT_DATA, the two
    // exemption-code entries and MANDATORY_LINE_CONTENT_MISSING. These are the codes whose
    // authority text names the faulty field. Every other program-fault code drops that text.
    static const QHash<QString, Words> table = {
        // Authentication and the technical user
        {"INVALID_SECURITY_USER",
         {"A NAV nem fogadta el a technikai felhasználó nevét vagy jelszavát. Ellenőrizze a NAV beállításokban "
          "a technikai felhasználó adatait.",
          false}},
        {"NOT_REGISTERED_CUSTOMER",
         {"A beállított adószámú adózó nincs regisztrálva a NAV Online Számla rendszerében. Ellenőrizze az "
          "adószámot a NAV beállításokban.",
          false}},
        {"INVALID_CUSTOMER",
         {"A beállított adószám nem létezik, vagy az adózó állapota nem enged számlaműveletet. Ellenőrizze az "
          "adószámot a NAV beállításokban.",
          false}},
        {"INVALID_USER_RELATION",
         {"A technikai felhasználó nem ehhez az adószámhoz tartozik, vagy már nem használható. Ellenőrizze a "
          "NAV beállításokban a felhasználónevet és az adószámot.",
          false}},
        {"FORBIDDEN",
         {"A technikai felhasználónak nincs joga ehhez a művelethez. A jogot az elsődleges felhasználó adhatja "
          "meg a NAV Online Számla felületén.",
          false}},
        {"INVALID_REQUEST_SIGNATURE",
         {"A NAV nem fogadta el a kérés aláírását. Ellenőrizze a NAV beállításokban az aláírókulcsot.", false}},
        {"INVALID_EXCHANGE_TOKEN",
         {"A NAV nem fogadta el az adatszolgáltatási tokent (lejárt vagy hibásan lett visszafejtve). Ellenőrizze "
          "a NAV beállításokban a cserekulcsot, majd küldje be újra.",
          false}},
        {"INVALID_TIMESTAMP",
         {"A számítógép órája több mint egy napot eltér a NAV idejétől. Állítsa be a pontos dátumot és időt, "
          "majd küldje be újra.",
          false}},
        {"REQUEST_ID_NOT_UNIQUE",
         {"Ezzel a kérésazonosítóval már érkezett sikeres kérés a NAV-hoz: a beküldés valószínűleg már "
          "megtörtént. Kérdezze le az állapotát, mielőtt újra beküldi.",
          false}},
        {"MAINTENANCE_MODE",
         {"A NAV Online Számla rendszere karbantartás miatt szünetel. Próbálja újra később.", false}},
        {"OPERATION_FAILED",
         {"A NAV szerverén váratlan hiba történt. Próbálja újra néhány perc múlva.", false}},
        {"BAD_QUERY_PARAM_RANGE_EXCEEDED",
         {"A lekérdezett időszak túl hosszú: legfeljebb 35 nap kérdezhető le egyszerre.", false}},
        {"REQUEST_VERSION_NOT_ALLOWED", {kVersionRefused, false}},
        {"INVALID_REQUEST_VERSION", {kVersionRefused, false}},
        {"INVALID_HEADER_VERSION", {kVersionRefused, false}},
        {"INVALID_REQUEST", {kProgramFault, true}},
        {"INDEX_NOT_SEQUENTIAL", {kProgramFault, false}},
        {"INVALID_PASSWORD_HASH_CRYPTO", {kProgramFault, false}},
        {"INVALID_REQUEST_SIGNATURE_HASH_CRYPTO", {kProgramFault, false}},
        {"NOT_ALLOWED_EXCEPTION", {kProgramFault, false}},
        {"DECOMPRESSION_ERROR", {kProgramFault, false}},
        {"STATUS_QUERY_NOT_ALLOWED", {kProgramFault, false}},

        // Validation of the invoice data
        {"SCHEMA_VIOLATION",
         {"A számla adatai nem felelnek meg a NAV előírt formátumának. Ellenőrizze a számla, a vevő és a "
          "tételek adatait; ha helyesek, jelezze a program fejlesztőjének.",
          true}},
        {"DUPLICATE_IN_REQUEST",
         {"Ugyanaz a számlaszám többször szerepelt egy beküldésben. Küldje be újra a számlát önmagában.", false}},
        {"INVOICE_NUMBER_NOT_UNIQUE",
         {"Ezzel a számlaszámmal már korábban érkezett adatszolgáltatás a NAV-hoz. Ha ugyanez a számla ment be, "
          "nincs teendő; ha másik, nézze meg a NAV Online Számla felületén, melyik számla viseli ezt a számot.",
          false}},
        {"SUPPLIER_TAX_NUMBER_MISMATCH",
         {"A számlán szereplő eladói adószám nem egyezik a technikai felhasználó adószámával. Javítsa a cég "
          "adószámát a beállításokban vagy a technikai felhasználó adatait.",
          false}},
        {"LINE_NUMBER_NOT_SEQUENTIAL", {kProgramFault, false}},
        {"INVOICE_LINE_MISSING",
         {"A számlán nincs egyetlen tétel sem. Tétel nélküli számla nem küldhető be.", false}},
        {"INVALID_INVOICE_REFERENCE",
         {"A sztornó vagy módosító számla olyan számlára hivatkozik, amelyről a NAV-nak nincs adata. Előbb az "
          "eredeti számlát kell beküldeni.",
          false}},
        {"INVOICE_TYPE_MISMATCH",
         {"A hivatkozott eredeti számla típusa nem egyezik a módosító számláéval.", false}},
        {"CUSTOMER_INFO_MISSING",
         {"A vevő adatai hiányoznak a számláról. Egészítse ki a vevő törzsadatait.", false}},
        {"CUSTOMER_DATA_EXPECTED",
         {"Adóalany vevőnél kötelező a vevő neve és címe. Egészítse ki a vevő törzsadatait.", false}},
        {"CUSTOMER_DATA_NOT_EXPECTED",
         {"Magánszemély vevő nevét, címét és adószámát nem szabad beküldeni. Ellenőrizze, hogy a vevő valóban "
          "magánszemély-e.",
          false}},
        {"MISSING_CUSTOMER_DOMESTIC_TAXNUMBER",
         {"Belföldi adóalany vevőnél kötelező a magyar adószám. Adja meg a vevő adószámát a vevők törzsében.",
          false}},
        {"CUSTOMER_COMMUNITY_TAXNUMBER_NOT_EXPECTED",
         {"Belföldi vevőnél közösségi adószám nem adható meg. Javítsa a vevő adószámát.", false}},
        {"DOMESTIC_TAXNUMBER_EXPECTED_REVERSE_CHARGE",
         {"Fordított adózású tételnél kötelező a vevő magyar adószáma. Adja meg a vevő adószámát.", false}},
        {"INVALID_VAT_DATA",
         {"A számla áfakulcsa vagy áfatartalma nem érvényes a teljesítés napján. Ellenőrizze a tételek "
          "áfakulcsát.",
          true}},
        {"INVALID_LINE_VAT_EXEMPTION_CODE",
         {"Egy tétel adómentességi oka érvénytelen. Ellenőrizze a 0 %-os tételek ÁFA esetét a számlán (a cikkek "
          "ÁFA esete a cikktörzsben javítható).",
          true}},
        {"INVALID_SUMMARY_VAT_EXEMPTION_CODE",
         {"A számla összesítőjében érvénytelen adómentességi ok szerepel. Ellenőrizze a 0 %-os tételek "
          "mentességi okát.",
          true}},
        {"INVALID_INVOICE_NUMBER",
         {"A számlaszám nem kezdődhet és nem végződhet szóközzel vagy sortöréssel. Javítsa a számlaszámot.",
          false}},
        {"MANDATORY_LINE_CONTENT_MISSING",
         {"Egy tételnél hiányzik a mennyiség, a mennyiségi egység vagy az egységár.", true}},
    };
    // Callers receive a reference to the single static table, never a copy.
    return table;
}

} // namespace

// Builds the user message from the code and the authority's text. A code in the table gives its
// own words, plus the authority text when the entry's flag is set. Any other code is named in a
// generic message.
QString describeAuthorityMessage(const QString &code, const QString &authorityText)
{
    // Trimming makes whitespace-only authority text count as empty, so it is neither shown nor
    // appended.
    const QString text = authorityText.trimmed();
    // constFind on the const reference does the lookup without detaching the shared table. The
    // comparison with cend() of a second wordsByCode() call is valid because both calls return the
    // same object.
    const auto found = wordsByCode().constFind(code);
    // Unknown code. With empty text the message carries only the code. Otherwise it carries the
    // code and the text: code "XYZ" with text " Bad field " gives "A NAV üzenete (XYZ): Bad
    // field".
    if (found == wordsByCode().cend()) {
        if (text.isEmpty())
            return QStringLiteral("A NAV hibát jelzett (%1).").arg(code);
        return QStringLiteral("A NAV üzenete (%1): %2").arg(code, text);
    }
    // The table holds UTF-8 literals with accented letters, hence fromUtf8 rather than a Latin-1
    // conversion.
    QString words = QString::fromUtf8(found->text);
    if (found->withAuthorityText && !text.isEmpty())
        words += QStringLiteral(" A NAV szövege: %1").arg(text);
    return words;
}

} // namespace online
