// Benchmarks of the dataset layer on a large database file.
//
//   dataset_bench [benchmark options] [database file]
//
// The file comes from the argument, else from SZAMLA_BENCH_DB, else "szamla_bench.db" in the
// current directory; a missing file is generated first (as gendb does). After the benchmarks
// a summary gives every measured value against its target. Times are taken twice: as CPU time
// of the measuring thread (system time included, so SQLite's file locking counts) and as wall
// time; the targets are judged on CPU time, which other work on a shared machine disturbs less.
#include "bench/LargeDatabase.h"

#include "data/Database.h"
#include "data/DatabaseFile.h"
#include "data/UserError.h"
#include "data/Field.h"
#include "data/SqlTable.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <ctime>
#include <string>
#include <vector>

namespace {

QString g_path;
Database *g_db = nullptr;

// ------------------------------------------------------------------ timing

struct Lap {
    double wall = 0; // seconds
    double cpu = 0;
    Lap &operator+=(const Lap &other)
    {
        wall += other.wall;
        cpu += other.cpu;
        return *this;
    }
    Lap per(qint64 count) const { return count ? Lap{wall / double(count), cpu / double(count)} : Lap{}; }
};

double threadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

class Stopwatch {
public:
    Lap lap() const
    {
        return {std::chrono::duration<double>(std::chrono::steady_clock::now() - m_wall).count(),
                threadCpuSeconds() - m_cpu};
    }

private:
    std::chrono::steady_clock::time_point m_wall = std::chrono::steady_clock::now();
    double m_cpu = threadCpuSeconds();
};

// ------------------------------------------------------------------ summary against the targets

struct Result {
    std::string name;
    double value; // CPU time in ms, a ratio of CPU times, or megabytes
    double wall;  // the same in wall time; negative when there is none
    std::string unit;
    double limit; // at most this much; 0: no target, shown for information
};
std::vector<Result> g_results;

// The last run of a benchmark wins: the library may call a benchmark more than once while
// it settles on the iteration count.
void record(const std::string &name, double value, double wall, const std::string &unit, double limit = 0)
{
    for (Result &r : g_results) {
        if (r.name == name) {
            r = {name, value, wall, unit, limit};
            return;
        }
    }
    g_results.push_back({name, value, wall, unit, limit});
}

void recordTime(const std::string &name, const Lap &lap, double limitMs = 0)
{
    record(name, lap.cpu * 1e3, lap.wall * 1e3, "ms", limitMs);
}

void recordRatio(const std::string &name, const Lap &table, const Lap &bare, double limit = 0)
{
    record(name, table.cpu / bare.cpu, table.wall / bare.wall, "x", limit);
}

void printSummary()
{
    std::printf("\nSummary (file %s; times: CPU, wall in brackets)\n", qPrintable(g_path));
    for (const Result &r : g_results) {
        char wall[32] = "";
        if (r.wall >= 0)
            std::snprintf(wall, sizeof wall, "[%.3f]", r.wall);
        char target[48] = "";
        if (r.limit > 0)
            std::snprintf(target, sizeof target, "target <= %g: %s", r.limit, r.value <= r.limit ? "ok" : "OVER");
        std::printf("  %-66s %10.3f %-12s %-3s %s\n", r.name.c_str(), r.value, wall, r.unit.c_str(), target);
    }
}

// ------------------------------------------------------------------ helpers

// Every column of every row through the C API alone, without any conversion: the floor
// for reading a table.
qint64 bareRead(const char *sql)
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(g_db->handle(), sql, -1, &stmt, nullptr) != SQLITE_OK)
        throw UserError(QString::fromUtf8(sqlite3_errmsg(g_db->handle())));
    qint64 rows = 0;
    quint64 sum = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        const int columns = sqlite3_column_count(stmt);
        for (int i = 0; i < columns; ++i) {
            switch (sqlite3_column_type(stmt, i)) {
            case SQLITE_INTEGER:
                sum += quint64(sqlite3_column_int64(stmt, i));
                break;
            case SQLITE_FLOAT:
                sum += quint64(sqlite3_column_double(stmt, i));
                break;
            case SQLITE_TEXT: {
                const unsigned char *text = sqlite3_column_text(stmt, i);
                const int bytes = sqlite3_column_bytes(stmt, i);
                sum += quint64(bytes) + (bytes ? text[0] : 0);
                break;
            }
            case SQLITE_BLOB: {
                const auto *data = static_cast<const unsigned char *>(sqlite3_column_blob(stmt, i));
                const int bytes = sqlite3_column_bytes(stmt, i);
                sum += quint64(bytes) + (bytes ? data[0] : 0);
                break;
            }
            default:
                break;
            }
        }
        ++rows;
    }
    sqlite3_finalize(stmt);
    benchmark::DoNotOptimize(sum);
    return rows;
}

