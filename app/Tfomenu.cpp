/*
 * Builds and runs the main window, which has a menu bar, badge buttons grouped by area, status
 * lines for the current settings, a printer row and a hidden message panel. Every menu entry and
 * button sends its command through run, which hands it to runCommand with the shared dialogs. Most
 * commands open a modal window on the shared context. openData must be called after construction
 * and before the commands are used, because it opens the database and loads the settings, sound
 * table, colours, printer and logo that the other methods read. Conversions report progress
 * through throttled adapters that write either into the message panel or into a progress window.
 */
#include "app/Tfomenu.h"
#include "platform/help/HelpWindow.h"

#include "platform/AppContext.h"
#include "platform/ComponentName.h"
#include "platform/PrinterMemory.h"
#include "app/Pictures.h"
#include "app/SmallWindows.h"
#include "app/StatusTexts.h"
#include "personal/Tregisztracio1.h"
#include "data/DatabaseFile.h"
#include "data/FirstRun.h"
#include "export/Tnav_export.h"
#include "export/online/Tonline_beallitas.h"
#include "export/online/Tonline_lista.h"
#include "invoicing/editor/Tszamlaimp1.h"
#include "invoicing/editor/Tszamlaimp1_deviza.h"
#include "invoicing/rates/Tarfolyam_beallitas.h"
#include "invoicing/register/Teladasok.h"
#include "invoicing/register/Teladasok_deviza.h"
#include "maintenance/import/ImportCommand.h"
#include "masters/ListWindow.h"
#include "platform/report/Report.h"
#include "masters/lookups/Tnaptar.h"
#include "maintenance/backup/BackupScript.h"
#include "maintenance/backup/Tfvisszatoltes.h"
#include "maintenance/backup/Tmentes.h"
#include "maintenance/commands/MaintenanceCommands.h"
#include "personal/ColourSet.h"
#include "personal/Tfhang.h"
#include "lists/Tforakkarton.h"
#include "lists/Tnyomtatasok.h"
#include "personal/Tszinbeallitas.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kCaption =
    QStringLiteral("Általános számlázó program V 4.1.0  Tarkanix -  SQLite3 verzió  (  2016.04.29 ) ");

// Progress of a conversion, shown at most every 40 ms (and at the last record) so that
// long files are not slowed down by drawing; user input waits until the end.
class ThrottledProgress : public earlier::ImportProgress {
public:
    // Remembers the final position so step can always show it, and starts the clock that measures
    // time since the last display.
    void start(int records) override
    {
        m_last = records;
        m_shown.start();
    }
    void step(int position, const QString &code, const QString &name) override
    {
        // A step is skipped when it is not the last record and less than 40 ms have passed since
        // the last display. With 500 records, a step at 499 arriving 20 ms after the previous
        // display is skipped, while step 500 is always shown.
        if (position != m_last && m_shown.elapsed() < 40)
            return;
        m_shown.restart();
        show(position, code, name);
        // Excluding user input lets the screen repaint without letting clicks or keys act while
        // the conversion is still running.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }

protected:
    virtual void show(int position, const QString &code, const QString &name) = 0;

private:
    int m_last = 0;
    QElapsedTimer m_shown;
};

class WindowProgress : public ThrottledProgress {
public:
    explicit WindowProgress(Tdolgozom &window) : m_window(window) {}
    void start(int records) override
    {
        ThrottledProgress::start(records);
        // The window's bar runs from 1 to the record count. Because Tdolgozom::start clamps the
        // maximum, zero records gives the range 1..1.
        m_window.start(1, records);
    }
    void finish() override { m_window.finish(); }

private:
    void show(int position, const QString &code, const QString &name) override
    {
        // The bar and label are set directly rather than through Tdolgozom::step, because the base
        // class already pumps events after show.
        m_window.hol_tartok->setValue(position);
        m_window.mitcsinalok->setText(code + QLatin1Char(' ') + name);
    }
    Tdolgozom &m_window;
};

class PanelProgress : public ThrottledProgress {
public:
    explicit PanelProgress(QLabel &panel) : m_panel(panel) {}
    void start(int records) override
    {
        ThrottledProgress::start(records);
        // The panel is hidden until it is needed in buildButtons, so it is made visible for the
        // length of the conversion.
        m_panel.show();
    }
    void finish() override
    {
        m_panel.clear();
        m_panel.hide();
    }

private:
    void show(int, const QString &code, const QString &) override
    {
        m_panel.setText(code);
        // repaint draws the panel at once, before control returns to the conversion loop.
        m_panel.repaint();
    }
    QLabel &m_panel;
};

} // namespace

