// The check of the export file in parts: whatever the parts and the threads, the verdict and
// the lines named are those of the whole file.
#include "ExportFixture.h"

#include "export/WrittenFileCheck.h"

#include <QFile>

namespace {

using navexport::SchemaReport;
using navexport::WrittenFileCheck;

// Writes the file anew beside itself and checks the copy as the writer does: the invoices'
// beginnings as they come, the bytes every `publishEvery` lines (a writer's buffer lags behind
// the parts it begins).
SchemaReport checkInParts(const QString &path, qint64 partBytes, int checkers, int publishEvery, int stopAtLine = 0)
{
    QFile source(path);
    QFile copy(path + QStringLiteral(".masolat"));
    if (!source.open(QIODevice::ReadOnly) || !copy.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    WrittenFileCheck check(copy.fileName(), partBytes, checkers);
    qint64 offset = 0;
    int line = 1;
    bool headerDone = false;
    while (!source.atEnd()) {
        const QByteArray text = source.readLine();
        if (text.startsWith("<szamla>")) {
            if (!std::exchange(headerDone, true))
                check.headerEnds(offset, line - 1);
            check.invoiceBegins(offset, line);
        }
        if (line == stopAtLine) {
            check.stop();
            return check.result();
        }
        copy.write(text);
        offset += text.size();
        if (line++ % publishEvery == 0 && copy.flush())
            check.published(offset);
    }
    copy.flush();
    check.finish(offset);
    return check.result();
}

// The lines of the file that hold `text`, counted from 1.
QList<int> linesWith(const QString &path, const QByteArray &text)
{
    QFile file(path);
    QList<int> found;
    if (!file.open(QIODevice::ReadOnly))
        return found;
    for (int line = 1; !file.atEnd(); ++line)
        if (file.readLine().contains(text))
            found << line;
    return found;
}

} // namespace

TEST_F(ExportFixture, CheckInPartsNamesTheLinesOfTheWholeFile)
{
    invoices(7);
    ASSERT_EQ(exportNumbers("2016-00001", "2016-00007").status, navexport::Outcome::Status::Done);

    // Invoices 3 and 6 get a type the schema does not know.
    const QByteArray good = contents(target());
    QByteArray bad;
    int invoice = 0;
    for (const QByteArray &line : good.split('\n')) {
        invoice += line == "<szamla>";
        bad += (invoice == 3 || invoice == 6) && line == "<szlatipus>1</szlatipus>" ? "<szlatipus>9</szlatipus>" : line;
        bad += '\n';
    }
    bad.chop(1);
    const QString badPath = work.file(QStringLiteral("ki/rossz.xml"));
    QFile badFile(badPath);
    ASSERT_TRUE(badFile.open(QIODevice::WriteOnly));
    badFile.write(bad);
    badFile.close();
    const QList<int> badLines = linesWith(badPath, "<szlatipus>9</szlatipus>");
    ASSERT_EQ(badLines.size(), 2);

    const struct {
        qint64 partBytes;
        int checkers;
        int publishEvery;
    } ways[] = {{qint64(1) << 40, 1, 1}, {1, 1, 1}, {1, 2, 1}, {1, 2, 200}, {1500, 3, 7}};
    for (const auto &way : ways) {
        SCOPED_TRACE(testing::Message() << way.partBytes << " bytes, " << way.checkers << " threads, every "
                                        << way.publishEvery << " lines");
        EXPECT_TRUE(checkInParts(target(), way.partBytes, way.checkers, way.publishEvery).valid);

        const SchemaReport report = checkInParts(badPath, way.partBytes, way.checkers, way.publishEvery);
        EXPECT_FALSE(report.valid);
        QList<int> named;
        for (const navexport::SchemaError &error : report.errors)
            named << error.line;
        EXPECT_EQ(named, badLines);

        EXPECT_FALSE(checkInParts(target(), way.partBytes, way.checkers, way.publishEvery, badLines.first()).valid)
            << "a check stopped half-way passes nothing";
    }
}
