/*
 * Tests the two invoice lists of Tnyomtatasok, Issued and Unpaid. It covers which heads each list
 * selects and the Tlistaidoszak dialog that showInvoiceList opens before the preview. It also
 * checks the non-modal ReportPreview with its buttons, and the text of the exported PDF: heading,
 * owner, rows and totals. The fixture seeds a system row, four domestic heads whose payment state
 * is set through headervalues, and one foreign-currency head. Tests queue dialog answers on
 * dialogs.modalActions and dialogs.fileAnswers before the call that opens the dialog, and TearDown
 * closes previews left open.
 */
#include "support/SettingsFixture.h"

#include "invoicing/register/HeaderValues.h"
#include "platform/report/ReportPreview.h"
#include "report/ReportFixture.h"
#include "lists/Tlistaidoszak.h"
#include "lists/Tnyomtatasok.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Domestic invoices in the states the register leaves them in, and one foreign-currency
// invoice that belongs to neither list.
class ListsTest : public SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        // AKTEV sets the year the period dialog defaults to, and TULAJDONOS is the owner name
        // every exported list is expected to print.
        context.db.exec(QStringLiteral("INSERT INTO system (AKTEV, TULAJDONOS, ADOSZAM, IRSZAM, VAROS, CIM) VALUES "
                                       "('2016', 'Kovács és Társa Kft.', '12345678-2-13', '1111', 'Budapest', 'Fő utca 1.')"));
        SqlTable heads(context.db, QStringLiteral("mszkifej"));
        heads.open();
        const InvoiceKind &kind = InvoiceKind::domestic();
        // Every head gets the same dates, 2016-03-01 issued and 2016-03-09 due, and 27% VAT on the
        // net. For example, net 2000 gives 540 VAT and 2540 in all, which are the figures the
        // print test expects.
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
            // An empty std::function, as passed for 2016-00002, leaves the head with no payment,
            // so it stays open.
            if (payment)
                payment();
            // The payment callback runs after the fields are set and before post, so the
            // headervalues call works on the row being appended.
            heads.post();
        };
        // The cash invoice is expected to be missing from the Unpaid list, and its Issued row ends
        // with the date 2016.03.01.
        add("2016-00001", "Készpénzes Vevő", "Készpénz", 1000, [&] { headervalues::applyCashRule(heads, kind); });
        add("2016-00002", "Nyitott Számla Kft.", "Átutalás", 2000, {});
        add("2016-00003", "Fizető Bt.", "Átutalás", 3000,
            [&] { headervalues::recordPayment(heads, kind, QDate(2016, 3, 8)); });
        // A payment recorded with a null QDate is expected to leave 2016-00004 unpaid, like
        // 2016-00002.
        add("2016-00004", "Visszavont Fizetés Zrt.", "Átutalás", 4000,
            [&] { headervalues::recordPayment(heads, kind, QDate()); });
        // The foreign head shares the number 2016-00001 with a domestic one, and the print test
        // expects its customer in neither list.
        context.db.exec(QStringLiteral("INSERT INTO mszkifej_deviza (KOD, AVNEV1, FIZMOD, MINDOSSZESEN) VALUES "
                                       "('2016-00001', 'Devizás Vevő GmbH', 'Átutalás', 500)"));
    }

    void TearDown() override
    {
        // Previews are non-modal and outlive showList. The tests find theirs by scanning top-level
        // widgets, so a preview left open would be picked up by the next test.
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (qobject_cast<ReportPreview *>(window))
                window->close();
        }
    }

    // Rows are read in dataset order, so a comparison also checks the order of the list.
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
    // Calling select again on the same object replaces the rows, so one instance serves both
    // lists.
    nyomtatasok.select(Tnyomtatasok::List::Unpaid);
    EXPECT_EQ(codes(nyomtatasok.tmszkifej), (QStringList{"2016-00002", "2016-00004"}));
    nyomtatasok.select(Tnyomtatasok::List::Issued);
    EXPECT_EQ(codes(nyomtatasok.tmszkifej), (QStringList{"2016-00001", "2016-00002", "2016-00003", "2016-00004"}));
}

