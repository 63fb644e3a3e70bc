#include "ExportFixture.h"
#include "support/Screenshots.h"
#include "app/Tfomenu.h"
#include "export/Tnav_export.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

namespace {

void activate(QWidget *window)
{
    window->show();
    QApplication::setActiveWindow(window);
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window));
}

// Leaves the type selector as a user does, by moving the focus on.
void chooseType(Tnav_export &window, int item)
{
    window.c_szamlatipus->setFocus();
    QApplication::processEvents();
    window.c_szamlatipus->setCurrentIndex(item);
    window.Ed_xml_helye->setFocus();
    QApplication::processEvents();
}

} // namespace

TEST_F(ExportFixture, WindowControlsAndInitialValues)
{
    Tnav_export window(context);
    EXPECT_EQ(window.objectName(), QStringLiteral("nav_export"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Adóhatósági ellenőrzési adatszolgátatás "));
    EXPECT_EQ(window.size(), QSize(772, 465));
    EXPECT_EQ(window.edk_datum->text(), QStringLiteral("2016.01.01"));
    EXPECT_EQ(window.edv_datum->text(), QStringLiteral("2016.01.31"));
    EXPECT_EQ(window.edk_sorszam->text(), QStringLiteral("2016-00001"));
    EXPECT_EQ(window.edv_sorszam->text(), QStringLiteral("2016-00010"));
    EXPECT_EQ(window.c_szamlatipus->currentText(), QStringLiteral("/BSZ Belföldi számla"));
    EXPECT_EQ(window.c_szamlatipus->count(), 2);
    EXPECT_EQ(window.c_szamlatipus->itemText(1), QStringLiteral("/DEV Devizás számla"));
    EXPECT_TRUE(window.c_szamlatipus->isEditable());
    EXPECT_EQ(window.Ed_xml_helye->text(), QStringLiteral("nav_export_BSZ.xml"));
    EXPECT_TRUE(window.ed_export_helye->text().isEmpty());
    EXPECT_TRUE(window.tipuskod().isEmpty()) << "until the selector is left";
    EXPECT_EQ(window.invoiceType().headerTable, QStringLiteral("mszkifej"));
    EXPECT_EQ(window.ProgressBar1->value(), 0);
    EXPECT_EQ(window.BitBtn1->text(), QStringLiteral("Kilépés"));
    EXPECT_EQ(window.Btn_datum->text(), QStringLiteral("Adatfeladás elkészitése"));
    // Every input has a label that names it.
    for (QWidget *field : std::initializer_list<QWidget *>{window.edk_datum, window.edv_datum, window.edk_sorszam,
                                                           window.edv_sorszam, window.c_szamlatipus,
                                                           window.DirectoryEdit1, window.ed_export_helye,
                                                           window.Ed_xml_helye, window.ProgressBar1}) {
        bool labelled = false;
        for (QLabel *label : window.findChildren<QLabel *>())
            labelled = labelled || label->buddy() == field;
        EXPECT_TRUE(labelled) << field->objectName().toStdString();
        EXPECT_EQ(field->accessibleDescription(), field->objectName());
    }
    // With an empty directory field the file goes to the working directory.
    EXPECT_EQ(window.exportPath(), work.file(QStringLiteral("nav_export_BSZ.xml")));
    window.ed_export_helye->setText(QStringLiteral("ki"));
    EXPECT_EQ(window.exportPath(), work.file(QStringLiteral("ki/nav_export_BSZ.xml")));
}

// "/DEV Devizás számla", a run by number range: the file name follows the type, the bar
// moves and returns to 0, a click during the run starts nothing, and the file is valid.
TEST_F(ExportFixture, WindowExportsForeignInvoicesByNumber)
{
    InvoiceRow foreign;
    foreign.arfolyam = 310.5;
    foreign.table = QStringLiteral("mszkifej_deviza");
    foreign.lineTable = QStringLiteral("mktet_deviza");
    invoices(1000, foreign);
    Tnav_export window(context);
    activate(&window);
    chooseType(window, 1);
    EXPECT_EQ(window.tipuskod(), QStringLiteral("DEV"));
    EXPECT_EQ(window.Ed_xml_helye->text(), QStringLiteral("nav_export_DEV.xml"));
    EXPECT_EQ(window.invoiceType().headerTable, QStringLiteral("mszkifej_deviza"));

    window.ed_export_helye->setText(QStringLiteral("ki/"));
    window.edk_sorszam->setText(QStringLiteral("2016-00001"));
    window.edv_sorszam->setText(QStringLiteral("2016-01000"));
    QList<int> progress;
    bool triedDuringRun = false;
    bool refusedSecondRun = false;
    QObject::connect(window.ProgressBar1, &QProgressBar::valueChanged, &window, [&](int value) {
        progress << value;
        if (!triedDuringRun && value > 0 && value < 100) {
            triedDuringRun = true;
            // What a user could do while the window takes events during the run.
            window.Btn_datum->click();
            window.Btn_sorszam->click();
            window.exportRun(navexport::Mode::ByNumber);
            window.close();
            refusedSecondRun = window.isRunning() && window.isVisible() && !window.Btn_sorszam->isEnabled();
        }
    });
    window.Btn_sorszam->click();

    EXPECT_EQ(dialogs.messages, QStringList{"Az export file elkészült."});
    EXPECT_TRUE(triedDuringRun);
    EXPECT_TRUE(refusedSecondRun);
    EXPECT_EQ(window.ProgressBar1->value(), 0);
    ASSERT_GE(progress.size(), 3);
    EXPECT_GT(*std::max_element(progress.begin(), progress.end()), 50);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end() - 1)) << "the bar only moves forward";
    EXPECT_TRUE(window.Btn_sorszam->isEnabled());
    const QString path = work.file(QStringLiteral("ki/nav_export_DEV.xml"));
    EXPECT_EQ(schemaErrors(path), QString());
    const QStringList lines = fileLines(path);
    EXPECT_EQ(lines.filter(QStringLiteral("<szamla>")).size(), 1000);
    EXPECT_TRUE(lines.contains(QStringLiteral("<nettoar>62100</nettoar>")));   // 2 × 100 × 310.5
}

