/*
 * Tests the colour settings in two ways: colourset's conversion between QColor and the stored
 * colour texts in both directions, and the Tszinbeallitas window's defaults, save, colour-chooser
 * and exit buttons, checked against the szinek table and context.colours. ColoursTest reads back
 * the nine SZIN columns of every stored row. A table left with more than one row therefore shows
 * up as a longer list. kDefaultTexts holds the nine texts that fromTexts must turn into
 * colourset::defaults().
 */
#include "support/SettingsFixture.h"

#include "personal/ColourSet.h"
#include "personal/Tszinbeallitas.h"

namespace {

class ColoursTest : public SettingsFixture {
protected:
    // Rows are flattened in order, so two stored rows give 18 texts and equality with a nine-text
    // list fails.
    QStringList storedRow()
    {
        QStringList texts;
        Statement select = context.db.prepare(
            QStringLiteral("SELECT SZIN01, SZIN02, SZIN03, SZIN04, SZIN05, SZIN06, SZIN07, SZIN08, SZIN09 FROM szinek"));
        while (select.step()) {
            for (int i = 0; i < colourset::kColourCount; ++i)
                texts << select.columnText(i);
        }
        return texts;
    }
};

const QStringList kDefaultTexts = {"$00815E3D", "$0094683E", "clSilver", "clWhite", "clBlack",
                                   "$00CFCFCF", "clWhite",   "clBlack",  "clBlue"};

} // namespace

TEST(ColourTexts, BothWays)
{
    struct Case {
        QColor colour;
        const char *text;
    };
    // These cases must convert exactly both ways. The hex form is "$00" followed by blue, green
    // and red, so QColor(1, 2, 3) is written "$00030201".
    const Case written[] = {
        {QColor(0, 0, 0), "clBlack"},           {QColor(255, 255, 255), "clWhite"},
        {QColor(0xC0, 0xC0, 0xC0), "clSilver"}, {QColor(0, 0, 255), "clBlue"},
        {QColor(0x3D, 0x5E, 0x81), "$00815E3D"}, {QColor(1, 2, 3), "$00030201"},
    };
    for (const Case &c : written) {
        EXPECT_EQ(colourset::toText(c.colour), QLatin1String(c.text));
        EXPECT_EQ(colourset::fromText(QLatin1String(c.text)), c.colour) << c.text;
    }

    // These forms are only read, never written. Case and surrounding blanks are ignored, and hex
    // without the leading 00 is accepted. A plain decimal is read as BGR, so 255 is red and
    // 16711680 (0xFF0000) is blue. 8478269 is 0x815E3D, the same colour as "$00815E3D".
    const Case read[] = {
        {QColor(255, 0, 0), "clred"},         {QColor(255, 0, 0), " clRed "},
        {QColor(0, 0, 255), "$00FF0000"},      {QColor(0, 0, 255), "$ff0000"},
        {QColor(255, 0, 0), "255"},            {QColor(0, 0, 255), "16711680"},
        {QColor(0x3D, 0x5E, 0x81), "8478269"},
    };
    for (const Case &c : read)
        EXPECT_EQ(colourset::fromText(QLatin1String(c.text)), c.colour) << c.text;

    // Each of these gives no value: empty text, a non-Latin name, a bare "$", bad hex digits,
    // trailing letters, a negative number and an unknown cl name.
    for (const char *text : {"", "kék", "$", "$GG0000", "12abc", "-1", "clKek"})
        EXPECT_FALSE(colourset::fromText(QString::fromUtf8(text)).has_value()) << text;
    EXPECT_EQ(colourset::fromTexts(kDefaultTexts).colours, colourset::defaults());
}

TEST_F(ColoursTest, DefaultsButtonLeavesExactlyOneRow)
{
    // Two rows are stored beforehand to show that the defaults button leaves a single row instead
    // of adding one.
    context.db.exec(QStringLiteral("INSERT INTO szinek (SZIN01) VALUES ('clRed'), ('clLime')"));
    context.colours = QVector<QColor>(colourset::kColourCount, Qt::red);
    Tszinbeallitas window(context);
    window.show();
    window.alapertelmezes->click();
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_EQ(count(QStringLiteral("szinek")), 1);
    EXPECT_EQ(storedRow(), kDefaultTexts);
    EXPECT_EQ(context.colours, colourset::defaults());
}

