/*
 * Exercises the report engine end to end. A template file is written into the work directory and
 * loaded with loadFromFile, datasets and variables are bound, and prepare lays the rows out;
 * plainText, print, exportPdf and showPreview then read the prepared pages. Error cases are
 * checked through the messages gathered in dialogs.messages, the windows recorded in
 * dialogs.modalWindows, and the return values, which turn false when nothing was produced. Queued
 * dialogs.modalActions and dialogs.fileAnswers answer the preview window and its file prompts in
 * order. The tail of the file checks installDefaultTemplates and the Hungarian number and amount
 * spelling.
 */
#include "ReportFixture.h"

#include "platform/report/NumberWords.h"
#include "platform/report/ReportPreview.h"

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QPrintPreviewWidget>
#include <QPushButton>

namespace {

// Truncate is needed because one name such as hibas.lrf or sajat.lrf is rewritten for each case;
// without it, a shorter text would keep the tail of the longer one. If the open fails, ASSERT_TRUE
// only returns from this helper, and the test goes on without the file.
void writeFile(const QString &path, const QByteArray &text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

// Every test gets the list template as lista.lrf, with heads and settings already open. The report
// is built on the work directory, so bare template names like "lista.lrf" resolve there.
class ReportTest : public ReportFixture {
protected:
    // A list of the invoice headers with its sums, the company and two variables.
    static constexpr const char *kListTemplate =
        "<html><body>\n"
        "<p>Ceg: {{Table1.TULAJDONOS}} Ma: {{ma}} Valtozo: [{{soka}}] Szam: {{darab}}</p>\n"
        "{{#frDBDataSet1}}\n"
        "<p>Sor {{_sor}}: {{KOD}} | {{AVNEV1}} | {{DATUM}} | {{SZAMLFT}} | {{MINDOSSZESEN_2}} | {{kerekites_van}}"
        "{{#STELJESITVE}} fizetve {{STELJESITVE}}{{/STELJESITVE}}{{^STELJESITVE}} nyitott{{/STELJESITVE}}</p>\n"
        "{{/frDBDataSet1}}\n"
        "{{^frDBDataSet1}}<p>Nincs adat</p>{{/frDBDataSet1}}\n"
        "<p>Darab: {{frDBDataSet1_db}} Osszesen: {{frDBDataSet1_osszeg.MINDOSSZESEN_2}}</p>\n"
        "</body></html>\n";

    // The base SetUp runs first because file() and the datasets depend on what it prepares.
    void SetUp() override
    {
        ReportFixture::SetUp();
        writeFile(file(QStringLiteral("lista.lrf")), kListTemplate);
        heads.open();
        settings.open();
    }

    // A fresh Report for each test, so no template, dataset binding or prepared page carries over
    // from another test.
    Report report{dialogs, printer, work.path()};
};

} // namespace

TEST_F(ReportTest, MasterRowsComeFormattedInCurrentOrderAndFilterWithoutMovingTheTable)
{
    // Both amounts are formatted through money(), so the expectations follow this display format
    // rather than raw doubles.
    heads.setDisplayFormat(QStringLiteral("SZAMLFT"), QStringLiteral("#,##0.00"));
    heads.setOrder({QStringLiteral("KOD")});
    // The cursor is put on the last row on purpose; the check below expects it still on row 1
    // after prepare has walked every row.
    heads.last();
    int resets = 0;
    // Counts cursor notifications, to prove that prepare reads the rows without moving the cursor
    // that bound controls watch.
    QObject::connect(&heads, &Dataset::currentChanged, [&] { ++resets; });

    ASSERT_TRUE(report.loadFromFile(QStringLiteral("lista.lrf")));
    report.setMasterDataset(QStringLiteral("frDBDataSet1"), &heads);
    report.addDataset(QStringLiteral("Table1"), &settings);
    report.addVariable(QStringLiteral("soka"));
    report.addVariable(QStringLiteral("darab"), 3);
    // On failure, the joined messages show why prepare refused.
    ASSERT_TRUE(report.prepare()) << dialogs.messages.join('\n').toStdString();

    const QString text = squeezed(report.plainText());
    // {{ma}} prints today's date as yyyy.MM.dd. "soka" was added without a value and prints empty
    // between the brackets. "darab" prints 3.
    EXPECT_TRUE(text.contains(QStringLiteral("Ceg: Kovács és Társa Kft. Ma: %1 Valtozo: [] Szam: 3")
                                  .arg(QDate::currentDate().toString(QStringLiteral("yyyy.MM.dd")))))
        << text.toStdString();
    // Text is escaped for HTML: the customer's "<Bt.>" is printed, not taken as a tag.
    EXPECT_TRUE(text.contains(QStringLiteral("Sor 1: 2016-00008 | Szabó & Fia <Bt.> | 2016.03.15 | %1 | %2 | fizetve 2016.03.15").arg(money(11000), money(13750))))
        << text.toStdString();
    // This row has no STELJESITVE, so the inverted section prints "nyitott" instead of the paid
    // date.
    EXPECT_TRUE(text.contains(QStringLiteral("Sor 2: 2016-00009 | Nagy Anna | 2016.03.16 | %1 | %2 | nyitott").arg(money(2000), money(2540))))
        << text.toStdString();
    // frDBDataSet1_db counts the master rows, and the _osszeg field sums them: 13750 + 2540 =
    // 16290.
    EXPECT_TRUE(text.contains(QStringLiteral("Darab: 2 Osszesen: %1").arg(money(16290)))) << text.toStdString();
    EXPECT_EQ(heads.currentRow(), 1) << "the walk leaves the table on its row";
    EXPECT_FALSE(heads.controlsDisabled());
    EXPECT_EQ(resets, 0) << "bound controls saw no movement";

    // The filter and order of the moment decide the rows.
    heads.setFilterText(QStringLiteral("STELJESITVE = \"\""));
    // Only the unpaid 2016-00009 passes this filter, and _sor numbers the rows actually printed,
    // so it becomes "Sor 1".
    heads.setFiltered(true);
    ASSERT_TRUE(report.prepare());
    EXPECT_FALSE(report.plainText().contains(QStringLiteral("2016-00008")));
    EXPECT_TRUE(report.plainText().contains(QStringLiteral("Sor 1: 2016-00009")));
    // Filtering stays on from above, and this text matches no row. The inverted section then
    // prints "Nincs adat", the count is 0 and the sum formats as money(0).
    heads.setFilterText(QStringLiteral("KOD = \"nincs\""));
    ASSERT_TRUE(report.prepare());
    EXPECT_TRUE(report.plainText().contains(QStringLiteral("Nincs adat")));
    EXPECT_TRUE(squeezed(report.plainText()).contains(QStringLiteral("Darab: 0 Osszesen: %1").arg(money(0))));
}

// The dataset is closed before prepare, and prepare has to open it itself. For a dataset added
// with addDataset, both {{fej.KOD}} and the {{#fej}} section read only the current row: the output
// holds the first invoice's name alone, not a line per row. The KELLLOGO section prints nothing
// here.
TEST_F(ReportTest, ClosedDatasetIsOpenedAndCurrentRowIsRead)
{
    heads.close();
    writeFile(file(QStringLiteral("egy.lrf")), "<p>{{fej.KOD}} {{#fej}}{{AVNEV1}}{{/fej}} {{#fej.KELLLOGO}}x{{/fej.KELLLOGO}}</p>");
    ASSERT_TRUE(report.loadFromFile(QStringLiteral("egy.lrf")));
    report.addDataset(QStringLiteral("fej"), &heads);
    ASSERT_TRUE(report.prepare());
    EXPECT_TRUE(heads.isOpen());
    EXPECT_EQ(report.plainText().trimmed(), QStringLiteral("2016-00008 Szabó & Fia <Bt.>"));
}

// A template is first prepared successfully, so the test can show that the failed load below
// throws those pages away too.
TEST_F(ReportTest, MissingTemplateIsReportedAndLeavesNothingToPrint)
{
    ASSERT_TRUE(report.loadFromFile(QStringLiteral("lista.lrf")));
    report.setMasterDataset(QStringLiteral("frDBDataSet1"), &heads);
    ASSERT_TRUE(report.prepare());

    EXPECT_FALSE(report.loadFromFile(QStringLiteral("nincs.lrf")));
    // Exactly one message, which names the file in „…” quotes.
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages.at(0).contains(QStringLiteral("„nincs.lrf”"))) << dialogs.messages.at(0).toStdString();
    EXPECT_TRUE(dialogs.messages.at(0).contains(QStringLiteral("nem található")));
    EXPECT_FALSE(report.isLoaded());
    EXPECT_FALSE(report.isPrepared()) << "the earlier pages are gone with the earlier template";

