/*
 * Generates a large, reproducible test database for benchmarks and checks it. generate validates
 * the requested Sizes and creates the schema in a temporary .part file. Inside one transaction it
 * then fills settlements, customers, items, domestic and foreign invoices, in that order; each
 * stage has its own fixed-seed Rng, and later stages draw on the vectors built by earlier ones.
 * The file is renamed into place only after commit and removed on any error. verify checks row
 * counts, code formats, totals and text lengths against Sizes, and benchmarkFile finds or creates
 * the file a benchmark uses.
 */
#include "bench/LargeDatabase.h"

#include "data/Database.h"
#include "data/DatabaseFile.h"
#include "data/UserError.h"
#include "data/SystemSettings.h"

#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

#include <cstdio>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

namespace largedb {

namespace {

// ------------------------------------------------------------------ random numbers

// splitmix64: small, fast and the same on every platform and library.
class Rng {
public:
    // The state moves by a fixed increment on each call, and the output is a mixed copy of it. The
    // seed alone decides the whole sequence.
    explicit Rng(std::uint64_t seed) : m_state(seed) {}
    std::uint64_t next()
    {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // The result is in 0..n-1. When n is 1 or less it returns 0 without calling next(), so the
    // sequence does not advance.
    int below(int n) { return n <= 1 ? 0 : int(next() % std::uint64_t(n)); }
    // For example, range(1, 8) is 1 + below(8), which gives 1..8.
    int range(int lo, int hi) { return lo + below(hi - lo + 1); } // both ends included
    // The top 53 bits, scaled by 2^-53, give a double in [0, 1) that is exactly representable.
    double unit() { return double(next() >> 11) * 0x1.0p-53; }
    bool chance(double p) { return unit() < p; }
    // Low indexes come up more often: old customers and popular items.
    int skewed(int n, double power) { return std::min(n - 1, int(n * std::pow(unit(), power))); }
    // A uniform element. `values` must not be empty, since below(0) is 0 and index 0 would be
    // read.
    template <class T>
    const T &pick(const std::vector<T> &values) { return values[size_t(below(int(values.size())))]; }

private:
    std::uint64_t m_state;
};

// Rounds to two decimals, for example 3.14159 to 3.14. Prices and totals are stored in this form.
double round2(double x) { return std::round(x * 100.0) / 100.0; }

// Zeros are added on the left up to `width`, and longer numbers stay whole. For example, pad(7, 5)
// is "00007" and pad(123456, 5) is "123456".
std::string pad(long long number, int width)
{
    std::string digits = std::to_string(number);
    if (int(digits.size()) < width)
        digits.insert(0, size_t(width - int(digits.size())), '0');
    return digits;
}

// At most `n` characters of UTF-8 text: the declared VARCHAR sizes count characters.
std::string cut(const std::string &text, size_t n)
{
    // Every byte that is not a UTF-8 continuation byte (10xxxxxx) starts a character. When the
    // (n+1)th start is met, the text is cut just before it, so a multi-byte letter is never split.
    // For example, "Győr" with n = 3 returns "Győ", which is 4 bytes.
    size_t chars = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            if (chars == n)
                return text.substr(0, i);
            ++chars;
        }
    }
    return text;
}

std::string join(std::initializer_list<std::string> parts)
{
    // Empty parts are skipped, so an empty size or variant leaves no double space. For example,
    // {"Vaj", "", "250 g"} gives "Vaj 250 g".
    std::string out;
    for (const std::string &part : parts) {
        if (part.empty())
            continue;
        if (!out.empty())
            out += ' ';
        out += part;
    }
    return out;
}

// ISO dates, ISO date-times at midnight, and dotted dates, each used for the columns that expect
// that form.
std::string isoDate(const QDate &date) { return date.toString(QStringLiteral("yyyy-MM-dd")).toStdString(); }
std::string isoDateTime(const QDate &date) { return isoDate(date) + " 00:00:00"; }
std::string dottedDate(const QDate &date) { return date.toString(QStringLiteral("yyyy.MM.dd")).toStdString(); }

// ------------------------------------------------------------------ prepared inserts

// One prepared INSERT; values are bound in the order of the column list.
class Insert {
public:
    // Builds INSERT INTO "table" ("c1","c2",...) VALUES (?,?,...) with quoted names and one mark
    // per column. It is prepared once and stepped by run for every row.
    Insert(sqlite3 *db, const char *table, std::initializer_list<const char *> columns)
        : m_db(db), m_columns(int(columns.size()))
    {
        std::string sql = std::string("INSERT INTO \"") + table + "\" (";
        std::string marks;
        bool firstColumn = true;
        for (const char *column : columns) {
            if (!firstColumn) {
                sql += ',';
                marks += ',';
            }
            firstColumn = false;
            sql += std::string("\"") + column + "\"";
            marks += '?';
        }
        sql += ") VALUES (" + marks + ")";
        check(sqlite3_prepare_v2(db, sql.c_str(), int(sql.size()), &m_stmt, nullptr));
    }
    // The statement belongs to this object alone, which is why copying is deleted.
    ~Insert() { sqlite3_finalize(m_stmt); }
    Insert(const Insert &) = delete;
    Insert &operator=(const Insert &) = delete;

