#pragma once

#include "data/SqlTable.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>

struct AppContext;

// The settings window: edits the one row of `system` through its own table component.
// The row is in edit state from opening until "Rendben" posts it; closing the window
// otherwise discards every change.
class Tregisztracio1 : public QDialog {
    Q_OBJECT
public:
    explicit Tregisztracio1(AppContext &context, QWidget *parent = nullptr);
    ~Tregisztracio1() override;

    SqlTable Table1;
    QCheckBox *kelllogo = nullptr;   // "Kell logó a számlán."
    QCheckBox *vonalkod = nullptr;   // "Volnalkódolvasó használata"
    QCheckBox *jelszo = nullptr;     // "Jelszós védelem használata"
    QLabel *szamlalogo = nullptr;

    void rendben();
    void loadLogo();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildForm();
    AppContext &m_context;
};