    // An output file is set, so that only the missing template can explain why print writes no
    // ki.pdf.
    printer.setOutputFile(file(QStringLiteral("ki.pdf")));
    EXPECT_FALSE(report.print());
    EXPECT_FALSE(report.showPreview(Report::InvoicePreviewButtons, Report::Modality::Modal));
    EXPECT_FALSE(QFile::exists(file(QStringLiteral("ki.pdf"))));
    EXPECT_TRUE(dialogs.modalWindows.isEmpty());
}

// The reported line is counted from 1 where the fault is found: the opening tag for an unclosed
// section, the stray closing tag, or the tag without "}}".
TEST_F(ReportTest, SyntaxErrorNamesFileAndLine)
{
    struct Case {
        QByteArray text;
        int line;
        const char *what;
    };
    const Case cases[] = {
        {"<p>\n{{#frDBDataSet1}}\n<b>{{KOD}}</b>\n</p>\n", 2, "„frDBDataSet1” szakasz nincs lezárva"},
        {"<p>\n\n{{/sor}}\n", 3, "„sor” szakasz lezárása nyitás nélkül"},
        {"<p>{{KOD}}</p>\n<p>{{NEV</p>\n", 2, "címke nincs lezárva"},
    };
    for (const Case &c : cases) {
        // Cleared for each case, so that the single message checked is the one this case produced.
        dialogs.messages.clear();
        writeFile(file(QStringLiteral("hibas.lrf")), c.text);
        EXPECT_FALSE(report.loadFromFile(QStringLiteral("hibas.lrf")));
        ASSERT_EQ(dialogs.messages.size(), 1);
        const QString message = dialogs.messages.at(0);
        EXPECT_TRUE(message.contains(QStringLiteral("„hibas.lrf”"))) << message.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral("%1. sorban").arg(c.line))) << message.toStdString();
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.what))) << message.toStdString();
        EXPECT_FALSE(report.isLoaded());
    }
    // These bytes are not valid UTF-8. The load is refused with a message that names the expected
    // encoding.
    writeFile(file(QStringLiteral("latin2.lrf")), "<p>\xe1rv\xedzt\xfbr\xf5</p>");
    dialogs.messages.clear();
    EXPECT_FALSE(report.loadFromFile(QStringLiteral("latin2.lrf")));
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages.at(0).contains(QStringLiteral("UTF-8")));
}

