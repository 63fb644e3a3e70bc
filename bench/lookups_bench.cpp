// Speed of the lookup registers on a full-size settlement list (3,500 postal codes) and the
// calendar (366 days). Run by hand, never by ctest:
//
//   lookups_bench [benchmark options]
//
// Targets: one type-ahead key under 1 ms; a new year in the calendar (366 weekdays
// computed again) under 20 ms; creating and showing the calendar under 200 ms.
#include "platform/AppContext.h"
#include "bench/SilentDialogs.h"
#include "data/DatabaseFile.h"
#include "data/UserError.h"
#include "masters/lookups/CalendarDays.h"
#include "masters/lookups/Tnaptar.h"
#include "masters/lookups/Tvarosok.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

namespace {

AppContext *g_context = nullptr;
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void fill(Database &db)
{
    static const char *const stems[] = {"Alsó", "Felső", "Kis", "Nagy", "Tisza", "Duna", "Balaton", "Szent",
                                        "Új", "Ó", "Hegy", "Győr", "Pécs", "Eger", "Sár", "Őr"};
    static const char *const endings[] = {"falva", "háza", "egyháza", "szentmiklós", "lak", "hely", "vár", "kút"};
    Transaction transaction(db);
    for (int i = 0; i < 3500; ++i) {
        const QString code = QString::number(1000 + (i * 7919) % 9000);
        const QString name = QString::fromUtf8(stems[i % 16]) + QString::fromUtf8(endings[(i / 16) % 8])
                             + (i >= 128 ? QStringLiteral(" %1").arg(i / 128) : QString());
        db.exec(QStringLiteral("INSERT INTO varosok (KOD, NEV) VALUES (?, ?)"), {code, name});
    }
    for (QDate day(2016, 1, 1); day.year() == 2016; day = day.addDays(1))
        db.exec(QStringLiteral("INSERT INTO naptar1 (KOD, NEV) VALUES (?, ?)"),
                {calendar::dayKey(day), QStringLiteral("Névnap %1").arg(day.dayOfYear())});
    transaction.commit();
}

void typeAhead(benchmark::State &state, const QString &script)
{
    Tvarosok list(*g_context);
    list.show();
    QApplication::processEvents();
    int position = 0;
    for (auto _ : state) {
        const QChar c = script.at(position);
        position = (position + 1) % int(script.size());
        if (c == QLatin1Char('|')) {
            list.betuk->clear();
            state.SetIterationTime(1e-9);
            continue;
        }
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        const auto start = Clock::now();
        QApplication::sendEvent(list.DBGrid1, &press);
        state.SetIterationTime(secondsSince(start));
    }
}

void BM_SettlementKeyCode(benchmark::State &state) { typeAhead(state, QStringLiteral("6720|1011|9|")); }
BENCHMARK(BM_SettlementKeyCode)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_SettlementKeyName(benchmark::State &state) { typeAhead(state, QStringLiteral("Tiszaháza|Győrvár|Ó|")); }
BENCHMARK(BM_SettlementKeyName)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_SettlementKeyMiss(benchmark::State &state) { typeAhead(state, QStringLiteral("qxz")); }
BENCHMARK(BM_SettlementKeyMiss)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_CalendarOpen(benchmark::State &state)
{
    for (auto _ : state) {
        const auto start = Clock::now();
        Tnaptar calendarWindow(*g_context);
        calendarWindow.show();
        QApplication::processEvents();
        state.SetIterationTime(secondsSince(start));
    }
}
BENCHMARK(BM_CalendarOpen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_CalendarNewYear(benchmark::State &state)
{
    Tnaptar calendarWindow(*g_context);
    calendarWindow.show();
    QApplication::processEvents();
    int year = 2009;
    for (auto _ : state) {
        const auto start = Clock::now();
        calendarWindow.cmbaktev->setCurrentText(QString::number(year));
        QApplication::processEvents(); // the grid paints the new weekdays
        state.SetIterationTime(secondsSince(start));
        year = year == 2020 ? 2009 : year + 1;
    }
}
BENCHMARK(BM_CalendarNewYear)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    benchmark::Initialize(&argc, argv);
    QApplication app(argc, argv);
    QTemporaryDir scratch;
    try {
        SilentDialogs dialogs;
        AppContext context(scratch.path(), dialogs);
        databasefile::openWorkingDatabase(context.db, context.workDir);
        fill(context.db);
        g_context = &context;
        benchmark::RunSpecifiedBenchmarks();
        g_context = nullptr;
    } catch (const UserError &error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.message()));
        return 1;
    }
    benchmark::Shutdown();
    return 0;
}
