// Memory of the report engine on templates past their limits: a damaged or hostile template
// (50 MB of text; 10,000 sections nested in one another, about 120 KB) must be refused with
// its message in bounded memory. Run by hand, never by ctest:
//
//   report_bench [benchmark options]
//
// Target: the process's peak resident memory stays under 200 MB in both (counter peak_MB,
// the peak of the whole process so far, the program's own start included).
#include "bench/SilentDialogs.h"
#include "platform/Printer.h"
#include "platform/report/Report.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace {

double peakMegabytes()
{
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

class QuietDialogs : public SilentDialogs {
public:
    void message(QWidget *, const QString &) override { ++messages; }
    int messages = 0;
};

void refuseTemplate(benchmark::State &state, const QByteArray &chunk, int repeat, const QByteArray &tail = {})
{
    QTemporaryDir dir;
    {
        QFile file(dir.filePath(QStringLiteral("sablon.lrf")));
        file.open(QIODevice::WriteOnly);
        for (int i = 0; i < repeat; ++i)
            file.write(chunk);
        for (int i = 0; i < repeat && !tail.isEmpty(); ++i)
            file.write(tail);
    }
    QuietDialogs dialogs;
    Printer printer;
    for (auto _ : state) {
        Report report(dialogs, printer, dir.path());
        benchmark::DoNotOptimize(report.loadFromFile(QStringLiteral("sablon.lrf")));
        benchmark::DoNotOptimize(report.prepare());
    }
    if (dialogs.messages == 0)
        state.SkipWithError("the template was not refused");
    state.counters["peak_MB"] = peakMegabytes();
}

void BM_Template50MB(benchmark::State &state)
{
    refuseTemplate(state, QByteArray(1024 * 1024, 'x'), 50);
}
BENCHMARK(BM_Template50MB)->Unit(benchmark::kMillisecond);

void BM_Sections10000Deep(benchmark::State &state)
{
    refuseTemplate(state, QByteArrayLiteral("{{#a}}"), 10000, QByteArrayLiteral("{{/a}}"));
}
BENCHMARK(BM_Sections10000Deep)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
