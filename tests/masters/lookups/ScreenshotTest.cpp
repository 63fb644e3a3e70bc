// Pictures of the three windows for a look by eye (scripts/screenshots.sh); not run by CTest.
#include "LookupFixture.h"
#include "support/Screenshots.h"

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

    Tvarosok varosok(context);
    EXPECT_TRUE(saveShot(&varosok, QStringLiteral("lookups-varosok.png")));
    varosok.BitBtn1->click();
    EXPECT_TRUE(saveShot(&varosok, QStringLiteral("lookups-varosok-new.png"), 50));

    Titjsztj itjsztj(context);
    itjsztj.show();
    itjsztj.BitBtn3->click();
    EXPECT_TRUE(saveShot(&itjsztj, QStringLiteral("lookups-itjsztj.png")));

    Tnaptar naptar(context);
    naptar.show();
    naptar.cmbaktev->setCurrentText(QStringLiteral("2016"));
    EXPECT_TRUE(saveShot(&naptar, QStringLiteral("lookups-naptar.png")));
}