    Insert &text(const std::string &value)
    {
        // m_bound counts 1-based positions, so the chained calls must follow the column list
        // exactly. SQLITE_TRANSIENT makes SQLite copy the bytes, so temporaries such as the result
        // of cut() can be passed.
        check(sqlite3_bind_text(m_stmt, ++m_bound, value.data(), int(value.size()), SQLITE_TRANSIENT));
        return *this;
    }
    // NULL for an empty text: columns the program leaves unset.
    Insert &textOrNull(const std::string &value) { return value.empty() ? null() : text(value); }
    Insert &real(double value)
    {
        check(sqlite3_bind_double(m_stmt, ++m_bound, value));
        return *this;
    }
    Insert &integer(long long value)
    {
        check(sqlite3_bind_int64(m_stmt, ++m_bound, value));
        return *this;
    }
    // The bytes are bound as a blob rather than text, and an empty value becomes NULL.
    Insert &blobOrNull(const std::string &value)
    {
        if (value.empty())
            return null();
        check(sqlite3_bind_blob(m_stmt, ++m_bound, value.data(), int(value.size()), SQLITE_TRANSIENT));
        return *this;
    }
    Insert &null()
    {
        check(sqlite3_bind_null(m_stmt, ++m_bound));
        return *this;
    }
    void run()
    {
        // The row is refused unless exactly one value was bound per column. This catches a call
        // chain that has drifted from the column list.
        if (m_bound != m_columns)
            throw UserError(QStringLiteral("Belső hiba: %1 érték a(z) %2 oszlophoz.").arg(m_bound).arg(m_columns));
        const int rc = sqlite3_step(m_stmt);
        // SQLITE_DONE is success for an INSERT. Any other code, such as a constraint failure, goes
        // through check and throws.
        if (rc != SQLITE_DONE)
            check(rc);
        // reset and the zeroed counter let the next row bind from position 1 again. Every position
        // is rebound each row, so old bindings are never reused.
        sqlite3_reset(m_stmt);
        m_bound = 0;
    }

private:
    void check(int rc) const
    {
        // Any code other than SQLITE_OK becomes a UserError that carries the connection's last
        // error message.
        if (rc != SQLITE_OK)
            throw UserError(QStringLiteral("Adatbázis-hiba az adatok írása közben: %1")
                              .arg(QString::fromUtf8(sqlite3_errmsg(m_db))));
    }
    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
    int m_columns;
    int m_bound = 0;
};

// ------------------------------------------------------------------ word lists

const std::vector<std::string> kFamilyNames = {
    "Nagy", "Kovács", "Tóth", "Szabó", "Horváth", "Varga", "Kiss", "Molnár", "Németh", "Farkas",
    "Balogh", "Papp", "Takács", "Juhász", "Lakatos", "Mészáros", "Oláh", "Simon", "Rácz", "Fekete",
    "Szilágyi", "Török", "Fehér", "Balázs", "Gál", "Szűcs", "Kocsis", "Pintér", "Fodor", "Szalai",
    "Sipos", "Magyar", "Lukács", "Gulyás", "Bíró", "Király", "Katona", "László", "Jakab", "Sándor",
    "Boros", "Fazekas", "Kelemen", "Antal", "Somogyi", "Orosz", "Fülöp", "Veres", "Vincze", "Hegedűs",
    "Deák", "Bálint", "Illés", "Pál", "Vass", "Szőke", "Fábián", "Vörös", "Lengyel", "Bognár",
    "Jónás", "Soós", "Halász", "Kozma", "Bodnár", "Erdős", "Pásztor", "Csonka", "Benkő", "Győri"};

const std::vector<std::string> kMaleNames = {
    "László", "István", "József", "János", "Zoltán", "Sándor", "Gábor", "Ferenc", "Attila", "Péter",
    "Tamás", "Zsolt", "Tibor", "András", "Csaba", "Imre", "Lajos", "György", "Balázs", "Gyula",
    "Károly", "Róbert", "Norbert", "Levente", "Ádám", "Dávid", "Bence", "Miklós", "Géza", "Ernő"};

const std::vector<std::string> kFemaleNames = {
    "Mária", "Erzsébet", "Katalin", "Éva", "Ilona", "Anna", "Zsuzsanna", "Margit", "Judit", "Ágnes",
    "Andrea", "Erika", "Krisztina", "Irén", "Eszter", "Anita", "Mónika", "Edit", "Gabriella", "Szilvia",
    "Nóra", "Réka", "Tímea", "Piroska", "Enikő", "Orsolya", "Viktória", "Dóra", "Boglárka", "Hajnalka"};

const std::vector<std::string> kCompanyWords = {
    "Alföldi", "Dunántúli", "Mátra", "Bakony", "Tisza", "Pannon", "Hungária", "Kárpát", "Zöld", "Arany",
    "Rózsa", "Napfény", "Kristály", "Bástya", "Kelet", "Nyugat", "Duna", "Balaton", "Mecsek", "Zala",
    "Csillag", "Tölgy", "Sólyom", "Kikelet", "Délibáb", "Szivárvány", "Vértes", "Bükk", "Rába", "Körös"};

const std::vector<std::string> kTrades = {
    "Építőipari", "Kereskedelmi", "Szolgáltató", "Fuvarozó", "Mezőgazdasági", "Vendéglátó",
    "Informatikai", "Asztalos", "Villamossági", "Festő", "Gépipari", "Ingatlankezelő", "Könyvelő",
    "Nyomdaipari", "Kertészeti", "Autószerviz", "Vízszerelő", "Tetőfedő", "Takarító", "Oktatási"};

// Repeats weight the uniform pick: "Kft." comes up 3 times in 8 and "Bt." 2 times in 8.
const std::vector<std::string> kCompanyForms = {"Kft.", "Kft.", "Kft.", "Bt.", "Bt.", "Zrt.", "Kkt.", "Szövetkezet"};

const std::vector<std::string> kNameContinued = {
    "Építőanyag-kereskedés", "Vas- és műszaki bolt", "Központi iroda", "Telephely", "Raktár",
    "Fióktelep", "Kereskedelmi osztály", "Beszerzési osztály"};

const std::vector<std::string> kStreets = {
    "Petőfi Sándor", "Kossuth Lajos", "Rákóczi Ferenc", "Széchenyi István", "Ady Endre", "József Attila",
    "Arany János", "Dózsa György", "Béke", "Szabadság", "Fő", "Táncsics Mihály", "Bajcsy-Zsilinszky",
    "Damjanich", "Jókai Mór", "Vörösmarty Mihály", "Hunyadi János", "Bem József", "Kölcsey Ferenc",
    "Deák Ferenc", "Zrínyi Miklós", "Rózsa", "Tavasz", "Kert", "Malom", "Templom", "Iskola", "Vasút",
    "Hősök", "Mátyás király", "Erkel Ferenc", "Liszt Ferenc", "Bartók Béla", "Kodály Zoltán",
    "Madách Imre", "Mikszáth Kálmán", "Wesselényi", "Batthyány", "Szent István", "Határ"};

// "utca" is 7 of the 14 entries, so half of the streets get it.
const std::vector<std::string> kStreetKinds = {"utca", "utca", "utca", "utca", "utca", "utca", "utca",
                                               "út", "út", "tér", "köz", "sor", "körút", "fasor"};

const std::vector<std::string> kBanks = {"OTP Bank", "K&H Bank", "Erste Bank", "CIB Bank", "Raiffeisen",
                                         "MKB Bank", "Budapest Bank", "UniCredit", "Takarékbank"};
// These entries match kBanks by index. makeCustomers uses one index for both the bank name and the
// account prefix.
const std::vector<std::string> kBankCodes = {"11773016", "10403387", "11600006", "10700024", "12010154",
                                             "10300002", "10102093", "10918001", "50433201"};

const std::vector<std::string> kRemarks = {
    "Szállítás a megrendelő telephelyére.", "A számla a keretszerződés alapján készült.",
    "Kérjük, a közleményben tüntesse fel a számla számát!", "Az áru a számla kiegyenlítéséig eladó tulajdona.",
    "Előleg beszámítva.", "Garancia: 12 hónap.", "Személyes átvétel a raktárban."};

// Indexed by district - 1, so the 23 entries cover districts 1..23. For example, district 13 gives
// "XIII.".
const char *const kRoman[] = {"I.",     "II.",   "III.",  "IV.",  "V.",    "VI.",   "VII.",  "VIII.",
                              "IX.",    "X.",    "XI.",   "XII.", "XIII.", "XIV.",  "XV.",   "XVI.",
                              "XVII.",  "XVIII.", "XIX.", "XX.",  "XXI.",  "XXII.", "XXIII."};

// ------------------------------------------------------------------ settlements

struct Settlement {
    int code = 0;
    std::string name;
    // Only the Budapest entries have a district. makeCustomers uses it to split settlements and to
    // fill the district column.
    int district = 0; // Budapest district, 0 elsewhere
};

// Returns at most `count` settlements with unique codes, sorted by code. Names are unique, except
// that every Budapest entry is named "Budapest".
std::vector<Settlement> makeSettlements(int count, Rng &rng)
{
    static const std::vector<std::pair<int, const char *>> towns = {
        {4024, "Debrecen"},        {6720, "Szeged"},          {3525, "Miskolc"},        {7621, "Pécs"},
        {9021, "Győr"},            {4400, "Nyíregyháza"},     {6000, "Kecskemét"},      {8000, "Székesfehérvár"},
        {9700, "Szombathely"},     {5000, "Szolnok"},         {2800, "Tatabánya"},      {7400, "Kaposvár"},
        {2030, "Érd"},             {8200, "Veszprém"},        {5600, "Békéscsaba"},     {8900, "Zalaegerszeg"},
        {9400, "Sopron"},          {3300, "Eger"},            {8800, "Nagykanizsa"},    {2400, "Dunaújváros"},
        {6800, "Hódmezővásárhely"}, {3100, "Salgótarján"},    {2700, "Cegléd"},         {6500, "Baja"},
        {3600, "Ózd"},             {2600, "Vác"},             {7100, "Szekszárd"},      {2100, "Gödöllő"},
        {8500, "Pápa"},            {3200, "Gyöngyös"},        {2500, "Esztergom"},      {8600, "Siófok"},
        {8360, "Keszthely"},       {9200, "Mosonmagyaróvár"}, {6100, "Kiskunfélegyháza"}, {6900, "Makó"},
        {5100, "Jászberény"},      {5900, "Orosháza"},        {2000, "Szentendre"},     {4220, "Hajdúböszörmény"},
        {3700, "Kazincbarcika"},   {2890, "Tata"},            {2040, "Budaörs"},        {2120, "Dunakeszi"},
        {2750, "Nagykőrös"},       {4700, "Mátészalka"},      {3000, "Hatvan"},         {7030, "Paks"},
        {6400, "Kiskunhalas"},     {2660, "Balassagyarmat"},  {6300, "Kalocsa"},        {8300, "Tapolca"},
        {2900, "Komárom"},         {6600, "Szentes"},         {7700, "Mohács"},         {5300, "Karcag"},
        {4100, "Berettyóújfalu"},  {9600, "Sárvár"},          {8400, "Ajka"},           {9900, "Körmend"},
        {8700, "Marcali"},         {9300, "Csorna"},          {3580, "Tiszaújváros"},   {3950, "Sárospatak"},
        {5700, "Gyula"},           {5400, "Mezőtúr"},         {5540, "Szarvas"}};
    static const std::vector<std::string> prefixes = {"", "", "", "Alsó", "Felső", "Kis", "Nagy", "Új",
                                                      "Puszta", "Tisza", "Duna", "Bodrog", "Rába"};
    static const std::vector<std::string> stems = {
        "bereg", "kerek", "mező", "sár", "tölgy", "nyír", "bükk", "hárs", "szil", "kőrös", "pap", "bánd",
        "csór", "dörgi", "ecse", "fajsz", "gara", "hajmás", "iváncs", "jánosh", "kéthely", "lov", "mór",
        "nemes", "ormos", "pér", "rád", "sáta", "tarján", "ugod", "vámos", "zsámb", "abád", "berény",
        "csaba", "dob", "egres", "füzes", "gencs", "hegyes", "ivány", "kapos", "lengyel", "majs", "nádas",
        "olasz", "pálfa", "rékás", "sajó", "vas", "szőlős", "diós", "almás", "somogy", "bakony", "mátra"};
    static const std::vector<std::string> suffixes = {
        "", "falva", "háza", "szeg", "lak", "vár", "telek", "egyháza", "hegy", "kút", "halom", "szállás",
        "tó", "patak", "mező", "telke", "keresztúr", "szentmiklós", "apáti", "vásárhely", "ladány", "füred"};

    std::vector<Settlement> result;
    std::set<int> codes;
    std::set<std::string> names;
    // Refuses once `count` is reached or when the code is already taken. It returns whether the
    // settlement was added, so the caller records a generated name only when it was accepted.
    auto add = [&](int code, const std::string &name, int district) {
        if (int(result.size()) >= count || codes.count(code))
            return false;
        codes.insert(code);
        result.push_back({code, name, district});
        return true;
    };
    // Budapest: one postal code for each part of each district, all named "Budapest".
    const int budapest = std::min(150, count / 10);
    for (int district = 1; district <= 23 && int(result.size()) < budapest; ++district) {
        for (int part = 1; part <= 9 && int(result.size()) < budapest; ++part) {
            if (part > 3 && rng.chance(0.35))
                continue;
            add(1000 + district * 10 + part, "Budapest", district);
        }
    }
    // A fixed town whose code is already taken, or that comes after `count` is reached, is
    // dropped. Its name is still reserved, so generated names never repeat it.
    for (const auto &[code, name] : towns) {
        add(code, name, 0);
        names.insert(name);
    }
    // The guard ends the loop after a million attempts, so a count that cannot be reached stops
    // the loop instead of spinning. The result may then be shorter than `count`.
    int guard = 0;
    while (int(result.size()) < count && ++guard < 1000000) {
        const std::string &prefix = rng.pick(prefixes);
        std::string stem = rng.pick(stems);
        // With no prefix, the stem starts the name and needs a capital. Every stem begins with an
        // ASCII letter, which toupper handles byte-wise.
        if (prefix.empty())
            stem[0] = char(std::toupper(static_cast<unsigned char>(stem[0])));
        const std::string name = prefix + stem + rng.pick(suffixes);
        // Names under 4 bytes, over 25 characters (the size of the name column in
        // writeSettlements) or already used are rejected.
        if (name.size() < 4 || cut(name, 25) != name || names.count(name))
            continue;
        const int code = rng.range(2000, 9985);
        if (add(code, name, 0))
            names.insert(name);
    }
    // Sorting by code puts the Budapest codes (1011 and up) before the other settlements.
    std::sort(result.begin(), result.end(), [](const Settlement &a, const Settlement &b) { return a.code < b.code; });
    return result;
}

// ------------------------------------------------------------------ customers

struct Customer {
    // The Hungarian address is kept both as parts, for the r_ columns, and joined into cim.
    std::string kod, nev1, nev2, irszam, varos, cim, adoszam, fizmod, telefon, penzIntez, szamlaszam, email;
    std::string kerulet, cimnev, jelleg, hazszam, szint, ajto, kedvezmeny, informacio;
    int atutHat = 0;
    bool foreign = false;
    std::string currency; // foreign customers: the usual currency
};

std::string taxNumber(Rng &rng, int vatCode)
{
    static const std::vector<int> counties = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
                                              41, 42, 43, 44};
    // The form is eight digits, a VAT code, and a two-digit county code from the list:
    // dddddddd-v-cc.
    return pad(rng.range(10000000, 32999999), 8) + "-" + std::to_string(vatCode) + "-" + pad(rng.pick(counties), 2);
}

