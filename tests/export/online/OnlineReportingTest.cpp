#include "data/DatabaseFile.h"
#include "support/Screenshots.h"
#include "data/SystemSettings.h"
#include "export/online/AuthorityMessages.h"
#include "export/online/OnlineReporter.h"
#include "export/online/OnlineReporting.h"
#include "export/online/OnlineSettings.h"
#include "export/online/Tonline_beallitas.h"
#include "export/online/Tonline_lista.h"
#include "invoicing/register/Teladasok.h"
#include "platform/AppContext.h"
#include "platform/report/Report.h"
#include "support/AuthorityServer.h"
#include "support/MemorySecretStore.h"
#include "support/ScriptedDialogs.h"
#include "support/TempWorkDir.h"

#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

using onlinestate::Status;

namespace {

const online::Credentials kUser{QStringLiteral("tesztelek01"), QStringLiteral("Titkos-Jelszo-81"),
                                QStringLiteral("ce-8f5e-215119fa7dd621DLMRHRLH2S"),
                                QStringLiteral("FA2B7C19D03E4A56"), QStringLiteral("12345678")};

// Log lines of the run, searched for secrets.
QStringList g_log;
void keepLog(QtMsgType, const QMessageLogContext &, const QString &text)
{
    g_log << text;
}

} // namespace

// A working directory whose invoices go to a local server playing the authority, through
// the real windows: the register's button, the list window and the settings window.
class OnlineReportingTest : public ::testing::Test {
protected:
    TempWorkDir work{false};
    ScriptedDialogs dialogs;
    AppContext context{work.path(), dialogs};
    MemorySecretStore keyring;
    AuthorityServer server{kUser};
    QtMessageHandler previousHandler = nullptr;

    void SetUp() override
    {
        g_log.clear();
        previousHandler = qInstallMessageHandler(keepLog);
        ASSERT_TRUE(server.start());
        server.trustInThisProcess();
        databasefile::openWorkingDatabase(context.db, work.path());
        context.db.exec(QStringLiteral(
            "INSERT INTO system (AKTEV, ADOSZAM, TULAJDONOS, TULAJDON1, IRSZAM, VAROS, CIM, r_cimnev, r_jelleg, "
            "r_hazszam) VALUES ('2024', '12345678-2-13', 'Próba ', 'Kft.', '1011', 'Budapest', 'Fő utca 1.', 'Fő', "
            "'utca', '1')"));
        context.settings = settingsrow::prepare(context.db);
        context.db.exec(QStringLiteral(
            "INSERT INTO ugyfelek (KOD, NEV1, ADOSZAM, IRSZAM, VAROS, r_cimnev, r_jelleg, r_hazszam) VALUES "
            "('00001', 'Vevő Bt.', '87654321-1-41', '6720', 'Szeged', 'Kárász', 'utca', '5')"));
        installDefaultTemplates(work.path());
        context.printer.setOutputFile(work.file(QStringLiteral("nyomtatas.pdf")));

        online::Settings settings;
        settings.testUrl = server.baseUrl().toString();
        settings.timeoutSeconds = 2;
        settings.reportFrom = QDate(2024, 1, 1);
        online::saveSettings(context.db, settings);
        context.secrets = &keyring;
        keyring.values = {{online::secretkey::login, kUser.login},
                          {online::secretkey::password, kUser.password},
                          {online::secretkey::signatureKey, kUser.signatureKey},
                          {online::secretkey::exchangeKey, kUser.exchangeKey}};
        online::installReporting(context);
    }

    void TearDown() override { qInstallMessageHandler(previousHandler); }

    // A domestic invoice of one line; a storno carries the reversed invoice's number.
    void invoice(const QString &kod, const QString &storno = {}, double quantity = 2)
    {
        context.db.exec(QStringLiteral(
                            "INSERT INTO mszkifej (KOD, kod_hosszu, DATUM, TELJ_DAT, FIZ_HAT, FIZMOD, STORNO, AVKOD, "
                            "AVNEV1, MINDOSSZESEN) VALUES (?, ?, '2024-03-05 00:00:00', '2024-03-05 00:00:00', "
                            "'2024-03-20 00:00:00', 'Átutalás', ?, '00001', 'Vevő Bt.', ?)"),
                        {kod, printed(kod), storno, quantity * 127});
        context.db.exec(QStringLiteral("INSERT INTO mktet (KOD, NEV, KESZLET, MEGYSEG, EGYSEGAR, AFA) "
                                       "VALUES (?, 'Csavar', ?, 'db', 100, 27)"),
                        {kod, quantity});
    }

