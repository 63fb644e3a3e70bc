// Pictures of the two windows filled with a few customers, for looking at the layout
// (scripts/screenshots.sh). Not run by ctest.
#include "CustomersFixture.h"
#include "support/Screenshots.h"

#include "masters/customers/Tbevelaimp.h"

#include <gtest/gtest.h>

// The DISABLED_ prefix makes googletest skip this test unless disabled tests are requested
// explicitly.
TEST(CustomerWindows, DISABLED_Screenshots)
{
    CustomersFixture f;
    // The first customer fills every address, payment and note column, so each field of the editor
    // has something to show.
    f.context.db.exec(QStringLiteral(
        "INSERT INTO ugyfelek (KOD, NEV1, NEV2, IRSZAM, VAROS, CIM, r_kerulet, r_cimnev, r_jelleg, r_hazszam, "
        "r_epulet, r_lepcsohaz, r_szint, r_ajto, TELEFON, ADOSZAM, FIZMOD, BANK, ATUT_HAT, KEDVEZMENY, INFORMACIO) "
        "VALUES ('00001', 'Árvíztűrő Tükörfúrógép Kft.', 'Gépkereskedés', '1132', 'Budapest', "
        "'XIII ker. Váci út 12 A ép. 2 lph. 3 em. 4 aj.', 'XIII', 'Váci', 'út', '12', 'A', '2', '3', '4', "
        "'+36 1 234 5678', '12345678-2-41', 'Átutalás', 'OTP Bank Nyrt.', 8, '5', 'Csak előre utalással.')"));
    f.addCustomer("00002", "Kovács és Társa Bt.", "Törzsvásárló, kedvezmény jár.");
    f.addCustomer("00003", "Szegedi Paprika Zrt.");
    f.addCustomer("00004", "Őszibarack Szövetkezet");
    f.context.db.exec(QStringLiteral("UPDATE ugyfelek SET IRSZAM = '6720', VAROS = 'Szeged', CIM = 'Kárász utca 5' "
                                     "WHERE KOD = '00003'"));
    Tfugyfelek &list = f.openList();
    list.Table1.first();
    EXPECT_TRUE(saveShot(&list, QStringLiteral("fugyfelek.png"), 0));

    // The editor is built on the list's table while that table is in edit mode. Cancelling
    // afterwards leaves the stored row as it was.
    list.Table1.edit();
    Tbevelaimp editor(f.context, &list);
    EXPECT_TRUE(saveShot(&editor, QStringLiteral("bevelaimp.png"), 0));
    list.Table1.cancel();
}
