/*
 * Builds three small windows: a frameless splash with a picture and a title, the about dialog, and
 * a progress tool window. The progress window is meant to be driven by start, then any number of
 * step calls, then finish. Both start and step pump the event loop, so the window repaints while
 * the caller's loop keeps the thread busy.
 */
#include "app/SmallWindows.h"
#include "platform/ComponentName.h"

#include "app/Pictures.h"
#include "platform/WindowPlacement.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

Tcimlap::Tcimlap(const QString &workDir, QWidget *parent) : QWidget(parent, Qt::SplashScreen)
{
    setWindowTitle(QStringLiteral("Üdvözlet"));
    setFixedSize(660, 412);
    m_picture = new QLabel(this);
    m_picture->setObjectName(QStringLiteral("Image1"));
    // setFixedSize has already run, so rect() is the full 660×412 area and the picture covers the
    // whole window.
    m_picture->setGeometry(rect());
    m_picture->setScaledContents(true);
    QPixmap picture;
    // The picture is looked up in the working directory. If it is missing, a drawn picture of the
    // same size takes its place.
    if (!picture.load(QDir(workDir).filePath(QStringLiteral("programcimlap_bp.png"))))
        picture = pictures::splash(size()); // a missing or unreadable picture is not an error
    m_picture->setPixmap(picture);

    auto *title = new QLabel(QStringLiteral("Általános számlázó program "), this);
    title->setObjectName(QStringLiteral("Label1"));
    QFont font = title->font();
    font.setPixelSize(34);
    font.setBold(true);
    title->setFont(font);
    // The title is created after the picture label, so it is stacked above it. The transparent
    // background lets the picture show around the letters.
    title->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    title->setAlignment(Qt::AlignCenter);
    // A full-width band from y 150 to 230 with the text centred inside it.
    title->setGeometry(0, 150, width(), 80);
    centreOnScreen(this);
    nameWindow(this, QStringLiteral("cimlap"));
}

Tabout::Tabout(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Impresszum"));
    auto *picture = new QLabel(this);
    picture->setPixmap(pictures::logo(QSize(110, 100)));
    auto *title = new QLabel(QStringLiteral("Számlázó program"), this);
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.6);
    title->setFont(bold);
    auto *version = new QLabel(QStringLiteral("Verziószám 4.1.x "), this);
    auto *credits = new QLabel(QStringLiteral("Általános számlázó program kisvállalkozások részére.\n"
                                              "Belföldi és devizás számlák, nyomtatás, adóhatósági adatszolgáltatás."),
                               this);
    auto *thanks = new QLabel(QStringLiteral("Köszönöm hogy megtisztelte figyelmével programomat."), this);
    auto *close = new QPushButton(QStringLiteral("Bezárás"), this);
    close->setObjectName(QStringLiteral("BitBtn1"));
    QFont buttonFont = close->font();
    buttonFont.setBold(true);
    close->setFont(buttonFont);
    // Closing through accept() ends showModal/exec with Accepted.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    auto *text = new QVBoxLayout;
    text->addWidget(title);
    text->addWidget(version);
    text->addSpacing(8);
    text->addWidget(credits);
    text->addSpacing(8);
    text->addWidget(thanks);
    auto *top = new QHBoxLayout;
    top->addWidget(picture, 0, Qt::AlignTop);
    top->addSpacing(12);
    top->addLayout(text);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    // The close button sits at the right, under the picture and text row.
    layout->addWidget(close, 0, Qt::AlignRight);
    nameWindow(this, QStringLiteral("about"));
}

Tdolgozom::Tdolgozom(QWidget *parent) : QWidget(parent, Qt::Tool)
{
    setWindowTitle(QStringLiteral("Dolgozom"));
    setFixedSize(614, 87);
    // Without autoFillBackground the pale palette colour would not be painted behind the child
    // widgets.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(0xFF, 0xFF, 0xE1));
    setPalette(palette);
    mitcsinalok = new QLabel(this);
    mitcsinalok->setObjectName(QStringLiteral("mitcsinalok"));
    hol_tartok = new QScrollBar(Qt::Horizontal, this);
    hol_tartok->setObjectName(QStringLiteral("hol_tartok"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(mitcsinalok);
    layout->addWidget(hol_tartok);
    nameWindow(this, QStringLiteral("dolgozom"));
}

void Tdolgozom::start(int minimum, int maximum)
{
    // std::max keeps the range from inverting: start(5, 3) gives the range 5..5 rather than an
    // empty one.
    hol_tartok->setRange(minimum, std::max(minimum, maximum));
    hol_tartok->setValue(minimum);
    // Clears the previous run's text, so a reused window does not show stale text.
    mitcsinalok->clear();
    show();
    // Processing events here lets the window appear before the caller's work starts. Without it,
    // nothing would be drawn until the loop yields.
    QApplication::processEvents();
}

void Tdolgozom::step(int position, const QString &text)
{
    hol_tartok->setValue(position);
    mitcsinalok->setText(text);
    // Processing events here also handles user input, so clicks can arrive in the middle of the
    // caller's loop.
    QApplication::processEvents();
}

void Tdolgozom::finish()
{
    // Only hides the window. The range and text stay until the next start resets them.
    hide();
}