std::vector<Customer> makeCustomers(int count, const std::vector<Settlement> &settlements, Rng &rng)
{
    std::vector<int> budapest;
    std::vector<int> countryside;
    for (int i = 0; i < int(settlements.size()); ++i)
        (settlements[size_t(i)].district ? budapest : countryside).push_back(i);

    struct ForeignTown {
        const char *code, *town, *country, *vatPrefix, *currency;
    };
    static const std::vector<ForeignTown> foreignTowns = {
        {"1010", "Wien", "AT", "ATU", "EUR"},     {"8010", "Graz", "AT", "ATU", "EUR"},
        {"4020", "Linz", "AT", "ATU", "EUR"},     {"5020", "Salzburg", "AT", "ATU", "EUR"},
        {"9020", "Klagenfurt", "AT", "ATU", "EUR"}, {"1000", "Ljubljana", "SI", "SI", "EUR"},
        {"2000", "Maribor", "SI", "SI", "EUR"},   {"8001", "Zürich", "CH", "CHE", "CHF"},
        {"4001", "Basel", "CH", "CHE", "CHF"},    {"1050", "København", "DK", "DK", "EUR"}};
    static const std::vector<std::string> foreignNames = {"Müller", "Schmidt", "Schneider", "Fischer", "Weber",
                                                          "Wagner", "Huber", "Gruber", "Novak", "Horvat",
                                                          "Kovačič", "Keller", "Meier", "Jensen", "Nielsen"};
    static const std::vector<std::string> foreignForms = {"GmbH", "Handels GmbH", "KG", "AG", "d.o.o.", "ApS"};
    static const std::vector<std::string> foreignStreets = {"Hauptstraße", "Bahnhofstraße", "Industriestraße",
                                                            "Ringstraße", "Seestrasse", "Slovenska cesta",
                                                            "Vestergade"};

    // The last count / 25 customers (at least one) are foreign. For a count of 2000 that is 80
    // customers, indexes 1920..1999. Domestic customers therefore form a leading run, which
    // writeDomesticInvoices counts.
    const int foreignFrom = count - std::max(1, count / 25);
    std::vector<Customer> customers;
    customers.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        Customer c;
        // Codes are 00001, 00002 and so on, five digits, which matches the pattern verify checks.
        // checkSizes keeps the count at or below 99999.
        c.kod = pad(i + 1, 5);
        if (i >= foreignFrom) {
            const ForeignTown &town = foreignTowns[size_t(rng.below(int(foreignTowns.size())))];
            c.foreign = true;
            c.nev1 = rng.pick(foreignNames) + " " + rng.pick(foreignNames) + " " + rng.pick(foreignForms);
            c.irszam = town.code;
            c.varos = town.town;
            c.cim = rng.pick(foreignStreets) + " " + std::to_string(rng.range(1, 120));
            c.adoszam = std::string(town.vatPrefix) + pad(rng.range(10000000, 99999999), 8);
            c.fizmod = "Átutalás";
            c.atutHat = 30;
            c.currency = town.currency;
            if (c.currency == "EUR" && rng.chance(0.1))
                c.currency = "USD";
            c.email = "office" + c.kod + "@example.com";
            customers.push_back(std::move(c));
            continue;
        }
        // One draw splits the kinds. Below 0.55 is a company, 0.55-0.75 a sole trader, and the
        // rest private persons; a further 30% of those take the "né" form.
        const double kind = rng.unit();
        const bool company = kind < 0.55;
        const bool soleTrader = !company && kind < 0.75;
        const std::string family = rng.pick(kFamilyNames);
        if (company) {
            switch (rng.below(4)) {
            case 0:
                c.nev1 = family + " és Társa " + rng.pick(kCompanyForms);
                break;
            case 1:
                c.nev1 = family + "-" + rng.pick(kFamilyNames) + " " + rng.pick(kCompanyForms);
                break;
            default:
                c.nev1 = rng.pick(kCompanyWords) + " " + rng.pick(kTrades) + " " + rng.pick(kCompanyForms);
                break;
            }
            if (rng.chance(0.15))
                c.nev2 = rng.pick(kNameContinued);
            // Companies get VAT code 2. Sole traders get 1 with a chance of 0.8 and otherwise 2.
            // Private persons get no tax number, so their ADOSZAM is written as NULL.
            c.adoszam = taxNumber(rng, 2);
        } else if (soleTrader) {
            c.nev1 = family + " " + rng.pick(rng.chance(0.7) ? kMaleNames : kFemaleNames) + " e.v.";
            c.adoszam = taxNumber(rng, rng.chance(0.8) ? 1 : 2);
        } else if (rng.chance(0.3)) {
            c.nev1 = family + " " + rng.pick(kMaleNames) + "né";
        } else {
            c.nev1 = family + " " + rng.pick(rng.chance(0.5) ? kMaleNames : kFemaleNames);
        }

        // A customer is placed in Budapest with a chance of 0.3, when there is any Budapest
        // settlement. checkSizes requires 100 settlements and Budapest takes at most a tenth, so
        // `countryside` is never empty.
        const bool inBudapest = !budapest.empty() && rng.chance(0.3);
        const Settlement &place = settlements[size_t(inBudapest ? rng.pick(budapest) : rng.pick(countryside))];
        c.irszam = pad(place.code, 4);
        c.varos = place.name;
        if (place.district)
            c.kerulet = kRoman[place.district - 1];
        c.cimnev = rng.pick(kStreets);
        c.jelleg = rng.pick(kStreetKinds);
        // House numbers run from 1 to 150, skewed toward low numbers.
        c.hazszam = std::to_string(rng.skewed(150, 1.6) + 1) + ".";
        c.cim = c.cimnev + " " + c.jelleg + " " + c.hazszam;
        if (inBudapest && rng.chance(0.5)) {
            c.szint = std::to_string(rng.range(1, 8));
            c.ajto = std::to_string(rng.range(1, 24));
            c.cim += " " + c.szint + ". em. " + c.ajto + ".";
        }
        c.telefon = place.district ? "06-1-" + pad(rng.range(200, 999), 3) + "-" + pad(rng.below(10000), 4)
                                   : "06-" + pad(rng.range(22, 99), 2) + "-" + pad(rng.range(100, 999), 3) + "-"
                                         + pad(rng.below(1000), 3);
        // Bank details and e-mail are given to every company and to 60% of sole traders. The
        // account number starts with the prefix at the bank's own index.
        if (company || (soleTrader && rng.chance(0.6))) {
            const int bank = rng.below(int(kBanks.size()));
            c.penzIntez = kBanks[size_t(bank)];
            c.szamlaszam = kBankCodes[size_t(bank)] + "-" + pad(rng.range(10000000, 99999999), 8) + "-"
                           + (rng.chance(0.5) ? "00000000" : pad(rng.range(10000000, 99999999), 8));
            c.email = "info@ceg" + c.kod + ".hu";
        }
        // Transfer is chosen for 80% of companies, 40% of sole traders and no private persons.
        // Cash customers get 0 days, so their deadline is the issue day.
        const bool transfer = company ? rng.chance(0.8) : soleTrader ? rng.chance(0.4) : false;
        c.fizmod = transfer ? "Átutalás" : "Készpénz";
        c.atutHat = transfer ? std::vector<int>{8, 8, 15, 15, 30}[size_t(rng.below(5))] : 0;
        // The discount is "0" with a chance of 0.9, and otherwise 3, 5 or 10.
        c.kedvezmeny = rng.chance(0.9) ? "0" : std::vector<std::string>{"3", "5", "10"}[size_t(rng.below(3))];
        if (rng.chance(0.03))
            c.informacio = rng.chance(0.5) ? "Csak előre utalással szállítunk!" : "Törzsvásárló, kedvezmény egyeztetve.";
        customers.push_back(std::move(c));
    }
    return customers;
}

