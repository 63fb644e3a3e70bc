#pragma once

#include "data/SqlTable.h"
#include "maintenance/import/ImportEntries.h"

#include <QLabel>
#include <QMainWindow>
#include <QMenu>

#include <memory>

struct AppContext;
class ListPicker;
class QAction;
class QGridLayout;

// The main window: opens the database, loads the settings, shows the owner, the status
// lines and the printer, and dispatches every command to its window.
class Tfomenu : public QMainWindow {
    Q_OBJECT
public:
    explicit Tfomenu(AppContext &context, QWidget *parent = nullptr);
    ~Tfomenu() override;

    // The start-up steps on the data: database file, settings row, colours, status lines.
    // Throws UserError with a Hungarian text when the database cannot be used.
    void openData();

    // Plays the sound registered under the code, when sounds are switched on.
    void hang(const QString &code);

    // Commands
    void showList(ListPicker *list);   // a long-lived list as a register
    void calendarCommand();
    void domesticInvoicesCommand();
    void foreignInvoicesCommand();
    void settingsCommand();
    void coloursCommand();
    void soundsCommand();
    void printerCommand();
    void backupCommand();
    void restoreCommand();   // ends the program after the data were replaced
    void fillStreetNamesCommand();
    void importCommand(const earlier::ImportEntry &entry);
    void exitCommand();
    void showAbout();

    AppContext &context() const { return m_context; }

    std::unique_ptr<SqlTable> dbsound;  // hang

    QLabel *labtulajdonos = nullptr;
    QLabel *lvonalkodolvaso = nullptr;
    QLabel *lleporello = nullptr;
    QLabel *lbizonylaton_kell_kedvezmenysor = nullptr;
    QLabel *p_nyomtato = nullptr;
    QLabel *ugyfellogo = nullptr;
    QLabel *uzenet = nullptr;   // message panel, shown during long work

private:
    void buildMenu();
    void buildButtons();
    QAction *addEntry(QMenu *menu, const QString &caption, const QKeySequence &shortcut = {},
                      std::function<void()> command = {});
    void addCommandButton(QGridLayout *grid, int row, int column, const QString &caption, const QString &symbol,
                          const QColor &colour, const QString &shortcutLabel, const std::function<void()> &command);
    void run(const std::function<void()> &command);
    void fillStatusLines();
    // In the status bar while the settings row names the first-run company: the notice and
    // a button that opens the settings window.
    void showFirstRunNotice();
    void loadLogo();

    AppContext &m_context;
};
