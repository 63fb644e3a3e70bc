/*
 * Runs invoice reporting end to end against two local AuthorityServer instances, one for the test
 * system and one for production. SetUp builds a working database with one seller, one customer and
 * reporting settings that point at both servers. Each test inserts invoices with invoice(). It
 * then sends them through the register window Teladasok, the list window Tonline_lista, the
 * settings window Tonline_beallitas, or an OnlineReporter used directly. Finally it checks the
 * state stored through onlinestate, the dialogs' messages and the servers' counts. Every reporter
 * must go through prepare() before it sends, so that look-up waits move a test-owned clock instead
 * of sleeping. The file-level log and the in-memory keyring are what the secret tests inspect.
 */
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
#include "maintenance/commands/MaintenanceCommands.h"
#include "platform/AppContext.h"
#include "platform/report/Report.h"
#include "support/AuthorityServer.h"
#include "support/MemorySecretStore.h"
#include "support/ScriptedDialogs.h"
#include "support/TempWorkDir.h"

#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

using onlinestate::Status;
using onlinestate::System;

namespace {

// One technical user serves both servers and both systems. SecretsStayInTheKeyringOnly searches
// every message, log line and file for each of these values.
const online::Credentials kUser{QStringLiteral("tesztelek01"), QStringLiteral("Titkos-Jelszo-81"),
                                QStringLiteral("ce-8f5e-215119fa7dd621DLMRHRLH2S"),
                                QStringLiteral("FA2B7C19D03E4A56"), QStringLiteral("12345678")};

// Log lines of the run, searched for secrets.
QStringList g_log;
// Installed as the Qt message handler in SetUp. It ignores the type and context and keeps only the
// text, so the logs of a whole run can be searched afterwards.
void keepLog(QtMsgType, const QMessageLogContext &, const QString &text)
{
    g_log << text;
}

} // namespace

// A working directory whose invoices go to local servers playing the authority's test and
// production systems, through the real windows: the register's button, the list window and
// the settings window.
class OnlineReportingTest : public ::testing::Test {
protected:
    TempWorkDir work{false};
    ScriptedDialogs dialogs;
    // Members initialise in declaration order, so work and dialogs must stay above context, which
    // takes both of them.
    AppContext context{work.path(), dialogs};
    MemorySecretStore keyring;
    AuthorityServer server{kUser};
    // Both servers accept kUser, so the same stored credentials work on either system.
    AuthorityServer production{kUser};
    // Holds the handler that keepLog replaced; TearDown puts it back so later tests log normally.
    QtMessageHandler previousHandler = nullptr;
    // The look-up's clock runs `clockOffsetMs` off the real one; its waits only move it on.
    qint64 clockOffsetMs = 0;
    // Each wait the reporter asks for, in milliseconds. Tests clear it before a send and check it
    // is non-empty to prove that a look-up waited.
    QVector<int> waits;

    void SetUp() override
    {
        g_log.clear();
        // The handler goes in before anything else runs, so log lines from starting the servers
        // and opening the database are searched too.
        previousHandler = qInstallMessageHandler(keepLog);
        ASSERT_TRUE(server.start());
        ASSERT_TRUE(production.start());
        server.trustInThisProcess();
        databasefile::openWorkingDatabase(context.db, work.path());
        // The seller's tax number begins with the same eight digits as kUser's. The keyring keys
        // the tests read, such as 12345678/teszt/login, begin with those digits.
        context.db.exec(QStringLiteral(
            "INSERT INTO system (AKTEV, ADOSZAM, TULAJDONOS, TULAJDON1, IRSZAM, VAROS, CIM, r_cimnev, r_jelleg, "
            "r_hazszam) VALUES ('2024', '12345678-2-13', 'Próba ', 'Kft.', '1011', 'Budapest', 'Fő utca 1.', 'Fő', "
            "'utca', '1')"));
        // Runs after the seller row is inserted; later credential look-ups pass context.settings.
        context.settings = settingsrow::prepare(context.db);
        // Customer 00001 is the buyer that invoice() writes into every invoice header as AVKOD.
        context.db.exec(QStringLiteral(
            "INSERT INTO ugyfelek (KOD, NEV1, ADOSZAM, IRSZAM, VAROS, r_cimnev, r_jelleg, r_hazszam) VALUES "
            "('00001', 'Vevő Bt.', '87654321-1-41', '6720', 'Szeged', 'Kárász', 'utca', '5')"));
        installDefaultTemplates(work.path());
        // Prints triggered through BitBtn5 go to a PDF in the working directory.
        context.printer.setOutputFile(work.file(QStringLiteral("nyomtatas.pdf")));

        online::Settings settings;
        settings.testUrl = server.baseUrl().toString();
        settings.productionUrl = production.baseUrl().toString();
        // A two-second timeout keeps the server-down test short.
        settings.timeoutSeconds = 2;
        // The reporting start; an invoice dated 2023-12-20 falls before it and is refused as too
        // early.
        settings.reportFrom = QDate(2024, 1, 1);
        // production is left at its default here, so sends go to the test server until useSystem
        // switches it; the settings window then shows the test system.
        online::saveSettings(context.db, settings);
        context.secrets = &keyring;
        // Credentials are stored for both systems, so either can sign in. Tests that need an empty
        // keyring clear it themselves.
        for (System system : {System::Test, System::Production})
            online::storeCredentials(keyring, kUser.taxNumber, system, kUser);
        // Installed last, once settings and secrets are in place.
        online::installReporting(context);
    }

    void TearDown() override { qInstallMessageHandler(previousHandler); }