void writeCustomers(sqlite3 *db, const std::vector<Customer> &customers)
{
    Insert ins(db, "ugyfelek",
               {"KOD", "NEV1", "NEV2", "IRSZAM", "VAROS", "CIM", "PENZ_INTEZ", "SZAMLASZAM", "TELEFON", "INFORMACIO",
                "FIZMOD", "ATUT_HAT", "KEDVEZMENY", "ADOSZAM", "BANK", "email", "r_irszam", "r_varos", "r_kerulet",
                "r_cimnev", "r_jelleg", "r_hazszam", "r_szint", "r_ajto"});
    for (const Customer &c : customers) {
        const bool hungarian = !c.foreign;
        // The penzIntez value fills both PENZ_INTEZ and BANK. The cut() lengths follow the column
        // sizes that verify checks. The r_ postal code and town are written only for Hungarian
        // customers; for others the empty text becomes NULL.
        ins.text(c.kod).text(cut(c.nev1, 80)).textOrNull(c.nev2).text(c.irszam).text(cut(c.varos, 40)).text(cut(c.cim, 80))
            .textOrNull(c.penzIntez).textOrNull(c.szamlaszam).textOrNull(c.telefon).blobOrNull(c.informacio)
            .text(c.fizmod).integer(c.atutHat).textOrNull(c.kedvezmeny).textOrNull(cut(c.adoszam, 13))
            .textOrNull(c.penzIntez).textOrNull(c.email)
            .textOrNull(hungarian ? c.irszam : "").textOrNull(hungarian ? cut(c.varos, 45) : "").textOrNull(c.kerulet)
            .textOrNull(c.cimnev).textOrNull(c.jelleg).textOrNull(c.hazszam).textOrNull(c.szint).textOrNull(c.ajto)
            .run();
    }
}

// ------------------------------------------------------------------ items

struct Category {
    std::vector<std::string> bases, variants, sizes;
    const char *unit;
    int vat;
    std::vector<std::string> classCodes;
    double priceLow, priceHigh;
    // weight is the category's relative chance in makeItems. The weights add up to 93.7, so
    // fasteners (18) come up about 19% of the time.
    double weight;
    bool goods; // physical goods carry a bar code and stock
};

const std::vector<Category> &categories()
{
    // The static list is built on first use. Each entry holds, in order: bases, variants, sizes,
    // unit, VAT rate, class codes, low and high price, weight, and whether it is goods.
    static const std::vector<Category> list = {
        {{"Facsavar", "Forgácslapcsavar", "Gipszkarton csavar", "Metrikus csavar", "Hatlapfejű csavar", "Önfúró csavar",
          "Anyacsavar", "Alátét", "Rugós alátét", "Műanyag tipli", "Fémdübel", "Huzalszeg", "Hullámszeg"},
         {"horganyzott", "rozsdamentes", "sárga passzivált", "fekete foszfátozott", "réz"},
         {"3x16", "3x20", "3,5x25", "3,5x35", "4x30", "4x40", "4x50", "4,5x60", "5x50", "5x70", "6x80", "6x100",
          "8x120", "M4", "M5", "M6", "M8", "M10", "M12", "M16"},
         "db", 27, {"7318", "7317"}, 3, 120, 18, true},
        {{"Beltéri falfesték", "Homlokzatfesték", "Zománcfesték", "Vízbázisú lazúr", "Oldószeres alapozó", "Fémfesték",
          "Padlófesték", "Radiátorfesték", "Mélyalapozó", "Hígító"},
         {"fehér", "törtfehér", "bézs", "szürke", "antracit", "barna", "dió", "tölgy", "zöld", "piros", "kék", "sárga",
          "fekete"},
         {"0,75 l", "2,5 l", "4 l", "5 l", "10 l", "15 l"},
         "db", 27, {"3209", "3208", "3214"}, 1200, 38000, 6, true},
        {{"Egypólusú kapcsoló", "Csillárkapcsoló", "Dugalj", "Kettős dugalj", "Kismegszakító", "Áramvédő kapcsoló",
          "LED izzó", "LED fénycső", "Hosszabbító", "Elosztó", "Kötődoboz", "Védőcső"},
         {"fehér", "bézs", "antracit", "IP44", "IP65", "falon kívüli", "süllyesztett"},
         {"B6", "B10", "B16", "B20", "C16", "E27 9W", "E14 5W", "GU10 5W", "1,5 m", "3 m", "5 m", "10 m", "16 A",
          "25 A", "40 A"},
         "db", 27, {"8536", "8539", "8544"}, 150, 45000, 10, true},
        {{"MT kábel", "NYM-J kábel", "MCU vezeték", "H07V-K vezeték", "UTP kábel", "Koax kábel", "Hangszórókábel",
          "Földkábel"},
         {"fekete", "szürke", "fehér", "kék", "zöld-sárga", "piros", "barna"},
         {"2x0,75", "2x1,5", "3x1,5", "3x2,5", "5x1,5", "5x2,5", "4x6", "1x10", "Cat5e", "Cat6"},
         "m", 27, {"8544"}, 60, 1800, 4, true},
        {{"Csavarhúzó", "Kombinált fogó", "Csípőfogó", "Kalapács", "Vízmérték", "Mérőszalag", "Fúrószár", "Vésőszár",
          "Bitfej", "Csillagkulcs", "Villáskulcs", "Dugókulcs", "Fűrészlap", "Csiszolópapír", "Vágókorong",
          "Tapétavágó kés", "Ecset", "Festőhenger", "Glettvas", "Kőműveskanál"},
         {"profi", "hobbi", "ipari", "krómvanádium", "HSS", "SDS-plus", "fa", "fém", "kő"},
         {"3 mm", "4 mm", "5 mm", "6 mm", "8 mm", "10 mm", "12 mm", "100 mm", "125 mm", "230 mm", "300 g", "500 g",
          "1000 g", "3 m", "5 m", "8 m", "P60", "P80", "P120", "PH2", "PZ2", "T25"},
         "db", 27, {"8205", "8207", "8203", "4603"}, 150, 25000, 18, true},
        {{"Cement", "Csemperagasztó", "Fugázó", "Gipszkarton lap", "Vakolat", "Glettanyag", "Hőszigetelő lap",
          "Kőzetgyapot", "Tégla", "Zsalukő", "Betonacél", "Csempe", "Padlólap", "Járólap"},
         {"szürke", "fehér", "bézs", "fagyálló", "flexibilis", "normál", "impregnált", "tűzgátló", "mázas", "matt",
          "fényes"},
         {"5 kg", "25 kg", "40 kg", "12,5 mm", "2 cm", "5 cm", "10 cm", "15 cm", "30x30", "30x60", "60x60", "20x25",
          "D8", "D10", "D12"},
         "db", 27, {"2523", "3214", "6809", "6907", "6810", "7214"}, 80, 9000, 12, true},
        {{"Mosogatószer", "Mosópor", "Öblítő", "Ablaktisztító", "Szemeteszsák", "Felmosó", "Vödör", "Törlőkendő",
          "Szivacs", "Gumikesztyű", "Alufólia", "Folpack", "Papírtörlő", "Toalettpapír"},
         {"citrom", "levendula", "alma", "illatmentes", "koncentrált", "sensitive", "extra erős", "méretes", "prémium"},
         {"500 ml", "1 l", "1,5 l", "2 l", "5 l", "1 kg", "3 kg", "6 kg", "20 db", "35 l", "60 l", "120 l",
          "2 tekercs", "8 tekercs", "M", "L", "XL"},
         "db", 27, {"3402", "3923", "3924", "4818"}, 150, 6000, 12, true},
        {{"Sertéskaraj", "Sertéscomb", "Sertéstarja", "Sertésoldalas", "Darált sertéshús", "Csirkemell filé",
          "Csirkecomb", "Egész csirke", "Pulykamell"},
         {"csontos", "csont nélküli", "bőrös", "fagyasztott", "friss", "tanyasi"},
         {"", "vákuumcsomagolt", "tálcás"},
         "kg", 5, {"0203", "0207"}, 900, 3500, 3, true},
        {{"Friss tojás", "Tanyasi tojás", "Friss tej", "UHT tej", "Laktózmentes tej"},
         {"M-es", "L-es", "2,8%", "1,5%", "3,5%"},
         {"10 db", "30 db", "1 l", "1,5 l"},
         "db", 5, {"0407", "0401"}, 150, 900, 2, true},
        {{"Trappista sajt", "Tejföl", "Túró", "Vaj", "Joghurt", "Kefir", "Tejszín", "Kifli", "Zsemle", "Kenyér",
          "Kakaós csiga", "Pogácsa"},
         {"natúr", "zsíros", "félzsíros", "light", "házi", "teljes kiőrlésű", "rozsos", "magvas"},
         {"", "100 g", "125 g", "175 g", "250 g", "330 g", "450 g", "500 g", "1 kg"},
         "db", 18, {"0406", "0403", "0405", "1905"}, 40, 3200, 6, true},
        {{"Kőművesmunka", "Festés-mázolás", "Villanyszerelés", "Vízszerelés", "Burkolás", "Szállítás",
          "Gépi földmunka", "Takarítás", "Tanácsadás", "Rendszergazdai szolgáltatás", "Szoftverfejlesztés",
          "Gépjavítás", "Karbantartás", "Kiszállási díj"},
         {"", "sürgősségi", "hétvégi", "éjszakai", "helyszíni", "távoli", "csoportos"},
         {"", "1. kategória", "2. kategória", "3. kategória", "óradíj", "átalány"},
         "óra", 27, {"43.99", "43.34", "43.21", "43.22", "43.33", "49.41", "43.12", "81.21", "70.22", "62.03",
                     "33.12"},
         3500, 18000, 2, false},
        {{"Oktatási díj", "Tanfolyami díj", "Vizsgadíj", "Lakásbérleti díj", "Biztosítási díj továbbszámlázás",
          "Postaköltség továbbszámlázás", "Közvetített szolgáltatás"},
         {"", "tárgyi adómentes", "alanyi adómentes"},
         {"", "havi", "negyedéves", "éves", "1 fő", "csoportos"},
         "db", 0, {"85.59", "68.20", "65.12", "53.10"}, 1000, 150000, 0.7, false}};
    return list;
}

