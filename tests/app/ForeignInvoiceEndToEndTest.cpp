// A foreign-currency invoice from start to end, through the real windows as a user drives
// them: the main window opens the register, "Új számla" opens the editor, the rate is
// typed, two lines come from the item list and one from a bar code (the forint prices
// divided by the rate), "Kész" saves, "Számláz" prints into a PDF file, then a storno of
// it and its payment.
#include "AppFixture.h"
#include "EndToEndSteps.h"
#include "app/Startup.h"
#include "invoicing/editor/Tszamlaimp1_deviza.h"
#include "invoicing/register/InvoiceRegister.h"
#include "masters/ListWindow.h"
#include "platform/DbControls.h"

#include <QAction>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// An amount as the printed invoice may group it: 14,000 or 14 000.
bool containsAmount(const QString &text, const QString &thousands, const QString &rest)
{
    for (const QString &separator : {QStringLiteral(","), QStringLiteral(" "), QStringLiteral("\u00A0"),
                                     QStringLiteral("\u202F"), QStringLiteral(".")})
        if (text.contains(thousands + separator + rest))
            return true;
    return false;
}

} // namespace

TEST(ForeignInvoiceEndToEnd, NewInvoiceInEuroPrintedReversedAndPaid)
{
    AppFixture app;
    auto fomenu = app.startMainWindow();
    const LongLivedWindows windows = createLongLivedWindows(app.context, fomenu.get());
    Database &db = app.context.db;
    const QString year = app.context.settings.AKTEV;
    app.context.settings.eubank = QStringLiteral("HU42 1177 3016 1111 1018 0000 0000");
    db.exec(QStringLiteral(
        "INSERT INTO ugyfelek (KOD, NEV1, IRSZAM, VAROS, CIM, ADOSZAM, FIZMOD, ATUT_HAT, r_cimnev, r_jelleg, r_hazszam) "
        "VALUES ('00001', 'Müller Handels GmbH', '8033', 'München', 'Hauptstraße 5.', 'DE123456789', 'Átutalás', 15, "
        "'Hauptstraße', 'utca', '5')"));
    db.exec(QStringLiteral(
        "INSERT INTO cikktorzs (KOD, NEV, AFA, ELADAR, MEGYSEG, ITJSZTJ, VONALKOD) VALUES "
        "('00001', 'Irodai szék', '27', 8000, 'db', '31.01.11', ''), "
        "('00002', 'Szakkönyv', '5', 2000, 'db', '58.11.1', ''), "
        "('00003', 'Tanácsadás', '27', 4000, 'óra', '70.22.1', '5991234567890')"));
    // Domestic invoices do not count in the foreign-currency sequence.
    db.exec(QStringLiteral("INSERT INTO mszkifej (KOD, AVKOD, FIZMOD) VALUES (?, '00001', 'Átutalás')"),
            {year + QStringLiteral("-00005")});
    for (ListPicker *list : {app.context.fforaktar, app.context.fugyfelek})
        list->rows().refresh();
    const QString pdf = app.work.file(QStringLiteral("szamla-deviza.pdf"));
    app.context.printer.setOutputFile(pdf);
    const QDate paid = QDate::currentDate().addDays(3);
    app.dialogs.dateAnswers.push_back(paid);

    // register: new invoice, print it, reverse it, record the payment of the first, exit
    app.dialogs.modalActions.push_back([](QDialog *window) {
        auto *reg = qobject_cast<InvoiceRegister *>(window);
        EXPECT_NE(reg, nullptr);
        reg->BitBtn1->click();
        reg->BitBtn5->click();
        reg->BitBtn3->click();
        reg->Table1.first();
        reg->BitBtn4->click();
        reg->BitBtn7->click();
        return window->result();
    });
    // editor: customer, rate 400, two lines from the item list, one by bar code, "Kész"
    app.dialogs.modalActions.push_back([](QDialog *window) {
        auto *editor = qobject_cast<Tszamlaimp1_deviza *>(window);
        EXPECT_NE(editor, nullptr);
        editor->BitBtn3->click(); // "Vásárló ->"
        editor->ed_arfolyam->setFocus();
        editor->ed_arfolyam->selectAll();
        QTest::keyClicks(editor->ed_arfolyam, QStringLiteral("400"));
        QTest::keyClick(editor->ed_arfolyam, Qt::Key_Return);
        enterTwoItemsAndABarCodeAndFinish(editor);
        return window->result();
    });
    app.dialogs.modalActions.push_back(pickByTyping(QStringLiteral("00001"))); // customer
    app.dialogs.modalActions.push_back(pickByTyping(QStringLiteral("00001"))); // first item
    app.dialogs.modalActions.push_back(pickByTyping(QStringLiteral("00002"))); // second item
    // the storno's editor: "Kész" as it comes
    app.dialogs.modalActions.push_back([](QDialog *window) {
        auto *editor = qobject_cast<Tszamlaimp1_deviza *>(window);
        EXPECT_NE(editor, nullptr);
        editor->BitBtn1->click();
        return window->result();
    });

    for (QAction *action : fomenu->findChildren<QAction *>()) {
        if (action->text() == QStringLiteral("Devizás számlázás")) {
            EXPECT_EQ(action->shortcut(), QKeySequence(Qt::ALT | Qt::Key_D));
            action->trigger();
        }
    }
    EXPECT_EQ(app.dialogs.modalWindows, (QStringList{"eladasok_deviza", "szamlaimp1_deviza", "fugyfelek", "fforaktar",
                                                     "fforaktar", "szamlaimp1_deviza"}));
    EXPECT_TRUE(app.dialogs.messages.isEmpty()) << app.dialogs.messages.join(QLatin1Char('\n')).toStdString();

    // the stored header: number 1 of its own sequence, in euros at 400
    const QString number = year + QStringLiteral("-00001");
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy.MM.dd"));
    Statement header = db.prepare(QStringLiteral(
        "SELECT KOD, kod_hosszu, DEVIZAKOD, ARFOLYAM, BANK, NYELV, SZAMLFT, AFA_ERTEK, MINDOSSZESEN, ALAP5, ALAP27, "
        "AVNEV1, LEZARVA, steljesitve, cteljesitve, STORNO, EGYEDIVEVO FROM mszkifej_deviza ORDER BY rowid"));
    ASSERT_TRUE(header.step());
    EXPECT_EQ(header.columnText(0), number);
    EXPECT_EQ(header.columnText(1), number + QStringLiteral("/DEV"));
    EXPECT_EQ(header.columnText(2), QStringLiteral("EUR"));
    EXPECT_DOUBLE_EQ(header.columnDouble(3), 400);
    EXPECT_EQ(header.columnText(4), app.context.settings.eubank);
    EXPECT_EQ(header.columnText(5), QStringLiteral("Angol"));
    // 20 + 5 + 10 euros, without VAT: goods to a company with an EU VAT number go as an
    // intra-community supply, which the editor proposes for every line
    const double amounts[] = {35, 0, 35, 0, 0};
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(header.columnDouble(6 + i), amounts[i], 1e-9) << "column " << 6 + i;
    EXPECT_EQ(header.columnText(11), QStringLiteral("Müller Handels GmbH"));
    EXPECT_EQ(header.columnText(12), QStringLiteral("L"));
    EXPECT_EQ(header.columnText(13), paid.toString(QStringLiteral("yyyy.MM.dd"))) << "paid by \"Beérkezett\"";
    EXPECT_EQ(header.columnText(14), QStringLiteral("F"));
    EXPECT_EQ(header.columnText(16), QStringLiteral("Y"));

    // its storno: currency, rate and bank account taken over, no language
    ASSERT_TRUE(header.step());
    EXPECT_EQ(header.columnText(0), year + QStringLiteral("-00002"));
    EXPECT_EQ(header.columnText(2), QStringLiteral("EUR"));
    EXPECT_DOUBLE_EQ(header.columnDouble(3), 400);
    EXPECT_EQ(header.columnText(4), app.context.settings.eubank);
    EXPECT_EQ(header.columnText(5), QString());
    EXPECT_NEAR(header.columnDouble(8), -35, 1e-9);
    EXPECT_EQ(header.columnText(15), number);
    EXPECT_EQ(header.columnText(13), QString()) << "a transfer invoice is not paid yet";
    EXPECT_FALSE(header.step());

    // the stored lines: prices divided by the rate, the date as text, the rate text stored
    Statement lines = db.prepare(QStringLiteral(
        "SELECT CIKKSZAM, EGYSEGAR, KESZLET, AFA, DATUM, cafa, AVKOD, afa_eset FROM mktet_deviza WHERE KOD = ? "
        "ORDER BY rowid"));
    lines.bind(1, number);
    const QStringList items = {"00001", "00002", "00003"};
    const QList<double> prices = {20, 5, 10};
    const QStringList rateTexts = {"TAM", "TAM", "TAM"};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(lines.step()) << "line " << i;
        EXPECT_EQ(lines.columnText(0), items.at(i));
        EXPECT_DOUBLE_EQ(lines.columnDouble(1), prices.at(i));
        EXPECT_DOUBLE_EQ(lines.columnDouble(2), 1);
        EXPECT_EQ(lines.columnText(4), today);
        EXPECT_EQ(lines.columnText(5), rateTexts.at(i));
        EXPECT_EQ(lines.columnText(6), QStringLiteral("00001"));
        EXPECT_DOUBLE_EQ(lines.columnDouble(3), 0);
        EXPECT_EQ(lines.columnText(7), QStringLiteral("KBAET"));
    }
    EXPECT_FALSE(lines.step()) << "padding rows are not stored";
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM mktet_deviza WHERE KOD = ? AND KESZLET = -1"),
                        {year + QStringLiteral("-00002")})
                  .toInt(),
              3);

    // the printed invoice: currency, rate and the forint equivalents, VAT included
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT SOR5 FROM ptabla ORDER BY rowid LIMIT 1")).toString(),
              QStringLiteral("Számla/Invoice"));
    const QString text = pdfText(pdf);
    for (const QString &part : {number, QStringLiteral("Müller Handels GmbH"), QStringLiteral("DE123456789"),
                                QStringLiteral("Irodai szék"), QStringLiteral("Tanácsadás"), QStringLiteral("EUR"),
                                QStringLiteral("Számla/Invoice"), QStringLiteral("35.00"), app.context.settings.eubank,
                                QStringLiteral("Közösségen belüli"), QStringLiteral("KBAET")})
        EXPECT_TRUE(text.contains(part) || text.contains(QString(part).replace(QLatin1Char('.'), QLatin1Char(','))))
            << part.toStdString() << "\n"
            << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("400"))) << "the rate";
    EXPECT_TRUE(containsAmount(text, QStringLiteral("14"), QStringLiteral("000"))) << "net in forints";
    EXPECT_FALSE(containsAmount(text, QStringLiteral("17"), QStringLiteral("340"))) << "no VAT in the gross";

    // The main window's button opens the same register.
    app.dialogs.modalWindows.clear();
    app.dialogs.modalActions.push_back([](QDialog *window) {
        window->reject();
        return int(QDialog::Rejected);
    });
    for (QPushButton *button : fomenu->findChildren<QPushButton *>())
        if (button->text() == QStringLiteral("Devizás számlázás (EU)"))
            button->click();
    EXPECT_EQ(app.dialogs.modalWindows, QStringList{QStringLiteral("eladasok_deviza")});
}