TEST_F(ListsTest, BothListsPreviewAndPrintReadably)
{
    // Without the templates showList fails, as MissingTemplateIsReportedAndNothingIsShown shows.
    installDefaultTemplates(work.path());
    struct Case {
        Tnyomtatasok::List list;
        QString title;
        QStringList expected;
        QStringList absent;
    };
    // Open invoices print "nyitott" where a payment date would be. The Issued totals are
    // 1000+2000+3000+4000 = 10000 net, 2700 VAT and 12700 in all. The Unpaid totals, 2000+4000,
    // give 6000, 1620 and 7620.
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
        // A fresh instance per case keeps the settings row and report of one list out of the next.
        Tnyomtatasok nyomtatasok(context, nullptr);
        ASSERT_TRUE(nyomtatasok.showList(c.list)) << dialogs.messages.join('|').toStdString();
        EXPECT_FALSE(nyomtatasok.Table1.isOpen()) << "the settings row is open only while the list is made";
        ReportPreview *preview = nullptr;
        for (QWidget *window : QApplication::topLevelWidgets()) {
            // The last visible ReportPreview found is taken, which is why each case closes its own
            // preview at the end.
            if (auto *shown = qobject_cast<ReportPreview *>(window); shown && shown->isVisible())
                preview = shown;
        }
        ASSERT_NE(preview, nullptr);
        // A non-modal preview is what lets showList return while the window stays open.
        EXPECT_FALSE(preview->isModal());
        for (const char *button : {"loadTemplate", "savePdf", "printReport", "findButton", "helpButton", "exitButton"})
            EXPECT_NE(preview->findChild<QWidget *>(QLatin1String(button)), nullptr) << button;

        // The PDF is named after the list's template name, so the two cases write different files.
        const QString pdf = work.file(Tnyomtatasok::templateName(c.list) + QStringLiteral(".pdf"));
        ASSERT_TRUE(nyomtatasok.frreport.exportPdf(pdf));
        const QString text = squeezed(pdfText(pdf));
        EXPECT_TRUE(text.contains(c.title)) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Kovács és Társa Kft."))) << text.toStdString();
        for (const QString &part : c.expected)
            EXPECT_TRUE(text.contains(part)) << "missing: " << part.toStdString() << "\n" << text.toStdString();
        for (const QString &part : c.absent)
            EXPECT_FALSE(text.contains(part)) << "present: " << part.toStdString();
        preview->close();
    }
    // Neither list may raise a message, not even one that does not stop it.
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join('|').toStdString();
}