TEST_F(ColoursTest, SaveChecksAllNineBeforeChangingAnything)
{
    context.db.exec(QStringLiteral("INSERT INTO szinek (SZIN01, SZIN02) VALUES ('clRed', 'clLime')"));
    context.colours = colourset::defaults();
    Tszinbeallitas window(context);
    window.show();
    EXPECT_EQ(window.boxes.at(3)->text(), QStringLiteral("clWhite")) << "the boxes show the colours in memory";

    window.boxes[0]->setText(QStringLiteral("clNavy"));
    // Only the fifth box is invalid. The message must name that box's label and the rejected text.
    window.boxes[4]->setText(QStringLiteral("sötétkék"));
    window.mentes->click();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages.first().contains(QStringLiteral("Adatbeviteli panel / Betű"))) << dialogs.messages.first().toStdString();
    EXPECT_TRUE(dialogs.messages.first().contains(QStringLiteral("sötétkék")));
    EXPECT_TRUE(window.isVisible()) << "the window stays open";
    EXPECT_EQ(context.colours, colourset::defaults()) << "not even the colours before the bad one change";
    EXPECT_EQ(storedRow().mid(0, 2), (QStringList{"clRed", "clLime"}));

    // Once both boxes are valid, the texts are stored in their named form where one exists.
    // "$00800000" becomes clNavy and "255" becomes clRed, while the memory copy holds QColor(0, 0,
    // 0x80) for box 0.
    window.boxes[4]->setText(QStringLiteral("$00800000"));
    window.boxes[8]->setText(QStringLiteral("255"));
    window.mentes->click();
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_EQ(count(QStringLiteral("szinek")), 1);
    QStringList expected = kDefaultTexts;
    expected[0] = QStringLiteral("clNavy");
    expected[4] = QStringLiteral("clNavy");
    expected[8] = QStringLiteral("clRed");
    EXPECT_EQ(storedRow(), expected);
    EXPECT_EQ(context.colours.at(0), QColor(0, 0, 0x80));
    EXPECT_EQ(context.colours.at(8), QColor(255, 0, 0));
}

TEST_F(ColoursTest, SaveOnEmptyTableStartsTheRow)
{
    context.colours = colourset::defaults();
    Tszinbeallitas window(context);
    window.show();
    window.mentes->click();
    EXPECT_EQ(storedRow(), kDefaultTexts);
}

TEST_F(ColoursTest, ColourDialogChoiceIsShownAndCancelChangesNothing)
{
    context.colours = colourset::defaults();
    Tszinbeallitas window(context);
    window.show();
    // The first scripted answer serves the first click. The nullopt serves the second and stands
    // for a cancelled colour dialog, so box 2 keeps clSilver and its background.
    dialogs.colourAnswers = {QColor(0, 0x80, 0x80), std::nullopt};
    window.chooseButtons[1]->click();
    EXPECT_EQ(window.boxes.at(1)->text(), QStringLiteral("clTeal"));
    EXPECT_EQ(window.boxes.at(1)->palette().color(QPalette::Base), QColor(0, 0x80, 0x80));
    window.chooseButtons[2]->click();
    EXPECT_EQ(window.boxes.at(2)->text(), QStringLiteral("clSilver"));
    EXPECT_EQ(window.boxes.at(2)->palette().color(QPalette::Base), QColor(0xC0, 0xC0, 0xC0));

    // Leaving after choosing a colour writes nothing: the table stays empty and context.colours is
    // unchanged.
    window.kilepes->click();
    EXPECT_EQ(window.result(), QDialog::Rejected);
    EXPECT_EQ(count(QStringLiteral("szinek")), 0);
    EXPECT_EQ(context.colours, colourset::defaults());
}