const std::vector<std::string> kBrands = {"Mester", "Profi-Tech", "Bástya", "Alföld", "Csepel", "Kárpát",
                                          "Pannon", "Mecsek", "Tisza", "Zala", "Rába", "Duna"};

struct Item {
    std::string kod, nev, afa, itj, unit, barcode;
    int vat = 27;
    double eladar = 0, beszar = 0;
    bool goods = true;
};

std::string ean13(long long body12)
{
    // The 12 digits are weighted 1, 3, 1, 3 and so on from the left. The check digit rounds the
    // sum up to a multiple of 10: a sum of 57 gives 3, and a sum of 60 gives 0.
    std::string digits = pad(body12, 12);
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += (digits[size_t(i)] - '0') * (i % 2 ? 3 : 1);
    return digits + char('0' + (10 - sum % 10) % 10);
}

// 00001 .. 99999, then the series characters A, B, ... with four digits (A0001 ...).
std::string itemCode(int number)
{
    // For example, 100000 gives "A0001", 109998 gives "A9999" and 109999 gives "B0001". checkSizes
    // keeps the letter within A..Z.
    if (number <= 99999)
        return pad(number, 5);
    const int beyond = number - 100000;
    return char('A' + beyond / 9999) + pad(beyond % 9999 + 1, 4);
}

// Draws distinct item names, up to 50 × max(count, 1000) attempts. It throws when it falls short,
// so the caller always gets exactly `count` items.
std::vector<Item> makeItems(int count, Rng &rng)
{
    const auto &cats = categories();
    double totalWeight = 0;
    for (const Category &cat : cats)
        totalWeight += cat.weight;
    std::unordered_set<std::string> names;
    std::vector<Item> items;
    items.reserve(size_t(count));
    int guard = 0;
    while (int(items.size()) < count && ++guard < 50 * std::max(count, 1000)) {
        double roll = rng.unit() * totalWeight;
        size_t ci = 0;
        // Weights are subtracted until the roll falls inside one category. The last category takes
        // whatever remains, so a roll at the very top cannot run past the list.
        while (ci + 1 < cats.size() && roll >= cats[ci].weight) {
            roll -= cats[ci].weight;
            ++ci;
        }
        const Category &cat = cats[ci];
        const std::string base = rng.pick(cat.bases);
        const std::string variant = rng.pick(cat.variants);
        const std::string size = rng.pick(cat.sizes);
        std::string name = join({base, variant, size});
        // Services with a taken name are simply redrawn. Goods first try once more with a brand
        // inserted.
        if (names.count(name)) {
            if (!cat.goods)
                continue;
            name = join({base, rng.pick(kBrands), variant, size});
            if (names.count(name))
                continue;
        }
        name = cut(name, 60);
        names.insert(name);

        Item item;
        // The code comes from the number of items accepted so far, so the codes are consecutive
        // even when draws are rejected.
        item.kod = itemCode(int(items.size()) + 1);
        item.nev = name;
        item.vat = cat.vat;
        item.afa = std::to_string(cat.vat);
        item.itj = rng.pick(cat.classCodes);
        item.unit = cat.unit;
        // "db" items whose size is in kilograms (except washing powder) become sacks, tiles become
        // square metres, and flat-rate services become occasions.
        if (std::string(cat.unit) == "db" && (size.find(" kg") != std::string::npos) && base != "Mosópor")
            item.unit = "zsák";
        else if (base == "Csempe" || base == "Padlólap" || base == "Járólap")
            item.unit = "m2";
        else if (size == "átalány")
            item.unit = "alk.";
        // Log-uniform price between the category's bounds; whole forints above 100 Ft.
        const double price = cat.priceLow * std::pow(cat.priceHigh / cat.priceLow, rng.unit());
        // The price is log-uniform: low × (high/low)^u. For example, between 3 and 120 with u =
        // 0.5 it is 3 × √40 ≈ 18.97, which is below 100 and so stored as 19.0.
        item.eladar = price >= 100 ? std::round(price) : std::round(price * 10) / 10;
        // The purchase price is 60-85% of the selling price, rounded to cents.
        item.beszar = round2(item.eladar * (0.6 + 0.25 * rng.unit()));
        item.goods = cat.goods;
        if (cat.goods)
            item.barcode = ean13(599000000000LL + (long long)(items.size() + 1) * 7919 % 1000000000LL);
        items.push_back(std::move(item));
    }
    if (int(items.size()) < count)
        throw UserError(QStringLiteral("Belső hiba: nem sikerült %1 különböző cikknevet előállítani.").arg(count));
    return items;
}

void writeItems(sqlite3 *db, const std::vector<Item> &items, Rng &rng)
{
    Insert ins(db, "cikktorzs",
               {"KOD", "NEV", "AFA", "KESZLET", "BESZAR", "ELADAR", "ITJSZTJ", "MEGYSEG", "OKESZLET", "ERTEK", "OERTEK",
                "MAXBESZAR", "UTBESZAR", "BIZOMANYOS", "VONALKOD", "BRUTTO_ELADAR", "INFORMACIO"});
    for (const Item &item : items) {
        // Goods get a current and an opening stock in 0..399, skewed low; services get none. The
        // stock values (ERTEK, OERTEK) are stock × purchase price.
        const double stock = item.goods ? double(rng.skewed(400, 2.0)) : 0.0;
        const double opening = item.goods ? double(rng.skewed(400, 2.0)) : 0.0;
        // MAXBESZAR is up to 10% above the purchase price. BIZOMANYOS is 1 for 2% of items. The
        // gross price adds the item's VAT rate to the selling price.
        ins.text(item.kod).text(item.nev).text(item.afa).real(stock).real(item.beszar).real(item.eladar)
            .text(cut(item.itj, 12)).text(item.unit).real(opening).real(round2(stock * item.beszar))
            .real(round2(opening * item.beszar)).real(round2(item.beszar * (1 + 0.1 * rng.unit())))
            .real(item.beszar).integer(rng.chance(0.02) ? 1 : 0).textOrNull(item.barcode)
            .real(round2(item.eladar * (1 + item.vat / 100.0)))
            .textOrNull(rng.chance(0.01) ? "Rendelésre, 3-5 munkanap." : "")
            .run();
    }
}

void writeSettlements(sqlite3 *db, const std::vector<Settlement> &settlements)
{
    Insert ins(db, "varosok", {"KOD", "NEV"});
    for (const Settlement &s : settlements)
        ins.text(pad(s.code, 4)).text(cut(s.name, 25)).run();
}

// ------------------------------------------------------------------ invoices

struct Line {
    // item indexes into the items vector, not a code.
    int item;
    double quantity, price;
    int vat;
};

double quantityFor(const std::string &unit, Rng &rng)
{
    // Kilograms run from 0.2 to 12.2 with three decimals, skewed low. Metres are multiples of 5 up
    // to 100 or 1..50. Hours run from 1 to 16 in halves. Square metres run from 1 to 61 in cents.
    // Anything else is 1..60, skewed low.
    if (unit == "kg")
        return std::round((0.2 + 12.0 * std::pow(rng.unit(), 2)) * 1000) / 1000;
    if (unit == "m")
        return double(rng.chance(0.5) ? 5 * rng.range(1, 20) : rng.range(1, 50));
    if (unit == "óra")
        return rng.range(2, 32) / 2.0;
    if (unit == "m2")
        return round2(1 + 60 * rng.unit());
    return double(1 + rng.skewed(60, 2.5));
}

// The number of lines of one invoice so that all invoices together have exactly `total`.
int lineCount(int remainingLines, int remainingInvoices, int most, Rng &rng)
{
    // `low` leaves no more than `most` lines for each later invoice, and `high` leaves at least
    // one. For example, 30 lines over 2 invoices with most = 19 gives 11..19. The last invoice
    // gets exactly what remains. The bounds need remainingInvoices ≤ remainingLines ≤ most ×
    // remainingInvoices.
    const int low = std::max(1, remainingLines - most * (remainingInvoices - 1));
    const int high = std::min(most, remainingLines - (remainingInvoices - 1));
    return std::clamp(rng.range(1, most), low, high);
}

