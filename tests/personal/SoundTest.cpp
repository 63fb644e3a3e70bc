/*
 * Tests sound checking and playback: waveProblem's diagnosis of WAV bytes, SoundPlayer on good,
 * damaged, missing and blank names, and the Tfhang window's test button, sound switch and
 * file-name box. The window tests share SoundWindowTest. It stores a system row with sound off and
 * two hang rows pointing at a good and a truncated WAV file in the working directory. It also sets
 * context.settings.KELLSOUND to false.
 */
#include "support/SettingsFixture.h"

#include "platform/DbControls.h"
#include "platform/SoundPlayer.h"
#include "personal/Tfhang.h"
#include "support/WaveFiles.h"

#include <QBuffer>
#include <QTest>

TEST(WaveCheck, FindsWhatKeepsAFileFromPlaying)
{
    using wavefiles::Tone;
    const QByteArray good = wavefiles::tone();
    QByteArray dataFirst = good;
    dataFirst.replace("fmt ", "xxxx"); // the format chunk is skipped as unknown: no format before the data
    struct Case {
        const char *name;
        QByteArray bytes;
        const char *problem; // part of the reason; empty: playable
    };
    // Each expected problem is matched as a substring of the returned reason. "header only" keeps
    // 36 bytes: the 44-byte minimal header minus the 8-byte data chunk header, so it ends after
    // the format chunk.
    const Case cases[] = {
        {"a short tone", good, ""},
        {"stereo, float samples", wavefiles::tone(Tone{3, 2}), ""},
        {"an odd-sized chunk before the samples", wavefiles::tone(Tone{1, 1, 8000, 800, "INFOx"}), ""},
        {"empty file", {}, "nem WAVE"},
        {"text", "Ez nem hangfájl, csak szöveg egy .wav névvel.", "nem WAVE"},
        {"header only", good.left(44 - 8), "nincsenek benne hangminták"},
        {"samples cut short", wavefiles::tone(Tone{1, 1, 8000, 800, {}, 700}), "hiányzik"},
        {"no samples", wavefiles::tone(Tone{1, 1, 8000, 0}), "nincsenek benne hangminták"},
        {"compressed samples", wavefiles::tone(Tone{2}), "tömörített"},
        {"no channels", wavefiles::tone(Tone{1, 0}), "hibás formátum"},
        {"no format chunk", dataFirst, "formátumleírás előtt"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bytes = c.bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        const QString problem = waveProblem(buffer);
        // An empty expected text marks a playable file, so the reason must then be empty as well.
        if (*c.problem == 0)
            EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
        else
            EXPECT_TRUE(problem.contains(QString::fromUtf8(c.problem))) << problem.toStdString();
    }
}

TEST_F(SettingsFixture, PlayerPlaysGoodFilesAndRefusesDamagedOnes)
{
    wavefiles::write(work.file(QStringLiteral("jo.wav")), wavefiles::tone());
    wavefiles::write(work.file(QStringLiteral("rossz.wav")), wavefiles::tone({1, 1, 8000, 800, {}, 700}));
    wavefiles::write(work.file(QStringLiteral("szoveg.wav")), "nem hang");
    SoundPlayer player(work.path());
    struct Case {
        const char *name;
        bool plays;
    };
    // Blanks around a name are ignored. A damaged file, a text file, a missing file and an empty
    // name each make play return false and leave lastError non-empty.
    const Case cases[] = {{"jo.wav", true},        {"  jo.wav  ", true},  {"rossz.wav", false},
                          {"szoveg.wav", false},   {"nincs.wav", false},  {"", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(player.play(QString::fromUtf8(c.name)), c.plays) << player.lastError().toStdString();
        if (c.plays) {
            EXPECT_TRUE(player.isPlaying());
        }
        EXPECT_EQ(player.lastError().isEmpty(), c.plays);
    }
    EXPECT_TRUE(player.play(work.file(QStringLiteral("jo.wav")))) << "an absolute name";
}

namespace {

class SoundWindowTest : public SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        // The switch is off both in the table and in memory. The trailing blanks in 'jo.wav   '
        // are shown in the edit box, yet the file still plays.
        context.db.exec(QStringLiteral("INSERT INTO system (AKTEV, KELLSOUND) VALUES ('2016', 'N')"));
        context.db.exec(QStringLiteral("INSERT INTO hang (KOD, NEV, HANGFILE) VALUES "
                                       "('udv', 'Indításkor', 'jo.wav   '), ('nincs', 'Sikertelen keresés', 'rossz.wav')"));
        wavefiles::write(work.file(QStringLiteral("jo.wav")), wavefiles::tone());
        wavefiles::write(work.file(QStringLiteral("rossz.wav")), wavefiles::tone({1, 1, 8000, 800, {}, 700}));
        context.settings.KELLSOUND = false;
    }

    QString stored(const QString &sql) { return context.db.scalar(sql).toString(); }
};

} // namespace

TEST_F(SoundWindowTest, SoundTestPlaysWhateverTheSwitchSays)
{
    Tfhang window(context);
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Hangeffektusok beálítása"));
    EXPECT_EQ(window.DBEdit3->text(), QStringLiteral("jo.wav   "));
    // The test button plays even though the switch is off.
    window.hangproba->click();
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join('|').toStdString();
    EXPECT_TRUE(context.sound.isPlaying());

    // The second row points at the truncated file, so the test button now reports exactly one
    // error message.
    window.dbsound.next();
    window.hangproba->click();
    EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("Hiba a hangfile lejátszsaásakor.")});
}

TEST_F(SoundWindowTest, SwitchIsSavedForTheNextStartAndEditsAreKept)
{
    Tfhang window(context);
    window.show();
    // Clicking the switch and the navigator stores 'Y', while the value read at start-up stays
    // false until the next start.
    window.kellsound->click();
    window.DBNavigator1->click();
    EXPECT_EQ(stored(QStringLiteral("SELECT KELLSOUND FROM system")), QStringLiteral("Y"));
    EXPECT_FALSE(context.settings.KELLSOUND) << "the value held since start-up stays";

    // a file name typed into the box is stored when the window closes
    window.dbsound.next();
    window.DBEdit3->setFocus();
    // The old name is selected first so that the typed text replaces it instead of adding to it.
    window.DBEdit3->selectAll();
    QTest::keyClicks(window.DBEdit3, QStringLiteral("hiba.wav"));
    window.kilepes->click();
    EXPECT_EQ(stored(QStringLiteral("SELECT HANGFILE FROM hang WHERE KOD = 'nincs'")), QStringLiteral("hiba.wav"));
}