Tfomenu::Tfomenu(AppContext &context, QWidget *parent) : QMainWindow(parent), m_context(context)
{
    // Routes sound requests from other code in the program to this window's hang.
    context.playSound = [this](const QString &code) { hang(code); };
    setWindowTitle(kCaption);
    buildMenu();
    buildButtons();
    resize(797, 394);
    nameWindow(this, QStringLiteral("fomenu"));
}

Tfomenu::~Tfomenu()
{
    // Replaces the callback with a no-op, so a sound request made after this window is destroyed
    // does not call into a dead object.
    m_context.playSound = [](const QString &) {};
}

void Tfomenu::run(const std::function<void()> &command)
{
    runCommand(m_context.dialogs, this, command);
}

QAction *Tfomenu::addEntry(QMenu *menu, const QString &caption, const QKeySequence &shortcut,
                           std::function<void()> command)
{
    // The action belongs to the menu, which parents it.
    QAction *action = menu->addAction(caption);
    if (!shortcut.isEmpty()) {
        action->setShortcut(shortcut);
        // ApplicationShortcut makes the key work while any window of the program has focus, not
        // only this one.
        action->setShortcutContext(Qt::ApplicationShortcut);
    }
    // A null command leaves the entry without a handler, so choosing it does nothing.
    if (command)
        connect(action, &QAction::triggered, this, [this, command] { run(command); });
    return action;
}