    static QString printed(const QString &kod) { return kod + QStringLiteral("/BSZ"); }

    Status status(const QString &kod) { return onlinestate::statusOf(context.db, {QStringLiteral("mszkifej"), kod}); }

    std::unique_ptr<Tonline_lista> openList()
    {
        auto list = std::make_unique<Tonline_lista>(context);
        list->reporter().setPolling(1, 0);
        return list;
    }

    // Chooses the invoice in the list window and presses "Beküldés".
    void sendFromList(Tonline_lista &list, const QString &kod)
    {
        for (int row = 0; row < list.grid->rowCount(); ++row)
            if (list.grid->item(row, 0)->text() == kod)
                list.grid->setCurrentCell(row, 0);
        ASSERT_EQ(list.grid->item(list.grid->currentRow(), 0)->text(), kod);
        list.BitBtnKuldes->click();
    }

    QString lastMessage() const { return dialogs.messages.isEmpty() ? QString() : dialogs.messages.last(); }
};

TEST_F(OnlineReportingTest, ThreeInvoicesSentFromTheListAndFollowedToDone)
{
    for (const char *kod : {"2024-00001", "2024-00002", "2024-00003"})
        invoice(QLatin1String(kod));
    server.setDoneAfterPolls(2);
    auto list = openList();
    ASSERT_EQ(list->grid->rowCount(), 3);
    EXPECT_EQ(list->grid->item(0, 4)->text(), QStringLiteral("nincs beküldve"));

    for (const char *kod : {"2024-00001", "2024-00002", "2024-00003"})
        sendFromList(*list, QLatin1String(kod));
    const Status underWay = status(QStringLiteral("2024-00002"));
    EXPECT_TRUE(underWay == Status::Received || underWay == Status::Processing) << lastMessage().toStdString();
    EXPECT_TRUE(lastMessage().contains(QStringLiteral("még feldolgozza"))) << lastMessage().toStdString();

    list->BitBtnFrissites->click();
    for (const char *kod : {"2024-00001", "2024-00002", "2024-00003"}) {
        EXPECT_EQ(status(QLatin1String(kod)), Status::Done) << kod;
        EXPECT_EQ(server.timesSent(printed(QLatin1String(kod))), 1) << kod;
    }
    EXPECT_EQ(list->grid->rowCount(), 0);   // nothing left to do
    EXPECT_TRUE(server.violations().isEmpty()) << server.violations().join(QLatin1Char('\n')).toStdString();
}

TEST_F(OnlineReportingTest, RegisterSendsTheCurrentInvoiceAndShowsItsState)
{
    invoice(QStringLiteral("2024-00001"));
    Teladasok reg(context, {});
    reg.openTables();
    ASSERT_TRUE(reg.BitBtn8->isVisibleTo(&reg));
    EXPECT_EQ(reg.BitBtn8->text(), QStringLiteral("Beküldés a NAV-nak"));
    EXPECT_EQ(reg.Table1.text(QStringLiteral("nav_allapot")), QString());

    reg.BitBtn8->click();
    EXPECT_EQ(status(QStringLiteral("2024-00001")), Status::Done) << lastMessage().toStdString();
    EXPECT_TRUE(lastMessage().contains(QStringLiteral("befogadta"))) << lastMessage().toStdString();
    EXPECT_EQ(reg.Table1.text(QStringLiteral("nav_allapot")), QStringLiteral("kész"));
}

TEST_F(OnlineReportingTest, FirstPrintSendsWhereTheSettingSaysSo)
{
    invoice(QStringLiteral("2024-00001"));
    invoice(QStringLiteral("2024-00002"));
    Teladasok reg(context, {});
    reg.openTables();
    reg.BitBtn5->click();   // "Számláz" of the last invoice; the setting is off
    EXPECT_EQ(status(QStringLiteral("2024-00002")), Status::NotSent);

    online::Settings settings = online::loadSettings(context.db);
    settings.sendOnFirstPrint = true;
    online::saveSettings(context.db, settings);
    reg.BitBtn5->click();   // a second print does not send
    EXPECT_EQ(status(QStringLiteral("2024-00002")), Status::NotSent);
    reg.Table1.first();
    reg.BitBtn5->click();
    EXPECT_EQ(status(QStringLiteral("2024-00001")), Status::Done) << lastMessage().toStdString();
}

