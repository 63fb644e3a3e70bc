// gendb <path> [--scale N]: writes a large database file for the benchmarks and checks it.
#include "bench/LargeDatabase.h"

#include "data/Database.h"
#include "data/UserError.h"

#include <QCoreApplication>
#include <QString>

#include <algorithm>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    int scale = 1;
    const qsizetype scaleAt = args.indexOf(QStringLiteral("--scale"));
    if (scaleAt >= 0) {
        bool ok = false;
        scale = args.value(scaleAt + 1).toInt(&ok);
        if (!ok || scale < 1)
            scale = 0;
        args.remove(scaleAt, std::min<qsizetype>(2, args.size() - scaleAt));
    }
    if (args.size() != 1 || args.at(0).startsWith(QLatin1Char('-')) || scale < 1) {
        std::fprintf(stderr, "Használat: gendb <új adatbázisfájl> [--scale N]\n"
                             "Nagy, valószerű adatbázist ír a mérésekhez; létező fájlt nem ír felül.\n"
                             "--scale N: N-szer annyi ügyfél, cikk, számla és tétel (N egész, legalább 1).\n");
        return 2;
    }
    const QString path = args.at(0);
    try {
        const largedb::Summary summary = largedb::generate(path, largedb::scaled(scale), [](const QString &step) {
            std::fprintf(stderr, "  %s\n", qPrintable(step));
        });
        std::printf("%s: %.1f MB, %.1f s\n", qPrintable(path), double(summary.fileBytes) / 1e6, summary.seconds);
        Database db;
        db.open(path);
        const QStringList problems = largedb::verify(db, summary.sizes);
        for (const QString &problem : problems)
            std::fprintf(stderr, "HIBA: %s\n", qPrintable(problem));
        if (!problems.isEmpty())
            return 1;
        std::printf("Ellenőrzés rendben: %d ügyfél, %d cikk, %d település, %d számla (%d tétel), "
                    "%d devizás számla (%d tétel).\n",
                    summary.sizes.customers, summary.sizes.items, summary.sizes.settlements, summary.sizes.invoices,
                    summary.sizes.lines, summary.sizes.foreignInvoices, summary.sizes.foreignLines);
        return 0;
    } catch (const UserError &error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.message()));
        return 1;
    }
}