void Tfomenu::buildMenu()
{
    QMenuBar *bar = menuBar();
    QMenu *nav = bar->addMenu(QStringLiteral("NAV export"));
    addEntry(nav, QStringLiteral("Adóhatósági ellenőrzési adatszolgáltatás"), {}, [this] {
        Tnav_export window(m_context, this);
        m_context.dialogs.showModal(&window);
    });
    nav->addSeparator();
    addEntry(nav, QStringLiteral("Online számla beküldések"), {}, [this] {
        Tonline_lista window(m_context, this);
        m_context.dialogs.showModal(&window);
    });
    addEntry(nav, QStringLiteral("Online számla beállítások"), {}, [this] {
        Tonline_beallitas window(m_context, this);
        m_context.dialogs.showModal(&window);
    });

    QMenu *basic = bar->addMenu(QStringLiteral("Alapadatok"));
    addEntry(basic, QStringLiteral("Naptár"), QKeySequence(Qt::ALT | Qt::Key_N), [this] { calendarCommand(); });
    addEntry(basic, QStringLiteral("Cikktörzs"), QKeySequence(Qt::ALT | Qt::Key_C),
             [this] { showList(m_context.fforaktar); });
    addEntry(basic, QStringLiteral("Ügyfelek"), QKeySequence(Qt::ALT | Qt::Key_U),
             [this] { showList(m_context.fugyfelek); });
    addEntry(basic, QStringLiteral("Irányítószámok - települések"), QKeySequence(Qt::ALT | Qt::Key_I),
             [this] { showList(m_context.varosok); });
    addEntry(basic, QStringLiteral("TEAOR számok"), QKeySequence(Qt::ALT | Qt::Key_T),
             [this] { showList(m_context.itjsztj); });

    QMenu *trade = bar->addMenu(QStringLiteral("Forgalmazás"));
    addEntry(trade, QStringLiteral("Számlázás"), QKeySequence(Qt::CTRL | Qt::Key_S), [this] { domesticInvoicesCommand(); });
    addEntry(trade, QStringLiteral("Devizás számlázás"), QKeySequence(Qt::ALT | Qt::Key_D),
             [this] { foreignInvoicesCommand(); });
    // The heading itself opens on Alt+S.
    auto *openTrade = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_S), this);
    // Making the menu's own action active opens the Forgalmazás menu, as though its heading had
    // been clicked.
    connect(openTrade, &QShortcut::activated, this, [bar, trade] { bar->setActiveAction(trade->menuAction()); });

    QMenu *lists = bar->addMenu(QStringLiteral("Listák"));
    addEntry(lists, QStringLiteral("Kiállított számlák"), {},
             [this] { showInvoiceList(m_context, this, Tnyomtatasok::List::Issued); });
    addEntry(lists, QStringLiteral("Kifizetetlen számlák"), {},
             [this] { showInvoiceList(m_context, this, Tnyomtatasok::List::Unpaid); });

    QMenu *special = bar->addMenu(QStringLiteral("Special"));
    addEntry(special, QStringLiteral("program működésének beállítása"), {}, [this] { settingsCommand(); });
    addEntry(special, QStringLiteral("Színek beállítása"), {}, [this] { coloursCommand(); });
    addEntry(special, QStringLiteral("Árfolyam-lekérés beállításai"), {}, [this] {
        Tarfolyam_beallitas window(m_context, this);
        m_context.dialogs.showModal(&window);
    });
    QMenu *setup = special->addMenu(QStringLiteral("Üzembehelyezés"));
    addEntry(setup, QStringLiteral("Cikktörzs,ügyféltörzs törlése"), {},
             [this] { maintenance::deleteMastersCommand(m_context, this); });
    addEntry(setup, QStringLiteral("Bizonylatok törlése"), {},
             [this] { maintenance::deleteDocumentsCommand(m_context, this); });
    addEntry(special, QStringLiteral("Ügyfelek címadatainak feltöltése a NAV export cím adatmezőbe"), {},
             [this] { fillStreetNamesCommand(); });

    QMenu *conversion = bar->addMenu(QStringLiteral("Konverzió"));
    // Gives each of the two editions its own submenu and lists only the import entries whose
    // edition matches that submenu.
    for (const earlier::Edition edition : {earlier::Edition::Oldest, earlier::Edition::V200}) {
        QMenu *heading = conversion->addMenu(earlier::menuHeading(edition));
        for (const earlier::ImportEntry &entry : earlier::importEntries()) {
            if (entry.edition == edition)
                addEntry(heading, entry.caption, {}, [this, &entry] { importCommand(entry); });
        }
    }

    QMenu *backup = bar->addMenu(QStringLiteral("Adatmentések"));
    addEntry(backup, QStringLiteral("Mentés"), {}, [this] { backupCommand(); });
    addEntry(backup, QStringLiteral("Betöltés"), {}, [this] { restoreCommand(); });

    QMenu *end = bar->addMenu(QStringLiteral("Befejezés"));
    addEntry(end, QStringLiteral("Kilépés"), {}, [this] { exitCommand(); });

    help::addMenu(bar, this);
    help::installF1(); // F1 opens the guide in every window of the program
}

void Tfomenu::addCommandButton(QGridLayout *grid, int row, int column, const QString &caption, const QString &symbol,
                               const QColor &colour, const QString &shortcutLabel,
                               const std::function<void()> &command)
{
    auto *picture = new QToolButton(this);
    // The badge's icon is 40×40, and the matching icon size shows it unscaled.
    picture->setIcon(pictures::badge(symbol, colour));
    picture->setIconSize(QSize(40, 40));
    picture->setAutoRaise(true);
    // NoFocus keeps the picture out of the tab order, so the keyboard reaches only the text
    // button.
    picture->setFocusPolicy(Qt::NoFocus);
    picture->setAccessibleName(caption);
    auto *button = new QPushButton(caption, this);
    // The tooltip repeats the key in capitals, so "Alt+N" shows as "ALT+N".
    if (!shortcutLabel.isEmpty())
        button->setToolTip(shortcutLabel.toUpper());
    // The picture and the text button trigger the same command. An empty command makes both clicks
    // do nothing.
    for (QAbstractButton *b : {static_cast<QAbstractButton *>(picture), static_cast<QAbstractButton *>(button)})
        connect(b, &QAbstractButton::clicked, this, [this, command] {
            if (command)
                run(command);
        });
    // Each button uses three grid rows: picture at row, button at row + 1, and the optional key
    // label at row + 2. Callers pass row 0, so one grid line of buttons spans rows 0–2.
    grid->addWidget(picture, row, column, Qt::AlignHCenter);
    grid->addWidget(button, row + 1, column);
    if (!shortcutLabel.isEmpty()) {
        auto *label = new QLabel(shortcutLabel, this);
        label->setAlignment(Qt::AlignHCenter);
        label->setStyleSheet(QStringLiteral("color: #555;"));
        grid->addWidget(label, row + 2, column);
    }
}

