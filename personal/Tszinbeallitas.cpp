/*
 * A dialog that shows the nine screen colours as editable texts grouped by screen area, each with
 * a button for a colour chooser, beside a list of the standard names. The boxes start from the
 * colours the program is using, not from the table, and repaint as valid text is typed. Saving
 * stores all nine only when every text is a colour, then replaces the context's colours. The
 * defaults button rewrites the table with the defaults, and the plain exit changes nothing. boxes
 * and chooseButtons are indexed like kSlots and the SZIN columns.
 */
#include "personal/Tszinbeallitas.h"

#include "platform/AppContext.h"
#include "platform/ComponentName.h"
#include "personal/ColourSet.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QVBoxLayout>

namespace {

struct Slot {
    const char *group;
    const char *label;
};

// The colours in column order, with their group and label.
constexpr Slot kSlots[colourset::kColourCount] = {
    {"Főoldal", "Alapszin "},
    {"Főoldal", "Üzenet panel"},
    {"Adatbeviteli panel", "Alapszin "},
    {"Adatbeviteli panel", "Adatmező"},
    {"Adatbeviteli panel", "Betű"},
    {"Adatmegjelenítő ablak", "Alapszin "},
    {"Adatmegjelenítő ablak", "Fejsor"},
    {"Adatmegjelenítő ablak", "Betű"},
    {"Adatmegjelenítő ablak", "Jelölő sáv"},
};

const QColor kTeal(0x00, 0x80, 0x80);

// Black or white lettering, whichever stands out on the background.
QColor readableOn(const QColor &background)
{
    // This is a weighted brightness from 0 to 255. Mid grey (128, 128, 128) gives 128, which is
    // under 140, so the lettering is white. Light grey (200, 200, 200) gives 200, so the lettering
    // is black.
    const double luminance = 0.299 * background.red() + 0.587 * background.green() + 0.114 * background.blue();
    return luminance < 140 ? Qt::white : Qt::black;
}

QIcon swatch(const QColor &colour)
{
    // A 16 by 16 square of the colour with a dark grey frame, so that white and near-white entries
    // stay visible in the list.
    QPixmap pixmap(16, 16);
    pixmap.fill(colour);
    QPainter painter(&pixmap);
    painter.setPen(Qt::darkGray);
    painter.drawRect(0, 0, 15, 15);
    return QIcon(pixmap);
}

} // namespace

Tszinbeallitas::Tszinbeallitas(AppContext &context, QWidget *parent)
    : QDialog(parent), tszinek(context.db, QStringLiteral("szinek")), m_context(context)
{
    setWindowTitle(QStringLiteral("Színek beállítása"));
    tszinek.setObjectName(QStringLiteral("tszinek"));
    tszinek.open();
    buildLayout();
    nameWindow(this, QStringLiteral("szinbeallitas"));
    for (int i = 0; i < colourset::kColourCount; ++i)
        showColour(i, m_context.colours.value(i, colourset::defaults().at(i)));
    resize(690, 476);
}

QString Tszinbeallitas::colourTitle(int index)
{
    // The label is trimmed because some labels end in a blank. For example, index 2 gives
    // "Adatbeviteli panel / Alapszin".
    return QStringLiteral("%1 / %2").arg(QString::fromUtf8(kSlots[index].group), QString::fromUtf8(kSlots[index].label).trimmed());
}

