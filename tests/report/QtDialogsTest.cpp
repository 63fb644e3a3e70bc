// Qt's own dialogs with the Hungarian translation loaded: their pictures are written into
// the temporary directory for a look by eye, their buttons are checked by text.
#include "platform/QtTranslation.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTranslator>

#include <gtest/gtest.h>

namespace {

QStringList buttonTexts(QWidget *dialog)
{
    QStringList texts;
    for (const QPushButton *button : dialog->findChildren<QPushButton *>())
        if (button->isVisible())
            texts << button->text().remove(QLatin1Char('&'));
    return texts;
}

// Shows the dialog, saves its picture and returns the texts of its buttons.
QStringList shownButtons(QDialog &dialog, const QString &picture)
{
    dialog.show();
    QApplication::processEvents();
    EXPECT_TRUE(dialog.grab().save(QDir::temp().filePath(picture)));
    const QStringList texts = buttonTexts(&dialog);
    dialog.hide();
    return texts;
}

} // namespace

TEST(QtDialogs, PrintAndFileDialogsSpeakHungarian)
{
    ASSERT_TRUE(installQtHungarian(*qApp)) << "qt6-translations-l10n is not installed";

    QPrinter printer;
    QPrintDialog print(&printer);
    const QStringList printButtons = shownButtons(print, QStringLiteral("qt-print-dialog-hu.png"));
    EXPECT_TRUE(printButtons.contains(QStringLiteral("Nyomtatás"))) << printButtons.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(printButtons.contains(QStringLiteral("Mégse"))) << printButtons.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(printButtons.contains(QStringLiteral("Cancel")));

    QTemporaryDir folder;
    QFileDialog save(nullptr, QStringLiteral("Nyomtatás PDF fájlba"), folder.path());
    save.setOption(QFileDialog::DontUseNativeDialog);
    save.setAcceptMode(QFileDialog::AcceptSave);
    const QStringList saveButtons = shownButtons(save, QStringLiteral("qt-file-dialog-hu.png"));
    EXPECT_TRUE(saveButtons.contains(QStringLiteral("Mentés"))) << saveButtons.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(saveButtons.contains(QStringLiteral("Mégse"))) << saveButtons.join(QLatin1Char('|')).toStdString();

    QDialogButtonBox standard(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Close);
    EXPECT_EQ(standard.button(QDialogButtonBox::Cancel)->text().remove(QLatin1Char('&')), QStringLiteral("Mégse"));
    EXPECT_EQ(standard.button(QDialogButtonBox::Close)->text().remove(QLatin1Char('&')), QStringLiteral("Bezárás"));

    // The other tests of this program see Qt's texts as they were.
    qDeleteAll(qApp->findChildren<QTranslator *>());
}
