/*
 * Tests the register's e-mail command by putting a recording shell script, under the mail
 * command's name, first in PATH. The test then reads back the exact arguments the register passes
 * instead of opening a mail program. The fixture stores one customer with an address and one
 * domestic invoice. The tests check the subject and body filled from placeholders, the attached
 * PDF and its effect on the print count, and the single message shown when the address or the
 * program is missing. A separate test covers placeholder filling alone.
 */
#include "RegisterFixture.h"

#include "data/InvoiceExtras.h"
#include "invoicing/register/InvoiceMail.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

// The "E-mail" command with xdg-email replaced by a recorder: a script first in PATH that
// writes its arguments, one a line, into a file.
class InvoiceMailFixture : public RegisterFixture {
protected:
    void SetUp() override
    {
        RegisterFixture::SetUp();
        ASSERT_TRUE(bin.isValid());
        record = bin.filePath(QStringLiteral("hivas.txt"));
        const QString script = bin.filePath(invoicemail::kMailCommand);
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The script writes each argument on its own line into the record file and exits with
        // exitCode, which is 0 when SetUp runs.
        file.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '%1'\nexit %2\n")
                       .arg(record)
                       .arg(exitCode)
                       .toUtf8());
        file.close();
        // Without the owner execute bit the shell could not run the script from PATH.
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
        oldPath = qgetenv("PATH");
        // Prepended so the recorder is found before any installed mail program. TearDown restores
        // the old value.
        qputenv("PATH", bin.path().toLocal8Bit() + ':' + oldPath);
        context.db.exec(QStringLiteral("INSERT INTO ugyfelek (KOD, NEV1, email) VALUES ('00007', 'Kiss Béla', ?)"),
                        {address});
        // The total 2540 and deadline 2016-03-30 feed the {osszeg} and {hatarido} placeholders.
        storeInvoice(QStringLiteral("2016-00001"), {{QStringLiteral("00001"), QStringLiteral("Irodai szék"), 2, 1000, 27}},
                     QStringLiteral(", MINDOSSZESEN, FIZ_HAT"), QStringLiteral(", 2540, '2016-03-30 00:00:00'"));
    }
    void TearDown() override { qputenv("PATH", oldPath); }

    // The recorder's arguments, once it has run.
    QStringList recordedArguments()
    {
        QFile file(record);
        // Waits up to 600 × 50 ms = 30 s for the script to create the file, then 100 ms more,
        // because the redirection creates the file before the arguments are written. The split
        // drops empty lines, so an empty argument would not appear.
        for (int i = 0; i < 600 && !file.exists(); ++i)
            QTest::qWait(50);
        QTest::qWait(100);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    QTemporaryDir bin;
    QString record;
    QByteArray oldPath;
    QString address = QStringLiteral("kiss.bela@example.hu");
    int exitCode = 0;
};

TEST_F(InvoiceMailFixture, MailProgramGetsTheInvoicePdfAndTheCustomersAddress)
{
    InvoiceExtras extras;
    extras.mailSubject = QStringLiteral("Számla {szamlaszam}");
    extras.mailBody = QStringLiteral("Kedves {vevo}! Fizetendő: {osszeg}, határidő: {hatarido}. {kiallito}");
    extras.save(context.db);
    context.settings.TULAJDONOS = QStringLiteral("Próba Kft.");
    auto reg = openRegister();
    reg->BitBtn9->click();
    ASSERT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(QLatin1Char('\n')).toStdString();

    const QStringList args = recordedArguments();
    // At least eight arguments are required before the subject, body and attach values and the
    // address are looked up.
    ASSERT_GE(args.size(), 8) << args.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(args.last(), address);
    EXPECT_EQ(args.at(args.indexOf(QStringLiteral("--subject")) + 1), QStringLiteral("Számla 2016-00001"));
    EXPECT_EQ(args.at(args.indexOf(QStringLiteral("--body")) + 1),
              QStringLiteral("Kedves Kiss Béla! Fizetendő: %1 Ft, határidő: 2016.03.30. Próba Kft.")
                  .arg(formatNumber(2540, QStringLiteral("#,##0.00"))));
    const QString pdf = args.at(args.indexOf(QStringLiteral("--attach")) + 1);
    EXPECT_TRUE(QFileInfo(pdf).isAbsolute());
    // The PDF is written under the work directory's pdf folder.
    EXPECT_TRUE(pdf.startsWith(work.file(QStringLiteral("pdf/"))));

    // A readable PDF of this invoice, printed as the PDF printer prints: it counts as a print.
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(60000));
    EXPECT_EQ(text.exitCode(), 0);
    const QString page = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(page.contains(QStringLiteral("2016-00001"))) << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("Irodai szék"))) << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("Eredeti példány"))) << page.toStdString();
    // Sending counts as one print, so POTL_FT goes from 0 to 1.
    EXPECT_EQ(header(QStringLiteral("2016-00001"), QStringLiteral("POTL_FT")).toDouble(), 1);

    // Sent again: a new file, the first one kept.
    QFile::remove(record);
    reg->BitBtn9->click();
    const QStringList again = recordedArguments();
    ASSERT_GE(again.size(), 8);
    const QString second = again.at(again.indexOf(QStringLiteral("--attach")) + 1);
    EXPECT_NE(second, pdf);
    EXPECT_TRUE(QFile::exists(pdf));
}

TEST_F(InvoiceMailFixture, NoAddressOrNoMailProgramIsToldAndNothingIsPrinted)
{
    struct Case {
        const char *what;
        QString email;
        bool withMailProgram;
        const char *messagePart;
    };
    const Case cases[] = {
        {"no address", QString(), true, "nincs e-mail címe"},
        {"not an address", QStringLiteral("-oProxyCommand=x"), true, "hibás"},
        {"no mail program", QStringLiteral("kiss.bela@example.hu"), false, "nincs levelezőprogram"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        dialogs.messages.clear();
        context.db.exec(QStringLiteral("UPDATE ugyfelek SET email = ?"), {c.email});
        // With PATH set to /nonexistent, no mail program can be found.
        qputenv("PATH", c.withMailProgram ? bin.path().toLocal8Bit() + ':' + oldPath : QByteArray("/nonexistent"));
        auto reg = openRegister();
        reg->BitBtn9->click();
        ASSERT_EQ(dialogs.messages.size(), 1);
        EXPECT_TRUE(dialogs.messages[0].contains(QString::fromUtf8(c.messagePart))) << dialogs.messages[0].toStdString();
        // The recorder never ran, and the invoice's print count stays 0.
        EXPECT_FALSE(QFile::exists(record));
        EXPECT_EQ(header(QStringLiteral("2016-00001"), QStringLiteral("POTL_FT")).toDouble(), 0);
    }
}

TEST(InvoiceMailText, PlaceholdersAreFilledAndUnknownOnesKept)
{
    // Filling is a single pass: the "{vevo}" put in for {szamlaszam} is not filled again, and the
    // unknown {ismeretlen} stays as written.
    EXPECT_EQ(invoicemail::fill(QStringLiteral("{szamlaszam} – {vevo} {ismeretlen}"),
                                {{QStringLiteral("szamlaszam"), QStringLiteral("{vevo}")},
                                 {QStringLiteral("vevo"), QStringLiteral("Kiss Béla")}}),
              QStringLiteral("{vevo} – Kiss Béla {ismeretlen}"));
}