TEST_F(OnlineReportingTest, AbortedInvoiceShowsTheAuthoritysMessageInWordsToActOn)
{
    invoice(QStringLiteral("2024-00001"));
    server.abortInvoice(printed(QStringLiteral("2024-00001")), QStringLiteral("INCORRECT_CITY_ZIP_CODE"),
                        QStringLiteral("The city does not match the zip code"));
    auto list = openList();
    sendFromList(*list, QStringLiteral("2024-00001"));
    EXPECT_EQ(status(QStringLiteral("2024-00001")), Status::Aborted);
    EXPECT_TRUE(lastMessage().startsWith(QStringLiteral("A NAV elutasította"))) << lastMessage().toStdString();
    const QString words = online::describeAuthorityMessage(QStringLiteral("INCORRECT_CITY_ZIP_CODE"),
                                                           QStringLiteral("The city does not match the zip code"));
    EXPECT_TRUE(lastMessage().contains(words)) << lastMessage().toStdString();
    EXPECT_EQ(list->grid->item(list->grid->currentRow(), 4)->text(), QStringLiteral("elutasítva"));
    EXPECT_TRUE(list->mm_lepesek->toPlainText().contains(QStringLiteral("elutasítva")));
}

TEST_F(OnlineReportingTest, ServerDownMarksNothingSentAndALaterSendSucceeds)
{
    invoice(QStringLiteral("2024-00001"));
    server.stop();
    auto list = openList();
    sendFromList(*list, QStringLiteral("2024-00001"));
    EXPECT_EQ(status(QStringLiteral("2024-00001")), Status::NotSent);
    EXPECT_TRUE(lastMessage().contains(QStringLiteral("nincs beküldve"))) << lastMessage().toStdString();

    ASSERT_TRUE(server.start());
    sendFromList(*list, QStringLiteral("2024-00001"));
    EXPECT_EQ(status(QStringLiteral("2024-00001")), Status::Done) << lastMessage().toStdString();
    EXPECT_EQ(server.timesSent(printed(QStringLiteral("2024-00001"))), 1);
}

TEST_F(OnlineReportingTest, LostAnswerIsAskedAfterAndNeverSentTwice)
{
    invoice(QStringLiteral("2024-00001"));
    server.setFailure(AuthorityServer::Failure::SwallowManageInvoice);
    auto list = openList();
    sendFromList(*list, QStringLiteral("2024-00001"));
    EXPECT_EQ(status(QStringLiteral("2024-00001")), Status::Sending);
    EXPECT_TRUE(lastMessage().contains(QStringLiteral("nem megy be kétszer"))) << lastMessage().toStdString();

    server.setFailure(AuthorityServer::Failure::None);
    sendFromList(*list, QStringLiteral("2024-00001"));
    EXPECT_EQ(status(QStringLiteral("2024-00001")), Status::Done) << lastMessage().toStdString();
    EXPECT_EQ(server.timesSent(printed(QStringLiteral("2024-00001"))), 1);
}

TEST_F(OnlineReportingTest, StornoGoesOnlyAfterItsOriginal)
{
    invoice(QStringLiteral("2024-00001"));
    invoice(QStringLiteral("2024-00002"), QStringLiteral("2024-00001"), -2);
    server.abortInvoice(printed(QStringLiteral("2024-00001")), QStringLiteral("INVALID_LINE_AMOUNT"),
                        QStringLiteral("Line amount is wrong"));
    online::OnlineReporter reporter(context);
    reporter.setPolling(1, 0);
    const online::OnlineReporter::Outcome refused = reporter.send({QStringLiteral("mszkifej"), QStringLiteral("2024-00002")});
    EXPECT_EQ(server.timesSent(printed(QStringLiteral("2024-00002"))), 0);
    EXPECT_EQ(status(QStringLiteral("2024-00002")), Status::NotSent);
    EXPECT_TRUE(refused.text.contains(QStringLiteral("csak a(z) 2024-00001 számú számla után"))) << refused.text.toStdString();

    server.abortInvoice(printed(QStringLiteral("2024-00001")), {}, {});   // the data was mended
    const online::OnlineReporter::Outcome sent = reporter.send({QStringLiteral("mszkifej"), QStringLiteral("2024-00002")});
    EXPECT_EQ(status(QStringLiteral("2024-00001")), Status::Done);
    EXPECT_EQ(status(QStringLiteral("2024-00002")), Status::Done) << sent.text.toStdString();
}

