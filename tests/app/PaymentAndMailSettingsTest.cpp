/*
 * Drives the Tregisztracio1 settings window of a started application by typing into its boxes and
 * pressing its Rendben button, then reads back what was stored. One test checks the BIC length
 * rule and that the BIC, the QR validity days and the mail texts are saved and loaded again; the
 * other checks that a tax number in a wrong form shows its hint and is saved only after a
 * confirmation.
 */
#include "AppFixture.h"
#include "personal/Tregisztracio1.h"
#include "data/InvoiceExtras.h"
#include "masters/customers/TaxNumberHint.h"
#include "platform/DbControls.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

namespace {

void pressOk(QDialog &window)
{
    // Every button with this text is clicked, so a window with one such button gets exactly one
    // press.
    for (QPushButton *button : window.findChildren<QPushButton *>())
        if (button->text() == QStringLiteral("Rendben"))
            button->click();
}

void retype(QLineEdit *box, const QString &text)
{
    // Selecting all first makes the typed keys replace the old value, and typing through key
    // events runs the window's edit handlers as a user's typing would.
    box->selectAll();
    QTest::keyClicks(box, text);
}

} // namespace

TEST(SettingsWindowPaymentAndMail, BicDaysAndMailTextAreStored)
{
    AppFixture app;
    auto fomenu = app.startMainWindow();
    {
        Tregisztracio1 window(app.context);
        window.show();
        EXPECT_EQ(window.bic->text(), QString()); // no BIC: invoices carry no QR code
        retype(window.bic, QStringLiteral("OTPV"));
        pressOk(window);
        // A four-letter BIC is refused with one message about the 8 or 11 character length, and
        // the window stays open.
        ASSERT_EQ(app.dialogs.messages.size(), 1);
        EXPECT_TRUE(app.dialogs.messages[0].contains(QStringLiteral("8 vagy 11 jelű")));
        EXPECT_TRUE(window.isVisible());

        // Lower-case input is accepted and then stored in upper case, as the loaded value shows.
        retype(window.bic, QStringLiteral("otpvhuhb"));
        window.qrnapok->setValue(8);
        window.emailtargy->setText(QStringLiteral("Számla {szamlaszam}"));
        window.emailszoveg->setPlainText(QStringLiteral("Üdvözlettel"));
        pressOk(window);
        EXPECT_EQ(window.result(), QDialog::Accepted);
    }
    const InvoiceExtras stored = InvoiceExtras::load(app.context.db);
    EXPECT_EQ(stored.bic, QStringLiteral("OTPVHUHB"));
    EXPECT_EQ(stored.qrValidDays, 8);
    EXPECT_EQ(stored.mailSubject, QStringLiteral("Számla {szamlaszam}"));
    EXPECT_EQ(stored.mailBody, QStringLiteral("Üdvözlettel"));

    // A new window reads the stored values back into its fields.
    Tregisztracio1 again(app.context);
    EXPECT_EQ(again.bic->text(), QStringLiteral("OTPVHUHB"));
    EXPECT_EQ(again.qrnapok->value(), 8);
}

TEST(SettingsWindowPaymentAndMail, WrongTaxNumbersAreShownAndSavedOnlyWhenConfirmed)
{
    AppFixture app;
    auto fomenu = app.startMainWindow();
    Tregisztracio1 window(app.context);
    window.show();
    auto *taxNumber = window.findChild<DbEdit *>(QStringLiteral("ADOSZAM"));
    auto *euNumber = window.findChild<DbEdit *>(QStringLiteral("euadoszam"));
    ASSERT_NE(taxNumber, nullptr);
    ASSERT_NE(euNumber, nullptr);

    retype(taxNumber, QStringLiteral("10773381-2-44"));
    // A well-formed tax number keeps its hint hidden, while the EU number shows a hint whose text
    // speaks of its form.
    EXPECT_TRUE(window.adoszamHint->isHidden());
    retype(euNumber, QStringLiteral("HU1077338"));
    EXPECT_FALSE(window.euadoszamHint->isHidden());
    EXPECT_TRUE(window.euadoszamHint->text().contains(QStringLiteral("formája")));

    pressOk(window); // "Nem"
    // The first press asks exactly one question and, with no true answer queued, leaves the window
    // open.
    ASSERT_EQ(app.dialogs.questions.size(), 1);
    EXPECT_TRUE(window.isVisible());
    // A true answer is queued for the second press, which then accepts the window and writes both
    // numbers to the system row.
    app.dialogs.confirmAnswers.push_back(true);
    pressOk(window); // "Igen": stored as typed
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_EQ(app.context.db.scalar(QStringLiteral("SELECT euadoszam FROM system")).toString(),
              QStringLiteral("HU1077338"));
    EXPECT_EQ(app.context.db.scalar(QStringLiteral("SELECT ADOSZAM FROM system")).toString(),
              QStringLiteral("10773381-2-44"));
}