    // Reads, changes and saves the whole settings row, so the URLs, timeout and reporting start
    // survive a switch of system.
    void useSystem(System system)
    {
        online::Settings settings = online::loadSettings(context.db);
        settings.production = system == System::Production;
        online::saveSettings(context.db, settings);
    }

    // A reporter whose look-up waits on the test's clock.
    void prepare(online::OnlineReporter &reporter)
    {
        reporter.setPolling(1, 0);
        // The reporter's clock is real UTC time shifted by clockOffsetMs, so a case can put our
        // clock ahead of or behind the authority's.
        reporter.setClock([this] { return QDateTime::currentDateTimeUtc().addMSecs(clockOffsetMs); });
        // The wait never sleeps. It records the request, moves the clock on by the same amount and
        // returns true. A 3000 ms wait therefore adds 3000 to clockOffsetMs, and the next clock
        // reading is three seconds later.
        reporter.setWait([this](int milliseconds) {
            waits << milliseconds;
            clockOffsetMs += milliseconds;
            return true;
        });
    }

    enum class Issue { Final, Draft };
    // A domestic invoice of one line, final (printed) unless a draft is asked for; a storno
    // carries the reversed invoice's number.
    void invoice(const QString &kod, const QString &storno = {}, double quantity = 2, Issue issue = Issue::Final,
                 const QString &date = QStringLiteral("2024-03-05"))
    {
        // The same midnight timestamp, for example "2024-03-05 00:00:00", serves as both issue
        // date and fulfilment date.
        const QString day = date + QStringLiteral(" 00:00:00");
        // The total is quantity × 127, matching one line at 100 plus 27% VAT: quantity 2 gives
        // 254, and a storno with -2 gives -254. Final invoices get POTL_FT 1 and LEZARVA 'L';
        // drafts get 0 and an empty mark. kod_hosszu holds the number as printed.
        context.db.exec(QStringLiteral(
                            "INSERT INTO mszkifej (KOD, kod_hosszu, DATUM, TELJ_DAT, FIZ_HAT, FIZMOD, STORNO, AVKOD, "
                            "AVNEV1, MINDOSSZESEN, POTL_FT, LEZARVA) VALUES (?, ?, ?, ?, "
                            "'2024-03-20 00:00:00', 'Átutalás', ?, '00001', 'Vevő Bt.', ?, ?, ?)"),
                        {kod, printed(kod), day, day, storno, quantity * 127, issue == Issue::Final ? 1 : 0,
                         issue == Issue::Final ? QStringLiteral("L") : QString()});
        // The single line carries the invoice's quantity, so a storno's negative quantity also
        // shows in its line.
        context.db.exec(QStringLiteral("INSERT INTO mktet (KOD, NEV, KESZLET, MEGYSEG, EGYSEGAR, AFA) "
                                       "VALUES (?, 'Csavar', ?, 'db', 100, 27)"),
                        {kod, quantity});
    }

    // The number the authority sees and counts in timesSent; "2024-00001" becomes
    // "2024-00001/BSZ".
    static QString printed(const QString &kod) { return kod + QStringLiteral("/BSZ"); }

    // status() passes no system. record() reads the given system's row, the test system unless
    // told otherwise.
    Status status(const QString &kod) { return onlinestate::statusOf(context.db, {QStringLiteral("mszkifej"), kod}); }
    onlinestate::Record record(const QString &kod, System system = System::Test)
    {
        return onlinestate::recordOf(context.db, system, {QStringLiteral("mszkifej"), kod});
    }
    online::OnlineReporter::Outcome send(online::OnlineReporter &reporter, const QString &kod)
    {
        return reporter.send({QStringLiteral("mszkifej"), kod});
    }

    std::unique_ptr<Tonline_lista> openList()
    {
        // The list's own reporter is prepared before the window can send anything.
        auto list = std::make_unique<Tonline_lista>(context);
        prepare(list->reporter());
        return list;
    }

    // Chooses the invoice in the list window and presses "Beküldés".
    void sendFromList(Tonline_lista &list, const QString &kod)
    {
        // Scans every row and selects the matching one. The assertion below only returns from this
        // helper, so a missing invoice is reported without clicking the button.
        for (int row = 0; row < list.grid->rowCount(); ++row)
            if (list.grid->item(row, 0)->text() == kod)
                list.grid->setCurrentCell(row, 0);
        ASSERT_EQ(list.grid->item(list.grid->currentRow(), 0)->text(), kod);
        list.BitBtnKuldes->click();
    }

    // Gives an empty string when no message was shown, so the contains checks fail instead of
    // reading past an empty list.
    QString lastMessage() const { return dialogs.messages.isEmpty() ? QString() : dialogs.messages.last(); }
};

TEST_F(OnlineReportingTest, ThreeInvoicesSentFromTheListAndFollowedToDone)
{
    for (const char *kod : {"2024-00001", "2024-00002", "2024-00003"})
        invoice(QLatin1String(kod));
    // The server reports done only after two status polls, so the sends from the list end while
    // the invoices are still being processed.
    server.setDoneAfterPolls(2);
    auto list = openList();
    ASSERT_EQ(list->grid->rowCount(), 3);
    // Column 4 holds the state text; nothing has been sent yet.
    EXPECT_EQ(list->grid->item(0, 4)->text(), QStringLiteral("nincs beküldve"));

    for (const char *kod : {"2024-00001", "2024-00002", "2024-00003"})
        sendFromList(*list, QLatin1String(kod));
    // The middle invoice may be caught either as received or as processing, and either one counts
    // as still under way.
    const Status underWay = status(QStringLiteral("2024-00002"));
    EXPECT_TRUE(underWay == Status::Received || underWay == Status::Processing) << lastMessage().toStdString();
    EXPECT_TRUE(lastMessage().contains(QStringLiteral("még feldolgozza"))) << lastMessage().toStdString();

    // The refresh polls again, which is enough for the server to finish all three invoices.
    list->BitBtnFrissites->click();
    for (const char *kod : {"2024-00001", "2024-00002", "2024-00003"}) {
        EXPECT_EQ(status(QLatin1String(kod)), Status::Done) << kod;
        EXPECT_EQ(server.timesSent(printed(QLatin1String(kod))), 1) << kod;
    }
    // Invoices that are done leave the list.
    EXPECT_EQ(list->grid->rowCount(), 0);   // nothing left to do
    // The server collects every request that broke its rules; an empty list means all traffic was
    // valid.
    EXPECT_TRUE(server.violations().isEmpty()) << server.violations().join(QLatin1Char('\n')).toStdString();
}

