// The totals pass of the invoice editors over a full work list of 80 lines, as it runs on
// every "Értéke", on leaving the price column and on "Kész".
#include "invoicing/editor/EditorRules.h"
#include "platform/dbf/DbfTable.h"
#include "platform/dbf/WorkFiles.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

void fillWorkList(DbfTable &work, const QString &number)
{
    work.emptyTable();
    for (int i = 0; i < 80; ++i) {
        work.append();
        work.setValue(QStringLiteral("KOD"), number);
        work.setValue(QStringLiteral("CIKKSZAM"), QStringLiteral("%1").arg(i + 1, 5, 10, QLatin1Char('0')));
        work.setValue(QStringLiteral("NEV"), QStringLiteral("Cikk %1").arg(i + 1));
        work.setValue(QStringLiteral("KESZLET"), double(i % 7 + 1));
        work.setValue(QStringLiteral("EGYSEGAR"), 1000.0 + i * 13.37);
        work.setValue(QStringLiteral("AFA"), double(i % 2 ? 27 : 5));
        work.post();
    }
    work.first();
}

// Every row already carries the invoice number (the usual case: a pass after a change).
void BM_TotalsPass(benchmark::State &state)
{
    QTemporaryDir dir;
    DbfTable work;
    workfiles::prepareMktetwork(work, dir.path());
    work.open();
    fillWorkList(work, QStringLiteral("2016-00001"));
    for (auto _ : state) {
        const invoicerules::Totals totals = invoiceeditor::totalsPass(work, QStringLiteral("2016-00001"), true);
        benchmark::DoNotOptimize(totals.gross);
    }
}
BENCHMARK(BM_TotalsPass)->Unit(benchmark::kMillisecond);

// The first pass of a storno invoice: every row gets the new invoice number written.
void BM_TotalsPassRenumbering(benchmark::State &state)
{
    QTemporaryDir dir;
    DbfTable work;
    workfiles::prepareMktetwork(work, dir.path());
    work.open();
    fillWorkList(work, QStringLiteral("2016-00001"));
    int round = 0;
    for (auto _ : state) {
        const QString number = QStringLiteral("2016-%1").arg(++round % 2 ? 2 : 1, 5, 10, QLatin1Char('0'));
        const invoicerules::Totals totals = invoiceeditor::totalsPass(work, number, true);
        benchmark::DoNotOptimize(totals.gross);
    }
}
BENCHMARK(BM_TotalsPassRenumbering)->Unit(benchmark::kMillisecond);

// Closing the editor on a new invoice of three lines: the 77 padding rows are removed.
void BM_RemoveZeroQuantityRows(benchmark::State &state)
{
    QTemporaryDir dir;
    DbfTable work;
    workfiles::prepareMktetwork(work, dir.path());
    work.open();
    for (auto _ : state) {
        state.PauseTiming();
        fillWorkList(work, QStringLiteral("2016-00001"));
        for (work.first(); !work.eof(); work.next()) {
            if (work.currentRow() >= 3) {
                work.edit();
                work.setValue(QStringLiteral("KESZLET"), 0.0);
                work.post();
            }
        }
        state.ResumeTiming();
        benchmark::DoNotOptimize(invoiceeditor::removeZeroQuantityRows(work));
    }
}
BENCHMARK(BM_RemoveZeroQuantityRows)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
