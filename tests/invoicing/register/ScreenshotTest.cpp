#include "RegisterFixture.h"
#include "support/Screenshots.h"

#include <QDir>

// Not part of the test run: shows the register with an invoice of several lines and saves a
// picture of it for a look by eye (scripts/screenshots.sh); the printed invoice (szamla.pdf)
// goes beside the pictures.
TEST_F(RegisterFixture, DISABLED_Screenshot)
{
    storeInvoice(QStringLiteral("2016-00001"), {{QStringLiteral("00001"), QStringLiteral("Irodai szék"), 2, 24990, 27}},
                 QStringLiteral(", SZAMLFT, AFA_ERTEK, MINDOSSZESEN, ALAP27, CTELJESITVE, kerekites"),
                 QStringLiteral(", 49980, 13494.6, 63474.6, 49980, '', 0"));
    storeInvoice(QStringLiteral("2016-00002"),
                 {{QStringLiteral("00002"), QStringLiteral("Íróasztal, tölgy, 160 × 80 cm"), 1, 89000, 27},
                  {QStringLiteral("00003"), QStringLiteral("Szakkönyv: Számvitel a gyakorlatban"), 3, 4990, 5},
                  {QStringLiteral("00004"), QStringLiteral("Szállítási díj"), 1, 5000, 27},
                  {QStringLiteral("00005"), QStringLiteral("Szerelés"), 2.5, 8000, 27},
                  {QStringLiteral("00006"), QStringLiteral("Tanfolyam (adómentes)"), 1, 30000, 0}},
                 QStringLiteral(", SZAMLFT, AFA_ERTEK, MINDOSSZESEN, ALAP0, ALAP5, ALAP27, CTELJESITVE, kerekites, "
                                "MEGJEGYZES"),
                 QStringLiteral(", 158970, 32148.5, 191118.5, 30000, 14970, 114000, 'F', 0, "
                                "'Átvette: Kiss Béla, 2016.03.15.'"));
    context.db.exec(QStringLiteral("UPDATE mszkifej SET FIZMOD = 'Készpénz', TELJ_DAT = DATUM, "
                                   "TELJESITVE = '2016-03-15', STELJESITVE = '2016.03.15', LEZARVA = 'L', POTL_FT = 1 "
                                   "WHERE KOD = '2016-00002'"));
    auto reg = openRegister();
    activate(reg.get());
    QApplication::processEvents();
    ASSERT_TRUE(saveShot(reg.get(), QStringLiteral("eladasok.png"), 0));
    reg->PageControl1->setCurrentIndex(1);
    QApplication::processEvents();
    ASSERT_TRUE(saveShot(reg.get(), QStringLiteral("eladasok_penzugy.png"), 0));
    // The printed invoice, as a PDF file.
    context.printer.setOutputFile(shotPath(QStringLiteral("szamla.pdf")));
    reg->BitBtn5->click();
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(QLatin1Char('\n')).toStdString();
}
