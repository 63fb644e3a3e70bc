// Pictures of the windows and the list PDFs for a look by eye (scripts/screenshots.sh); not
// run by CTest.
#include "support/SettingsFixture.h"
#include "support/Screenshots.h"

#include "masters/items/Tfforaktar.h"
#include "platform/report/ReportPreview.h"
#include "personal/ColourSet.h"
#include "personal/Tfhang.h"
#include "lists/Tforakkarton.h"
#include "lists/Tnyomtatasok.h"
#include "personal/Tszinbeallitas.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTest>

// Disabled by its name prefix. It fills the settings row, one item, 14 invoices with one line
// each, a foreign-currency invoice and three sounds. It then pictures the settings windows, the
// item card and two list reports with their previews.
TEST_F(SettingsFixture, DISABLED_Screenshots)
{
    Database &db = context.db;
    db.exec(QStringLiteral("INSERT INTO system (AKTEV, TULAJDONOS, ADOSZAM, IRSZAM, VAROS, CIM, KELLSOUND) VALUES "
                           "('2016', 'Kovács és Társa Kft.', '12345678-2-13', '1111', 'Budapest', 'Fő utca 1.', 'Y')"));
    db.exec(QStringLiteral("INSERT INTO cikktorzs (KOD, NEV) VALUES ('00012', 'Irodai szék, forgó, karfás')"));
    const char *customers[] = {"Szabó és Fia Bt.", "Nagy Anna", "Kiss Építő Kft.", "Tóth Gábor e.v."};
    // Invoice i is numbered i+1 zero-padded to five digits, so i = 0 gives "2016-00001". Its net
    // rises by 1750 per invoice, VAT is 27% of net, and every third invoice is paid in cash.
    for (int i = 0; i < 14; ++i) {
        const QString number = QStringLiteral("2016-%1").arg(i + 1, 5, 10, QLatin1Char('0'));
        const double net = 12000 + 1750 * i;
        const bool cash = i % 3 == 0;
        // The payment deadline day is i+9, so i = 13 gives 22 March. STELJESITVE is filled for
        // cash invoices and those with i % 4 == 1, leaving the rest empty. Only the last invoice
        // refers to 2016-00012 in STORNO.
        db.exec(QStringLiteral("INSERT INTO mszkifej (KOD, AVKOD, AVNEV1, AVVAROS, FIZMOD, DATUM, TELJ_DAT, FIZ_HAT, SZAMLFT, "
                               "AFA_ERTEK, MINDOSSZESEN, STELJESITVE, STORNO) VALUES (?, ?, ?, 'Szeged', ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {number, QStringLiteral("000%1").arg(10 + i % 4), QString::fromUtf8(customers[i % 4]),
                 cash ? QStringLiteral("Készpénz") : QStringLiteral("Átutalás"),
                 QStringLiteral("2016-03-%1 00:00:00").arg(i + 1, 2, 10, QLatin1Char('0')),
                 QStringLiteral("2016-03-%1 00:00:00").arg(i + 1, 2, 10, QLatin1Char('0')),
                 QStringLiteral("2016-03-%1 00:00:00").arg(i + 9, 2, 10, QLatin1Char('0')), net, net * 0.27, net * 1.27,
                 cash || i % 4 == 1 ? QVariant(QStringLiteral("2016.03.%1").arg(i + 2, 2, 10, QLatin1Char('0'))) : QVariant(),
                 i == 13 ? QVariant(QStringLiteral("2016-00012")) : QVariant()});
        // Each invoice has one line of item 00012. The last one's quantity is -2, and the others
        // cycle through 1, 2 and 3.
        db.exec(QStringLiteral("INSERT INTO mktet (KOD, CIKKSZAM, KESZLET, EGYSEGAR, DATUM) VALUES (?, '00012', ?, 24500, ?)"),
                {number, i == 13 ? -2 : 1 + i % 3, QStringLiteral("2016-03-%1").arg(i + 1, 2, 10, QLatin1Char('0'))});
    }
    db.exec(QStringLiteral("INSERT INTO mszkifej_deviza (KOD, AVKOD, AVNEV1) VALUES ('2016-00001', '00090', 'Müller GmbH')"));
    db.exec(QStringLiteral("INSERT INTO mktet_deviza (KOD, CIKKSZAM, KESZLET, EGYSEGAR, DATUM) VALUES "
                           "('2016-00001', '00012', 4, 79.5, '2016.03.20')"));
    db.exec(QStringLiteral("INSERT INTO hang (KOD, NEV, HANGFILE) VALUES ('udv', 'Üdvözlés induláskor', 'udv.wav'), "
                           "('vege', 'Kilépéskor', 'vege.wav'), ('nincs', 'Sikertelen keresés', 'nincs.wav')"));
    // The default templates are installed into the working directory before any list window is
    // built.
    installDefaultTemplates(work.path());
    context.colours = colourset::defaults();

    Tszinbeallitas colours(context);
    EXPECT_TRUE(saveShot(&colours, QStringLiteral("settings-szinbeallitas.png")));

    Tfhang sounds(context);
    EXPECT_TRUE(saveShot(&sounds, QStringLiteral("settings-fhang.png")));

    Tfforaktar items(context);
    // The items window is put in the context before the card is built from that same context.
    context.fforaktar = &items;
    Tforakkarton card(context);
    card.setItem({QStringLiteral("00012"), QStringLiteral("Irodai szék, forgó, karfás")});
    EXPECT_TRUE(saveShot(&card, QStringLiteral("settings-forakkarton.png")));
    card.close();

    // For each list, the report is exported to PDF. The preview it opened is then found among the
    // top-level widgets by type and visibility.
    for (auto list : {Tnyomtatasok::List::Issued, Tnyomtatasok::List::Unpaid}) {
        Tnyomtatasok nyomtatasok(context, nullptr);
        nyomtatasok.showList(list);
        nyomtatasok.frreport.exportPdf(shotPath(QStringLiteral("settings-") + Tnyomtatasok::templateName(list) + QStringLiteral(".pdf")));
        ReportPreview *shown = nullptr;
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (auto *preview = qobject_cast<ReportPreview *>(window); preview && preview->isVisible())
                shown = preview;
        }
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(saveShot(shown, QStringLiteral("settings-preview-") + Tnyomtatasok::templateName(list) + QStringLiteral(".png"), 200));
        shown->close();
        // A short wait lets the event loop handle the close before the next list is shown.
        QTest::qWait(50);
    }

    // The message box is built directly to picture the restart notice with its own line break.
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Próba"),
                    QStringLiteral(" A beállítások érvényesítéséhez \r a programot újra kell indítani."), QMessageBox::Ok);
    EXPECT_TRUE(saveShot(&box, QStringLiteral("settings-restart-message.png")));
}