// Templates are files users edit: one past the limits ends the command with a message
// naming it, before it takes the machine's memory.
TEST_F(ReportTest, TemplatePastItsLimitsIsRefusedNamingIt)
{
    // The first two cases are refused by loadFromFile. The third loads, but prepare stops it,
    // because every master row repeats 1500 KiB of text.
    const struct {
        const char *what;
        QByteArray text;
        bool loads;
        const char *message;
    } cases[] = {
        {"larger than a template can be", QByteArray(3 * 1024 * 1024, 'x'), false, "túl nagy"},
        {"sections nested too deep", QByteArray("{{#a}}").repeated(10000) + QByteArray("{{/a}}").repeated(10000), false,
         "túl mélyen"},
        {"output without end", "{{#frDBDataSet1}}" + QByteArray(1500 * 1024, 'x') + "\n{{/frDBDataSet1}}", true,
         "túl hosszú nyomtatvány"},
    };
    // Each INSERT…SELECT copies every existing row with a new suffix, so the row count doubles six
    // times: 2^6 = 64. For the third case that is at least 64 × 1500 KiB, about 94 MiB, of output.
    for (int i = 0; i < 6; ++i) // 64 times the fixture's invoices
        work.db().exec(QStringLiteral("INSERT INTO mszkifej (KOD) SELECT KOD || ? FROM mszkifej"), {QString::number(i)});
    // Reopening rereads the table, so the dataset sees the inserted rows.
    heads.close();
    heads.open();
    ASSERT_GE(heads.rowCount(), 64);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        dialogs.messages.clear();
        writeFile(file(QStringLiteral("sajat.lrf")), c.text);
        EXPECT_EQ(report.loadFromFile(QStringLiteral("sajat.lrf")), c.loads);
        report.setMasterDataset(QStringLiteral("frDBDataSet1"), &heads);
        // Prepare fails in every case. For the first two no template is loaded, so the first
        // message is still the load error.
        EXPECT_FALSE(report.prepare());
        ASSERT_FALSE(dialogs.messages.isEmpty());
        EXPECT_TRUE(dialogs.messages.first().contains(QStringLiteral("„sajat.lrf”"))) << dialogs.messages.first().toStdString();
        EXPECT_TRUE(dialogs.messages.first().contains(QString::fromUtf8(c.message))) << dialogs.messages.first().toStdString();
    }
}

