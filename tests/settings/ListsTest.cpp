/*
 * Tests the issued and unpaid invoice lists of Tnyomtatasok against a fixture that seeds one owner
 * row and four domestic invoice heads, plus one row in mszkifej_deviza that no list may show.
 * SetUp writes each head through SqlTable and the headervalues helpers, so each invoice carries
 * whatever payment state those helpers give it. The tests either select a list and read the KOD
 * column of tmszkifej, or show a list and export the resulting report to PDF and search its text.
 * TearDown closes any ReportPreview windows still open, so a test that stops early leaves nothing
 * behind for the next one.
 */
#include "SettingsFixture.h"

#include "invoicing/register/HeaderValues.h"
#include "platform/report/ReportPreview.h"
#include "report/ReportFixture.h"
#include "settings/Tnyomtatasok.h"

#include <QApplication>

namespace {

// Domestic invoices in the states the register leaves them in, and one foreign-currency
// invoice that belongs to neither list.
class ListsTest : public SettingsFixture {
protected:
    void SetUp() override
    {
        // The base fixture's setup runs first, before anything is written to context.db.
        SettingsFixture::SetUp();
        // The owner row supplies the header of every printed list;
        // BothListsPreviewAndPrintReadably looks for this owner name in each exported PDF.
        context.db.exec(QStringLiteral("INSERT INTO system (AKTEV, TULAJDONOS, ADOSZAM, IRSZAM, VAROS, CIM) VALUES "
                                       "('2016', 'Kovács és Társa Kft.', '12345678-2-13', '1111', 'Budapest', 'Fő utca 1.')"));
        SqlTable heads(context.db, QStringLiteral("mszkifej"));
        heads.open();
        const InvoiceKind &kind = InvoiceKind::domestic();
        // Appends, fills and posts one head row, deriving VAT and gross from the net at 27%: a net
        // of 2000 gives AFA_ERTEK 540 and MINDOSSZESEN 2540, the figures the preview test expects.
        // The payment callback runs after the fields are set and before post, so it acts on the
        // row while it is still being appended.
        const auto add = [&](const char *number, const char *customer, const char *method, double net,
                             const std::function<void()> &payment) {
            heads.append();
            heads.setValue(QStringLiteral("KOD"), QLatin1String(number));
            heads.setValue(QStringLiteral("AVNEV1"), QString::fromUtf8(customer));
            heads.setValue(QStringLiteral("FIZMOD"), QString::fromUtf8(method));
            heads.setValue(QStringLiteral("DATUM"), QDate(2016, 3, 1));
            heads.setValue(QStringLiteral("TELJ_DAT"), QDate(2016, 3, 1));
            heads.setValue(QStringLiteral("FIZ_HAT"), QDate(2016, 3, 9));
            heads.setValue(QStringLiteral("SZAMLFT"), net);
            heads.setValue(QStringLiteral("AFA_ERTEK"), net * 0.27);
            heads.setValue(QStringLiteral("MINDOSSZESEN"), net * 1.27);
            // An empty callback, as for 2016-00002, leaves the row with no payment recorded.
            if (payment)
                payment();
            heads.post();
        };
        // The tests expect 00001 (cash rule) and 00003 (paid on 03-08) to count as paid, 00002 (no
        // payment) and 00004 (payment recorded with an invalid QDate) as unpaid.
        add("2016-00001", "Készpénzes Vevő", "Készpénz", 1000, [&] { headervalues::applyCashRule(heads, kind); });
        add("2016-00002", "Nyitott Számla Kft.", "Átutalás", 2000, {});
        add("2016-00003", "Fizető Bt.", "Átutalás", 3000,
            [&] { headervalues::recordPayment(heads, kind, QDate(2016, 3, 8)); });
        add("2016-00004", "Visszavont Fizetés Zrt.", "Átutalás", 4000,
            [&] { headervalues::recordPayment(heads, kind, QDate()); });
        // The foreign-currency row reuses the number 2016-00001 in its own table; its customer
        // name must appear in neither list, even though its KOD matches a domestic invoice.
        context.db.exec(QStringLiteral("INSERT INTO mszkifej_deviza (KOD, AVNEV1, FIZMOD, MINDOSSZESEN) VALUES "
                                       "('2016-00001', 'Devizás Vevő GmbH', 'Átutalás', 500)"));
    }

    void TearDown() override
    {
        // A preview that a test leaves open would otherwise still be a top-level window in the
        // next test.
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (qobject_cast<ReportPreview *>(window))
                window->close();
        }
    }

    // Row order is kept, so the comparisons below also check the order of the list.
    static QStringList codes(Dataset &heads)
    {
        QStringList result;
        for (int row = 0; row < heads.rowCount(); ++row)
            result << heads.valueAt(row, heads.fieldIndex(QStringLiteral("KOD"))).toString();
        return result;
    }
};

} // namespace

