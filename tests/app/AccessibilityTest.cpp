#include "AppFixture.h"
#include "app/SmallWindows.h"
#include "app/Startup.h"
#include "personal/Tregisztracio1.h"
#include "platform/ComponentName.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace {

// Parts that Qt builds inside its own widgets (the text of a drop-down, the cells of a
// grid) are named by the widget that holds them.
bool insideQtWidget(const QWidget *widget, const QWidget *window)
{
    for (const QWidget *p = widget->parentWidget(); p && p != window; p = p->parentWidget()) {
        if (qobject_cast<const QComboBox *>(p) || qobject_cast<const QAbstractSpinBox *>(p)
            || qobject_cast<const QCalendarWidget *>(p) || qobject_cast<const QAbstractItemView *>(p))
            return true;
    }
    return false;
}

bool isInputField(const QWidget *widget)
{
    return qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QComboBox *>(widget)
           || qobject_cast<const QAbstractSpinBox *>(widget) || qobject_cast<const QPlainTextEdit *>(widget)
           || qobject_cast<const QTextEdit *>(widget);
}

// What a screen reader or a test could not find in a window: a named component without its
// name as accessible description, an input field without an accessible name or a label
// (a drop-down needs its caption as the name itself: a label would leave it named by its
// current text).
QStringList unfindableParts(QWidget *window)
{
    QSet<const QWidget *> labelled;
    for (const QLabel *label : window->findChildren<QLabel *>())
        if (label->buddy())
            labelled.insert(label->buddy());
    QList<QWidget *> widgets = window->findChildren<QWidget *>();
    widgets.prepend(window);
    QStringList faults;
    for (const QWidget *widget : std::as_const(widgets)) {
        if (insideQtWidget(widget, window))
            continue;
        const QString where = window->objectName() + QLatin1Char('/') + widget->objectName() + QLatin1Char(' ')
                              + QString::fromLatin1(widget->metaObject()->className());
        const QString name = widget->objectName();
        if (!name.isEmpty() && !name.startsWith(QLatin1String("qt_")) && widget->accessibleDescription() != name)
            faults << where + QStringLiteral(": no accessible description");
        // A drop-down named only by its component name has no caption for the user.
        const bool isDropDown = qobject_cast<const QComboBox *>(widget);
        const bool captioned = !widget->accessibleName().isEmpty() && !(isDropDown && widget->accessibleName() == name);
        const bool named = captioned || (labelled.contains(widget) && !isDropDown);
        if (isInputField(widget) && !named)
            faults << where + QStringLiteral(": no accessible name");
    }
    return faults;
}

QAction *menuEntry(QWidget *mainWindow, const QString &text)
{
    for (QAction *action : mainWindow->findChildren<QAction *>())
        if (action->text() == text)
            return action;
    return nullptr;
}

} // namespace

TEST(Accessibility, EveryWindowNamesItsComponentsAndFields)
{
    AppFixture app;
    auto fomenu = app.startMainWindow();
    const LongLivedWindows windows = createLongLivedWindows(app.context, fomenu.get());
    QStringList faults;
    QStringList seen;

    // Every modal window is looked at while it is shown; the lists open their editors and
    // their printed list, the register its editor, and each then closes.
    std::function<int(QDialog *)> inspect = [&](QDialog *window) {
        seen << window->objectName();
        faults << unfindableParts(window);
        const QString name = window->objectName();
        auto click = [&](const char *button) {
            for (int i = 0; i < 3; ++i)
                app.dialogs.modalActions.push_front(inspect);
            if (auto *b = window->findChild<QPushButton *>(QString::fromLatin1(button)))
                b->click();
            else
                faults << name + QStringLiteral(": no ") + QString::fromLatin1(button);
            app.dialogs.modalActions.clear();
        };
        if (name == QLatin1String("fforaktar")) {
            click("BitBtn1"); // new item: the item editor
            click("BitBtn3"); // the printed list
        } else if (name == QLatin1String("fugyfelek")) {
            click("BitBtn1"); // new customer: the customer editor
        } else if (name == QLatin1String("eladasok") || name == QLatin1String("eladasok_deviza")) {
            click("BitBtn1"); // new invoice: the invoice editor
        }
        window->reject();
        return int(QDialog::Rejected);
    };
    for (const char *entry : {"Naptár", "Cikktörzs", "Ügyfelek", "Irányítószámok - települések", "TEAOR számok",
                              "Számlázás", "Devizás számlázás"}) {
        app.dialogs.modalActions = {inspect};
        menuEntry(fomenu.get(), QString::fromUtf8(entry))->trigger();
    }
    EXPECT_EQ(seen, (QStringList{"naptar", "fforaktar", "fcikkimp", "reportPreview", "fugyfelek", "bevelaimp",
                                 "varosok", "itjsztj", "eladasok", "szamlaimp1", "eladasok_deviza",
                                 "szamlaimp1_deviza"}));
    seen.clear();
    for (const char *entry : {"Adóhatósági ellenőrzési adatszolgáltatás", "Kiállított számlák", "Színek beállítása",
                              "Mentés", "Betöltés"}) {
        app.dialogs.modalActions = {inspect};
        menuEntry(fomenu.get(), QString::fromUtf8(entry))->trigger();
    }
    for (const char *caption : {"Hang", "Esemény karton"}) {
        for (QPushButton *button : fomenu->findChildren<QPushButton *>()) {
            if (button->text() == QString::fromUtf8(caption)) {
                app.dialogs.modalActions = {inspect};
                button->click();
            }
        }
    }
    app.dialogs.modalActions.clear();
    EXPECT_EQ(seen.size(), 8) << seen.join(QLatin1Char(' ')).toStdString();

    // The windows that are not shown modally by a command.
    Tregisztracio1 registration(app.context);
    Tabout about;
    Tcimlap cimlap(app.work.path());
    for (QWidget *window : {static_cast<QWidget *>(fomenu.get()), static_cast<QWidget *>(windows.dolgozom.get()),
                            static_cast<QWidget *>(&registration), static_cast<QWidget *>(&about),
                            static_cast<QWidget *>(&cimlap)})
        faults << unfindableParts(window);
    faults.removeDuplicates();
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

// The check itself: a drop-down that carries only its component name, or only a label
// beside it, is reported; its caption as accessible name satisfies it.
TEST(Accessibility, ADropDownWithoutItsCaptionIsReported)
{
    QDialog window;
    nameComponent(&window, QStringLiteral("proba"));
    auto *combo = new QComboBox(&window);
    nameComponent(combo, QStringLiteral("DBcfizmod"));
    combo->setAccessibleName(QStringLiteral("DBcfizmod"));
    auto *label = new QLabel(QStringLiteral("Fizetés módja"), &window);
    label->setBuddy(combo);
    EXPECT_EQ(unfindableParts(&window), QStringList{QStringLiteral("proba/DBcfizmod QComboBox: no accessible name")});
    combo->setAccessibleName(QString());
    EXPECT_EQ(unfindableParts(&window).size(), 1);
    combo->setAccessibleName(QStringLiteral("Fizetés módja"));
    EXPECT_TRUE(unfindableParts(&window).isEmpty());
}