// print prepares by itself; prepare is never called here.
TEST_F(ReportTest, PrintGoesToTheCurrentPrinterOrSaysThereIsNone)
{
    ASSERT_TRUE(report.loadFromFile(QStringLiteral("lista.lrf")));
    report.setMasterDataset(QStringLiteral("frDBDataSet1"), &heads);

    // No such printer on this machine: a message, and nothing counts as printed.
    EXPECT_FALSE(report.print());
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages.at(0).contains(QStringLiteral("nyomtatás nem történt meg"))) << dialogs.messages.at(0).toStdString();

    // With an output file the print goes to PDF. It succeeds, and the message count stays at 1.
    printer.setOutputFile(file(QStringLiteral("nyomtatas.pdf")));
    EXPECT_TRUE(report.print());
    EXPECT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(squeezed(pdfText(file(QStringLiteral("nyomtatas.pdf")))).contains(QStringLiteral("Sor 2: 2016-00009")));

    ASSERT_TRUE(report.exportPdf(file(QStringLiteral("lista.pdf"))));
    const QString text = pdfText(file(QStringLiteral("lista.pdf")));
    // The template has no page numbers, so the "Oldal: 1/1" footer is added by the report itself.
    EXPECT_TRUE(text.contains(QStringLiteral("Oldal: 1/1")));
    // A directory that does not exist makes the export fail with a second message.
    EXPECT_FALSE(report.exportPdf(file(QStringLiteral("nincs/ilyen/konyvtar/lista.pdf"))));
    EXPECT_EQ(dialogs.messages.size(), 2);
}

TEST_F(ReportTest, LongListRunsOverPagesWithTheHeaderRepeated)
{
    // These are 120 extra rows, i = 10…129. The arg call pads to five digits, so 129 becomes
    // "2016-00129", which is the last row checked below.
    for (int i = 10; i < 130; ++i)
        work.db().exec(QStringLiteral("INSERT INTO mszkifej (KOD, AVNEV1, MINDOSSZESEN) VALUES (?, 'Vevő', 100)"),
                       {QStringLiteral("2016-%1").arg(i, 5, 10, QLatin1Char('0'))});
    heads.refresh();
    writeFile(file(QStringLiteral("hosszu.lrf")),
              "<table><thead><tr><th>Fejléc</th></tr></thead>{{#t}}<tr><td>{{KOD}}</td></tr>{{/t}}</table>");
    ASSERT_TRUE(report.loadFromFile(QStringLiteral("hosszu.lrf")));
    report.setMasterDataset(QStringLiteral("t"), &heads);
    ASSERT_TRUE(report.exportPdf(file(QStringLiteral("hosszu.pdf"))));
    EXPECT_GE(report.pageCount(), 2);
    const QString text = pdfText(file(QStringLiteral("hosszu.pdf")));
    // The <thead> row is printed once on each page, so it occurs exactly pageCount times.
    EXPECT_EQ(text.count(QStringLiteral("Fejléc")), report.pageCount());
    EXPECT_TRUE(text.contains(QStringLiteral("Oldal: %1/%1").arg(report.pageCount())));
    EXPECT_TRUE(text.contains(QStringLiteral("2016-00129")));
}

TEST_F(ReportTest, PreviewOpensWithTheAskedButtons)
{
    ASSERT_TRUE(report.loadFromFile(QStringLiteral("lista.lrf")));
    report.setMasterDataset(QStringLiteral("frDBDataSet1"), &heads);

    QStringList shownButtons;
    int pages = 0;
    // The action runs while the preview is modal. It records the buttons that are visible and the
    // page count, then closes the preview through exitButton.
    dialogs.modalActions.push_back([&](QDialog *window) {
        for (auto *button : window->findChildren<QPushButton *>())
            if (button->isVisibleTo(window))
                shownButtons << button->objectName();
        pages = static_cast<ReportPreview *>(window)->pageCount();
        window->findChild<QPushButton *>(QStringLiteral("exitButton"))->click();
        return QDialog::Rejected;
    });
    ASSERT_TRUE(report.showPreview(Report::InvoicePreviewButtons, Report::Modality::Modal));
    // The preview opened modally exactly once, under the object name reportPreview.
    EXPECT_EQ(dialogs.modalWindows, QStringList{QStringLiteral("reportPreview")});
    EXPECT_EQ(pages, 1);
    // Sorted, because findChildren gives no order that the expected list could rely on.
    shownButtons.sort();
    EXPECT_EQ(shownButtons, (QStringList{QStringLiteral("exitButton"), QStringLiteral("fitPage"), QStringLiteral("fitWidth"),
                                         QStringLiteral("printReport"), QStringLiteral("zoomIn"), QStringLiteral("zoomOut")}));
}

