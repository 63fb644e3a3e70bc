// A domestic invoice from start to end, through the real windows as a user drives them:
// the main window opens the register, "Új számla" opens the editor, the customer and two
// lines are picked from the real lists, a third line comes from a bar code, "Kész" saves,
// "Számláz" prints into a PDF file chosen as printer on the main window, and the invoice is
// reversed by a storno that is printed the same way.
#include "AppFixture.h"
#include "EndToEndSteps.h"
#include "app/Startup.h"
#include "data/Format.h"
#include "invoicing/editor/InvoiceEditor.h"
#include "invoicing/register/InvoiceRegister.h"
#include "masters/ListWindow.h"

#include <QAction>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The line of a text that holds `key`, with its blanks squeezed.
QString lineWith(const QString &text, const QString &key)
{
    for (const QString &line : text.split(QLatin1Char('\n')))
        if (line.simplified().contains(key))
            return line.simplified();
    return {};
}

} // namespace

TEST(InvoiceEndToEnd, NewInvoicePickedScannedSavedAndPrinted)
{
    AppFixture app;
    auto fomenu = app.startMainWindow();
    const LongLivedWindows windows = createLongLivedWindows(app.context, fomenu.get());
    Database &db = app.context.db;
    db.exec(QStringLiteral(
        "INSERT INTO ugyfelek (KOD, NEV1, IRSZAM, VAROS, CIM, ADOSZAM, FIZMOD, ATUT_HAT, r_cimnev, r_jelleg, r_hazszam) "
        "VALUES ('00001', 'Kovács és Társa Kft.', '6000', 'Kecskemét', 'Kossuth tér 3.', '11223344-2-03', 'Átutalás', 8, "
        "'Kossuth', 'tér', '3')"));
    db.exec(QStringLiteral(
        "INSERT INTO cikktorzs (KOD, NEV, AFA, ELADAR, MEGYSEG, ITJSZTJ, VONALKOD) VALUES "
        "('00001', 'Irodai szék', '27', 5000, 'db', '31.01.11', ''), "
        "('00002', 'Szakkönyv', '5', 1000, 'db', '58.11.1', ''), "
        "('00003', 'Tanácsadás', '25', 2000, 'óra', '70.22.1', '5991234567890')"));
    for (ListPicker *list : {app.context.fforaktar, app.context.fugyfelek})
        list->rows().refresh();
    // "Nyomtató ->": the PDF file beside the printers
    app.dialogs.printerChoices.push_back([](QPrinter &printer) { printer.setOutputFormat(QPrinter::PdfFormat); });
    for (QPushButton *button : fomenu->findChildren<QPushButton *>())
        if (button->text() == QStringLiteral("Nyomtató ->"))
            button->click();
    EXPECT_TRUE(fomenu->p_nyomtato->text().endsWith(QStringLiteral(" PDF fájl"))) << fomenu->p_nyomtato->text().toStdString();
    app.dialogs.fileAnswers = {QStringLiteral("="), QStringLiteral("=")}; // the proposed file names confirmed

    // register: "Új számla", then (after the editor) "Számláz", "Storno" and "Számláz" again,
    // then "Kilépés"
    app.dialogs.modalActions.push_back([](QDialog *window) {
        auto *reg = qobject_cast<InvoiceRegister *>(window);
        EXPECT_NE(reg, nullptr);
        reg->BitBtn1->click();
        reg->BitBtn5->click();
        reg->BitBtn3->click();
        reg->BitBtn5->click();
        reg->BitBtn7->click();
        return window->result();
    });
    // editor: customer, two lines from the item list, one by bar code, "Kész"
    app.dialogs.modalActions.push_back([](QDialog *window) {
        auto *editor = qobject_cast<InvoiceEditor *>(window);
        EXPECT_NE(editor, nullptr);
        editor->BitBtn3->click(); // "Vásárló ->"
        enterTwoItemsAndABarCodeAndFinish(editor);
        return window->result();
    });
    app.dialogs.modalActions.push_back(pickByTyping(QStringLiteral("00001"))); // customer
    app.dialogs.modalActions.push_back(pickByTyping(QStringLiteral("00001"))); // first item
    app.dialogs.modalActions.push_back(pickByTyping(QStringLiteral("00002"))); // second item
    app.dialogs.modalActions.push_back([](QDialog *window) { // the storno's editor: "Kész"
        qobject_cast<InvoiceEditor *>(window)->BitBtn1->click();
        return window->result();
    });

    for (QAction *action : fomenu->findChildren<QAction *>()) {
        if (action->text() == QStringLiteral("Számlázás"))
            action->trigger();
    }
    EXPECT_EQ(app.dialogs.modalWindows,
              (QStringList{"eladasok", "szamlaimp1", "fugyfelek", "fforaktar", "fforaktar", "szamlaimp1"}));
    EXPECT_TRUE(app.dialogs.messages.isEmpty()) << app.dialogs.messages.join(QLatin1Char('\n')).toStdString();

    // the stored header
    const QString number = QString::number(QDate::currentDate().year()) + QStringLiteral("-00001");
    Statement header = db.prepare(QStringLiteral(
        "SELECT KOD, kod_hosszu, AVKOD, AVNEV1, FIZMOD, SZAMLFT, AFA_ERTEK, MINDOSSZESEN, ALAP0, ALAP5, ALAP18, ALAP27, "
        "afa5, afa27, ossz5, ossz27, kerekites, CTELJESITVE, STELJESITVE, POTL_FT, LEZARVA, DATUM, FIZ_HAT, "
        "r_cimnev, EGYEDIVEVO FROM mszkifej"));
    ASSERT_TRUE(header.step());
    EXPECT_EQ(header.columnText(0), number);
    EXPECT_EQ(header.columnText(1), number + QStringLiteral("/BSZ"));
    EXPECT_EQ(header.columnText(2), QStringLiteral("00001"));
    EXPECT_EQ(header.columnText(3), QStringLiteral("Kovács és Társa Kft."));
    EXPECT_EQ(header.columnText(4), QStringLiteral("Átutalás"));
    const double expected[] = {8000, 1900, 9900, 0, 1000, 0, 5000, 50, 1350, 1050, 6350, 0};
    for (int i = 0; i < 12; ++i)
        EXPECT_DOUBLE_EQ(header.columnDouble(5 + i), expected[i]) << "column " << 5 + i;
    EXPECT_EQ(header.columnText(17), QString()) << "a transfer invoice is not paid yet";
    EXPECT_EQ(header.columnText(18), QString());
    EXPECT_DOUBLE_EQ(header.columnDouble(19), 1);
    EXPECT_EQ(header.columnText(20), QStringLiteral("L"));
    const QDate today = QDate::currentDate();
    EXPECT_EQ(header.columnText(21), today.toString(QStringLiteral("yyyy-MM-dd 00:00:00")));
    EXPECT_EQ(header.columnText(22), today.addDays(8).toString(QStringLiteral("yyyy-MM-dd 00:00:00")))
        << "due date: invoice date plus the customer's 8 transfer days";
    EXPECT_EQ(header.columnText(23), QStringLiteral("Kossuth"));
    ASSERT_TRUE(header.step()) << "the storno";
    EXPECT_FALSE(header.step()) << "two invoices";

    // the stored lines
    Statement lines = db.prepare(QStringLiteral(
        "SELECT KOD, CIKKSZAM, NEV, KESZLET, EGYSEGAR, AFA, MEGYSEG, ITJ, AVKOD, DATUM FROM mktet ORDER BY rowid"));
    const QStringList items = {"00001", "00002", "00003"};
    const QList<double> prices = {5000, 1000, 2000};
    const QList<double> rates = {27, 5, 25};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(lines.step()) << "line " << i;
        EXPECT_EQ(lines.columnText(0), number);
        EXPECT_EQ(lines.columnText(1), items.at(i));
        EXPECT_DOUBLE_EQ(lines.columnDouble(3), 1);
        EXPECT_DOUBLE_EQ(lines.columnDouble(4), prices.at(i));
        EXPECT_DOUBLE_EQ(lines.columnDouble(5), rates.at(i));
        EXPECT_EQ(lines.columnText(8), QStringLiteral("00001"));
        EXPECT_EQ(lines.columnText(9), today.toString(QStringLiteral("yyyy-MM-dd")));
    }
    ASSERT_TRUE(lines.step()) << "the storno's lines follow";
    EXPECT_EQ(lines.columnText(0), QString::number(QDate::currentDate().year()) + QStringLiteral("-00002"));

    // the print-parameter row of the print
    Statement params = db.prepare(QStringLiteral("SELECT SOR1, SOR2, SOR4, SOR5, SOR6, SOR7 FROM ptabla"));
    ASSERT_TRUE(params.step());
    EXPECT_EQ(params.columnText(0), QStringLiteral("Készült 2 példányban.")) << "continuous paper on first run";
    EXPECT_EQ(params.columnText(1), app.context.settings.K_SZOVEG);
    EXPECT_EQ(params.columnText(2), app.context.settings.SZ_SZOVEG);
    EXPECT_EQ(params.columnText(3), QStringLiteral("Számla"));
    EXPECT_EQ(params.columnText(4), QString());
    EXPECT_EQ(params.columnText(5), QString());

    // the printed invoice, in the file proposed from its long number
    const QString pdf = app.work.file(QStringLiteral("pdf/") + number + QStringLiteral("_BSZ.pdf"));
    ASSERT_EQ(app.dialogs.fileProposals.value(0), pdf);
    const QString text = pdfText(pdf);
    for (const QString &part : {number, QStringLiteral("Kovács és Társa Kft."), QStringLiteral("11223344-2-03"),
                                QStringLiteral("Irodai szék"), QStringLiteral("Szakkönyv"), QStringLiteral("Tanácsadás"),
                                QStringLiteral("Demó KFT"), QStringLiteral("12345678-1-11"), QStringLiteral("Számla")})
        EXPECT_TRUE(text.contains(part)) << part.toStdString() << "\n" << text.toStdString();
    // the summary has a row for each rate, the 25 % one too, and its rows add up
    const auto money = [](double amount) { return formatNumber(amount, QStringLiteral("#,##0.00")); };
    const struct {
        const char *key;
        double net, vat, gross;
    } summary[] = {{"27%", 5000, 1350, 6350}, {"25%", 2000, 500, 2500}, {"5%", 1000, 50, 1050}, {"Összesen", 8000, 1900, 9900}};
    for (const auto &row : summary) {
        const QString line = lineWith(text, QString::fromUtf8(row.key) + QLatin1Char(' ') + money(row.net));
        EXPECT_TRUE(line.contains(money(row.vat) + QLatin1Char(' ') + money(row.gross))) << row.key << ": " << line.toStdString();
    }
    EXPECT_TRUE(text.simplified().contains(QStringLiteral("Azaz: kilencezer-kilencszáz forint"))) << text.toStdString();
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT POTL_FT FROM mszkifej WHERE KOD = ?"), {number}).toInt(), 1)
        << "a print to a PDF file counts as a print";

    // the storno carries the buyer's tax number onto its page
    const QString storno = QString::number(QDate::currentDate().year()) + QStringLiteral("-00002");
    const QString stornoText = pdfText(app.work.file(QStringLiteral("pdf/") + storno + QStringLiteral("_BSZ.pdf")));
    for (const QString &part : {storno, QStringLiteral("11223344-2-03"), QStringLiteral("Ez a %1/BSZ számla stornója").arg(number),
                                QStringLiteral("mínusz kilencezer-kilencszáz")})
        EXPECT_TRUE(stornoText.simplified().contains(part)) << part.toStdString() << "\n" << stornoText.toStdString();
}
