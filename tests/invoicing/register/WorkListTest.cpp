/*
 * Checks how the register's BitBtn2 path hands an invoice's stored lines to an editor through a
 * work-list table, and how it writes the edited lines back. Each test stores invoices through the
 * fixture and opens the register. It then sets editorAction, the callback that gets the
 * InvoiceSession, before clicking the button, so the callback must be in place first. Afterwards
 * it checks what the callback saw or what the database holds. The cases cover padding to 80 rows,
 * invoices longer than 80 lines, the work file read by an outside dbf reader, the foreign-currency
 * kind through BitBtn1, and the line VAT case.
 */
#include "RegisterFixture.h"

#include "invoicing/register/WorkList.h"

#include <QFile>
#include <QProcess>

// The lines an editor receives: every stored line whole, 80 rows at least, rates rounded,
// the header's invoice date.
TEST_F(RegisterFixture, WorkListReceivesEveryLine)
{
    struct Case {
        int lines;
        int rows;
    };
    // Each case pairs a stored line count with the expected row count. With 0 or 3 lines the list
    // is still 80 rows, while 85 lines give 85 rows.
    const Case cases[] = {{0, 80}, {3, 80}, {80, 80}, {85, 85}};
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lines);
        // A fresh code for every case, since n goes 1 to 4, so the first case gets "2016-00001"
        // and cases never share lines.
        const QString kod = QStringLiteral("2016-%1").arg(++n, 5, 10, QLatin1Char('0'));
        QVector<TypedLine> lines;
        for (int i = 0; i < c.lines; ++i)
            lines.push_back({QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("Tétel %1").arg(i),
                             double(i + 1), 10.5, i == 1 ? 27.4 : 27});
        storeInvoice(kod, lines);
        // The stored purchase price 99 must not reach the work list, which expects "0", while
        // SORSZAM "7" must.
        context.db.exec(QStringLiteral("UPDATE mktet SET BESZAR = 99, SORSZAM = '7' WHERE KOD = ?"), {kod});
        auto reg = openRegister(); // on the last invoice, the one just stored
        int rows = -1;
        QStringList firstRow, padding;
        editorAction = [&](InvoiceSession &s) {
            DbfTable &w = s.workList;
            rows = w.rowCount();
            // The editor must start on the first row.
            EXPECT_EQ(w.currentRow(), 0);
            if (c.lines > 1) {
                // Row 1 holds line i = 1: code "00001", name "Tétel 1", quantity 2, and 27.4
                // rounded to 27. Its date is the header's.
                w.moveTo(1);
                firstRow << w.text(QStringLiteral("KOD")) << w.text(QStringLiteral("CIKKSZAM"))
                         << w.text(QStringLiteral("NEV")) << w.text(QStringLiteral("AVKOD"))
                         << w.text(QStringLiteral("SORSZAM")) << formatDate(w.date(QStringLiteral("DATUM")))
                         << QString::number(w.number(QStringLiteral("AFA")))
                         << QString::number(w.number(QStringLiteral("KESZLET")))
                         << QString::number(w.number(QStringLiteral("EGYSEGAR")))
                         << QString::number(w.number(QStringLiteral("BESZAR")));
            }
            // With fewer than 80 lines the last row is padding: it keeps the invoice code but has
            // an empty name and zero quantity. With 85 lines it is "Tétel 84" with quantity 85.
            w.last();
            padding << w.text(QStringLiteral("KOD")) << w.text(QStringLiteral("NEV"))
                    << QString::number(w.number(QStringLiteral("KESZLET")));
            s.uzemmod = QStringLiteral("xxx");
        };
        reg->BitBtn2->click();
        EXPECT_EQ(rows, c.rows);
        if (c.lines > 1) {
            EXPECT_EQ(firstRow, (QStringList{kod, "00001", "Tétel 1", "00007", "7", "2016.03.15", "27", "2", "10.5", "0"}));
        }
        if (c.lines < 80)
            EXPECT_EQ(padding, (QStringList{kod, "", "0"}));
        else
            EXPECT_EQ(padding, (QStringList{kod, QStringLiteral("Tétel %1").arg(c.lines - 1), QString::number(c.lines)}));
    }
}

// More than 80 lines go through the editor and back whole.
TEST_F(RegisterFixture, LongInvoiceIsStoredWhole)
{
    QVector<TypedLine> lines;
    // Ninety-five lines, more than the 80-row minimum, with prices 0 to 94.
    for (int i = 0; i < 95; ++i)
        lines.push_back({QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("Tétel %1").arg(i), 1,
                         double(i), 27});
    storeInvoice(QStringLiteral("2016-00001"), lines);
    auto reg = openRegister();
    editorAction = [](InvoiceSession &s) { done(s); };
    reg->BitBtn2->click();
    const QVector<StoredLine> stored = storedLines(QStringLiteral("2016-00001"));
    // Every line comes back, none cut off at 80.
    ASSERT_EQ(stored.size(), 95);
    EXPECT_EQ(stored.last().name, QStringLiteral("Tétel 94"));
}