// The extra rows push the list past one page. The codes are 2016-00010…2016-00129, so 2016-00125
// is near the end.
TEST_F(ReportTest, FullPreviewFindsSavesAndLoadsAnotherTemplate)
{
    for (int i = 10; i < 130; ++i)
        work.db().exec(QStringLiteral("INSERT INTO mszkifej (KOD, AVNEV1) VALUES (?, 'Vevő')"),
                       {QStringLiteral("2016-%1").arg(i, 5, 10, QLatin1Char('0'))});
    heads.refresh();
    writeFile(file(QStringLiteral("masik.lrf")), "<h1>Másik sablon</h1><p>{{frDBDataSet1_db}} számla</p>");
    // This section is never closed, so loading it from the preview fails and the shown pages stay.
    writeFile(file(QStringLiteral("rossz.lrf")), "{{#a}}");
    ASSERT_TRUE(report.loadFromFile(QStringLiteral("lista.lrf")));
    report.setMasterDataset(QStringLiteral("frDBDataSet1"), &heads);
    ASSERT_TRUE(report.prepare());

    // Consumed in order: the PDF save gets mentett.pdf, the first template load gets rossz.lrf,
    // and the second gets masik.lrf.
    dialogs.fileAnswers = {file(QStringLiteral("mentett.pdf")), file(QStringLiteral("rossz.lrf")),
                           file(QStringLiteral("masik.lrf"))};
    int pagesBefore = 0, foundPage = 0, pagesAfterBadLoad = 0, pagesAfter = 0;
    bool found = false, missing = true;
    QString title;
    dialogs.modalActions.push_back([&](QDialog *window) {
        auto *preview = static_cast<ReportPreview *>(window);
        pagesBefore = preview->pageCount();
        // Finding the text moves the preview to the hit's page, which the test reads back as
        // foundPage.
        found = preview->findText(QStringLiteral("2016-00125"));
        foundPage = preview->currentPage();
        missing = preview->findText(QStringLiteral("Ilyen szöveg nincs"));
        preview->findChild<QPushButton *>(QStringLiteral("savePdf"))->click();
        preview->findChild<QPushButton *>(QStringLiteral("loadTemplate"))->click(); // broken: the shown one stays
        pagesAfterBadLoad = preview->pageCount();
        preview->findChild<QPushButton *>(QStringLiteral("loadTemplate"))->click();
        pagesAfter = preview->pageCount();
        title = preview->windowTitle();
        preview->findChild<QPushButton *>(QStringLiteral("helpButton"))->click();
        return QDialog::Rejected;
    });
    ASSERT_TRUE(report.showPreview(Report::FullPreviewButtons, Report::Modality::Modal));

    EXPECT_GE(pagesBefore, 2);
    EXPECT_TRUE(found);
    EXPECT_EQ(foundPage, pagesBefore) << "the hit is on the last page";
    EXPECT_FALSE(missing);
    EXPECT_TRUE(squeezed(pdfText(file(QStringLiteral("mentett.pdf")))).contains(QStringLiteral("Sor 1: 2016-00008")));
    EXPECT_EQ(pagesAfterBadLoad, pagesBefore);
    EXPECT_EQ(pagesAfter, 1);
    // After the second load, the title names the template now shown.
    EXPECT_EQ(title, QStringLiteral("Nyomtatási kép – masik.lrf"));
    // The messages come in the order of the actions: the failed search, the save naming
    // mentett.pdf, the rossz.lrf load error, and the help text.
    ASSERT_EQ(dialogs.messages.size(), 4) << dialogs.messages.join('\n').toStdString();
    EXPECT_TRUE(dialogs.messages.at(0).contains(QStringLiteral("nem található: „Ilyen szöveg nincs”")));
    EXPECT_TRUE(dialogs.messages.at(1).contains(QStringLiteral("mentett.pdf")));
    EXPECT_TRUE(dialogs.messages.at(2).contains(QStringLiteral("„rossz.lrf”")));
    EXPECT_TRUE(dialogs.messages.at(3).contains(QStringLiteral("Nagyítás")));
}

