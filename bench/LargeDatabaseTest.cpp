/*
 * Tests the large-database generator and its checker on small sizes in a fresh temporary directory
 * per test. The generated file is checked five ways: it opens as the program's working database
 * and passes verify, two runs give the same bytes, scaling keeps the per-year numbering, existing
 * files and impossible sizes are refused, and verify reports rows spoilt by hand.
 */
#include "bench/LargeDatabase.h"

#include "data/Database.h"
#include "data/DatabaseFile.h"
#include "data/UserError.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Each invoice keeps inside its line range: 5000 lines over 500 invoices is 10 each (1..19), and
// 450 over 100 foreign invoices is 4.5 each (1..9).
largedb::Sizes smallSizes()
{
    largedb::Sizes sizes;
    sizes.customers = 60;
    sizes.items = 300;
    sizes.settlements = 150;
    sizes.invoices = 500;
    sizes.lines = 5000;
    sizes.foreignInvoices = 100;
    sizes.foreignLines = 450;
    // Two years from 2016 spread 500 invoices as 250 a year, so the codes run from 2016-00001 to
    // 2017-00250.
    sizes.years = 2;
    return sizes;
}

QByteArray fileHash(const QString &path)
{
    QFile file(path);
    // EXPECT rather than ASSERT, since gtest's ASSERT macros only work in functions returning
    // void.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

class LargeDatabaseTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // The default name is the program's own database file name, so openWorkingDatabase finds the
    // file when given only the directory.
    QString path(const QString &name = databasefile::kFileName) const { return QDir(dir.path()).filePath(name); }
};

TEST_F(LargeDatabaseTest, GeneratedFileIsConsistentAndOpensAsTheWorkingDatabase)
{
    const largedb::Sizes sizes = smallSizes();
    largedb::generate(path(), sizes);

    Database db;
    databasefile::openWorkingDatabase(db, dir.path()); // the program's own checks accept it
    EXPECT_EQ(largedb::verify(db, sizes), QStringList());

    // Numbering per year, the long number, the settings row and the link index.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT min(KOD) FROM mszkifej")).toString(), QStringLiteral("2016-00001"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT max(KOD) FROM mszkifej")).toString(), QStringLiteral("2017-00250"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT kod_hosszu FROM mszkifej WHERE KOD = '2016-00001'")).toString(),
              QStringLiteral("2016-00001/BSZ"));
    // Exactly one settings row has a current year set.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM system WHERE AKTEV <> ''")).toLongLong(), 1);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index' "
                                       "AND tbl_name = 'mktet' AND sql LIKE '%KOD%'")).toLongLong() > 0,
              true);
    // Paid marks agree with the payment dates.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM mszkifej WHERE (CTELJESITVE = 'F') <> "
                                       "(TELJESITVE IS NOT NULL) OR (STELJESITVE IS NULL) <> (TELJESITVE IS NULL) "
                                       "OR replace(STELJESITVE, '.', '-') <> TELJESITVE")).toLongLong(),
              0);
}

TEST_F(LargeDatabaseTest, SameSizesGiveTheSameFile)
{
    largedb::generate(path(QStringLiteral("a.db")), smallSizes());
    largedb::generate(path(QStringLiteral("b.db")), smallSizes());
    // The fixed seed makes two runs byte-identical, so their SHA-256 hashes match.
    EXPECT_EQ(fileHash(path(QStringLiteral("a.db"))), fileHash(path(QStringLiteral("b.db"))));
}

TEST(LargeDatabaseSizes, ScaleMultipliesTheDataAndAddsYearsBeforeTheLast)
{
    const largedb::Sizes one = largedb::scaled(1);
    const largedb::Sizes five = largedb::scaled(5);
    EXPECT_EQ(one.invoices, largedb::Sizes{}.invoices);
    EXPECT_EQ(one.firstYear, 2016);
    EXPECT_EQ(five.customers, 5 * one.customers);
    EXPECT_EQ(five.items, 5 * one.items);
    EXPECT_EQ(five.invoices, 5 * one.invoices);
    EXPECT_EQ(five.lines, 5 * one.lines);
    EXPECT_EQ(five.foreignLines, 5 * one.foreignLines);
    EXPECT_EQ(five.settlements, one.settlements);
    // Scaling by 5 gives 500000 invoices over 25 years, still 20000 a year, the same as 100000
    // over 5 years.
    EXPECT_EQ(five.invoices / five.years, one.invoices / one.years) << "five-digit numbering per year";
    // The first year moves back as years are added, so the first year plus the year count stays
    // the same.
    EXPECT_EQ(five.firstYear + five.years, one.firstYear + one.years) << "the last year stays";
    EXPECT_THROW(largedb::scaled(0), UserError);
}

TEST_F(LargeDatabaseTest, AnExistingFileIsNeverReplaced)
{
    {
        QFile existing(path());
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
        // The file closes at the end of this block, before generate looks for it.
        existing.write("keep me");
    }
    EXPECT_THROW(largedb::generate(path(), smallSizes()), UserError);
    QFile existing(path());
    ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
    EXPECT_EQ(existing.readAll(), QByteArray("keep me"));
    // The refusal leaves no temporary ".part" file beside the kept one.
    EXPECT_FALSE(QFile::exists(path() + QStringLiteral(".part")));
}

TEST_F(LargeDatabaseTest, ImpossibleSizesAreRefusedBeforeAnythingIsWritten)
{
    largedb::Sizes sizes = smallSizes();
    // 499 lines cannot give each of 500 invoices a line.
    sizes.lines = sizes.invoices - 1; // every invoice needs a line
    EXPECT_THROW(largedb::generate(path(), sizes), UserError);
    sizes = smallSizes();
    // 200000 invoices over 2 years is 100000 a year, one more than 00001..99999 can number.
    sizes.invoices = 100000 * sizes.years; // five-digit sequence per year
    sizes.lines = sizes.invoices;
    EXPECT_THROW(largedb::generate(path(), sizes), UserError);
    // Neither refusal created the file.
    EXPECT_FALSE(QFile::exists(path()));
}

TEST_F(LargeDatabaseTest, VerifyReportsWrongTotalsAndOverlongTexts)
{
    const largedb::Sizes sizes = smallSizes();
    largedb::generate(path(), sizes);
    Database db;
    db.open(path());
    // Three faults, each matched by one message: a header total off by one, a five-character
    // postcode field given six characters, and a foreign invoice stripped of its lines.
    db.exec(QStringLiteral("UPDATE mszkifej SET SZAMLFT = SZAMLFT + 1 WHERE KOD = '2016-00007'"));
    db.exec(QStringLiteral("UPDATE ugyfelek SET IRSZAM = '123456' WHERE KOD = '00003'"));
    db.exec(QStringLiteral("DELETE FROM mktet_deviza WHERE KOD = '2016-00002'"));
    const QString problems = largedb::verify(db, sizes).join(QLatin1Char('\n'));
    EXPECT_TRUE(problems.contains(QStringLiteral("mszkifej fejei hibás végösszeggel"))) << qPrintable(problems);
    EXPECT_TRUE(problems.contains(QStringLiteral("ugyfelek: mezőméretnél hosszabb szöveg"))) << qPrintable(problems);
    EXPECT_TRUE(problems.contains(QStringLiteral("mszkifej_deviza fejei tételek nélkül"))) << qPrintable(problems);
}

} // namespace