void readCurrentRow(const Dataset &ds)
{
    for (int i = 0; i < ds.fieldCount(); ++i)
        benchmark::DoNotOptimize(ds.value(i));
}

QVector<int> fieldsOf(const Dataset &ds, std::initializer_list<const char *> names)
{
    QVector<int> fields;
    for (const char *name : names)
        fields << ds.requireField(QLatin1String(name));
    return fields;
}

// Texts to search for: values of one column spread over the whole table.
QStringList sampleTexts(const char *table, const char *column, int count, bool lowerCase)
{
    const qint64 rows = g_db->scalar(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(QLatin1String(table))).toLongLong();
    Statement stmt = g_db->prepare(QStringLiteral("SELECT \"%1\" FROM \"%2\" WHERE rowid % ? = 7 ORDER BY random()")
                                       .arg(QLatin1String(column), QLatin1String(table)));
    stmt.bind(1, std::max<qint64>(1, rows / count));
    QStringList texts;
    while (stmt.step() && texts.size() < count)
        texts << (lowerCase ? stmt.columnText(0).toLower() : stmt.columnText(0));
    return texts;
}

QString mostSoldItem(Database &db)
{
    return db.scalar(QStringLiteral("SELECT CIKKSZAM FROM mktet GROUP BY CIKKSZAM ORDER BY count(*) DESC LIMIT 1"))
        .toString();
}