// The storno of a storno modifies the first invoice: the first one and the storno it reverses
// go before it, each once.
TEST_F(OnlineReportingTest, StornoOfAStornoGoesAfterBoth)
{
    invoice(QStringLiteral("2024-00001"));
    invoice(QStringLiteral("2024-00002"), QStringLiteral("2024-00001"), -2);
    invoice(QStringLiteral("2024-00003"), QStringLiteral("2024-00002"), 2);
    online::OnlineReporter reporter(context);
    reporter.setPolling(1, 0);
    const online::OnlineReporter::Outcome sent = reporter.send({QStringLiteral("mszkifej"), QStringLiteral("2024-00003")});
    for (const char *kod : {"2024-00001", "2024-00002", "2024-00003"}) {
        EXPECT_EQ(status(QLatin1String(kod)), Status::Done) << kod << " " << sent.text.toStdString();
        EXPECT_EQ(server.timesSent(printed(QLatin1String(kod))), 1) << kod;
    }
    EXPECT_TRUE(server.violations().isEmpty()) << server.violations().join(QLatin1Char('\n')).toStdString();
}

TEST_F(OnlineReportingTest, SecretsStayInTheKeyringOnly)
{
    keyring.values.clear();
    invoice(QStringLiteral("2024-00001"));
    {
        Tonline_beallitas window(context);
        window.ed_login->setText(kUser.login);
        window.ed_jelszo->setText(kUser.password);
        window.ed_alairokulcs->setText(kUser.signatureKey);
        window.ed_cserekulcs->setText(kUser.exchangeKey);
        window.BitBtnProba->click();
        EXPECT_TRUE(lastMessage().contains(QStringLiteral("A kapcsolat rendben"))) << lastMessage().toStdString();
        EXPECT_EQ(keyring.values.value(online::secretkey::password), kUser.password);
        for (QLineEdit *box : {window.ed_login, window.ed_jelszo, window.ed_alairokulcs, window.ed_cserekulcs}) {
            EXPECT_TRUE(box->text().isEmpty());
            EXPECT_TRUE(box->placeholderText().startsWith(QStringLiteral("tárolva")));
        }
    }
    server.setSignatureKey(QStringLiteral("another-signature-key-0123456789"));
    auto list = openList();
    sendFromList(*list, QStringLiteral("2024-00001"));   // refused signature: its message, no secret
    server.setSignatureKey(kUser.signatureKey);
    sendFromList(*list, QStringLiteral("2024-00001"));
    ASSERT_EQ(status(QStringLiteral("2024-00001")), Status::Done);
    context.db.close();

    QStringList searched{dialogs.messages.join(QLatin1Char('\n')), g_log.join(QLatin1Char('\n'))};
    QDirIterator files(work.path(), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        searched << QString::fromLatin1(file.readAll());
    }
    for (const QString &secret : {kUser.login, kUser.password, kUser.signatureKey, kUser.exchangeKey})
        for (const QString &text : searched)
            EXPECT_FALSE(text.contains(secret)) << secret.toStdString();
}

// Pictures of the two windows and the register's button, for a look by eye
// (scripts/screenshots.sh).
TEST_F(OnlineReportingTest, DISABLED_Screenshots)
{
    invoice(QStringLiteral("2024-00001"));
    invoice(QStringLiteral("2024-00002"));
    invoice(QStringLiteral("2024-00003"));
    server.abortInvoice(printed(QStringLiteral("2024-00002")), QStringLiteral("INCORRECT_CITY_ZIP_CODE"),
                        QStringLiteral("The city does not match the zip code"));
    auto list = openList();
    sendFromList(*list, QStringLiteral("2024-00001"));
    sendFromList(*list, QStringLiteral("2024-00002"));
    ASSERT_TRUE(saveShot(list.get(), QStringLiteral("online_lista.png")));

    Tonline_beallitas settings(context);
    ASSERT_TRUE(saveShot(&settings, QStringLiteral("online_beallitas.png")));

    Teladasok reg(context, {});
    reg.openTables();
    ASSERT_TRUE(saveShot(&reg, QStringLiteral("eladasok_nav.png")));
}
