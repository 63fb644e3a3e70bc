// The lists of issued and unpaid invoices on a large file: the first page in the preview,
// the whole list into a PDF, and a floor program that runs the same query and writes the
// same texts page by page with QPdfWriter, each in a process of its own for its peak memory.
//
//   list_bench FILE                       every measurement, one process each, and the table
//   list_bench FILE LIST MODE [OUT.pdf]   one measurement: LIST issued|unpaid,
//                                         MODE preview|pdf|floor

#include "bench/SilentDialogs.h"
#include "data/Database.h"
#include "data/Format.h"
#include "data/SqlTable.h"
#include "platform/Printer.h"
#include "platform/report/Report.h"
#include "platform/report/ReportPreview.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <sqlite3.h>

#include <cstdio>
#include <ctime>

namespace {

double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double peakMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QString text = QString::fromLatin1(status.readAll());
    const auto m = QRegularExpression(QStringLiteral("VmHWM:\\s+(\\d+) kB")).match(text);
    return m.hasMatch() ? m.captured(1).toDouble() / 1024.0 : 0;
}

struct Clock {
    QElapsedTimer wall;
    double cpu0 = cpuSeconds();
    Clock() { wall.start(); }
    void report(const char *what, int pages) const
    {
        std::printf("%s wall_s=%.3f cpu_s=%.3f pages=%d peak_mb=%.1f\n", what, wall.nsecsElapsed() / 1e9,
                    cpuSeconds() - cpu0, pages, peakMegabytes());
        std::fflush(stdout);
    }
};

// The engine, as the main window's list command drives it.
int runEngine(const QString &dbPath, bool unpaid, const QString &mode, const QString &out)
{
    QTemporaryDir work;
    installDefaultTemplates(work.path());
    SilentDialogs dialogs;
    Printer printer;
    const Clock clock;
    Database db;
    db.open(dbPath);
    SqlTable heads(db, QStringLiteral("mszkifej"));
    SqlTable company(db, QStringLiteral("system"));
    heads.setFilterText(unpaid ? QStringLiteral("steljesitve = \"\"") : QString());
    heads.setFiltered(unpaid);
    heads.open();
    company.open();
    Report report(dialogs, printer, work.path());
    if (!report.loadFromFile(unpaid ? QStringLiteral("szamlak_fizetetlen.lrf") : QStringLiteral("szamlak.lrf")))
        return 1;
    report.setMasterDataset(QStringLiteral("frDBDataSet1"), &heads);
    report.addDataset(QStringLiteral("Table1"), &company);
    if (mode == QLatin1String("pdf")) {
        if (!report.exportPdf(out))
            return 1;
        clock.report("pdf", report.pageCount());
        return 0;
    }
    if (!report.showPreview(Report::FullPreviewButtons, Report::Modality::NonModal))
        return 1;
    ReportPreview *preview = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *p = qobject_cast<ReportPreview *>(w))
            preview = p;
    preview->pageView()->grab(); // the first page painted
    clock.report("preview_first_page", preview->pageCount());
    // Then every page is made while the window is shown.
    while (preview->isMakingPages())
        QCoreApplication::processEvents();
    preview->pageView()->grab();
    clock.report("preview_all_pages", preview->pageCount());
    return 0;
}

QString dateText(const unsigned char *stored)
{
    if (!stored)
        return {};
    const QString text = QString::fromLatin1(reinterpret_cast<const char *>(stored));
    return text.size() >= 10 ? text.left(4) + QLatin1Char('.') + text.mid(5, 2) + QLatin1Char('.') + text.mid(8, 2) : QString();
}