long statusKb(const char *key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix(key);
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// A table opened and read against a bare read: the table's lap is the iteration time.
struct Comparison {
    Lap table, bare;
    qint64 runs = 0;
    void report(benchmark::State &state) const
    {
        state.counters["table_cpu_ms"] = table.per(runs).cpu * 1e3;
        state.counters["bare_cpu_ms"] = bare.per(runs).cpu * 1e3;
        state.counters["ratio_cpu"] = table.cpu / bare.cpu;
    }
};

// ------------------------------------------------------------------ item master: open and walk

// Open `cikktorzs` and read its first row (0), against a bare read of the row identities
// (what opening reads); or walk it reading every field of every row (1), against a bare
// read of every row.
void BM_Items(benchmark::State &state)
{
    const bool walk = state.range(0) == 1;
    Comparison c;
    for (auto _ : state) {
        {
            const Stopwatch watch;
            SqlTable items(*g_db, QStringLiteral("cikktorzs"));
            items.open();
            if (walk) {
                for (items.first(); !items.eof(); items.next())
                    readCurrentRow(items);
            } else {
                readCurrentRow(items);
            }
            const Lap lap = watch.lap();
            state.SetIterationTime(lap.wall);
            c.table += lap;
        }
        // Opening reads the row identities, walking reads every field: each against the same read bare.
        const Stopwatch watch;
        bareRead(walk ? "SELECT * FROM cikktorzs" : "SELECT rowid FROM cikktorzs ORDER BY rowid");
        c.bare += watch.lap();
        ++c.runs;
    }
    c.report(state);
    if (walk) {
        recordTime("cikktorzs: open + walk every field of every row", c.table.per(c.runs));
        recordRatio("cikktorzs: walk / bare read", c.table, c.bare);
    } else {
        recordTime("cikktorzs: open + first row", c.table.per(c.runs));
        recordTime("cikktorzs: bare read of the row identities", c.bare.per(c.runs));
        recordRatio("cikktorzs: open + first row / bare read of the identities", c.table, c.bare, 2);
    }
}

// ------------------------------------------------------------------ master/detail

// One step of the invoice register with its lines linked by KOD.
// 0: next(); 1: next() and read the line grid's columns of every line;
// 2: jump to a random invoice and read the line grid.
void BM_MasterMove(benchmark::State &state)
{
    const int mode = int(state.range(0));
    SqlTable master(*g_db, QStringLiteral("mszkifej"));
    SqlTable lines(*g_db, QStringLiteral("mktet"));
    lines.setMaster(&master, QStringLiteral("KOD"), QStringLiteral("KOD"));
    master.open();
    lines.open();
    master.first();
    const QVector<int> grid = fieldsOf(lines, {"CIKKSZAM", "NEV", "KESZLET", "MEGYSEG", "AFA", "EGYSEGAR"});
    std::uint64_t seed = 12345;
    qint64 moves = 0, shown = 0;
    Lap total;
    for (auto _ : state) {
        const Stopwatch watch;
        if (mode == 2) {
            seed = seed * 6364136223846793005ull + 1442695040888963407ull;
            master.moveTo(int((seed >> 33) % std::uint64_t(master.rowCount())));
        } else {
            master.next();
            if (master.eof())
                master.first();
        }
        if (mode >= 1) {
            for (int row = 0; row < lines.rowCount(); ++row)
                for (int field : grid)
                    benchmark::DoNotOptimize(lines.valueAt(row, field));
        }
        const Lap lap = watch.lap();
        state.SetIterationTime(lap.wall);
        total += lap;
        shown += lines.rowCount();
        ++moves;
    }
    state.counters["lines_per_invoice"] = double(shown) / double(moves);
    state.counters["cpu_us"] = total.per(moves).cpu * 1e6;
    static const char *const names[] = {"mszkifej -> mktet: next()", "mszkifej -> mktet: next() + line grid read",
                                        "mszkifej -> mktet: random jump + line grid read"};
    recordTime(names[mode], total.per(moves), 1);
}

// ------------------------------------------------------------------ locate

struct LocateCase {
    const char *table;
    const char *field;
};
const LocateCase kLocateCases[] = {
    {"cikktorzs", "KOD"}, {"cikktorzs", "NEV"}, {"mszkifej", "KOD"}, {"mszkifej", "AVNEV1"}};

// range(0): the case above; range(1): 0 the first (cold) locate on a freshly opened table,
// 1 warm locates of texts found all over the table, 2 warm locates of a text that is missing.
void BM_Locate(benchmark::State &state)
{
    const LocateCase &c = kLocateCases[state.range(0)];
    const int mode = int(state.range(1));
    const bool byName = std::strcmp(c.field, "KOD") != 0;
    QStringList texts = sampleTexts(c.table, c.field, 64, byName);
    if (mode == 2)
        texts = {QStringLiteral("nincs ilyen szöveg")};
    const QString table = QLatin1String(c.table);
    const QString field = QLatin1String(c.field);

    Lap total;
    qint64 runs = 0, found = 0;
    auto locateOnce = [&](SqlTable &t) {
        const Stopwatch watch;
        found += t.locate(field, texts.at(int(runs % texts.size()))) ? 1 : 0;
        const Lap lap = watch.lap();
        state.SetIterationTime(lap.wall);
        total += lap;
        ++runs;
    };
    if (mode == 0) {
        for (auto _ : state) {
            SqlTable t(*g_db, table);
            t.open();
            locateOnce(t);
        }
    } else {
        SqlTable t(*g_db, table);
        t.open();
        t.locate(field, texts.first());
        for (auto _ : state)
            locateOnce(t);
    }
    state.counters["found"] = double(found) / double(runs);
    state.counters["cpu_us"] = total.per(runs).cpu * 1e6;
    static const char *const modes[] = {"first (cold) locate", "warm locate", "warm locate, not found"};
    const bool hasTarget = std::strcmp(c.table, "cikktorzs") == 0 && mode > 0;
    recordTime(std::string(c.table) + " " + c.field + ": " + modes[mode], total.per(runs), hasTarget ? 1 : 0);
}

// ------------------------------------------------------------------ opening the register

// range(0): 0 storage order (the register's order), 1 ordered by KOD, 2 storage order with
// the lines linked as the register window has them. Open, go to the last invoice and read
// it, against a bare read of the row identities in the same order (what opening reads).
void BM_OpenRegister(benchmark::State &state)
{
    const int mode = int(state.range(0));
    Comparison c;
    for (auto _ : state) {
        {
            const Stopwatch watch;
            SqlTable master(*g_db, QStringLiteral("mszkifej"));
            SqlTable lines(*g_db, QStringLiteral("mktet"));
            if (mode == 1)
                master.setOrder({QStringLiteral("KOD")});
            if (mode == 2)
                lines.setMaster(&master, QStringLiteral("KOD"), QStringLiteral("KOD"));
            master.open();
            if (mode == 2)
                lines.open();
            master.last();
            readCurrentRow(master);
            const Lap lap = watch.lap();
            state.SetIterationTime(lap.wall);
            c.table += lap;
        }
        const Stopwatch watch;
        bareRead(mode == 1 ? "SELECT rowid FROM mszkifej ORDER BY KOD, rowid" : "SELECT rowid FROM mszkifej ORDER BY rowid");
        c.bare += watch.lap();
        ++c.runs;
    }
    c.report(state);
    static const char *const names[] = {"mszkifej storage order", "mszkifej ordered by KOD",
                                        "mszkifej storage order, lines linked"};
    recordTime(std::string(names[mode]) + ": open + last row", c.table.per(c.runs), 500);
    recordTime(std::string(names[mode]) + ": bare read of the identities", c.bare.per(c.runs));
    recordRatio(std::string(names[mode]) + ": open / bare read of the identities", c.table, c.bare, 2);
}

// ------------------------------------------------------------------ whole-register work

// Every field of every invoice, walking the register as a list report does, against a bare
// read. range(0): 0 as the program does it; 1 inside one read transaction (BEGIN ... COMMIT),
// which takes SQLite's per-statement file locking out of the walk.
void BM_WalkRegister(benchmark::State &state)
{
    const int mode = int(state.range(0));
    const bool inTransaction = mode == 1;
    Comparison c;
    for (auto _ : state) {
        {
            SqlTable master(*g_db, QStringLiteral("mszkifej"));
            const Stopwatch watch;
            if (inTransaction)
                g_db->execScript(QStringLiteral("BEGIN"));
            master.open();
            for (master.first(); !master.eof(); master.next())
                readCurrentRow(master);
            if (inTransaction)
                g_db->execScript(QStringLiteral("COMMIT"));
            const Lap lap = watch.lap();
            state.SetIterationTime(lap.wall);
            c.table += lap;
        }
        const Stopwatch watch;
        bareRead("SELECT * FROM mszkifej");
        c.bare += watch.lap();
        ++c.runs;
    }
    c.report(state);
    static const char *const names[] = {"mszkifej: walk every field of every row",
                                        "mszkifej: walk every field of every row, in a read transaction"};
    const std::string name = names[mode];
    recordTime(name, c.table.per(c.runs));
    recordRatio(name + " / bare read", c.table, c.bare);
}

// Switching on the unpaid filter: 0 the filter text `STELJESITVE = ""` (done by SQLite),
// 1 the same test as a row-filter callback (every row is read to test it), 2 the callback
// inside one read transaction.
void BM_FilterRegister(benchmark::State &state)
{
    const int mode = int(state.range(0));
    SqlTable master(*g_db, QStringLiteral("mszkifej"));
    master.open();
    if (mode >= 1) {
        const int field = master.requireField(QStringLiteral("STELJESITVE"));
        master.setFilterCallback([field](const Dataset &ds) { return ds.value(field).toString().isEmpty(); });
    } else {
        master.setFilterText(QStringLiteral("STELJESITVE = \"\""));
    }
    Lap total;
    qint64 runs = 0, rows = 0;
    for (auto _ : state) {
        const Stopwatch watch;
        if (mode == 2)
            g_db->execScript(QStringLiteral("BEGIN"));
        master.setFiltered(true);
        if (mode == 2)
            g_db->execScript(QStringLiteral("COMMIT"));
        const Lap lap = watch.lap();
        state.SetIterationTime(lap.wall);
        total += lap;
        rows = master.rowCount();
        master.setFiltered(false);
        ++runs;
    }
    state.counters["rows"] = double(rows);
    state.counters["cpu_ms"] = total.per(runs).cpu * 1e3;
    static const char *const names[] = {"mszkifej unpaid filter: filter text", "mszkifej unpaid filter: row callback",
                                        "mszkifej unpaid filter: row callback, in a read transaction"};
    recordTime(names[mode], total.per(runs));
}

// ------------------------------------------------------------------ value conversion

// Reading one stored value into its field's kind, as every row read does for each column.
void BM_FromStored(benchmark::State &state)
{
    struct Case {
        const char *label;
        const char *declared;
        QVariant stored;
    };
    static const Case cases[] = {{"VARCHAR(80) text", "VARCHAR(80)", QStringLiteral("Kristály Festő Kft.")},
                                 {"FLOAT", "FLOAT", 723680.788},
                                 {"INT", "INT", qint64(30)},
                                 {"DATE", "DATE", QStringLiteral("2016-01-04")},
                                 {"DATETIME", "DATETIME", QStringLiteral("2016-01-04 00:00:00")}};
    const int kind = int(state.range(0));
    const Case &c = cases[kind];
    const FieldDef field = storage::fieldFromDeclaredType(QStringLiteral("X"), QLatin1String(c.declared));
    const Stopwatch watch;
    qint64 runs = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(storage::fromStored(field, c.stored));
        ++runs;
    }
    const Lap lap = watch.lap().per(runs);
    record(std::string("one stored value read as ") + c.label, lap.cpu * 1e6, lap.wall * 1e6, "us");
}