TEST_F(ListsTest, UnpaidListLeavesOutPaidAndCashInvoices)
{
    Tnyomtatasok nyomtatasok(context, nullptr);
    // The same object is selected twice; the second select must replace the first result, not add
    // to it.
    nyomtatasok.select(Tnyomtatasok::List::Unpaid);
    EXPECT_EQ(codes(nyomtatasok.tmszkifej), (QStringList{"2016-00002", "2016-00004"}));
    nyomtatasok.select(Tnyomtatasok::List::Issued);
    EXPECT_EQ(codes(nyomtatasok.tmszkifej), (QStringList{"2016-00001", "2016-00002", "2016-00003", "2016-00004"}));
}

TEST_F(ListsTest, BothListsPreviewAndPrintReadably)
{
    // Without these templates showList fails, as MissingTemplateIsReportedAndNothingIsShown
    // checks.
    installDefaultTemplates(work.path());
    struct Case {
        Tnyomtatasok::List list;
        QString title;
        QStringList expected;
        QStringList absent;
    };
    // Totals follow from the nets: Issued sums 1000+2000+3000+4000 = 10000, VAT 2700, gross 12700;
    // Unpaid sums 2000+4000 = 6000, VAT 540+1080 = 1620, gross 2540+5080 = 7620.
    const Case cases[] = {
        {Tnyomtatasok::List::Issued, QStringLiteral("Kiállított számlák"),
         {QStringLiteral("2016-00001/BSZ 2016.03.01 2016.03.01 2016.03.09 Készpénzes Vevő Készpénz %1 %2 %3 2016.03.01")
              .arg(money(1000), money(270), money(1270)),
          QStringLiteral("Nyitott Számla Kft. Átutalás %1 %2 %3 nyitott").arg(money(2000), money(540), money(2540)),
          QStringLiteral("Fizető Bt. Átutalás %1 %2 %3 2016.03.08").arg(money(3000), money(810), money(3810)),
          QStringLiteral("Visszavont Fizetés Zrt."),
          QStringLiteral("Összesen: 4 számla %1 %2 %3").arg(money(10000), money(2700), money(12700))},
         {QStringLiteral("Devizás Vevő GmbH")}},
        {Tnyomtatasok::List::Unpaid, QStringLiteral("Kifizetetlen számlák"),
         {QStringLiteral("Nyitott Számla Kft. Átutalás %1 %2 %3 nyitott").arg(money(2000), money(540), money(2540)),
          QStringLiteral("2016-00004"),
          QStringLiteral("Összesen: 2 számla %1 %2 %3").arg(money(6000), money(1620), money(7620))},
         {QStringLiteral("2016-00001"), QStringLiteral("2016-00003"), QStringLiteral("Devizás Vevő GmbH")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        Tnyomtatasok nyomtatasok(context, nullptr);
        // On failure the dialog messages are printed to show why the list was not shown.
        ASSERT_TRUE(nyomtatasok.showList(c.list)) << dialogs.messages.join('|').toStdString();
        EXPECT_FALSE(nyomtatasok.Table1.isOpen()) << "the settings row is open only while the list is made";
        ReportPreview *preview = nullptr;
        // The last visible preview found is used; closing each one at the end of the loop keeps
        // the previous case's preview from being picked.
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (auto *shown = qobject_cast<ReportPreview *>(window); shown && shown->isVisible())
                preview = shown;
        }
        ASSERT_NE(preview, nullptr);
        // showList has returned while the preview is still open, so the preview must not be modal.
        EXPECT_FALSE(preview->isModal());
        for (const char *button : {"loadTemplate", "savePdf", "printReport", "findButton", "helpButton", "exitButton"})
            EXPECT_NE(preview->findChild<QWidget *>(QLatin1String(button)), nullptr) << button;

        // The PDF is named after the list's template, so the two cases write different files.
        const QString pdf = work.file(Tnyomtatasok::templateName(c.list) + QStringLiteral(".pdf"));
        ASSERT_TRUE(nyomtatasok.frreport.exportPdf(pdf));
        // The expected fragments below are matched against this single string made from the PDF's
        // text.
        const QString text = squeezed(pdfText(pdf));
        EXPECT_TRUE(text.contains(c.title)) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Kovács és Társa Kft."))) << text.toStdString();
        for (const QString &part : c.expected)
            EXPECT_TRUE(text.contains(part)) << "missing: " << part.toStdString() << "\n" << text.toStdString();
        for (const QString &part : c.absent)
            EXPECT_FALSE(text.contains(part)) << "present: " << part.toStdString();
        preview->close();
    }
    // Neither case may have raised a message dialog.
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join('|').toStdString();
}

TEST_F(ListsTest, MissingTemplateIsReportedAndNothingIsShown)
{
    Tnyomtatasok nyomtatasok(context, nullptr);
    // No templates are installed here, so showList must fail and report the template file it could
    // not find.
    EXPECT_FALSE(nyomtatasok.showList(Tnyomtatasok::List::Unpaid));
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages.first().contains(QStringLiteral("szamlak_fizetetlen.lrf"))) << dialogs.messages.first().toStdString();
    // The settings row is closed on the failure path as well.
    EXPECT_FALSE(nyomtatasok.Table1.isOpen());
}
