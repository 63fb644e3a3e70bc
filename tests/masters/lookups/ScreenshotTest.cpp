// Pictures of the three windows for a look by eye; not run by CTest. Run under Xvfb:
//   xvfb-run -a -s "-screen 0 1280x1024x24" ./lookups_tests --gtest_also_run_disabled_tests
//       --gtest_filter='*DISABLED_Screenshots*'
#include "LookupFixture.h"

#include "masters/lookups/CalendarDays.h"
#include "masters/lookups/Titjsztj.h"
#include "masters/lookups/Tnaptar.h"
#include "masters/lookups/Tvarosok.h"

#include <QComboBox>
#include <QDir>
#include <QTest>

TEST_F(LookupFixture, DISABLED_Screenshots)
{
    insertRows(QStringLiteral("varosok"), {{"1011", "Budapest I."}, {"6000", "Kecskemét"}, {"6720", "Szeged"},
                                           {"8000", "Székesfehérvár"}, {"9021", "Győr"}, {"7621", "Pécs"}});
    insertRows(QStringLiteral("itjsztj"), {{"01.11", "Gabonafélék, hüvelyesek, olajos magvak termesztése"},
                                           {"10.71", "Kenyér; friss pékáru gyártása"},
                                           {"47.11", "Élelmiszer jellegű bolti vegyes kiskereskedelem"},
                                           {"62.01", "Számítógépes programozás"}});
    QList<std::pair<QString, QString>> days;
    for (QDate day(2016, 1, 1); day.year() == 2016; day = day.addDays(1))
        days.append({calendar::dayKey(day), day.month() == 3 && day.day() == 15 ? QStringLiteral("Kristóf")
                                                                               : QStringLiteral("Árpád, Ödön")});
    insertRows(QStringLiteral("naptar1"), days);
    const QString folder = QDir::tempPath();

    Tvarosok varosok(context);
    varosok.show();
    QTest::qWait(100);
    varosok.grab().save(folder + QStringLiteral("/lookups-varosok.png"));
    varosok.BitBtn1->click();
    QTest::qWait(50);
    varosok.grab().save(folder + QStringLiteral("/lookups-varosok-new.png"));

    Titjsztj itjsztj(context);
    itjsztj.show();
    itjsztj.BitBtn3->click();
    QTest::qWait(100);
    itjsztj.grab().save(folder + QStringLiteral("/lookups-itjsztj.png"));

    Tnaptar naptar(context);
    naptar.show();
    naptar.cmbaktev->setCurrentText(QStringLiteral("2016"));
    QTest::qWait(100);
    naptar.grab().save(folder + QStringLiteral("/lookups-naptar.png"));
}
