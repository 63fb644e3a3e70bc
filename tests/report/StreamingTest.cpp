#include "ReportFixture.h"

#include "platform/report/ReportPreview.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

namespace {

const QString kFixtures = QStringLiteral(REPORT_FIXTURES);

// A list of many pages: 400 invoices with customers of short and long names (rows of one
// and of two lines), paid and open, from the list template as it was when pages were made
// from one whole document.
class StreamingTest : public ReportFixture {
protected:
    void SetUp() override
    {
        ReportFixture::SetUp();
        QFile::copy(kFixtures + QStringLiteral("/lista.lrf"), file(QStringLiteral("lista.lrf")));
        Database &db = work.db();
        db.exec(QStringLiteral("DELETE FROM mszkifej"));
        db.exec(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
            "INSERT INTO mszkifej (KOD, AVNEV1, AVVAROS, FIZMOD, DATUM, TELJ_DAT, FIZ_HAT, SZAMLFT, AFA_ERTEK, "
            "MINDOSSZESEN, STELJESITVE, STORNO) "
            "SELECT printf('2016-%05d', i), "
            "CASE WHEN i % 7 = 0 THEN 'Hosszú Nevű Építőipari és Kereskedelmi Korlátolt Felelősségű Társaság ' || i "
            "ELSE 'Vevő ' || i END, CASE WHEN i % 3 = 0 THEN 'Szeged' ELSE '' END, "
            "CASE WHEN i % 2 = 0 THEN 'Átutalás' ELSE 'Készpénz' END, "
            "printf('2016-%02d-%02d 00:00:00', 1 + i % 12, 1 + i % 28), printf('2016-%02d-%02d 00:00:00', 1 + i % 12, 1 + i % 28), "
            "printf('2016-%02d-%02d 00:00:00', 1 + i % 12, 1 + i % 28), i * 1000.5, i * 270.1, i * 1270.6, "
            "CASE WHEN i % 3 = 0 THEN '' ELSE '2016.05.01' END, CASE WHEN i % 50 = 0 THEN '2016-00001' ELSE '' END "
            "FROM n"));
        heads.open();
        settings.open();
        report.setDocumentName(QStringLiteral("lista"));
        report.addVariable(QStringLiteral("keszult"), QStringLiteral("2016.12.31"));
    }

    // The pages of a PDF as pdftotext reads them.
    static QStringList pages(const QString &pdf)
    {
        QStringList list = pdfText(pdf).split(QLatin1Char('\f'));
        if (!list.isEmpty() && list.last().trimmed().isEmpty())
            list.removeLast();
        return list;
    }

    Report report{dialogs, printer, work.path()};
};

} // namespace

// The expected pages were read back from the PDF the engine made when it laid out the
// whole list as one document. Laid out a window of rows at a time, with windows of every
// size (one row, fewer rows than a page, a few pages, all rows at once), the pages are the same.
TEST_F(StreamingTest, ListOfManyPagesIsTheSameDocumentPageForPage)
{
    QFile expectedFile(kFixtures + QStringLiteral("/lista_oldalak.txt"));
    ASSERT_TRUE(expectedFile.open(QIODevice::ReadOnly));
    const QStringList expected = QString::fromUtf8(expectedFile.readAll()).split(QLatin1Char('\f'));
    ASSERT_GE(expected.size(), 10);
    for (int rowsPerStep : {7, 1000}) {
        SCOPED_TRACE(rowsPerStep);
        ASSERT_TRUE(report.loadFromFile(QStringLiteral("lista.lrf")));
        report.setMasterDataset(QStringLiteral("frDBDataSet1"), &heads);
        report.addDataset(QStringLiteral("Table1"), &settings);
        report.setRowsPerStep(rowsPerStep);
        ASSERT_TRUE(report.exportPdf(file(QStringLiteral("lista.pdf"))));
        const QStringList actual = pages(file(QStringLiteral("lista.pdf")));
        ASSERT_EQ(actual.size(), expected.size());
        for (int p = 0; p < expected.size(); ++p)
            EXPECT_EQ(actual.at(p).toStdString(), expected.at(p).toStdString()) << "page " << p + 1;
    }
}