void Tfomenu::buildButtons()
{
    auto *central = new QWidget(this);
    setCentralWidget(central);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->setSpacing(6);

    // Owner (logo and name) on the left, status lines and printer on the right
    auto *top = new QHBoxLayout;
    ugyfellogo = new QLabel(central);
    named(ugyfellogo, QStringLiteral("ugyfellogo"));
    ugyfellogo->setFixedSize(92, 86);
    ugyfellogo->setScaledContents(true);
    // The drawn logo is the default. loadLogo may later replace it with the owner's picture.
    ugyfellogo->setPixmap(pictures::logo(QSize(92, 86)));
    labtulajdonos = new QLabel(central);
    named(labtulajdonos, QStringLiteral("labtulajdonos"));
    labtulajdonos->setWordWrap(true);
    QFont ownerFont = labtulajdonos->font();
    ownerFont.setPointSizeF(ownerFont.pointSizeF() * 1.5);
    ownerFont.setBold(true);
    labtulajdonos->setFont(ownerFont);
    labtulajdonos->setStyleSheet(QStringLiteral("color: #2E4A6B;"));
    top->addWidget(ugyfellogo);
    top->addSpacing(10);
    top->addWidget(labtulajdonos, 1);

    auto *status = new QVBoxLayout;
    status->setSpacing(2);
    lvonalkodolvaso = new QLabel(central);
    lleporello = new QLabel(central);
    lbizonylaton_kell_kedvezmenysor = new QLabel(central);
    named(lvonalkodolvaso, QStringLiteral("lvonalkodolvaso"));
    named(lleporello, QStringLiteral("lleporello"));
    named(lbizonylaton_kell_kedvezmenysor, QStringLiteral("lbizonylaton_kell_kedvezmenysor"));
    for (QLabel *line : {lvonalkodolvaso, lleporello, lbizonylaton_kell_kedvezmenysor})
        status->addWidget(line);
    auto *printerRow = new QHBoxLayout;
    auto *printerButton = new QPushButton(QStringLiteral("Nyomtató ->"), central);
    named(printerButton, QStringLiteral("nyomtatobutton"));
    // The printer button goes through run like every other command.
    connect(printerButton, &QPushButton::clicked, this, [this] { run([this] { printerCommand(); }); });
    p_nyomtato = new QLabel(central);
    named(p_nyomtato, QStringLiteral("p_nyomtato"));
    p_nyomtato->setFrameShape(QFrame::StyledPanel);
    // The minimum width keeps room for the printer line that openData and printerCommand write
    // here.
    p_nyomtato->setMinimumWidth(200);
    printerRow->addWidget(printerButton);
    printerRow->addWidget(p_nyomtato, 1);
    status->addLayout(printerRow);
    top->addLayout(status);
    layout->addLayout(top);

    // Registers
    const QColor blue(0x3E, 0x68, 0x94);
    auto *registers = new QGroupBox(QStringLiteral("Alapadatok"), central);
    auto *registerGrid = new QGridLayout(registers);
    registerGrid->setVerticalSpacing(1);
    addCommandButton(registerGrid, 0, 0, QStringLiteral("Naptár"), QStringLiteral("31"), blue, QStringLiteral("Alt+N"),
                     [this] { calendarCommand(); });
    addCommandButton(registerGrid, 0, 1, QStringLiteral("Ügyfelek"), QStringLiteral("Ü"), blue, QStringLiteral("Alt+U"),
                     [this] { showList(m_context.fugyfelek); });
    addCommandButton(registerGrid, 0, 2, QStringLiteral("Cikktörzs"), QStringLiteral("C"), blue, QStringLiteral("Alt+C"),
                     [this] { showList(m_context.fforaktar); });
    addCommandButton(registerGrid, 0, 3, QStringLiteral("Települések"), QStringLiteral("T"), blue, QStringLiteral("Alt+I"),
                     [this] { showList(m_context.varosok); });
    addCommandButton(registerGrid, 0, 4, QStringLiteral("TEAOR számok"), QStringLiteral("#"), blue, QStringLiteral("Alt+T"),
                     [this] { showList(m_context.itjsztj); });
    layout->addWidget(registers);

    // Invoicing and the other commands
    auto *bottom = new QHBoxLayout;
    auto *trade = new QGroupBox(QStringLiteral("Forgalmazás"), central);
    auto *tradeGrid = new QGridLayout(trade);
    tradeGrid->setVerticalSpacing(1);
    const QColor green(0x2E, 0x7D, 0x4F);
    addCommandButton(tradeGrid, 0, 0, QStringLiteral("Számlázás (belföld)"), QStringLiteral("Ft"), green,
                     QStringLiteral("Ctrl+S"), [this] { domesticInvoicesCommand(); });
    addCommandButton(tradeGrid, 0, 1, QStringLiteral("Devizás számlázás (EU)"), QStringLiteral("€"), green,
                     QStringLiteral("Alt+D"), [this] { foreignInvoicesCommand(); });
    bottom->addWidget(trade);

    auto *others = new QGroupBox(central);
    auto *otherGrid = new QGridLayout(others);
    otherGrid->setVerticalSpacing(1);
    const QColor grey(0x5A, 0x5A, 0x6E);
    addCommandButton(otherGrid, 0, 0, QStringLiteral("Beállítás"), QStringLiteral("⚙"), grey, {}, [this] { settingsCommand(); });
    addCommandButton(otherGrid, 0, 1, QStringLiteral("Információ"), QStringLiteral("i"), grey, {}, [this] { showAbout(); });
    addCommandButton(otherGrid, 0, 2, QStringLiteral("Hang"), QStringLiteral("♪"), grey, {}, [this] { soundsCommand(); });
    addCommandButton(otherGrid, 0, 3, QStringLiteral("Esemény karton"), QStringLiteral("K"), grey, {},
                     [this] { showStockCard(m_context, this); });
    bottom->addWidget(others, 1);
    layout->addLayout(bottom);
    layout->addStretch(1);

    uzenet = new QLabel(central);
    named(uzenet, QStringLiteral("uzenet"));
    uzenet->setFrameShape(QFrame::Panel);
    uzenet->setFrameShadow(QFrame::Sunken);
    uzenet->setAlignment(Qt::AlignCenter);
    uzenet->setStyleSheet(QStringLiteral("background: #FFFFE1; font-weight: bold; padding: 4px;"));
    // The message panel stays hidden until a PanelProgress shows it for a conversion and hides it
    // again when the conversion finishes.
    uzenet->hide();
    layout->addWidget(uzenet);
}

