#include "ReportFixture.h"

#include <QFile>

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

TEST_F(StreamingTest, ListOfManyPagesIsTheSameDocumentPageForPage)
{
    QFile expectedFile(kFixtures + QStringLiteral("/lista_oldalak.txt"));
    ASSERT_TRUE(report.loadFromFile(QStringLiteral("lista.lrf")));
    report.setMasterDataset(QStringLiteral("frDBDataSet1"), &heads);
    report.addDataset(QStringLiteral("Table1"), &settings);
    ASSERT_TRUE(report.exportPdf(file(QStringLiteral("lista.pdf"))));
    const QStringList actual = pages(file(QStringLiteral("lista.pdf")));
    if (!expectedFile.exists()) {
        QFile out(expectedFile.fileName());
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(actual.join(QLatin1Char('\f')).toUtf8());
        FAIL() << "written " << expectedFile.fileName().toStdString();
    }
    ASSERT_TRUE(expectedFile.open(QIODevice::ReadOnly));
    const QStringList expected = QString::fromUtf8(expectedFile.readAll()).split(QLatin1Char('\f'));
    ASSERT_EQ(actual.size(), expected.size());
    for (int p = 0; p < expected.size(); ++p)
        EXPECT_EQ(actual.at(p).toStdString(), expected.at(p).toStdString()) << "page " << p + 1;
}