// ------------------------------------------------------------------ stock card

// The stock card's data steps on the domestic lines: open `mktet` (all lines), order it by
// item code and invoice number, locate the first line of the most sold item, then walk its
// lines and locate each line's invoice header.
void BM_StockCard(benchmark::State &state)
{
    const QString item = mostSoldItem(*g_db);
    Lap opening, ordering, locating, walking;
    qint64 walked = 0;
    for (auto _ : state) {
        SqlTable headers(*g_db, QStringLiteral("mszkifej"));
        SqlTable lines(*g_db, QStringLiteral("mktet"));
        headers.open();
        Stopwatch watch;
        lines.open();
        opening = watch.lap();
        watch = {};
        lines.setOrder({QStringLiteral("CIKKSZAM"), QStringLiteral("KOD")});
        ordering = watch.lap();
        watch = {};
        lines.locate(QStringLiteral("CIKKSZAM"), item);
        locating = watch.lap();
        headers.locate(QStringLiteral("KOD"), lines.text(QStringLiteral("KOD"))); // the header column, cold
        watch = {};
        walked = 0;
        while (!lines.eof() && lines.text(QStringLiteral("CIKKSZAM")) == item && walked < 500) {
            headers.locate(QStringLiteral("KOD"), lines.text(QStringLiteral("KOD")));
            benchmark::DoNotOptimize(headers.value(QStringLiteral("AVNEV1")));
            ++walked;
            lines.next();
        }
        walking = watch.lap();
        state.SetIterationTime(opening.wall + ordering.wall + locating.wall + walking.wall);
    }
    state.counters["lines_walked"] = double(walked);
    recordTime("stock card: open mktet (every line)", opening);
    recordTime("stock card: order mktet by CIKKSZAM, KOD", ordering);
    recordTime("stock card: first (cold) locate of CIKKSZAM on mktet", locating);
    recordTime("stock card: per line of the item (header located by KOD)", walking.per(walked));
}