void Tfomenu::openData()
{
    // Any exception thrown by these steps leaves openData before the later steps run.
    // openDataAtStart catches DbInUse and UserError.
    databasefile::openWorkingDatabase(m_context.db, m_context.workDir);
    installDefaultTemplates(m_context.workDir); // only where a template is missing
    backupscript::installScripts(m_context.workDir); // likewise
    // Settings row: first-run row, year; date conventions are fixed program-wide (Format.h).
    m_context.settings = settingsrow::prepare(m_context.db);
    // The sound table is created only here, so any hang call made before openData finds dbsound
    // null and plays nothing.
    dbsound = std::make_unique<SqlTable>(m_context.db, QStringLiteral("hang"), this);
    dbsound->setObjectName(QStringLiteral("dbsound"));

    hang(QStringLiteral("udv"));
    fillStatusLines();
    if (firstrun::holdsFirstRunCompany(m_context.settings))
        showFirstRunNotice();

    // A local table component is used only for reading the colours and goes away at the end of
    // openData.
    SqlTable colours(m_context.db, QStringLiteral("szinek"));
    colours.open();
    m_context.colours = colourset::load(colours);

    // restore returns the name of the remembered printer if it can no longer be found. It returns
    // an empty string when nothing is missing.
    const QString missingPrinter = printermemory::restore(m_context.printer, m_context.workDir);
    p_nyomtato->setText(m_context.printer.printerLine());
    if (!missingPrinter.isEmpty())
        m_context.dialogs.message(this, QStringLiteral("A legutóbb választott „%1” nyomtató nem érhető el, a rendszer "
                                                       "alapértelmezett nyomtatója lesz használva.\nMásik nyomtatót "
                                                       "a „Nyomtató ->” gombbal választhat.")
                                            .arg(missingPrinter));
    if (m_context.settings.KELLLOGO)
        loadLogo();
}