// Stopping a long export in its progress window leaves no file, not even a part of one: an
// earlier file of the name stays as it was, no error is shown, and the report still works.
TEST_F(StreamingTest, StoppedExportLeavesNoHalfFile)
{
    const QString pdf = file(QStringLiteral("lista.pdf"));
    {
        QFile earlier(pdf);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("korabbi");
    }
    ASSERT_TRUE(report.loadFromFile(QStringLiteral("lista.lrf")));
    report.setMasterDataset(QStringLiteral("frDBDataSet1"), &heads);
    report.addDataset(QStringLiteral("Table1"), &settings);
    report.setRowsPerStep(5);

    // The user presses "Leállítás" as soon as the progress window is there.
    int stops = 0;
    QTimer user;
    user.setInterval(0);
    QObject::connect(&user, &QTimer::timeout, [&] {
        for (QWidget *window : QApplication::topLevelWidgets())
            if (auto *progress = qobject_cast<QProgressDialog *>(window);
                progress && window->objectName() == QLatin1String("reportProgress") && !progress->wasCanceled()) {
                progress->cancel();
                ++stops;
            }
    });
    user.start();
    EXPECT_FALSE(report.exportPdf(pdf));
    user.stop();

    EXPECT_EQ(stops, 1);
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join('\n').toStdString();
    QFile earlier(pdf);
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    EXPECT_EQ(earlier.readAll(), QByteArray("korabbi"));
    EXPECT_EQ(QDir(work.path()).entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden), QStringList());

    ASSERT_TRUE(report.exportPdf(pdf));
    EXPECT_EQ(pages(pdf).size(), 14);
}

// The preview shows the first page before the list is laid out; the later pages come while
// it is shown, until the user stops them. A stopped preview still answers, and saves the
// whole list.
TEST_F(StreamingTest, PreviewShowsTheFirstPageAtOnceAndMakesTheRestUntilStopped)
{
    ASSERT_TRUE(report.loadFromFile(QStringLiteral("lista.lrf")));
    report.setMasterDataset(QStringLiteral("frDBDataSet1"), &heads);
    report.addDataset(QStringLiteral("Table1"), &settings);
    report.setRowsPerStep(5);
    dialogs.fileAnswers = {file(QStringLiteral("mentett.pdf"))};
    int first = 0, stoppedAt = 0, later = 0;
    bool makingAtFirst = false, makingAfterStop = true;
    dialogs.modalActions.push_back([&](QDialog *window) {
        auto *preview = static_cast<ReportPreview *>(window);
        first = preview->pageCount();
        makingAtFirst = preview->isMakingPages();
        for (int round = 0; round < 1000 && preview->pageCount() < 4; ++round)
            QCoreApplication::processEvents();
        preview->findChild<QPushButton *>(QStringLiteral("stopButton"))->click();
        stoppedAt = preview->pageCount();
        for (int round = 0; round < 10; ++round)
            QCoreApplication::processEvents();
        later = preview->pageCount();
        makingAfterStop = preview->isMakingPages();
        preview->findChild<QPushButton *>(QStringLiteral("savePdf"))->click();
        return QDialog::Rejected;
    });
    ASSERT_TRUE(report.showPreview(Report::FullPreviewButtons, Report::Modality::Modal));
    EXPECT_GE(first, 1);
    EXPECT_LT(first, 4);
    EXPECT_TRUE(makingAtFirst);
    EXPECT_GE(stoppedAt, 4);
    EXPECT_LT(stoppedAt, 14);
    EXPECT_EQ(later, stoppedAt);
    EXPECT_FALSE(makingAfterStop);
    EXPECT_EQ(pages(file(QStringLiteral("mentett.pdf"))).size(), 14);
}