// ------------------------------------------------------------------ memory

// The register's tables opened on the file in a fresh process, which reports its memory.
int registerProbe(const QString &path)
{
    Database db;
    db.open(path);
    const long baseline = statusKb("VmRSS:");
    SqlTable master(db, QStringLiteral("mszkifej"));
    SqlTable lines(db, QStringLiteral("mktet"));
    SqlTable customers(db, QStringLiteral("ugyfelek"));
    SqlTable items(db, QStringLiteral("cikktorzs"));
    lines.setMaster(&master, QStringLiteral("KOD"), QStringLiteral("KOD"));
    customers.open();
    items.open();
    master.open();
    lines.open();
    master.last();
    const long opened = statusKb("VmRSS:");

    // Walk back over a few thousand invoices as a user scrolling the grid would: the grid
    // reads its columns of the visible rows, the line grid reads every line.
    const QVector<int> headerGrid = fieldsOf(master, {"KOD", "AVKOD", "AVNEV1", "MINDOSSZESEN", "AFA_ERTEK", "LEZARVA",
                                                      "POTL_FT", "CTELJESITVE", "FIZMOD", "DATUM", "TELJ_DAT",
                                                      "kerekites", "MEGJEGYZES"});
    const QVector<int> lineGrid = fieldsOf(lines, {"CIKKSZAM", "NEV", "KESZLET", "MEGYSEG", "AFA", "EGYSEGAR"});
    const Stopwatch watch;
    const int steps = 3000;
    for (int step = 0; step < steps; ++step) {
        const int top = std::max(0, master.currentRow() - 24);
        for (int row = top; row <= master.currentRow(); ++row)
            for (int field : headerGrid)
                benchmark::DoNotOptimize(master.valueAt(row, field));
        for (int row = 0; row < lines.rowCount(); ++row)
            for (int field : lineGrid)
                benchmark::DoNotOptimize(lines.valueAt(row, field));
        master.prior();
    }
    const Lap walk = watch.lap();
    const long walked = statusKb("VmRSS:");

    // The pickers are searched by name, which keeps a folded copy of the column.
    customers.locate(QStringLiteral("NEV1"), QStringLiteral("kovács"));
    items.locate(QStringLiteral("NEV"), QStringLiteral("csavar"));
    const long searched = statusKb("VmRSS:");
    std::printf("%ld %ld %ld %ld %ld %d %.3f %.3f\n", baseline, opened, walked, searched, statusKb("VmHWM:"), steps,
                walk.cpu * 1e3, walk.wall * 1e3);
    return 0;
}