TEST_F(OnlineReportingTest, RegisterSendsTheCurrentInvoiceAndShowsItsState)
{
    invoice(QStringLiteral("2024-00001"));
    Teladasok reg(context, {});
    reg.openTables();
    // BitBtn8 only has to be visible relative to the register window, which itself is never shown.
    ASSERT_TRUE(reg.BitBtn8->isVisibleTo(&reg));
    EXPECT_EQ(reg.BitBtn8->text(), QStringLiteral("Beküldés a NAV-nak"));
    // The state column stays empty until something has been sent on the current system.
    EXPECT_EQ(reg.Table1.text(QStringLiteral("nav_allapot")), QString());

    reg.BitBtn8->click();
    EXPECT_EQ(status(QStringLiteral("2024-00001")), Status::Done) << lastMessage().toStdString();
    EXPECT_TRUE(lastMessage().contains(QStringLiteral("befogadta"))) << lastMessage().toStdString();
    EXPECT_EQ(reg.Table1.text(QStringLiteral("nav_allapot")), QStringLiteral("kész"));
}

TEST_F(OnlineReportingTest, FirstPrintSendsWhereTheSettingSaysSo)
{
    // Both invoices are drafts, so the print through BitBtn5 is their first print.
    invoice(QStringLiteral("2024-00001"), {}, 2, Issue::Draft);
    invoice(QStringLiteral("2024-00002"), {}, 2, Issue::Draft);
    Teladasok reg(context, {});
    reg.openTables();
    reg.BitBtn5->click();   // "Számláz" of the last invoice; the setting is off
    EXPECT_EQ(status(QStringLiteral("2024-00002")), Status::NotSent);

    online::Settings settings = online::loadSettings(context.db);
    settings.sendOnFirstPrint = true;
    online::saveSettings(context.db, settings);
    // 2024-00002 was already printed while the setting was off, so turning the setting on
    // afterwards does not make this reprint send it.
    reg.BitBtn5->click();   // a second print does not send
    EXPECT_EQ(status(QStringLiteral("2024-00002")), Status::NotSent);
    // Moves to the other draft, whose first print happens with the setting on and so sends it.
    reg.Table1.first();
    reg.BitBtn5->click();
    EXPECT_EQ(status(QStringLiteral("2024-00001")), Status::Done) << lastMessage().toStdString();
}

TEST_F(OnlineReportingTest, AbortedInvoiceShowsTheAuthoritysMessageInWordsToActOn)
{
    invoice(QStringLiteral("2024-00001"));
    // The server will abort this invoice with the given code and text, which the program must turn
    // into readable words.
    server.abortInvoice(printed(QStringLiteral("2024-00001")), QStringLiteral("INCORRECT_CITY_ZIP_CODE"),
                        QStringLiteral("The city does not match the zip code"));
    auto list = openList();
    sendFromList(*list, QStringLiteral("2024-00001"));
    EXPECT_EQ(status(QStringLiteral("2024-00001")), Status::Aborted);
    EXPECT_TRUE(lastMessage().startsWith(QStringLiteral("A NAV elutasította"))) << lastMessage().toStdString();
    // The expected wording is built with the same function the program uses, so the test checks
    // that it is shown without fixing its text.
    const QString words = online::describeAuthorityMessage(QStringLiteral("INCORRECT_CITY_ZIP_CODE"),
                                                           QStringLiteral("The city does not match the zip code"));
    EXPECT_TRUE(lastMessage().contains(words)) << lastMessage().toStdString();
    EXPECT_EQ(list->grid->item(list->grid->currentRow(), 4)->text(), QStringLiteral("elutasítva"));
    // The step log under the grid records the abort as well as the state column.
    EXPECT_TRUE(list->mm_lepesek->toPlainText().contains(QStringLiteral("elutasítva")));
}

TEST_F(OnlineReportingTest, ServerDownMarksNothingSentAndALaterSendSucceeds)
{
    invoice(QStringLiteral("2024-00001"));
    // The send cannot reach the server, so it must not be marked as sent or as waiting.
    server.stop();
    auto list = openList();
    sendFromList(*list, QStringLiteral("2024-00001"));
    EXPECT_EQ(status(QStringLiteral("2024-00001")), Status::NotSent);
    EXPECT_TRUE(lastMessage().contains(QStringLiteral("nincs beküldve"))) << lastMessage().toStdString();

    ASSERT_TRUE(server.start());
    sendFromList(*list, QStringLiteral("2024-00001"));
    EXPECT_EQ(status(QStringLiteral("2024-00001")), Status::Done) << lastMessage().toStdString();
    // The failed attempt did not count, so the server holds the invoice exactly once.
    EXPECT_EQ(server.timesSent(printed(QStringLiteral("2024-00001"))), 1);
}