// The floor: the same query, the same texts, drawn at fixed places, page by page.
int runFloor(const QString &dbPath, bool unpaid, const QString &out)
{
    const Clock clock;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(dbPath.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return 1;
    const QByteArray where = unpaid ? " WHERE coalesce(STELJESITVE, '') = ''" : "";
    sqlite3_stmt *count = nullptr;
    sqlite3_prepare_v2(db, "SELECT count(*) FROM mszkifej" + where, -1, &count, nullptr);
    sqlite3_step(count);
    const int rows = sqlite3_column_int(count, 0);
    sqlite3_finalize(count);
    constexpr int kRowsPerPage = 32;
    const int pages = std::max(1, (rows + kRowsPerPage - 1) / kRowsPerPage);

    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT KOD, DATUM, TELJ_DAT, FIZ_HAT, AVNEV1, AVVAROS, FIZMOD, SZAMLFT, AFA_ERTEK, MINDOSSZESEN, "
                       "STELJESITVE, STORNO FROM mszkifej" + where + " ORDER BY rowid",
                       -1, &stmt, nullptr);
    QPdfWriter pdf(out);
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(10, 10, 10, 10),
                                  QPageLayout::Millimeter));
    QPainter painter(&pdf);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(8);
    painter.setFont(font);
    const double mm = pdf.resolution() / 25.4;
    static const double columns[] = {0, 8, 33, 52, 71, 90, 143, 162, 187, 209, 234, 253, 277};
    const auto cell = [&](int column, double y, const QString &text) {
        painter.drawText(QRectF(columns[column] * mm, y, (columns[column + 1] - columns[column]) * mm, 5 * mm),
                         Qt::AlignLeft | Qt::AlignVCenter, text);
    };
    const auto text = [&](int column) {
        const unsigned char *value = sqlite3_column_text(stmt, column);
        return value ? QString::fromUtf8(reinterpret_cast<const char *>(value)) : QString();
    };
    const QStringList heading = {QStringLiteral("#"), QStringLiteral("Számlaszám"), QStringLiteral("Kelt"),
                                 QStringLiteral("Teljesítés"), QStringLiteral("Fiz. határidő"), QStringLiteral("Vevő"),
                                 QStringLiteral("Fiz. mód"), QStringLiteral("Nettó"), QStringLiteral("ÁFA"),
                                 QStringLiteral("Bruttó"), QStringLiteral("Fizetve"), QStringLiteral("Storno")};
    int row = 0;
    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            pdf.newPage();
        double y = 0;
        if (page == 0) {
            painter.drawText(QPointF(0, 8 * mm), QStringLiteral("Kiállított számlák"));
            y = 20 * mm;
        }
        for (int c = 0; c < 12; ++c)
            cell(c, y, heading.at(c));
        y += 5 * mm;
        for (int n = 0; n < kRowsPerPage && sqlite3_step(stmt) == SQLITE_ROW; ++n, ++row, y += 5 * mm) {
            const QString city = text(5);
            cell(0, y, QString::number(row + 1));
            cell(1, y, text(0));
            cell(2, y, dateText(sqlite3_column_text(stmt, 1)));
            cell(3, y, dateText(sqlite3_column_text(stmt, 2)));
            cell(4, y, dateText(sqlite3_column_text(stmt, 3)));
            cell(5, y, city.isEmpty() ? text(4) : text(4) + QStringLiteral(", ") + city);
            cell(6, y, text(6));
            cell(7, y, formatNumber(sqlite3_column_double(stmt, 7), QStringLiteral("#,##0.00")));
            cell(8, y, formatNumber(sqlite3_column_double(stmt, 8), QStringLiteral("#,##0.00")));
            cell(9, y, formatNumber(sqlite3_column_double(stmt, 9), QStringLiteral("#,##0.00")));
            cell(10, y, text(10).isEmpty() ? QStringLiteral("nyitott") : text(10));
            cell(11, y, text(11));
        }
        painter.drawText(QRectF(0, 0, 277 * mm, 190 * mm), Qt::AlignRight | Qt::AlignBottom,
                         QStringLiteral("Oldal: %1/%2").arg(page + 1).arg(pages));
    }
    painter.end();
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    clock.report("floor", pages);
    return 0;
}

// Every measurement in a process of its own, then the table.
int runAll(const QString &dbPath)
{
    QTemporaryDir out;
    for (const QString &list : {QStringLiteral("issued"), QStringLiteral("unpaid")}) {
        for (const QString &mode : {QStringLiteral("preview"), QStringLiteral("floor"), QStringLiteral("pdf")}) {
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            child.start(QCoreApplication::applicationFilePath(),
                        {dbPath, list, mode, out.filePath(list + QLatin1Char('_') + mode + QStringLiteral(".pdf"))});
            child.waitForFinished(-1);
            const QString lines = QString::fromUtf8(child.readAllStandardOutput());
            for (const QString &line : lines.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
                const qint64 size = QFileInfo(out.filePath(list + QLatin1Char('_') + mode + QStringLiteral(".pdf"))).size();
                std::printf("%s %s pdf_mb=%.1f\n", qPrintable(list), qPrintable(line), size / 1048576.0);
            }
            std::fflush(stdout);
        }
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 2)
        return runAll(args.at(1));
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: list_bench FILE [issued|unpaid preview|pdf|floor [OUT.pdf]]\n");
        return 2;
    }
    const bool unpaid = args.at(2) == QLatin1String("unpaid");
    const QString out = args.size() > 4 ? args.at(4) : QDir::temp().filePath(QStringLiteral("list_bench.pdf"));
    if (args.at(3) == QLatin1String("floor"))
        return runFloor(args.at(1), unpaid, out);
    return runEngine(args.at(1), unpaid, args.at(3), out);
}