// A file name typed after the type change is the one the run writes; leaving the selector
// again without changing it keeps the typed name. A type whose tables are missing is reported.
TEST_F(ExportFixture, WindowTypedFileNameAndDirectoryChoice)
{
    invoice({.kod = "2016-00001"});
    Tnav_export window(context);
    activate(&window);
    chooseType(window, 1);
    chooseType(window, 0);
    EXPECT_EQ(window.Ed_xml_helye->text(), QStringLiteral("nav_export_BSZ.xml"));
    window.Ed_xml_helye->setText(QStringLiteral("januar.xml"));
    chooseType(window, 0);
    EXPECT_EQ(window.Ed_xml_helye->text(), QStringLiteral("januar.xml"));

    // The chooser fills the directory boxes and makes the directory.
    const QString chosen = work.file(QStringLiteral("uj/mappa"));
    dialogs.fileAnswers.push_back(chosen);
    window.DirectoryEdit1->actions().first()->trigger();
    EXPECT_EQ(window.DirectoryEdit1->text(), chosen);
    EXPECT_EQ(window.ed_export_helye->text(), chosen + QLatin1Char('/'));
    EXPECT_TRUE(QDir(chosen).exists());
    // A click into an empty directory field leaves the directory as it was.
    window.DirectoryEdit1->clear();
    QTest::mouseClick(window.DirectoryEdit1, Qt::LeftButton);
    EXPECT_EQ(window.ed_export_helye->text(), chosen + QLatin1Char('/'));

    window.Btn_datum->click();
    EXPECT_EQ(dialogs.messages, QStringList{"Az export file elkészült."});
    EXPECT_EQ(schemaErrors(chosen + QStringLiteral("/januar.xml")), QString());

    window.c_szamlatipus->setFocus();
    QApplication::processEvents();
    window.c_szamlatipus->setEditText(QStringLiteral("/FAD Fordított adózás"));
    window.Ed_xml_helye->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(window.Ed_xml_helye->text(), QStringLiteral("nav_export_FAD.xml"));
    ASSERT_EQ(dialogs.messages.size(), 2);
    EXPECT_TRUE(dialogs.messages.last().contains(QStringLiteral("mszkifej_fafa"))) << dialogs.messages.last().toStdString();
}

// The main menu opens the window modally.
TEST_F(ExportFixture, MainMenuOpensTheWindow)
{
    Tfomenu fomenu(context);
    QAction *entry = nullptr;
    for (QAction *action : fomenu.findChildren<QAction *>())
        if (action->text() == QStringLiteral("Adóhatósági ellenőrzési adatszolgáltatás"))
            entry = action;
    ASSERT_NE(entry, nullptr);
    QString caption;
    dialogs.modalActions.push_back([&caption](QDialog *window) {
        caption = window->windowTitle();
        window->reject();
        return int(QDialog::Rejected);
    });
    entry->trigger();
    EXPECT_EQ(dialogs.modalWindows, QStringList{"nav_export"});
    EXPECT_EQ(caption, QStringLiteral("Adóhatósági ellenőrzési adatszolgátatás "));
}

// Writes a picture of the window (not run by ctest; scripts/screenshots.sh).
TEST_F(ExportFixture, DISABLED_Screenshot)
{
    Tnav_export window(context);
    activate(&window);
    window.ProgressBar1->setValue(40);
    ASSERT_TRUE(saveShot(&window, QStringLiteral("nav_export.png")));
}
