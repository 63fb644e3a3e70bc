// Pictures of the two windows for a look by eye; not part of the test run:
//   xvfb-run -a -s "-screen 0 1280x1024x24" items_tests --gtest_also_run_disabled_tests
//       --gtest_filter='*Screenshots*'
// writes /tmp/items_fforaktar.png, /tmp/items_fcikkimp.png and /tmp/items_raklistakod.pdf.
#include "ItemsFixture.h"

#include "platform/report/Report.h"

#include <gtest/gtest.h>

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
    for (const QStringList &r : rows)
        app.addItem(r[0], r[1], r[2], r[4].toDouble(), r[0] == "00004" ? "Kiadó: Műszaki, 2015" : QString());
    app.context.db.exec(QStringLiteral("UPDATE cikktorzs SET MEGYSEG = 'db', ITJSZTJ = '25.94.11', "
                                       "VONALKOD = '5990123456780'"));
    auto list = app.openList();
    list->show();
    list->Table1.moveTo(2);
    QTest::qWait(200);
    list->grab().save(QStringLiteral("/tmp/items_fforaktar.png"));
    list->setSelectionMode(true);
    QTest::qWait(100);
    list->grab().save(QStringLiteral("/tmp/items_fforaktar_kivalasztas.png"));

    app.dialogs.modalActions.push_back([](QDialog *window) {
        QTest::qWait(200);
        window->grab().save(QStringLiteral("/tmp/items_fcikkimp.png"));
        return QDialog::Rejected;
    });
    list->button2->click();

    installDefaultTemplates(app.work.path());
    Report report(app.dialogs, app.context.printer, app.work.path());
    if (list->setUpReport(report))
        report.exportPdf(QStringLiteral("/tmp/items_raklistakod.pdf"));
}