// Lists for a period of issue and a customer: the dialog before the preview, the heading,
// the rows (checked in the PDF through pdftotext).
TEST_F(ListsTest, AListForAPeriodAndACustomer)
{
    // The two heads have no payment, so they count as unpaid. One is dated the last day of 2015
    // and one falls in May 2016, so each is dropped or kept by the period alone.
    context.db.exec(QStringLiteral("INSERT INTO mszkifej (KOD, AVNEV1, FIZMOD, DATUM, MINDOSSZESEN) VALUES "
                                   "('2015-00099', 'Tavalyi Kft.', 'Átutalás', '2015-12-31 00:00:00', 100), "
                                   "('2016-00005', 'Késői Kft.', 'Átutalás', '2016-05-10 00:00:00', 200)"));
    // The dialog's default period comes from AKTEV, here 2016.01.01 to 2016.12.31.
    context.settings.AKTEV = QStringLiteral("2016");
    installDefaultTemplates(work.path());
    const struct {
        Tnyomtatasok::List list;
        const char *from, *to, *customer, *heading;
        QStringList shown, absent;
    } cases[] = {
        {Tnyomtatasok::List::Issued, "", "", "", "Időszak: 2016.01.01. – 2016.12.31.",
         {"2016-00001", "2016-00002", "2016-00003", "2016-00004", "2016-00005"}, {"2015-00099", "Vevő:"}},
        {Tnyomtatasok::List::Issued, "2016.01.01", "2016.03.31", "kft",
         "Időszak: 2016.01.01. – 2016.03.31. · Vevő: kft", {"2016-00002"},
         {"2016-00001", "2016-00005", "2015-00099"}},
        {Tnyomtatasok::List::Unpaid, "2015.12.01", "2016.03.31", "",
         "Időszak: 2015.12.01. – 2016.03.31.", {"2015-00099", "2016-00002", "2016-00004"},
         {"2016-00001", "2016-00003", "2016-00005"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.heading);
        // The action is queued before showInvoiceList opens the dialog. It checks the defaults,
        // fills the fields and clicks bt_rendben. The dialog's result decides whether a list is
        // made.
        dialogs.modalActions.push_back([&c](QDialog *window) {
            auto *period = static_cast<Tlistaidoszak *>(window);
            EXPECT_EQ(period->ed_tol->text(), QStringLiteral("2016.01.01")) << "the current year by default";
            EXPECT_EQ(period->ed_ig->text(), QStringLiteral("2016.12.31"));
            EXPECT_TRUE(period->ed_vevo->text().isEmpty());
            // An empty case field is tested through its first character and leaves the default
            // text in place.
            if (*c.from)
                period->ed_tol->setText(QString::fromLatin1(c.from));
            if (*c.to)
                period->ed_ig->setText(QString::fromLatin1(c.to));
            period->ed_vevo->setText(QString::fromUtf8(c.customer));
            period->findChild<QPushButton *>(QStringLiteral("bt_rendben"))->click();
            return period->result();
        });
        showInvoiceList(context, nullptr, c.list);
        ReportPreview *preview = nullptr;
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (auto *shown = qobject_cast<ReportPreview *>(window); shown && shown->isVisible())
                preview = shown;
        }
        ASSERT_NE(preview, nullptr);
        const QString pdf = work.file(QStringLiteral("lista.pdf"));
        // The queued path answers the file question that the savePdf button asks.
        dialogs.fileAnswers.push_back(pdf);
        preview->findChild<QPushButton *>(QStringLiteral("savePdf"))->click();
        // The preview is closed so the next case's scan finds only its own window.
        preview->close();
        const QString text = squeezed(pdfText(pdf));
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.heading))) << text.toStdString();
        for (const QString &part : c.shown)
            EXPECT_TRUE(text.contains(part)) << "missing: " << part.toStdString();
        for (const QString &part : c.absent)
            EXPECT_FALSE(text.contains(part)) << "present: " << part.toStdString();
    }
}