// VAT is summed unrounded. A rate other than 0, 5, 18 or 27 would reach only net and vat.
struct Totals {
    double net = 0, vat = 0, base0 = 0, base5 = 0, base18 = 0, base27 = 0;
    void add(double value, int rate)
    {
        net += value;
        vat += value * rate / 100.0;
        switch (rate) {
        case 0: base0 += value; break;
        case 5: base5 += value; break;
        case 18: base18 += value; break;
        case 27: base27 += value; break;
        default: break;
        }
    }
};

// A payment date some days after the deadline, or none for invoices not yet paid.
QDate paymentDate(const QDate &issued, const QDate &deadline, bool cash, const QDate &dataEnd, Rng &rng)
{
    // Cash is paid on the issue day, and this check comes before any draw. 4% of transfers are
    // never paid. The rest are paid between 5 days before and 20 days after the deadline, and a
    // date after dataEnd counts as unpaid.
    if (cash)
        return issued;
    if (rng.chance(0.04))
        return {};
    const QDate paid = deadline.addDays(rng.range(-5, 20));
    return paid > dataEnd ? QDate() : paid;
}

struct IssuedInvoice {
    std::string kod;
    int customer;
    std::vector<Line> lines;
};

void writeDomesticInvoices(sqlite3 *db, const Sizes &sizes, const std::vector<Customer> &customers,
                           const std::vector<Item> &items, Rng &rng, const Progress &progress)
{
    Insert header(db, "mszkifej",
                  {"KOD", "AVKOD", "EGYEDIVEVO", "AFA_ERTEK", "SZAMLFT", "POTL_FT", "FIZMOD", "RENDMOD", "TELJESITVE",
                   "LEZARVA", "STORNO", "AVNEV1", "AVCIM", "AVIRSZAM", "MEGJEGYZES", "CTELJESITVE", "AVNEV2",
                   "AVVAROS", "AVADOSZAM", "DATUM", "TELJ_DAT", "FIZ_HAT", "MINDOSSZESEN", "ALAP0", "ALAP5", "ALAP18",
                   "ALAP27", "afa0", "afa5", "afa18", "afa27", "ossz0", "ossz5", "ossz18", "ossz27", "kerekites",
                   "STELJESITVE", "kod_hosszu", "r_irszam", "r_varos", "r_kerulet", "r_cimnev", "r_jelleg",
                   "r_hazszam", "r_szint", "r_ajto"});
    Insert line(db, "mktet",
                {"KOD", "NEV", "ITJ", "AVKOD", "KESZLET", "EGYSEGAR", "AFA", "DATUM", "MEGYSEG", "CIKKSZAM"});

    int domestic = 0;
    // Counts the leading domestic customers, relying on makeCustomers placing the foreign ones
    // last.
    while (domestic < int(customers.size()) && !customers[size_t(domestic)].foreign)
        ++domestic;
    // Each year gets perYear invoices and the last year also takes the remainder. For example,
    // 10003 invoices over 5 years gives 2000 a year and 2003 in the last.
    const int perYear = sizes.invoices / sizes.years;
    const QDate dataEnd(sizes.firstYear + sizes.years - 1, 12, 31);
    std::vector<IssuedInvoice> recent; // the last invoices, for storno
    int remainingLines = sizes.lines;
    for (int n = 0; n < sizes.invoices; ++n) {
        const int yearIndex = std::min(n / std::max(perYear, 1), sizes.years - 1);
        const int year = sizes.firstYear + yearIndex;
        const int inYear = n - yearIndex * perYear;
        const int yearCount = yearIndex == sizes.years - 1 ? sizes.invoices - yearIndex * perYear : perYear;
        const QDate yearStart(year, 1, 1);
        // Issue dates are spread evenly over the year. With 2000 invoices in a 365-day year,
        // invoice index 1000 falls on day 182, which is July 2.
        const QDate issued = yearStart.addDays(qint64(inYear) * yearStart.daysInYear() / yearCount);
        IssuedInvoice invoice;
        invoice.kod = std::to_string(year) + "-" + pad(inYear + 1, 5);

        // Now and then an earlier invoice of the year is reversed with negative quantities.
        std::string reversed;
        const int remainingInvoices = sizes.invoices - n;
        // At invoice 150, 450 and so on, while more than 1000 remain, one of the last 40 invoices
        // may be reversed. This happens only if it is from the same year (its first four
        // characters) and the rest can still get 1..19 lines each after removing its line count.
        if (n % 300 == 150 && !recent.empty() && remainingInvoices > 1000) {
            const IssuedInvoice &original = recent[size_t(rng.below(int(recent.size())))];
            const int count = int(original.lines.size());
            if (original.kod.compare(0, 4, invoice.kod, 0, 4) == 0 && count >= 1
                && remainingLines - count >= remainingInvoices - 1
                && remainingLines - count <= 19 * (remainingInvoices - 1)) {
                reversed = original.kod;
                invoice.customer = original.customer;
                // The lines are copied with their quantities negated, and the customer stays the
                // same. The totals therefore come out as the negatives of the original's.
                for (Line l : original.lines) {
                    l.quantity = -l.quantity;
                    invoice.lines.push_back(l);
                }
            }
        }
        if (reversed.empty()) {
            // Customers are skewed toward low codes among the domestic ones. max(..., 1) keeps the
            // range positive.
            invoice.customer = rng.skewed(std::max(domestic, 1), 1.8);
            const int count = lineCount(remainingLines, remainingInvoices, 19, rng);
            for (int k = 0; k < count; ++k) {
                const int itemIndex = rng.skewed(int(items.size()), 1.7);
                const Item &item = items[size_t(itemIndex)];
                // 8% of the lines carry a 10% price cut.
                const double price = rng.chance(0.08) ? round2(item.eladar * 0.9) : item.eladar;
                invoice.lines.push_back({itemIndex, quantityFor(item.unit, rng), price, item.vat});
            }
        }
        remainingLines -= int(invoice.lines.size());

        const Customer &c = customers[size_t(invoice.customer)];
        // A customer counts as paying cash when the payment mode starts with "K".
        const bool cash = c.fizmod.rfind("K", 0) == 0;
        // 80% are fulfilled on the issue day, and the rest 1-5 days earlier.
        const QDate fulfilled = rng.chance(0.8) ? issued : issued.addDays(-rng.range(1, 5));
        const QDate deadline = issued.addDays(c.atutHat);
        const QDate paid = paymentDate(issued, deadline, cash, dataEnd, rng);
        const std::string dateTime = isoDateTime(issued);
        const std::string lineDate = isoDate(issued);

        Totals t;
        for (const Line &l : invoice.lines) {
            const Item &item = items[size_t(l.item)];
            t.add(l.quantity * l.price, l.vat);
            line.text(invoice.kod).text(cut(item.nev, 50)).text(cut(item.itj, 15)).text(c.kod).real(l.quantity)
                .real(l.price).real(double(l.vat)).text(lineDate).text(item.unit).text(item.kod).run();
        }
        const double gross = t.net + t.vat;
        std::string remark;
        if (rng.chance(0.04))
            remark = rng.pick(kRemarks);
        std::string origin;
        if (rng.chance(0.1))
            origin = (rng.chance(0.5) ? "Szállítólevél " : "Megrendelés ") + std::to_string(year) + "/"
                     + pad(rng.range(1, 9999), 4);
        // Among the last 20 invoices, half are left unprinted (0). Otherwise 10% are printed twice
        // and the rest once. Unprinted invoices get no "L" mark.
        const int printed = n + 20 >= sizes.invoices && rng.chance(0.5) ? 0 : rng.chance(0.1) ? 2 : 1;

        // The values follow the column list in order. The afa and ossz columns come from the base
        // per rate; a 27% base of 1000 gives 270 and 1270. kod_hosszu is the code plus "/BSZ".
        header.text(invoice.kod).text(c.kod).integer(1).real(t.vat).real(t.net).real(printed).text(c.fizmod)
            .textOrNull(origin)
            .textOrNull(paid.isValid() ? isoDate(paid) : "")
            .textOrNull(printed ? "L" : "").textOrNull(reversed).text(cut(c.nev1, 80)).text(cut(c.cim, 25))
            .text(cut(c.irszam, 4)).blobOrNull(remark).text(paid.isValid() || cash ? "F" : "")
            .textOrNull(c.nev2).text(cut(c.varos, 80)).textOrNull(cut(c.adoszam, 13))
            .text(dateTime).text(isoDateTime(fulfilled)).text(isoDateTime(deadline)).real(gross)
            .real(t.base0).real(t.base5).real(t.base18).real(t.base27)
            .real(0.0).real(t.base5 / 100 * 5).real(t.base18 / 100 * 18).real(t.base27 / 100 * 27)
            .real(t.base0).real(t.base5 / 100 * 105).real(t.base18 / 100 * 118).real(t.base27 / 100 * 127)
            .real(0.0).textOrNull(paid.isValid() ? dottedDate(paid) : "").text(invoice.kod + "/BSZ")
            .text(c.irszam).text(cut(c.varos, 45)).textOrNull(c.kerulet).textOrNull(c.cimnev).textOrNull(c.jelleg)
            .textOrNull(c.hazszam).textOrNull(c.szint).textOrNull(c.ajto)
            .run();

        // Only the last 40 invoices are kept for reversal, and the oldest is dropped first.
        recent.push_back(std::move(invoice));
        if (recent.size() > 40)
            recent.erase(recent.begin());
        // Progress is reported after every 20000th invoice, for example after 20000 and 40000.
        if (progress && n % 20000 == 19999)
            progress(QStringLiteral("Belföldi számlák: %1 / %2").arg(n + 1).arg(sizes.invoices));
    }
}