void Tszinbeallitas::buildLayout()
{
    // The teal palette covers the whole dialog. The colour boxes and the bottom buttons later take
    // the application palette back, so they do not inherit it.
    QPalette teal = palette();
    teal.setColor(QPalette::Window, kTeal);
    teal.setColor(QPalette::WindowText, Qt::white);
    setPalette(teal);
    setAutoFillBackground(true);

    auto *groups = new QVBoxLayout;
    QGroupBox *group = nullptr;
    QGridLayout *grid = nullptr;
    for (int i = 0; i < colourset::kColourCount; ++i) {
        const QString groupTitle = QString::fromUtf8(kSlots[i].group);
        // A new group box starts whenever the group name changes, so kSlots must keep each group's
        // entries together. A name that came back later would get a second box.
        if (!group || group->title() != groupTitle) {
            group = new QGroupBox(groupTitle, this);
            grid = new QGridLayout(group);
            grid->setColumnMinimumWidth(0, 110);
            grid->setColumnStretch(2, 1);
            groups->addWidget(group);
        }
        // Two-digit numbers name the controls szin01 to szin09 and valaszt01 to valaszt09,
        // matching the SZIN columns.
        const QString number = QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0'));
        auto *box = named(new QLineEdit(this), QStringLiteral("szin") + number);
        box->setAccessibleName(colourTitle(i));
        auto *button = named(new QPushButton(QStringLiteral(">"), this), QStringLiteral("valaszt") + number);
        button->setFixedWidth(32);
        button->setAutoDefault(false);
        button->setToolTip(QStringLiteral("Szín választása"));
        button->setAccessibleName(colourTitle(i) + QStringLiteral(" – szín választása"));
        auto *label = new QLabel(QString::fromUtf8(kSlots[i].label), this);
        label->setBuddy(box);
        // Each slot takes the next row of its group's grid, with the label, the button and then
        // the stretching text box.
        const int row = grid->rowCount();
        grid->addWidget(label, row, 0);
        grid->addWidget(button, row, 1);
        grid->addWidget(box, row, 2);
        boxes << box;
        chooseButtons << button;
        connect(button, &QPushButton::clicked, this, [this, i] { run([this, i] { chooseColour(i); }); });
        // A typed text that is a colour shows it at once.
        connect(box, &QLineEdit::textEdited, this, [this, box](const QString &text) {
            if (const auto colour = colourset::fromText(text))
                paintBox(box, *colour);
        });
    }
    groups->addStretch();

    auto *reference = named(new QListWidget(this), QStringLiteral("szinlista"));
    reference->setAccessibleName(QStringLiteral("Szabványos színek"));
    reference->setSelectionMode(QAbstractItemView::NoSelection);
    reference->setFocusPolicy(Qt::NoFocus);
    for (const QString &name : colourset::standardNames())
        reference->addItem(new QListWidgetItem(swatch(*colourset::fromText(name)), name));
    auto *referenceLabel = new QLabel(QStringLiteral("Szabványos színnevek"), this);
    referenceLabel->setBuddy(reference);
    auto *right = new QVBoxLayout;
    right->addWidget(referenceLabel);
    right->addWidget(reference, 1);

    auto *top = new QHBoxLayout;
    top->addLayout(groups, 3);
    top->addSpacing(8);
    top->addLayout(right, 1);

    mentes = named(new QPushButton(QStringLiteral("Mentés és kilépés"), this), QStringLiteral("mentes"));
    kilepes = named(new QPushButton(QStringLiteral("Kilépés érvényesités nélkül"), this), QStringLiteral("kilepes"));
    alapertelmezes = named(new QPushButton(QStringLiteral("Alapértelmezés beállítása, és kilépés"), this),
                           QStringLiteral("alapertelmezes"));
    connect(mentes, &QPushButton::clicked, this, [this] { run([this] { saveAndClose(); }); });
    connect(kilepes, &QPushButton::clicked, this, &QDialog::reject);
    connect(alapertelmezes, &QPushButton::clicked, this, [this] { run([this] { defaultsAndClose(); }); });
    auto *buttons = new QHBoxLayout;
    for (QPushButton *button : {mentes, kilepes, alapertelmezes}) {
        button->setAutoDefault(false);
        // Each bottom button gets the application palette back, so it does not show the dialog's
        // teal.
        button->setPalette(QApplication::palette(button));
        buttons->addWidget(button);
    }

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(buttons);
}

void Tszinbeallitas::run(const std::function<void()> &command)
{
    runCommand(m_context.dialogs, this, command);
}

void Tszinbeallitas::paintBox(QLineEdit *box, const QColor &colour)
{
    // Starting from the application palette for line edits rather than the inherited teal one
    // means only Base and Text differ.
    QPalette palette = QApplication::palette(box);
    palette.setColor(QPalette::Base, colour);
    palette.setColor(QPalette::Text, readableOn(colour));
    box->setPalette(palette);
}

void Tszinbeallitas::showColour(int index, const QColor &colour)
{
    paintBox(boxes.at(index), colour);
    // setText does not emit textEdited, so the typing handler is not run again.
    boxes.at(index)->setText(colourset::toText(colour));
}

void Tszinbeallitas::chooseColour(int index)
{
    // Unreadable text opens the chooser on black. Cancelling the chooser leaves the box unchanged.
    const QColor current = colourset::fromText(boxes.at(index)->text()).value_or(Qt::black);
    if (const auto chosen = m_context.dialogs.chooseColour(this, current))
        showColour(index, *chosen);
}

void Tszinbeallitas::saveAndClose()
{
    QStringList texts;
    for (const QLineEdit *box : boxes)
        texts << box->text();
    const colourset::Conversion conversion = colourset::fromTexts(texts);
    // One bad text stops the whole save. The message names its slot, and that box is focused with
    // its text selected for retyping.
    if (!conversion.ok()) {
        const int bad = conversion.invalid;
        m_context.dialogs.message(
            this, QStringLiteral("A(z) „%1” színe nem értelmezhető: „%2”.\nSzínnév (például clSilver), $ jel után "
                                 "hexadecimális szám (például $00C0C0C0) vagy decimális szám adható meg.\n"
                                 "Egyik szín sem változott.")
                      .arg(colourTitle(bad), texts.at(bad)));
        boxes.at(bad)->setFocus();
        boxes.at(bad)->selectAll();
        return;
    }
    // The table row is written first, then the program's colours are replaced, and only then does
    // the window close.
    colourset::store(tszinek, conversion.colours);
    m_context.colours = conversion.colours;
    accept();
}

void Tszinbeallitas::defaultsAndClose()
{
    // Every row of szinek is replaced by one row of defaults, and the program switches to those
    // colours at once.
    m_context.colours = colourset::storeDefaults(tszinek);
    accept();
}
