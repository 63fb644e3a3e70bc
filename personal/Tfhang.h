#pragma once

#include "data/DatasetModel.h"
#include "data/SqlTable.h"

#include <QDialog>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

struct AppContext;
class DbCheckBox;
class DbEdit;

// "Hangeffektusok beálítása": switches the sound signals on or off in the settings row
// and edits the sound file of each signal code of `hang`. A change of the switch takes
// effect at the next start; the sound test plays the current row's file whatever the
// switch says.
class Tfhang : public QDialog {
    Q_OBJECT
public:
    explicit Tfhang(AppContext &context, QWidget *parent = nullptr);
    ~Tfhang() override;

    SqlTable Table1;    // system
    SqlTable dbsound;   // hang
    DatasetModel *model = nullptr;
    DbCheckBox *kellsound = nullptr;     // "Szükség van a hangjelzésekre"
    QToolButton *DBNavigator1 = nullptr; // saves the settings row
    QPushButton *hangproba = nullptr;    // "<- Hangpróba"
    DbEdit *DBEdit1 = nullptr;           // KOD
    DbEdit *DBEdit2 = nullptr;           // NEV
    DbEdit *DBEdit3 = nullptr;           // HANGFILE
    QTableView *DBGrid1 = nullptr;
    QPushButton *kilepes = nullptr;      // "Kilépés"

    // Plays the current row's sound file, blanks around the name left out.
    void soundTest();
    void saveSettingsRow();

protected:
    // However the window closes, a change still being typed is stored (a failure is shown).
    void done(int result) override;

private:
    void buildLayout();
    void run(const std::function<void()> &command);

    AppContext &m_context;
};