void Tfomenu::fillStatusLines()
{
    const SystemSettings &s = m_context.settings;
    labtulajdonos->setText(s.TULAJDONOS.trimmed());
    // The tooltip joins the settings' city line and address with a space.
    labtulajdonos->setToolTip(s.varosSor + QLatin1Char(' ') + s.CIM);
    lvonalkodolvaso->setText(statustexts::barcode(s.barcodeReader));
    lleporello->setText(statustexts::paper(s.LEPORELLO));
    lbizonylaton_kell_kedvezmenysor->setText(statustexts::discount(s.logika5));
}

void Tfomenu::showFirstRunNotice()
{
    auto *notice = named(new QLabel(QStringLiteral("A program még a bemutató cég („%1”) adataival dolgozik: a számlákra "
                                                   "a saját cége adatai kerüljenek.")
                                        .arg(m_context.settings.TULAJDONOS.trimmed()),
                                    this),
                         QStringLiteral("elsoinditas"));
    notice->setWordWrap(true);
    auto *open = named(new QPushButton(QStringLiteral("Cégadatok megadása..."), this),
                       QStringLiteral("elsoinditasbeallitas"));
    connect(open, &QPushButton::clicked, this, [this] { run([this] { settingsCommand(); }); });
    // The notice takes the stretching left part of the status bar, and the button sits on the
    // permanent right side.
    statusBar()->addWidget(notice, 1);
    statusBar()->addPermanentWidget(open);
    statusBar()->setStyleSheet(QStringLiteral("QStatusBar { background: #FFF4CE; }"));
}

void Tfomenu::loadLogo()
{
    QPixmap logo;
    // If the file cannot be loaded, the drawn logo set in buildButtons stays, and the user is told
    // about it.
    if (logo.load(QDir(m_context.workDir).filePath(QStringLiteral("logo.jpg"))))
        ugyfellogo->setPixmap(logo);
    else
        m_context.dialogs.message(this, QStringLiteral("A logó („logo.jpg”) nem tölthető be, a beépített kép marad."));
}

void Tfomenu::hang(const QString &code)
{
    // Sounds are skipped when they are switched off in the settings or when openData has not yet
    // created the sound table.
    if (!m_context.settings.KELLSOUND || !dbsound)
        return;
    // The table is opened and closed on every call, so it is never left open between sounds.
    dbsound->open();
    // An error is shown only when the code is found and playback fails. An unknown code is
    // silently ignored.
    if (dbsound->locate(QStringLiteral("KOD"), code) && !m_context.sound.play(dbsound->text(QStringLiteral("HANGFILE"))))
        m_context.dialogs.message(this, QStringLiteral("Hiba a hangfile lejátszásakor."));
    dbsound->close();
}

void Tfomenu::showList(ListPicker *list)
{
    // The list pointers in the context stay null until createLongLivedWindows has filled them, and
    // a null pointer is skipped here.
    if (list)
        list->showList();
}

void Tfomenu::calendarCommand()
{
    Tnaptar window(m_context, this);
    m_context.dialogs.showModal(&window);
    // The calendar window is hidden once the modal call returns. It is destroyed when the function
    // ends.
    window.hide();
}

void Tfomenu::domesticInvoicesCommand()
{
    Teladasok eladasok(m_context, makeDomesticInvoiceEditor, this);
    // The invoice tables are opened before the modal call, so the window comes up with data
    // loaded.
    eladasok.openTables(); // positioned on the last invoice
    m_context.dialogs.showModal(&eladasok);
}

void Tfomenu::foreignInvoicesCommand()
{
    Teladasok_deviza eladasok_deviza(m_context, makeForeignCurrencyInvoiceEditor, this);
    eladasok_deviza.openTables(); // positioned on the last invoice
    m_context.dialogs.showModal(&eladasok_deviza);
}