// The stock card's steps on the domestic lines in a fresh process, which reports its memory.
int stockCardProbe(const QString &path)
{
    Database db;
    db.open(path);
    const long baseline = statusKb("VmRSS:");
    const QString item = mostSoldItem(db);
    SqlTable headers(db, QStringLiteral("mszkifej"));
    SqlTable lines(db, QStringLiteral("mktet"));
    headers.open();
    lines.open();
    lines.setOrder({QStringLiteral("CIKKSZAM"), QStringLiteral("KOD")});
    const long ordered = statusKb("VmRSS:");
    lines.locate(QStringLiteral("CIKKSZAM"), item);
    const long located = statusKb("VmRSS:");
    std::printf("%ld %ld %ld %ld\n", baseline, ordered, located, statusKb("VmHWM:"));
    return 0;
}

QStringList runProbe(benchmark::State &state, const char *option)
{
    QProcess probe;
    probe.start(QCoreApplication::applicationFilePath(), {QLatin1String(option), g_path});
    if (!probe.waitForFinished(300000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0) {
        state.SkipWithError("the memory probe did not finish");
        return {};
    }
    return QString::fromUtf8(probe.readAllStandardOutput()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

double mb(const QString &kb) { return kb.toDouble() / 1024.0; }

void BM_RegisterMemory(benchmark::State &state)
{
    QStringList v;
    for (auto _ : state)
        v = runProbe(state, "--register-probe");
    if (v.size() < 8)
        return;
    state.counters["rss_MB"] = mb(v[2]);
    state.counters["peak_MB"] = mb(v[4]);
    record("memory: RSS before opening (Qt + connection)", mb(v[0]), -1, "MB");
    record("memory: RSS after opening the register's tables", mb(v[1]), -1, "MB");
    record("memory: RSS after walking " + v[5].toStdString() + " invoices", mb(v[2]), -1, "MB", 250);
    record("memory: that walk, per invoice", v[6].toDouble() / v[5].toDouble(), v[7].toDouble() / v[5].toDouble(),
           "ms");
    record("memory: RSS after searching the pickers by name", mb(v[3]), -1, "MB", 250);
    record("memory: peak RSS", mb(v[4]), -1, "MB", 250);
}

void BM_StockCardMemory(benchmark::State &state)
{
    QStringList v;
    for (auto _ : state)
        v = runProbe(state, "--stock-card-probe");
    if (v.size() < 4)
        return;
    state.counters["located_MB"] = mb(v[2]);
    state.counters["peak_MB"] = mb(v[3]);
    record("memory, stock card: RSS after opening and ordering mktet", mb(v[1]), -1, "MB");
    record("memory, stock card: RSS after the locate on mktet", mb(v[2]), -1, "MB", 250);
    record("memory, stock card: peak RSS", mb(v[3]), -1, "MB", 250);
}

void registerBenchmarks()
{
    using benchmark::kMicrosecond;
    using benchmark::kMillisecond;
    benchmark::RegisterBenchmark("Items/cikktorzs", BM_Items)->UseManualTime()->Unit(kMillisecond)->ArgName("walk")
        ->Arg(0)->Arg(1);
    benchmark::RegisterBenchmark("MasterMove/mszkifej-mktet", BM_MasterMove)->UseManualTime()->Unit(kMicrosecond)
        ->ArgName("mode")->Arg(0)->Arg(1)->Arg(2);
    auto *locates = benchmark::RegisterBenchmark("Locate", BM_Locate);
    locates->UseManualTime()->Unit(kMicrosecond)->ArgNames({"case", "mode"});
    for (int c = 0; c < int(std::size(kLocateCases)); ++c)
        for (int mode = 0; mode <= 2; ++mode)
            locates->Args({c, mode});
    benchmark::RegisterBenchmark("OpenRegister/mszkifej", BM_OpenRegister)->UseManualTime()->Unit(kMillisecond)
        ->ArgName("mode")->Arg(0)->Arg(1)->Arg(2);
    benchmark::RegisterBenchmark("WalkRegister/mszkifej", BM_WalkRegister)->UseManualTime()->Unit(kMillisecond)
        ->ArgName("mode")->DenseRange(0, 1)->Iterations(2);
    benchmark::RegisterBenchmark("FilterRegister/mszkifej", BM_FilterRegister)->UseManualTime()->Unit(kMillisecond)
        ->ArgName("mode")->DenseRange(0, 2)->Iterations(2);
    benchmark::RegisterBenchmark("FromStored", BM_FromStored)->ArgName("kind")->DenseRange(0, 4);
    benchmark::RegisterBenchmark("StockCard/mktet", BM_StockCard)->UseManualTime()->Unit(kMillisecond)->Iterations(1);
    benchmark::RegisterBenchmark("RegisterMemory", BM_RegisterMemory)->Iterations(1)->Unit(kMillisecond);
    benchmark::RegisterBenchmark("StockCardMemory", BM_StockCardMemory)->Iterations(1)->Unit(kMillisecond);
}

} // namespace

int main(int argc, char **argv)
{
    // The memory probes run in a process of their own, started by the memory benchmarks.
    if (argc == 3 && argv[1][0] == '-' && std::strstr(argv[1], "-probe")) {
        try {
            const QString path = QString::fromLocal8Bit(argv[2]);
            if (std::strcmp(argv[1], "--register-probe") == 0)
                return registerProbe(path);
            if (std::strcmp(argv[1], "--stock-card-probe") == 0)
                return stockCardProbe(path);
        } catch (const UserError &error) {
            std::fprintf(stderr, "%s\n", qPrintable(error.message()));
        }
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    QCoreApplication app(argc, argv);
    if (argc > 2 || (argc == 2 && argv[1][0] == '-')) {
        std::fprintf(stderr, "Használat: dataset_bench [--benchmark_...] [adatbázisfájl]\n");
        return 2;
    }
    g_path = argc == 2 ? QString::fromLocal8Bit(argv[1]) : qEnvironmentVariable("SZAMLA_BENCH_DB");
    if (g_path.isEmpty())
        g_path = QStringLiteral("szamla_bench.db");
    g_path = QFileInfo(g_path).absoluteFilePath();

    try {
        if (!QFileInfo::exists(g_path)) {
            std::fprintf(stderr, "A(z) %s nem létezik, most készül (gendb)...\n", qPrintable(g_path));
            const largedb::Summary summary = largedb::generate(g_path);
            std::fprintf(stderr, "Kész: %.1f MB, %.1f s\n", double(summary.fileBytes) / 1e6, summary.seconds);
        }
        Database db;
        db.open(g_path);
        databasefile::ensureIndexes(db); // as the program's start does
        g_db = &db;
        registerBenchmarks();
        benchmark::RunSpecifiedBenchmarks();
        g_db = nullptr;
    } catch (const UserError &error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.message()));
        return 1;
    }
    printSummary();
    benchmark::Shutdown();
    return 0;
}