// The unpaid list with the foreign-currency invoices: each in its own currency, with the
// totals of each currency and none across currencies.
TEST_F(ListsTest, TheUnpaidListCanIncludeForeignCurrencyInvoices)
{
    // steljesitve NULL and '' both stand for unpaid, and 2016-00014 carries a date, so it is paid.
    // The EUR total is 100+250.5 = 350.5 and the USD total is 40. The sum across both, 390.5, must
    // not appear.
    context.db.exec(QStringLiteral(
        "INSERT INTO mszkifej_deviza (KOD, AVNEV1, DEVIZAKOD, DATUM, SZAMLFT, AFA_ERTEK, MINDOSSZESEN, steljesitve) VALUES "
        "('2016-00011', 'Müller GmbH', 'EUR', '2016-02-01 00:00:00', 100, 0, 100, NULL), "
        "('2016-00012', 'Smith Ltd.', 'USD', '2016-02-02 00:00:00', 40, 0, 40, ''), "
        "('2016-00013', 'Bauer AG', 'EUR', '2016-02-03 00:00:00', 250.5, 0, 250.5, NULL), "
        "('2016-00014', 'Fizetett GmbH', 'EUR', '2016-02-04 00:00:00', 999, 0, 999, '2016.02.10')"));
    context.settings.AKTEV = QStringLiteral("2016");
    installDefaultTemplates(work.path());
    // The forint part must print the same two invoices whether the checkbox is on or off.
    for (bool included : {true, false}) {
        SCOPED_TRACE(included);
        dialogs.modalActions.push_back([included](QDialog *window) {
            auto *period = static_cast<Tlistaidoszak *>(window);
            EXPECT_NE(period->cb_deviza, nullptr) << "offered by the unpaid list";
            // cb_deviza is tested for null first, so a missing checkbox fails the expectation
            // above instead of crashing.
            if (period->cb_deviza)
                period->cb_deviza->setChecked(included);
            period->findChild<QPushButton *>(QStringLiteral("bt_rendben"))->click();
            return period->result();
        });
        showInvoiceList(context, nullptr, Tnyomtatasok::List::Unpaid);
        ReportPreview *preview = nullptr;
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (auto *shown = qobject_cast<ReportPreview *>(window); shown && shown->isVisible())
                preview = shown;
        }
        ASSERT_NE(preview, nullptr);
        const QString pdf = work.file(QStringLiteral("deviza.pdf"));
        dialogs.fileAnswers.push_back(pdf);
        preview->findChild<QPushButton *>(QStringLiteral("savePdf"))->click();
        preview->close();
        const QString text = squeezed(pdfText(pdf));
        EXPECT_TRUE(text.contains(QStringLiteral("Összesen: 2 számla"))) << "the forint list as before";
        const QStringList foreign = {
            QStringLiteral("2016-00011"), QStringLiteral("2016-00013"),
            QStringLiteral("Összesen EUR: 2 számla %1 EUR").arg(money(350.5)),
            QStringLiteral("2016-00012"), QStringLiteral("Összesen USD: 1 számla %1 USD").arg(money(40))};
        for (const QString &part : foreign)
            EXPECT_EQ(text.contains(part), included) << part.toStdString() << "\n" << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("2016-00014"))) << "paid";
        EXPECT_FALSE(text.contains(money(390.5))) << "no total across currencies";
    }
    // The Issued list's dialog is expected to have no cb_deviza. It is rejected, so no preview or
    // file is made.
    dialogs.modalActions.push_back([](QDialog *window) {
        EXPECT_EQ(static_cast<Tlistaidoszak *>(window)->cb_deviza, nullptr) << "the issued list has no such choice";
        window->reject();
        return int(QDialog::Rejected);
    });
    showInvoiceList(context, nullptr, Tnyomtatasok::List::Issued);
}

// A period that is no pair of days keeps the dialog open; "Mégsem" makes no list.
TEST_F(ListsTest, TheListDialogRefusesAWrongPeriodAndCanBeCancelled)
{
    // The dialog is not shown. confirm is called directly, so each refused period can be checked
    // without a modal loop.
    Tlistaidoszak window(context);
    // The three cases are month 13, an empty end, and an end one day before the start. Each must
    // add a message and leave the result other than Accepted.
    for (const auto &[from, to, told] : {std::tuple{"2016.13.01", "2016.12.31", "„2016.13.01” nem dátum"},
                                         std::tuple{"2016.01.01", "", "„” nem dátum"},
                                         std::tuple{"2016.05.01", "2016.04.30", "korábbi, mint a kezdete"}}) {
        window.ed_tol->setText(QString::fromLatin1(from));
        window.ed_ig->setText(QString::fromLatin1(to));
        window.confirm();
        ASSERT_FALSE(dialogs.messages.isEmpty());
        EXPECT_TRUE(dialogs.messages.last().contains(QString::fromUtf8(told))) << dialogs.messages.last().toStdString();
        EXPECT_NE(window.result(), QDialog::Accepted);
    }
    // A rejected dialog must leave no visible preview.
    dialogs.modalActions.push_back([](QDialog *window) {
        window->reject();
        return int(QDialog::Rejected);
    });
    showInvoiceList(context, nullptr, Tnyomtatasok::List::Issued);
    for (QWidget *shown : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<ReportPreview *>(shown) && shown->isVisible());
}

TEST_F(ListsTest, MissingTemplateIsReportedAndNothingIsShown)
{
    Tnyomtatasok nyomtatasok(context, nullptr);
    // No templates were installed, so showList must fail and name the missing file in exactly one
    // message.
    EXPECT_FALSE(nyomtatasok.showList(Tnyomtatasok::List::Unpaid));
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages.first().contains(QStringLiteral("szamlak_fizetetlen.lrf"))) << dialogs.messages.first().toStdString();
    // The settings table is closed on failure as well as on success.
    EXPECT_FALSE(nyomtatasok.Table1.isOpen());
}
