#include "RegisterFixture.h"

#include "data/InvoiceExtras.h"
#include "invoicing/register/PaymentCode.h"

#include <QProcess>

// The payment QR code on the printed invoice, read back from the PDF as a bank app would:
// the page made a PNG by pdftoppm, the code decoded by zbarimg.
class PaymentCodeFixture : public RegisterFixture {
protected:
    void SetUp() override
    {
        RegisterFixture::SetUp();
        context.settings.TULAJDONOS = QStringLiteral("Próba Kft.");
        InvoiceExtras extras;
        extras.bic = QStringLiteral("OTPVHUHB");
        extras.qrValidDays = 15;
        extras.save(context.db);
    }

    // Prints invoice 2016-00001 (paid as given, payable `amount`, deadline 2016.03.30) to PDF
    // and returns what zbarimg decodes from its first page; empty when it finds no code.
    QString printAndDecode(const QString &payment, double amount)
    {
        context.db.exec(QStringLiteral("DELETE FROM mszkifej"));
        storeInvoice(QStringLiteral("2016-00001"), {{QStringLiteral("00001"), QStringLiteral("Szék"), 1, amount, 0}},
                     QStringLiteral(", FIZ_HAT, SZAMLFT, MINDOSSZESEN"),
                     QStringLiteral(", '2016-03-30 00:00:00', %1, %1").arg(amount, 0, 'f', 2));
        context.db.exec(QStringLiteral("UPDATE mszkifej SET FIZMOD = ?"), {payment});
        const QString pdf = work.file(QStringLiteral("nyomtatas.pdf"));
        QFile::remove(pdf);
        auto reg = openRegister();
        reg->BitBtn5->click();
        EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(QFile::exists(pdf));
        const QString png = work.file(QStringLiteral("oldal"));
        EXPECT_EQ(QProcess::execute(QStringLiteral("pdftoppm"),
                                    {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("200"),
                                     QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-singlefile"), pdf, png}),
                  0);
        QProcess zbar;
        zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--quiet"), QStringLiteral("--raw"),
                                               QStringLiteral("-Sbinary"), png + QStringLiteral(".png")});
        EXPECT_TRUE(zbar.waitForFinished(120000));
        return QString::fromUtf8(zbar.readAllStandardOutput()); // -Sbinary: the code's bytes as they are
    }
};

TEST_F(PaymentCodeFixture, TransferInvoiceCodeDecodesToTheExpectedFields)
{
    struct Case {
        const char *bank;
        double amount;
        const char *iban;
        const char *amountField;
    };
    const Case cases[] = {
        {"OTP 11773016-11111111", 12700, "HU60117730161111111100000000", "HUF000000012700"},
        {"12345678-12345678-12345678", 1234567.4, "HU25123456781234567812345678", "HUF000001234567"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bank);
        context.settings.BANK = QString::fromUtf8(c.bank);
        const QString expected = QStringLiteral("HCT\n001\n1\nOTPVHUHB\nPróba Kft.\n%1\n%2\n20160414235959+2\n\n"
                                                "2016-00001\n\n\n\n\n\n\n\n")
                                     .arg(QLatin1String(c.iban), QLatin1String(c.amountField));
        EXPECT_EQ(printAndDecode(QStringLiteral("Átutalás"), c.amount).toStdString(), expected.toStdString());
    }
}

TEST_F(PaymentCodeFixture, CashForeignCurrencyAndNoBicGetNoCode)
{
    context.settings.BANK = QStringLiteral("OTP 11773016-11111111");
    EXPECT_EQ(printAndDecode(QStringLiteral("Készpénz"), 12700), QString());

    // The foreign-currency kind never gets a code, even paid by transfer.
    SqlTable header(context.db, QStringLiteral("mszkifej"));
    header.open();
    ASSERT_FALSE(header.isEmpty());
    header.edit();
    header.setValue(QStringLiteral("FIZMOD"), QStringLiteral("Átutalás"));
    header.post();
    const InvoiceExtras extras = InvoiceExtras::load(context.db);
    EXPECT_FALSE(paymentcode::forInvoice(header, InvoiceKind::domestic(), context.settings, extras).isEmpty());
    EXPECT_TRUE(paymentcode::forInvoice(header, InvoiceKind::foreignCurrency(), context.settings, extras).isEmpty());

    // Without a BIC the code is off.
    InvoiceExtras noBic = extras;
    noBic.bic.clear();
    noBic.save(context.db);
    EXPECT_EQ(printAndDecode(QStringLiteral("Átutalás"), 12700), QString());
}
