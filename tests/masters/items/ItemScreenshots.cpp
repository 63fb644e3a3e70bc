// Pictures of the two windows and the printed list for a look by eye; not part of the test
// run (scripts/screenshots.sh).
#include "ItemsFixture.h"
#include "support/Screenshots.h"

#include "platform/report/Report.h"

#include <gtest/gtest.h>

// The DISABLED_ prefix makes GoogleTest skip this test unless disabled tests are asked for, so it
// runs only on request.
TEST(ItemWindows, DISABLED_Screenshots)
{
    ItemsFixture app;
    const QList<QStringList> rows = {
        {"00002", "Horganyzott csavar M6x40", "27", "db", "12.5"},
        {"00003", "Alátét M6 rozsdamentes", "27", "db", "4"},
        {"00004", "Szakkönyv: Árvíztűrő tükörfúrógép kézikönyve", "5", "db", "8990"},
        {"00005", "Kiszállási díj", "27", "alk", "15000"},
        {"00006", "Szerelési munkadíj", "27", "óra", "9500"},
        {"00007", "Őrölt kávé 250 g", "18", "csom", "1890"},
        {"A0001", "Ütvefúró bérleti díja", "27", "nap", "123456.78"},
    };
    // Only item 00004 gets an info text. For the others addItem stores NULL, because it turns an
    // empty string into a null QVariant.
    for (const QStringList &r : rows)
        app.addItem(r[0], r[1], r[2], r[4].toDouble(), r[0] == "00004" ? "Kiadó: Műszaki, 2015" : QString());
    // The UPDATE has no WHERE clause, so every item ends up with the same unit, code and barcode.
    app.context.db.exec(QStringLiteral("UPDATE cikktorzs SET MEGYSEG = 'db', ITJSZTJ = '25.94.11', "
                                       "VONALKOD = '5990123456780'"));
    auto list = app.openList();
    list->show();
    list->Table1.moveTo(2);
    EXPECT_TRUE(saveShot(list.get(), QStringLiteral("items_fforaktar.png"), 200));
    list->setSelectionMode(true);
    EXPECT_TRUE(saveShot(list.get(), QStringLiteral("items_fforaktar_kivalasztas.png")));

    // The action is queued before the click. The scripted dialogs run it when the window opened by
    // button2 goes modal, take its picture and reject it, so the click returns.
    app.dialogs.modalActions.push_back([](QDialog *window) {
        EXPECT_TRUE(saveShot(window, QStringLiteral("items_fcikkimp.png"), 200));
        return QDialog::Rejected;
    });
    list->button2->click();

    // The templates must be in the work directory before the report is set up, and the PDF is
    // written only when setUpReport returns true.
    installDefaultTemplates(app.work.path());
    Report report(app.dialogs, app.context.printer, app.work.path());
    if (list->setUpReport(report))
        report.exportPdf(shotPath(QStringLiteral("items_raklistakod.pdf")));
}