double exchangeRate(const std::string &currency, int year, Rng &rng)
{
    // One base value per year, from 2016 onward.
    static const std::array<double, 5> eur = {311.4, 309.2, 318.8, 325.3, 351.2};
    static const std::array<double, 5> usd = {281.5, 274.4, 270.2, 290.7, 307.9};
    static const std::array<double, 5> chf = {285.6, 278.0, 276.5, 292.3, 328.2};
    // Years before 2016 use the first entry and years after 2020 the last. The base is then varied
    // by ±1.5% and rounded to cents; for EUR in 2018, u = 0.5 gives exactly 318.8.
    const size_t y = size_t(std::clamp(year - 2016, 0, 4));
    const double base = currency == "USD" ? usd[y] : currency == "CHF" ? chf[y] : eur[y];
    return round2(base * (0.985 + 0.03 * rng.unit()));
}

// Uses the same yearly date spreading as the domestic invoices, with no reversals and at most 9
// lines each. Exactly sizes.foreignLines line rows are written in all.
void writeForeignInvoices(sqlite3 *db, const Sizes &sizes, const std::vector<Customer> &customers,
                          const std::vector<Item> &items, Rng &rng)
{
    Insert header(db, "mszkifej_deviza",
                  {"KOD", "AVKOD", "AFA_ERTEK", "SZAMLFT", "POTL_FT", "DATUM", "TELJ_DAT", "FIZ_HAT", "FIZMOD",
                   "TELJESITVE", "LEZARVA", "AVNEV1", "AVNEV2", "AVCIM", "AVIRSZAM", "MEGJEGYZES", "AVVAROS",
                   "MINDOSSZESEN", "AVADOSZAM", "ALAP0", "ALAP5", "ALAP18", "BANK", "NYELV", "ARFOLYAM", "DEVIZAKOD",
                   "ALAP27", "afa0", "afa5", "afa18", "afa27", "ossz0", "ossz5", "ossz18", "ossz27", "cteljesitve",
                   "steljesitve", "EGYEDIVEVO", "kod_hosszu"});
    Insert line(db, "mktet_deviza",
                {"KOD", "NEV", "ITJ", "AVKOD", "KESZLET", "EGYSEGAR", "AFA", "MEGYSEG", "CIKKSZAM", "DATUM", "cafa"});

    std::vector<int> foreign;
    for (int i = 0; i < int(customers.size()); ++i)
        if (customers[size_t(i)].foreign)
            foreign.push_back(i);
    // Customer index 0 is the fallback, so the skewed pick below always has something to choose
    // from.
    if (foreign.empty())
        foreign.push_back(0);
    // Goods only: services and exempt items are not sold abroad here.
    std::vector<int> goods;
    for (int i = 0; i < int(items.size()); ++i)
        if (items[size_t(i)].goods)
            goods.push_back(i);

    const int perYear = sizes.foreignInvoices / sizes.years;
    const QDate dataEnd(sizes.firstYear + sizes.years - 1, 12, 31);
    int remainingLines = sizes.foreignLines;
    for (int n = 0; n < sizes.foreignInvoices; ++n) {
        const int yearIndex = std::min(n / std::max(perYear, 1), sizes.years - 1);
        const int year = sizes.firstYear + yearIndex;
        const int inYear = n - yearIndex * perYear;
        const int yearCount = yearIndex == sizes.years - 1 ? sizes.foreignInvoices - yearIndex * perYear : perYear;
        const QDate yearStart(year, 1, 1);
        const QDate issued = yearStart.addDays(qint64(inYear) * yearStart.daysInYear() / yearCount);
        const std::string kod = std::to_string(year) + "-" + pad(inYear + 1, 5);
        const Customer &c = customers[size_t(foreign[size_t(rng.skewed(int(foreign.size()), 1.5))])];
        const std::string currency = c.currency.empty() ? "EUR" : c.currency;
        const double rate = exchangeRate(currency, year, rng);
        const bool reverseCharge = rng.chance(0.8); // intra-Community supply: no Hungarian VAT
        const int count = lineCount(remainingLines, sizes.foreignInvoices - n, 9, rng);
        remainingLines -= count;

        Totals t;
        const std::string lineDate = dottedDate(issued);
        for (int k = 0; k < count; ++k) {
            const Item &item = items[size_t(goods[size_t(rng.skewed(int(goods.size()), 1.7))])];
            // Foreign quantities are ten times the domestic ones. Prices are the forint price
            // divided by the rate, rounded to cents.
            const double quantity = quantityFor(item.unit, rng) * 10;
            const double price = round2(item.eladar / rate);
            const int vat = reverseCharge ? 0 : item.vat;
            t.add(quantity * price, vat);
            // The rate label is "TAM" for a zero rate and otherwise the percentage padded to three
            // characters, as in " 5%".
            const char *cafa = vat == 0 ? "TAM" : vat == 5 ? " 5%" : vat == 18 ? "18%" : "27%";
            line.text(kod).text(cut(item.nev, 50)).text(cut(item.itj, 20)).text(c.kod).real(quantity).real(price)
                .real(double(vat)).text(item.unit).text(item.kod).text(lineDate).text(cafa).run();
        }
        // The deadline uses the customer's payment days, or 30 when that is zero.
        const QDate deadline = issued.addDays(c.atutHat ? c.atutHat : 30);
        const QDate paid = paymentDate(issued, deadline, false, dataEnd, rng);
        const int printed = n + 10 >= sizes.foreignInvoices && rng.chance(0.5) ? 0 : 1;
        // AVNEV2 and MEGJEGYZES are written as NULL and BANK as fixed text. The language is
        // "Angol" for 85% of invoices. EGYEDIVEVO is "Y", and kod_hosszu is the code plus "/DEV".
        header.text(kod).text(c.kod).real(t.vat).real(t.net).real(printed).text(isoDateTime(issued))
            .text(isoDateTime(issued)).text(isoDateTime(deadline)).text(c.fizmod)
            .textOrNull(paid.isValid() ? isoDate(paid) : "").textOrNull(printed ? "L" : "")
            .text(cut(c.nev1, 80)).null().text(cut(c.cim, 50)).text(cut(c.irszam, 6)).null().text(cut(c.varos, 30))
            .real(t.net + t.vat).textOrNull(cut(c.adoszam, 20)).real(t.base0).real(t.base5).real(t.base18)
            .text("XX-12345678-12345678").text(rng.chance(0.85) ? "Angol" : "Német").real(rate).text(currency)
            .real(t.base27).real(0.0).real(t.base5 / 100 * 5).real(t.base18 / 100 * 18).real(t.base27 / 100 * 27)
            .real(t.base0).real(t.base5 / 100 * 105).real(t.base18 / 100 * 118).real(t.base27 / 100 * 127)
            .text(paid.isValid() ? "F" : "").textOrNull(paid.isValid() ? dottedDate(paid) : "").text("Y")
            .text(kod + "/DEV")
            .run();
    }
}

void checkSizes(const Sizes &s)
{
    // The bounds match limits in the generators. Two customers give at least one domestic and one
    // foreign. At least one invoice per year keeps `perYear` positive, and per-year counts must
    // fit in five digits. Lines must be between 1 and 19 per domestic invoice, or 1 and 9 per
    // foreign one, as lineCount needs. The item limit is itemCode's Z9999. The 19LL and 9LL keep
    // the products from overflowing int.
    const bool sound = s.customers >= 2 && s.items >= 20 && s.settlements >= 100 && s.years >= 1 && s.firstYear >= 1900
                       && s.firstYear + s.years <= 10000 && s.invoices >= s.years && s.invoices / s.years <= 99999
                       && s.foreignInvoices >= s.years && s.foreignInvoices / s.years <= 99999
                       && s.lines >= s.invoices && s.lines <= 19LL * s.invoices
                       && s.foreignLines >= s.foreignInvoices && s.foreignLines <= 9LL * s.foreignInvoices
                       && s.customers <= 99999 && s.items <= 99999 + 26 * 9999 && s.settlements <= 7000;
    if (!sound)
        throw UserError(QStringLiteral("A kért adatmennyiség nem állítható elő (ellenőrizze a méreteket)."));
}

} // namespace

Sizes scaled(int factor)
{
    // Every count and the number of years are multiplied by the factor; settlements are not.
    // firstYear moves back so that the last year stays the same as in the default Sizes.
    if (factor < 1)
        throw UserError(QStringLiteral("A nagyítás legalább 1 legyen."));
    Sizes sizes;
    sizes.customers *= factor;
    sizes.items *= factor;
    sizes.invoices *= factor;
    sizes.lines *= factor;
    sizes.foreignInvoices *= factor;
    sizes.foreignLines *= factor;
    sizes.years *= factor;
    sizes.firstYear = Sizes{}.firstYear + Sizes{}.years - sizes.years;
    return sizes;
}