void Tfomenu::settingsCommand()
{
    {
        Tregisztracio1 window(m_context, this);
        m_context.dialogs.showModal(&window);
    }
    m_context.dialogs.message(this,
                              QStringLiteral("Az esetleges változtatások érvényesítéséhez a programot ujra kell indítani."));
    close();
}

void Tfomenu::coloursCommand()
{
    m_context.dialogs.message(this, QStringLiteral(" A beállítások érvényesítéséhez \r a programot újra kell indítani."));
    Tszinbeallitas window(m_context, this);
    m_context.dialogs.showModal(&window);
}

void Tfomenu::soundsCommand()
{
    Tfhang window(m_context, this);
    m_context.dialogs.showModal(&window);
}

void Tfomenu::backupCommand()
{
    Tmentes window(m_context, this);
    m_context.dialogs.showModal(&window);
}

void Tfomenu::restoreCommand()
{
    if (!m_context.dialogs.confirm(this, QStringLiteral(" Valóban betölti a korábban készített adatmentést ?\n"
                                                        "Ha ezt a pontot futtatja, felülíródnak adatai a korábbiakkal.\n")))
        return;
    bool replaced = false;
    {
        Tfvisszatoltes window(m_context, this);
        m_context.dialogs.showModal(&window);
        // dataReplaced is read while the window still exists, before its scope ends.
        replaced = window.dataReplaced();
    }
    if (!replaced)
        return;
    // The lists, the settings and the colours of this run were read from the replaced data.
    m_context.dialogs.message(this, QStringLiteral("A betöltött adatokkal a programot újra kell indítani. "
                                                   "A program most leáll."));
    close();
}

void Tfomenu::fillStreetNamesCommand()
{
    // findChild searches all descendants by object name. If no progress window is found, both
    // callbacks below do nothing.
    auto *dolgozom = findChild<Tdolgozom *>(QStringLiteral("dolgozom"));
    maintenance::fillStreetNamesCommand(
        m_context, this,
        [dolgozom](int done, int total, const QString &name) {
            if (!dolgozom)
                return;
            // A call with done 0 starts the window with the range 0..total. Later calls only move
            // the bar and change the text.
            if (done == 0)
                dolgozom->start(0, total);
            dolgozom->step(done, name);
        },
        [dolgozom] {
            if (dolgozom)
                dolgozom->finish();
        });
}

void Tfomenu::printerCommand()
{
    const QString before = m_context.printer.printerLine();
    p_nyomtato->setText(m_context.printer.choose(m_context.dialogs, this));
    // choose returns the printer line. If it equals the line from before the call, nothing is
    // saved, as the existing comment describes.
    if (p_nyomtato->text() != before) // a cancelled dialog leaves the remembered choice alone
        printermemory::remember(m_context.printer, m_context.workDir);
}

void Tfomenu::importCommand(const earlier::ImportEntry &entry)
{
    std::unique_ptr<earlier::ImportProgress> progress;
    // Entries marked Panel report into the message panel, and entries marked Window report into a
    // progress window. Any other entry passes a null progress to runImport.
    if (entry.progress == earlier::ProgressShown::Panel) {
        progress = std::make_unique<PanelProgress>(*uzenet);
    } else if (entry.progress == earlier::ProgressShown::Window) {
        // Only direct children named dolgozom are searched. When none is found, a new progress
        // window is created with this window as its Qt parent.
        auto *dolgozom = findChild<Tdolgozom *>(QStringLiteral("dolgozom"), Qt::FindDirectChildrenOnly);
        if (!dolgozom)
            dolgozom = new Tdolgozom(this);
        progress = std::make_unique<WindowProgress>(*dolgozom);
    }
    // progress owns the adapter only until the end of this call, so runImport must not keep the
    // pointer.
    earlier::runImport(m_context, this, entry, progress.get());
}

void Tfomenu::showAbout()
{
    Tabout about(this);
    m_context.dialogs.showModal(&about);
}

void Tfomenu::exitCommand()
{
    // Plays the closing sound and shows the about dialog modally before the window closes.
    hang(QStringLiteral("vege"));
    showAbout();
    close();
}