// Report local is destroyed at the closing brace while its non-modal preview stays open. The
// QPointer shows afterwards whether the window still exists.
TEST_F(ReportTest, NonModalPreviewOutlivesTheReport)
{
    QPointer<QWidget> window;
    {
        Report local(dialogs, printer, work.path());
        ASSERT_TRUE(local.loadFromFile(QStringLiteral("lista.lrf")));
        local.setMasterDataset(QStringLiteral("frDBDataSet1"), &heads);
        ASSERT_TRUE(local.showPreview(Report::FullPreviewButtons, Report::Modality::NonModal));
        // A non-modal preview is not recorded in dialogs.modalWindows, so it is found among the
        // top-level widgets by its object name.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("reportPreview") && w->isVisible())
                window = w;
    }
    ASSERT_TRUE(window);
    EXPECT_TRUE(dialogs.modalWindows.isEmpty());
    auto *preview = static_cast<ReportPreview *>(window.data());
    EXPECT_TRUE(preview->findText(QStringLiteral("2016-00009")));
    preview->close();
    // Runs the pending deleteLater events, so that the QPointer can turn null within this test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window) << "the window is deleted when it closes";
}

// szamla.lrf exists before the install, so it is kept as the user's file. Every other default name
// is copied and listed. A second call finds nothing missing and copies nothing.
TEST(DefaultTemplates, AreCopiedOnlyWhereMissing)
{
    TempWorkDir work(false);
    writeFile(work.file(QStringLiteral("szamla.lrf")), "sajat");
    const QStringList copied = installDefaultTemplates(work.path());
    EXPECT_EQ(copied.size(), defaultTemplateNames().size() - 1);
    EXPECT_FALSE(copied.contains(QStringLiteral("szamla.lrf")));
    QFile own(work.file(QStringLiteral("szamla.lrf")));
    ASSERT_TRUE(own.open(QIODevice::ReadOnly));
    EXPECT_EQ(own.readAll(), QByteArray("sajat"));
    QFile copy(work.file(QStringLiteral("szamla_en.lrf")));
    EXPECT_TRUE(copy.open(QIODevice::ReadWrite)) << "the copy can be changed by the user";
    EXPECT_TRUE(installDefaultTemplates(work.path()).isEmpty());
}

// The hyphen appears only when something follows a thousands or millions group from 2000 up. That
// is why 1999 has none, while 2002 and 13750 have one.
TEST(NumberWords, HungarianSpellingWithHyphensAboveTwoThousand)
{
    const std::pair<qint64, const char *> cases[] = {
        {0, "nulla"}, {2, "kettő"}, {11, "tizenegy"}, {20, "húsz"}, {22, "huszonkettő"}, {100, "száz"},
        {215, "kétszáztizenöt"}, {1000, "ezer"}, {1999, "ezerkilencszázkilencvenkilenc"}, {2000, "kétezer"},
        {2002, "kétezer-kettő"}, {13750, "tizenháromezer-hétszázötven"}, {100000, "százezer"},
        {1001000, "egymillió-egyezer"}, {2000000, "kétmillió"}, {-30, "mínusz harminc"},
    };
    for (const auto &[number, words] : cases)
        EXPECT_EQ(numberInWords(number), QString::fromUtf8(words)) << number;
}

// The amount is rounded to two decimals first. 0.004 therefore reads "nulla", and a zero fraction,
// as in 2520, adds no "egész … század" part.
TEST(NumberWords, AmountInWordsStatesThePrintedFigure)
{
    const std::pair<double, const char *> cases[] = {
        {2520, "kétezer-ötszázhúsz"},
        {2519.99, "kétezer-ötszáztizenkilenc egész kilencvenkilenc század"},
        {0.5, "nulla egész ötven század"},
        {-2540.05, "mínusz kétezer-ötszáznegyven egész öt század"},
        {0.004, "nulla"},
    };
    for (const auto &[amount, words] : cases)
        EXPECT_EQ(amountInWords(amount), QString::fromUtf8(words)) << amount;
}