Summary generate(const QString &path, const Sizes &sizes, const Progress &progress)
{
    checkSizes(sizes);
    // An existing file is never overwritten. A stale .part file from an earlier failed run is
    // removed first.
    if (QFileInfo::exists(path))
        throw UserError(QStringLiteral("A(z) „%1” fájl már létezik; nem írom felül.").arg(path));
    const QString partial = path + QStringLiteral(".part");
    QFile::remove(partial);

    QElapsedTimer timer;
    timer.start();
    auto say = [&](const QString &step) {
        if (progress)
            progress(step);
    };
    {
        Database db;
        try {
            db.open(partial, Database::OpenMode::CreateFile);
            // The file is only renamed into place once complete, so the journal is not needed.
            db.execScript(QStringLiteral("PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; "
                                         "PRAGMA cache_size = -65536;"));
            db.execScript(databasefile::schemaSql());
            // All rows, the indexes and the settings row go into one transaction, committed only
            // at the end.
            Transaction transaction(db);
            sqlite3 *handle = db.handle();

            // Each stage has its own generator, so a change in how one stage draws numbers does
            // not shift the data of the others.
            Rng placeRng(0x5A4D'0001), customerRng(0x5A4D'0002), itemRng(0x5A4D'0003), invoiceRng(0x5A4D'0004),
                foreignRng(0x5A4D'0005);
            say(QStringLiteral("Települések"));
            const std::vector<Settlement> settlements = makeSettlements(sizes.settlements, placeRng);
            writeSettlements(handle, settlements);
            say(QStringLiteral("Ügyfelek"));
            const std::vector<Customer> customers = makeCustomers(sizes.customers, settlements, customerRng);
            writeCustomers(handle, customers);
            say(QStringLiteral("Cikkek"));
            const std::vector<Item> items = makeItems(sizes.items, itemRng);
            writeItems(handle, items, itemRng);
            say(QStringLiteral("Belföldi számlák"));
            writeDomesticInvoices(handle, sizes, customers, items, invoiceRng, progress);
            say(QStringLiteral("Devizás számlák"));
            writeForeignInvoices(handle, sizes, customers, items, foreignRng);
            say(QStringLiteral("Indexek és beállítások"));
            // The indexes are built after all rows are written. settingsrow::prepare provides the
            // one `system` row that verify expects.
            databasefile::ensureIndexes(db);
            settingsrow::prepare(db);
            transaction.commit();
        } catch (...) {
            // The database is closed before the partial file is removed, and the original
            // exception is rethrown.
            db.close();
            QFile::remove(partial);
            throw;
        }
    }
    // The Database has gone out of scope and closed, so the file is complete when it is renamed.
    // If the rename fails, the partial file is removed.
    if (!QFile::rename(partial, path)) {
        QFile::remove(partial);
        throw UserError(QStringLiteral("A(z) „%1” fájl nem hozható létre.").arg(path));
    }
    Summary summary;
    summary.sizes = sizes;
    summary.fileBytes = QFileInfo(path).size();
    summary.seconds = double(timer.elapsed()) / 1000.0;
    return summary;
}

// ------------------------------------------------------------------ verification

QStringList verify(Database &db, const Sizes &sizes)
{
    // Collects a Hungarian text for each check that fails; an empty list means every check passed.
    QStringList problems;
    auto count = [&](const QString &sql) { return db.scalar(sql).toLongLong(); };
    auto expect = [&](const QString &what, qint64 actual, qint64 wanted) {
        if (actual != wanted)
            problems << QStringLiteral("%1: %2 (várt: %3)").arg(what).arg(actual).arg(wanted);
    };

    // Each table must have exactly the number of rows requested. The `system` table must have its
    // single settings row.
    const struct {
        const char *table;
        qint64 rows;
    } tables[] = {{"ugyfelek", sizes.customers},       {"cikktorzs", sizes.items},
                  {"varosok", sizes.settlements},      {"mszkifej", sizes.invoices},
                  {"mktet", sizes.lines},              {"mszkifej_deviza", sizes.foreignInvoices},
                  {"mktet_deviza", sizes.foreignLines}, {"system", 1}};
    for (const auto &t : tables) {
        const QString table = QLatin1String(t.table);
        expect(QStringLiteral("%1 sorainak száma").arg(table), count(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table)),
               t.rows);
    }
    for (const char *table : {"ugyfelek", "cikktorzs", "varosok", "mszkifej", "mszkifej_deviza"}) {
        const QString name = QLatin1String(table);
        // count(*) - count(DISTINCT KOD) is 0 only when every code is unique. A NULL code also
        // counts here, since DISTINCT ignores NULL.
        expect(QStringLiteral("%1 ismétlődő kódjai").arg(name),
               count(QStringLiteral("SELECT count(*) - count(DISTINCT KOD) FROM \"%1\"").arg(name)), 0);
    }
    expect(QStringLiteral("rossz alakú ügyfélkód"),
           count(QStringLiteral("SELECT count(*) FROM ugyfelek WHERE KOD NOT GLOB '[0-9][0-9][0-9][0-9][0-9]'")), 0);
    // The first character may be a letter, to allow itemCode's series codes such as A0001.
    expect(QStringLiteral("rossz alakú cikkszám"),
           count(QStringLiteral("SELECT count(*) FROM cikktorzs WHERE KOD NOT GLOB '[0-9A-Z][0-9][0-9][0-9][0-9]'")), 0);
    expect(QStringLiteral("ismeretlen ÁFA-kulcs a cikktörzsben"),
           count(QStringLiteral("SELECT count(*) FROM cikktorzs WHERE AFA NOT IN ('27','5','18','0')")), 0);
    for (const char *table : {"mszkifej", "mszkifej_deviza"}) {
        const QString name = QLatin1String(table);
        expect(QStringLiteral("rossz alakú számlaszám (%1)").arg(name),
               count(QStringLiteral("SELECT count(*) FROM \"%1\" WHERE KOD NOT GLOB "
                                    "'[0-9][0-9][0-9][0-9]-[0-9][0-9][0-9][0-9][0-9]'").arg(name)),
               0);
    }
    // There must be no lines without a header and no header without lines. Reversal invoices carry
    // their own negated lines, so they pass both checks.
    for (const auto &[head, lines] : {std::pair{"mszkifej", "mktet"}, std::pair{"mszkifej_deviza", "mktet_deviza"}}) {
        const QString h = QLatin1String(head);
        const QString l = QLatin1String(lines);
        expect(QStringLiteral("%1 sorai fej nélkül").arg(l),
               count(QStringLiteral("SELECT count(*) FROM \"%1\" l WHERE NOT EXISTS "
                                    "(SELECT 1 FROM \"%2\" h WHERE h.KOD = l.KOD)").arg(l, h)),
               0);
        expect(QStringLiteral("%1 fejei tételek nélkül").arg(h),
               count(QStringLiteral("SELECT count(*) FROM \"%1\" h WHERE NOT EXISTS "
                                    "(SELECT 1 FROM \"%2\" l WHERE l.KOD = h.KOD)").arg(h, l)),
               0);
        // Net, VAT and gross of every header against its lines; the bases per rate add up to the net.
        expect(QStringLiteral("%1 fejei hibás végösszeggel").arg(h),
               count(QStringLiteral(
                         "SELECT count(*) FROM \"%1\" h JOIN (SELECT KOD, sum(KESZLET * EGYSEGAR) AS net, "
                         "sum(KESZLET * EGYSEGAR * AFA / 100.0) AS vat FROM \"%2\" GROUP BY KOD) s ON s.KOD = h.KOD "
                         "WHERE abs(h.SZAMLFT - s.net) > 0.005 OR abs(h.AFA_ERTEK - s.vat) > 0.005 "
                         "OR abs(h.MINDOSSZESEN - h.SZAMLFT - h.AFA_ERTEK) > 0.005 "
                         "OR abs(h.ALAP0 + h.ALAP5 + h.ALAP18 + h.ALAP27 - h.SZAMLFT) > 0.005")
                         .arg(h, l)),
               0);
    }
    // No text longer than its declared VARCHAR size.
    for (const QString &table : databasefile::requiredTables()) {
        QStringList tooLong;
        Statement info = db.prepare(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table));
        while (info.step()) {
            const QString type = info.columnText(2).toUpper();
            if (!type.startsWith(QLatin1String("VARCHAR(")))
                continue;
            const int size = type.mid(8).chopped(1).toInt();
            tooLong << QStringLiteral("length(\"%1\") > %2").arg(info.columnText(1)).arg(size);
        }
        // All the length conditions of a table are joined with OR into one query per table.
        if (!tooLong.isEmpty())
            expect(QStringLiteral("%1: mezőméretnél hosszabb szöveg").arg(table),
                   count(QStringLiteral("SELECT count(*) FROM \"%1\" WHERE %2").arg(table, tooLong.join(QStringLiteral(" OR ")))),
                   0);
    }
    return problems;
}

QString benchmarkFile(int argc, char **argv)
{
    // The path is the first argument if given, then the SZAMLA_BENCH_DB environment variable, then
    // a default file name in the current directory.
    const QString path = argc > 1 ? QString::fromLocal8Bit(argv[1])
                         : !qEnvironmentVariableIsEmpty("SZAMLA_BENCH_DB") ? qEnvironmentVariable("SZAMLA_BENCH_DB")
                                                                           : QStringLiteral("szamla_bench.db");
    if (!QFile::exists(path)) {
        std::fprintf(stderr, "A(z) %s nem létezik, elkészítem...\n", qPrintable(path));
        // A missing file is created with generate's default arguments before its path is returned.
        generate(path);
    }
    return path;
}

} // namespace largedb