TEST_F(OnlineReportingTest, LostAnswerIsAskedAfterAndNeverSentTwice)
{
    invoice(QStringLiteral("2024-00001"));
    // The server accepts the invoice but gives no answer, so the program cannot tell whether it
    // arrived.
    server.setFailure(AuthorityServer::Failure::SwallowManageInvoice);
    auto list = openList();
    sendFromList(*list, QStringLiteral("2024-00001"));
    // Left waiting rather than not sent, so the next attempt asks first instead of posting again.
    EXPECT_EQ(status(QStringLiteral("2024-00001")), Status::Sending);
    EXPECT_TRUE(lastMessage().contains(QStringLiteral("nem megy be kétszer"))) << lastMessage().toStdString();

    server.setFailure(AuthorityServer::Failure::None);
    // The second click looks the invoice up, finds it and ends it done; timesSent stays 1.
    sendFromList(*list, QStringLiteral("2024-00001"));
    EXPECT_EQ(status(QStringLiteral("2024-00001")), Status::Done) << lastMessage().toStdString();
    EXPECT_EQ(server.timesSent(printed(QStringLiteral("2024-00001"))), 1);
}

TEST_F(OnlineReportingTest, StornoGoesOnlyAfterItsOriginal)
{
    invoice(QStringLiteral("2024-00001"));
    // 2024-00002 reverses 2024-00001 with a negative quantity.
    invoice(QStringLiteral("2024-00002"), QStringLiteral("2024-00001"), -2);
    server.abortInvoice(printed(QStringLiteral("2024-00001")), QStringLiteral("INVALID_LINE_AMOUNT"),
                        QStringLiteral("Line amount is wrong"));
    online::OnlineReporter reporter(context);
    prepare(reporter);
    // The storno is asked for first, while its original would be aborted.
    const online::OnlineReporter::Outcome refused = reporter.send({QStringLiteral("mszkifej"), QStringLiteral("2024-00002")});
    // Nothing is posted for the storno, and its state stays not sent.
    EXPECT_EQ(server.timesSent(printed(QStringLiteral("2024-00002"))), 0);
    EXPECT_EQ(status(QStringLiteral("2024-00002")), Status::NotSent);
    EXPECT_TRUE(refused.text.contains(QStringLiteral("csak a(z) 2024-00001 számú számla után"))) << refused.text.toStdString();

    server.abortInvoice(printed(QStringLiteral("2024-00001")), {}, {});   // the data was mended
    // The same call now sends the original and then the storno.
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
    // The third invoice reverses the storno, not the original.
    invoice(QStringLiteral("2024-00003"), QStringLiteral("2024-00002"), 2);
    online::OnlineReporter reporter(context);
    prepare(reporter);
    // Sending only the last one pulls in both earlier invoices, in order.
    const online::OnlineReporter::Outcome sent = reporter.send({QStringLiteral("mszkifej"), QStringLiteral("2024-00003")});
    for (const char *kod : {"2024-00001", "2024-00002", "2024-00003"}) {
        EXPECT_EQ(status(QLatin1String(kod)), Status::Done) << kod << " " << sent.text.toStdString();
        EXPECT_EQ(server.timesSent(printed(QLatin1String(kod))), 1) << kod;
    }
    EXPECT_TRUE(server.violations().isEmpty()) << server.violations().join(QLatin1Char('\n')).toStdString();
}