// The work file left by the editor must be readable by python's dbfread. With one stored line the
// reader sees 80 records, and record 1 is a padding row that still carries the invoice code.
TEST_F(RegisterFixture, WorkFileIsCreatedAndReadByPeers)
{
    storeInvoice(QStringLiteral("2016-00001"), {{QStringLiteral("00001"), QStringLiteral("Ülőgarnitúra"), 2, 1000, 27}});
    auto reg = openRegister();
    editorAction = [](InvoiceSession &s) { s.uzemmod = QStringLiteral("xxx"); };
    reg->BitBtn2->click();
    const QString path = work.file(QStringLiteral("mktetwork.dbf"));
    ASSERT_TRUE(QFile::exists(path));
    QProcess python;
    // The packaged peer lives beside the system's own python.
    python.start(QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                   : QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import dbfread,sys\n"
                                 "t=dbfread.DBF(sys.argv[1],encoding='utf-8')\n"
                                 "r=list(t)\n"
                                 "print(len(r), r[0]['NEV'], r[0]['AFA'], r[0]['DATUM'], r[1]['KOD'])"),
                  path});
    // Waits at most 30 seconds for the reader.
    ASSERT_TRUE(python.waitForFinished(30000));
    // Only a missing module skips the test. Any other failure shows up in the output check below.
    if (python.exitCode() != 0 && python.readAllStandardError().contains("No module named"))
        GTEST_SKIP() << "python3-dbfread is not installed";
    EXPECT_EQ(QString::fromUtf8(python.readAllStandardOutput()).trimmed().toStdString(),
              "80 Ülőgarnitúra 27.0 2016-03-15 2016-00001");
}

// The same register on the foreign-currency tables: the lines keep their date as text and
// their rate text, and the header its own sequence.
TEST_F(RegisterFixture, ForeignCurrencyKindStoresTextDateAndRateText)
{
    // A domestic invoice is stored first, so the end of the test can prove it is left alone.
    storeInvoice(QStringLiteral("2016-00005"), {{QStringLiteral("00001"), QStringLiteral("Szék"), 2, 1000, 27}});
    RegisterLook look = Teladasok::domesticLook();
    look.paymentBoxField = QStringLiteral("steljesitve");
    InvoiceRegister reg(context, InvoiceKind::foreignCurrency(), look, factory());
    reg.openTables();
    // The editor fills two lines, one at 27 and one at 0, with payment by transfer.
    editorAction = fill({{QStringLiteral("00001"), QStringLiteral("Chair"), 2, 100, 27},
                         {QStringLiteral("00002"), QStringLiteral("Book"), 1, 50, 0}},
                        QStringLiteral("Átutalás"));
    reg.BitBtn1->click();
    ASSERT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(QLatin1Char('\n')).toStdString();
    const QString kod = QStringLiteral("2016-00001");
    // The foreign-currency header starts its own sequence at 2016-00001 even though a domestic
    // 2016-00005 exists, and kod_hosszu gains "/DEV".
    EXPECT_EQ(context.db.scalar(QStringLiteral("SELECT kod_hosszu FROM mszkifej_deviza WHERE KOD = ?"), {kod}).toString(),
              QStringLiteral("2016-00001/DEV"));
    EXPECT_EQ(context.db.scalar(QStringLiteral("SELECT EGYEDIVEVO FROM mszkifej_deviza")).toString(), QStringLiteral("Y"));
    Statement st = context.db.prepare(
        QStringLiteral("SELECT DATUM, cafa, AVKOD FROM mktet_deviza WHERE KOD = ? ORDER BY rowid"));
    st.bind(1, kod);
    QStringList rows;
    while (st.step())
        rows << st.columnText(0) + QLatin1Char('|') + st.columnText(1) + QLatin1Char('|') + st.columnText(2);
    // DATUM is stored as today's text. The rate text is "27%" for 27 and "TAM" for 0.
    EXPECT_EQ(rows, (QStringList{today() + QStringLiteral("|27%|00012"), today() + QStringLiteral("|TAM|00012")}));
    EXPECT_EQ(storedLines(QStringLiteral("2016-00005")).size(), 1); // the domestic invoice is not touched
}

// The VAT case a line was issued with goes into the work list and back into the stored line
// on "Javítja"; a case left on a line whose rate was typed over is not stored.
TEST_F(RegisterFixture, LineCaseGoesThroughTheWorkList)
{
    const QString kod = QStringLiteral("2016-00001");
    // The first two lines are at rate 0 and get cases below. The third, at 27, has none.
    storeInvoice(kod, {{"00001", "Gép", 1, 100, 0}, {"00002", "Csavar", 1, 10, 0}, {"00003", "Toll", 1, 5, 27}});
    context.db.exec(QStringLiteral("UPDATE mktet SET afa_eset = 'KBAET' WHERE KOD = ? AND CIKKSZAM = '00001'"), {kod});
    context.db.exec(QStringLiteral("UPDATE mktet SET afa_eset = 'EAM' WHERE KOD = ? AND CIKKSZAM = '00002'"), {kod});
    auto reg = openRegister();
    QStringList received;
    editorAction = [&](InvoiceSession &s) {
        DbfTable &w = s.workList;
        for (int row = 0; row < 3; ++row)
            received << w.valueAt(row, w.fieldIndex(QStringLiteral("AFAESET"))).toString().trimmed();
        w.moveTo(1); // the user typed a rate over the export line
        w.edit();
        // Typing 27 over the line with case EAM must drop that case when the line is stored.
        w.setValue(QStringLiteral("AFA"), 27.0);
        w.post();
        done(s);
    };
    reg->BitBtn2->click();
    EXPECT_EQ(received, (QStringList{"KBAET", "EAM", ""}));
    Statement stored = context.db.prepare(QStringLiteral("SELECT afa_eset, AFA FROM mktet WHERE KOD = ? ORDER BY rowid"));
    stored.bind(1, kod);
    QStringList cases;
    while (stored.step())
        cases << (stored.isNull(0) ? QStringLiteral("NULL") : stored.columnText(0)) + QLatin1Char('/') + stored.columnText(1);
    // The untouched line keeps KBAET, the retyped line loses EAM, and the third line never had a
    // case.
    EXPECT_EQ(cases, (QStringList{"KBAET/0.0", "NULL/27.0", "NULL/27.0"}));
}