TEST_F(OnlineReportingTest, SecretsStayInTheKeyringOnly)
{
    // Starts from an empty keyring, so everything found in it afterwards came from the settings
    // window.
    keyring.values.clear();
    invoice(QStringLiteral("2024-00001"));
    {
        Tonline_beallitas window(context);
        window.ed_login->setText(kUser.login);
        window.ed_jelszo->setText(kUser.password);
        window.ed_alairokulcs->setText(kUser.signatureKey);
        window.ed_cserekulcs->setText(kUser.exchangeKey);
        // The connection test stores the four values only after the server has accepted them.
        window.BitBtnProba->click();
        EXPECT_TRUE(lastMessage().contains(QStringLiteral("A kapcsolat rendben"))) << lastMessage().toStdString();
        EXPECT_EQ(keyring.values.value(QStringLiteral("12345678/teszt/password")), kUser.password);
        // After a successful test every box is emptied and its placeholder shows that a value is
        // stored, so no secret stays on screen.
        for (QLineEdit *box : {window.ed_login, window.ed_jelszo, window.ed_alairokulcs, window.ed_cserekulcs}) {
            EXPECT_TRUE(box->text().isEmpty());
            EXPECT_TRUE(box->placeholderText().startsWith(QStringLiteral("tárolva")));
        }
    }
    // The server now expects a different signature key, so the next send is refused. Its message
    // is searched below along with everything else.
    server.setSignatureKey(QStringLiteral("another-signature-key-0123456789"));
    auto list = openList();
    sendFromList(*list, QStringLiteral("2024-00001"));   // refused signature: its message, no secret
    server.setSignatureKey(kUser.signatureKey);
    sendFromList(*list, QStringLiteral("2024-00001"));
    ASSERT_EQ(status(QStringLiteral("2024-00001")), Status::Done);
    // The database is closed before the files are read, so the search reads its file after the
    // connection is done with it.
    context.db.close();

    // The text to search: every dialog message, every log line, then every file under the working
    // directory.
    QStringList searched{dialogs.messages.join(QLatin1Char('\n')), g_log.join(QLatin1Char('\n'))};
    QDirIterator files(work.path(), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Latin-1 maps each byte to one character, so any file can be read as text, and the ASCII
        // secrets would show up in it unchanged.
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
    // One sent invoice and one aborted invoice give the list both kinds of row to show.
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

// Every way an answer gets lost, and an invoice the authority got from its web form: each ends
// with the authority holding the invoice once and the program showing it done under the
// authority's transaction id. The look-up waits (on the test's clock) until the authority has
// surely saved the send.
TEST_F(OnlineReportingTest, LostAnswersEndWithTheInvoiceOnceAndDone)
{
    using Fault = AuthorityServer::NextManageInvoice;
    // One way an answer gets lost. looksUp is false only for the web-form case, which the first
    // send already finds.
    struct Case {
        const char *what;
        Fault fault;
        // Negative values put our clock behind the authority's.
        qint64 clockAtSend;   // our clock off the authority's when sending, ms
        bool looksUp;         // the send ends waiting and a look-up follows
    };
    constexpr qint64 kMinute = 60 * 1000;
    // 86,400,000 ms.
    constexpr qint64 kDay = 24 * 60 * kMinute;
    const Case cases[] = {
        {"answer dropped after acceptance", Fault::Drop, 0, true},
        {"REQUEST_ID_NOT_UNIQUE on a re-post", Fault::RefuseAsRepeated, 0, true},
        {"gateway error after acceptance", Fault::GatewayError, 0, true},
        {"clock two minutes ahead", Fault::Swallow, 2 * kMinute, true},
        {"clock two minutes behind", Fault::Swallow, -2 * kMinute, true},
        {"a send waiting for 40 days", Fault::Swallow, -40 * kDay, true},
        {"held from the web form", Fault::Answer, 0, false},
    };
    online::OnlineReporter reporter(context);
    prepare(reporter);
    int number = 0;
    for (const Case &c : cases) {
        // Numbers the invoices in turn: case 1 gives 2024-00001.
        const QString kod = QStringLiteral("2024-%1").arg(++number, 5, 10, QLatin1Char('0'));
        SCOPED_TRACE(c.what);
        invoice(kod);
        // The chosen fault applies to the next invoice post only. In the web-form case the server
        // already holds the invoice, so nothing is posted.
        if (c.looksUp)
            server.setNextManageInvoice(c.fault);
        else
            server.addWebFormInvoice(printed(kod));
        // Sets our clock's offset for this case's send; prepare's waits then move it further.
        clockOffsetMs = c.clockAtSend;
        waits.clear();
        const online::OnlineReporter::Outcome first = send(reporter, kod);
        if (c.looksUp) {
            EXPECT_EQ(first.status, Status::Sending) << first.text.toStdString();
            // Only the 40-day case is below minus one day. Resetting the offset puts our clock 40
            // days after the send, so the look-up asks about a send long past.
            if (c.clockAtSend < -kDay)
                clockOffsetMs = 0;   // 40 days later
            const online::OnlineReporter::Outcome second = send(reporter, kod);
            EXPECT_EQ(second.status, Status::Done) << second.text.toStdString();
            // Every case except the 40-day one must have waited for the authority to save the send
            // before looking it up.
            if (c.clockAtSend > -kDay) {
                EXPECT_FALSE(waits.isEmpty());   // for the authority to save the send
            }
        }
        EXPECT_EQ(status(kod), Status::Done);
        EXPECT_EQ(server.timesSent(printed(kod)), 1);
        EXPECT_FALSE(record(kod).transactionId.isEmpty());
        // The stored id is the one the server holds, not one the program made up.
        EXPECT_EQ(record(kod).transactionId, server.heldTransaction(printed(kod)));
    }
    // Each date range the reporter listed spans at most 35 days, that is 3,024,000 seconds.
    for (const auto &[from, to] : server.listedRanges())
        EXPECT_LE(from.secsTo(to), 35 * 24 * 3600);
    EXPECT_TRUE(server.violations().isEmpty()) << server.violations().join(QLatin1Char('\n')).toStdString();
}

// An invoice aborted as a duplicate by the earlier edition (its answer lost, then sent again)
// is asked after, not sent a third time.
TEST_F(OnlineReportingTest, AbortedDuplicateOfAnInvoiceTheAuthorityHoldsEndsDone)
{
    invoice(QStringLiteral("2024-00001"));
    // The server already holds this invoice.
    server.addWebFormInvoice(printed(QStringLiteral("2024-00001")));
    const onlinestate::InvoiceId id{QStringLiteral("mszkifej"), QStringLiteral("2024-00001")};
    // Writes the earlier state directly: an old transaction id and an abort as a duplicate.
    onlinestate::recordTransaction(context.db, System::Test, id, QStringLiteral("REGIAZONOSITO"));
    onlinestate::recordStatus(context.db, System::Test, id, Status::Aborted, QStringLiteral("duplikált számlaszám"));
    online::OnlineReporter reporter(context);
    prepare(reporter);
    // The send asks after the invoice and finds it; it does not post it again.
    EXPECT_EQ(send(reporter, QStringLiteral("2024-00001")).status, Status::Done);
    EXPECT_EQ(server.timesSent(printed(QStringLiteral("2024-00001"))), 1);
    // The old id is replaced by the transaction the server holds.
    EXPECT_EQ(record(QStringLiteral("2024-00001")).transactionId, server.heldTransaction(printed(QStringLiteral("2024-00001"))));
}

// A send refused before processing is not sent, and goes again under the same request id; a
// send whose answer was lost and that the authority never got goes again after the look-up.
TEST_F(OnlineReportingTest, NotSentAndNotFoundGoAgainUnderTheirRequestId)
{
    invoice(QStringLiteral("2024-00001"));
    online::OnlineReporter reporter(context);
    prepare(reporter);
    // The server refuses the next post before processing it, so the invoice is not sent but keeps
    // the request id it was given.
    server.setNextManageInvoice(AuthorityServer::NextManageInvoice::Refuse);
    EXPECT_EQ(send(reporter, QStringLiteral("2024-00001")).status, Status::NotSent);
    const QString requestId = record(QStringLiteral("2024-00001")).requestId;
    EXPECT_FALSE(requestId.isEmpty());

    // The next post reaches nothing and gets no answer, so the state is waiting and the server
    // holds nothing.
    server.setNextManageInvoice(AuthorityServer::NextManageInvoice::Lose);   // nothing arrives, no answer
    EXPECT_EQ(send(reporter, QStringLiteral("2024-00001")).status, Status::Sending);
    EXPECT_EQ(server.timesSent(printed(QStringLiteral("2024-00001"))), 0);
    // The look-up finds nothing, so the invoice goes again, still under the first request id.
    EXPECT_EQ(send(reporter, QStringLiteral("2024-00001")).status, Status::Done);   // looked up, then sent
    EXPECT_EQ(server.timesSent(printed(QStringLiteral("2024-00001"))), 1);
    EXPECT_EQ(record(QStringLiteral("2024-00001")).requestId, requestId);
}

TEST_F(OnlineReportingTest, TestSystemThenProductionEachGetsTheInvoiceOnce)
{
    invoice(QStringLiteral("2024-00001"));
    auto list = openList();
    sendFromList(*list, QStringLiteral("2024-00001"));
    ASSERT_EQ(status(QStringLiteral("2024-00001")), Status::Done) << lastMessage().toStdString();

    // Only the settings change. The test system's state stays, but the state shown is the
    // production one.
    useSystem(System::Production);
    Teladasok reg(context, {});
    reg.openTables();
    EXPECT_EQ(reg.Table1.text(QStringLiteral("nav_allapot")), QString());   // not done on production
    // The list re-reads the settings and its header now names the production system.
    list->reload();
    EXPECT_TRUE(list->lb_idoszak->text().contains(QStringLiteral("ÉLES")));
    ASSERT_EQ(list->grid->rowCount(), 1);
    sendFromList(*list, QStringLiteral("2024-00001"));
    EXPECT_EQ(status(QStringLiteral("2024-00001")), Status::Done) << lastMessage().toStdString();
    EXPECT_EQ(production.timesSent(printed(QStringLiteral("2024-00001"))), 1);
    // The test server was not contacted again.
    EXPECT_EQ(server.timesSent(printed(QStringLiteral("2024-00001"))), 1);
    // Each system gives its own transaction id, and each is stored in its own row.
    EXPECT_NE(record(QStringLiteral("2024-00001"), System::Production).transactionId,
              record(QStringLiteral("2024-00001"), System::Test).transactionId);
}

TEST_F(OnlineReportingTest, DraftIsNotSentSentInvoiceIsNotModifiedItsStornoGoes)
{
    invoice(QStringLiteral("2024-00001"), {}, 2, Issue::Draft);
    Teladasok reg(context, {});
    reg.openTables();
    // Sending a draft is refused with a message, and it stays not sent.
    reg.BitBtn8->click();
    EXPECT_TRUE(lastMessage().contains(QStringLiteral("nem végleges"))) << lastMessage().toStdString();
    EXPECT_EQ(status(QStringLiteral("2024-00001")), Status::NotSent);
    auto list = openList();
    ASSERT_EQ(list->grid->rowCount(), 1);
    // The list shows the draft with its own state text in column 4 and the reason in column 5.
    EXPECT_EQ(list->grid->item(0, 4)->text(), QStringLiteral("piszkozat"));
    EXPECT_TRUE(list->grid->item(0, 5)->text().contains(QStringLiteral("nem végleges")));
    EXPECT_EQ(server.timesSent(printed(QStringLiteral("2024-00001"))), 0);

    // Printing makes the invoice final, so the same button now sends it.
    reg.BitBtn5->click();   // "Számláz": printed, final
    reg.BitBtn8->click();
    ASSERT_EQ(status(QStringLiteral("2024-00001")), Status::Done) << lastMessage().toStdString();
    // Changing an invoice the authority holds is refused with a pointer to a storno. No editor
    // window opens.
    reg.BitBtn2->click();   // "Javítja"
    EXPECT_TRUE(lastMessage().contains(QStringLiteral("sztornó"))) << lastMessage().toStdString();
    EXPECT_TRUE(dialogs.modalWindows.isEmpty());   // no editor opened

    invoice(QStringLiteral("2024-00002"), QStringLiteral("2024-00001"), -2);
    online::OnlineReporter reporter(context);
    prepare(reporter);
    // The storno goes on its own; its original, already done, is not posted again.
    EXPECT_EQ(send(reporter, QStringLiteral("2024-00002")).status, Status::Done);
    EXPECT_EQ(server.timesSent(printed(QStringLiteral("2024-00001"))), 1);
    EXPECT_EQ(server.timesSent(printed(QStringLiteral("2024-00002"))), 1);
}

// Invoices issued before the reporting start, and one marked as reported elsewhere, are not
// sent; their stornos go.
TEST_F(OnlineReportingTest, InvoicesReportedElsewhereAreNotSentTheirStornosGo)
{
    // Dated before the reporting start set in SetUp, and held by the server from its web form.
    invoice(QStringLiteral("2023-00009"), {}, 2, Issue::Final, QStringLiteral("2023-12-20"));
    server.addWebFormInvoice(printed(QStringLiteral("2023-00009")));
    invoice(QStringLiteral("2024-00002"), QStringLiteral("2023-00009"), -2);
    online::OnlineReporter reporter(context);
    prepare(reporter);
    // Sending an invoice from before the start is refused with that reason.
    const online::OnlineReporter::Outcome early = send(reporter, QStringLiteral("2023-00009"));
    EXPECT_TRUE(early.text.contains(QStringLiteral("korábbi, mint a beküldés kezdete"))) << early.text.toStdString();
    // The storno of the early invoice still goes; the count of one for the original comes from the
    // web form.
    EXPECT_EQ(send(reporter, QStringLiteral("2024-00002")).status, Status::Done);
    EXPECT_EQ(server.timesSent(printed(QStringLiteral("2023-00009"))), 1);   // the web form's

    invoice(QStringLiteral("2024-00003"));
    auto list = openList();
    for (int row = 0; row < list->grid->rowCount(); ++row) {
        EXPECT_NE(list->grid->item(row, 0)->text(), QStringLiteral("2023-00009"));   // before the start
        if (list->grid->item(row, 0)->text() == QLatin1String("2024-00003"))
            list->grid->setCurrentCell(row, 0);
    }
    // The next modal dialog is answered by typing a transaction id and accepting.
    dialogs.modalActions.push_back([](QDialog *window) {
        window->findChild<QLineEdit *>(QStringLiteral("ed_tranzakcio"))->setText(QStringLiteral("WEB0001TX"));
        return int(QDialog::Accepted);
    });
    // Marks the selected invoice as reported elsewhere: it is done under the typed id and never
    // posted.
    list->BitBtnMashol->click();
    EXPECT_EQ(status(QStringLiteral("2024-00003")), Status::Done) << lastMessage().toStdString();
    EXPECT_EQ(record(QStringLiteral("2024-00003")).transactionId, QStringLiteral("WEB0001TX"));
    EXPECT_EQ(server.timesSent(printed(QStringLiteral("2024-00003"))), 0);
    invoice(QStringLiteral("2024-00004"), QStringLiteral("2024-00003"), -2);
    // The authority gets the invoice the user reported, so the storno below can refer to it.
    server.addWebFormInvoice(printed(QStringLiteral("2024-00003")));   // where the user reported it
    EXPECT_EQ(send(reporter, QStringLiteral("2024-00004")).status, Status::Done);
    EXPECT_EQ(server.timesSent(printed(QStringLiteral("2024-00003"))), 1);
}

TEST_F(OnlineReportingTest, DeletedTrialInvoicesLeaveNoStateForTheNextOfTheirNumber)
{
    invoice(QStringLiteral("2024-00001"));
    online::OnlineReporter reporter(context);
    prepare(reporter);
    ASSERT_EQ(send(reporter, QStringLiteral("2024-00001")).status, Status::Done);

    // Answers yes to the confirmation that the delete command asks for.
    dialogs.confirmAnswers.push_back(true);
    maintenance::deleteDocumentsCommand(context, nullptr);
    // Deleting the documents also empties both reporting tables, so no state is left behind for a
    // number used again.
    EXPECT_EQ(context.db.scalar(QStringLiteral("SELECT COUNT(*) FROM nav_bekuldes")).toInt(), 0);
    EXPECT_EQ(context.db.scalar(QStringLiteral("SELECT COUNT(*) FROM nav_bekuldes_naplo")).toInt(), 0);

    // Same number, new contents (quantity 5); it starts as not sent.
    invoice(QStringLiteral("2024-00001"), {}, 5);   // the first real invoice
    EXPECT_EQ(status(QStringLiteral("2024-00001")), Status::NotSent);
    useSystem(System::Production);
    EXPECT_EQ(send(reporter, QStringLiteral("2024-00001")).status, Status::Done);
    EXPECT_EQ(production.timesSent(printed(QStringLiteral("2024-00001"))), 1);
}

// Two working directories of two companies keep their technical users apart; a wrong entry
// tried in the settings window never replaces a working one.
TEST_F(OnlineReportingTest, SecretsArePerCompanyAndSystemAndStoredOnlyOnceAccepted)
{
    keyring.values.clear();
    // A second company with its own user, server, working directory and tax number, sharing this
    // fixture's keyring and dialogs.
    const online::Credentials other{QStringLiteral("masikceg02"), QStringLiteral("Masik-Jelszo-22"),
                                    QStringLiteral("ab-1234-masik-alairokulcs-5678XY"),
                                    QStringLiteral("0123456789ABCDEF"), QStringLiteral("87654321")};
    AuthorityServer otherServer(other);
    ASSERT_TRUE(otherServer.start());
    TempWorkDir otherWork(false);
    AppContext otherContext(otherWork.path(), dialogs);
    databasefile::openWorkingDatabase(otherContext.db, otherWork.path());
    otherContext.db.exec(QStringLiteral("INSERT INTO system (AKTEV, ADOSZAM) VALUES ('2024', '87654321-2-41')"));
    otherContext.settings = settingsrow::prepare(otherContext.db);
    online::Settings otherSettings;
    otherSettings.testUrl = otherServer.baseUrl().toString();
    online::saveSettings(otherContext.db, otherSettings);
    otherContext.secrets = &keyring;

    // Fills the settings window of the given company, runs the connection test and returns the
    // message it showed.
    const auto tryUser = [this](AppContext &where, const online::Credentials &user) {
        Tonline_beallitas window(where);
        window.ed_login->setText(user.login);
        window.ed_jelszo->setText(user.password);
        window.ed_alairokulcs->setText(user.signatureKey);
        window.ed_cserekulcs->setText(user.exchangeKey);
        window.BitBtnProba->click();
        return lastMessage();
    };
    EXPECT_TRUE(tryUser(context, kUser).contains(QStringLiteral("A kapcsolat rendben")));
    EXPECT_TRUE(tryUser(otherContext, other).contains(QStringLiteral("A kapcsolat rendben")));
    EXPECT_EQ(keyring.values.value(QStringLiteral("12345678/teszt/login")), kUser.login);
    EXPECT_EQ(keyring.values.value(QStringLiteral("87654321/teszt/login")), other.login);
    // Four values for each company, all under the test system, because the keyring was cleared
    // above.
    EXPECT_EQ(keyring.values.size(), 8);
    EXPECT_EQ(online::loadCredentials(keyring, context.settings, System::Test).password, kUser.password);
    EXPECT_EQ(online::loadCredentials(keyring, otherContext.settings, System::Test).password, other.password);
    // Production was never stored after the clear, so loading it throws UserError.
    EXPECT_THROW(online::loadCredentials(keyring, context.settings, System::Production), UserError);

    online::Credentials wrong = kUser;
    wrong.password = QStringLiteral("elgepelt-jelszo");
    // The connection test with the wrong password fails, and the working password stays stored.
    EXPECT_FALSE(tryUser(context, wrong).contains(QStringLiteral("A kapcsolat rendben")));
    EXPECT_EQ(keyring.values.value(QStringLiteral("12345678/teszt/password")), kUser.password);

    // The authority's new signature key is accepted, and replaces the stored one when the user says so.
    server.setSignatureKey(QStringLiteral("uj-alairokulcs-0123456789abcdefg"));
    online::Credentials renewed = kUser;
    renewed.signatureKey = QStringLiteral("uj-alairokulcs-0123456789abcdefg");
    // The first try is answered no to the question about replacing the key, so the stored key
    // stays.
    dialogs.confirmAnswers = {false};
    tryUser(context, renewed);
    EXPECT_EQ(dialogs.questions.size(), 1);
    EXPECT_EQ(keyring.values.value(QStringLiteral("12345678/teszt/signatureKey")), kUser.signatureKey);
    // Answering yes stores the renewed key after the server has accepted it.
    dialogs.confirmAnswers = {true};
    EXPECT_TRUE(tryUser(context, renewed).contains(QStringLiteral("A kapcsolat rendben")));
    EXPECT_EQ(keyring.values.value(QStringLiteral("12345678/teszt/signatureKey")), renewed.signatureKey);
}

TEST_F(OnlineReportingTest, SettingsWindowShowsTheSystemInUsePlainly)
{
    Tonline_beallitas window(context);
    EXPECT_TRUE(window.lb_rendszer->text().contains(QStringLiteral("TESZT")));
    // The label follows the radio button at once, before anything is saved.
    window.rb_eles->setChecked(true);
    EXPECT_TRUE(window.lb_rendszer->text().contains(QStringLiteral("ÉLES")));
}

// The earlier edition's keyring slot, shared by every company, goes to the first seller that
// uses it; its single state per invoice stays with the system chosen.
TEST_F(OnlineReportingTest, EarlierEditionsSlotAndStateAreTakenOver)
{
    // Only the shared, unprefixed slots are filled.
    keyring.values = {{online::secretkey::login, kUser.login},
                      {online::secretkey::password, kUser.password},
                      {online::secretkey::signatureKey, kUser.signatureKey},
                      {online::secretkey::exchangeKey, kUser.exchangeKey}};
    // The first load moves the values to keys prefixed with this seller's tax number and system,
    // and removes the shared ones.
    EXPECT_EQ(online::loadCredentials(keyring, context.settings, System::Test).login, kUser.login);
    EXPECT_FALSE(keyring.values.contains(online::secretkey::login));
    EXPECT_EQ(keyring.values.value(QStringLiteral("12345678/teszt/login")), kUser.login);

    // Rebuilds both reporting tables in the earlier layout, which has no system column, with one
    // invoice done, and selects production.
    context.db.execScript(QStringLiteral(
        "DROP TABLE nav_bekuldes; DROP TABLE nav_bekuldes_naplo;"
        "CREATE TABLE nav_bekuldes (fejtabla TEXT NOT NULL, szamlaszam TEXT NOT NULL, allapot TEXT NOT NULL,"
        " keres_azon TEXT, tranzakcio TEXT, uzenet TEXT, bekuldve TEXT, valtozott TEXT, id INTEGER PRIMARY KEY,"
        " UNIQUE (fejtabla, szamlaszam));"
        "CREATE TABLE nav_bekuldes_naplo (fejtabla TEXT NOT NULL, szamlaszam TEXT NOT NULL, ido TEXT NOT NULL,"
        " allapot TEXT NOT NULL, uzenet TEXT, id INTEGER PRIMARY KEY);"
        "INSERT INTO nav_bekuldes (fejtabla, szamlaszam, allapot, tranzakcio) VALUES ('mszkifej', '2024-00001', 'DONE', 'T1');"
        "INSERT INTO nav_bekuldes_naplo (fejtabla, szamlaszam, ido, allapot) VALUES ('mszkifej', '2024-00001', "
        "'2024-03-05T10:00:00.000Z', 'DONE');"
        "UPDATE nav_beallitas SET eles = 1;"));
    // Converting the tables assigns the old rows to the system chosen in the settings, which here
    // is production.
    databasefile::ensureReportingTables(context.db);
    EXPECT_EQ(record(QStringLiteral("2024-00001"), System::Production).status, Status::Done);
    EXPECT_EQ(record(QStringLiteral("2024-00001"), System::Test).status, Status::NotSent);
    // The single logged step moves over with it.
    EXPECT_EQ(onlinestate::steps(context.db, System::Production, {QStringLiteral("mszkifej"), QStringLiteral("2024-00001")}).size(), 1);
}
