#pragma once

#include "data/SqlTable.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>

struct AppContext;
class TaxNumberHint;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;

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
    TaxNumberHint *adoszamHint = nullptr;    // the tax numbers' check, shown as they are typed
    TaxNumberHint *euadoszamHint = nullptr;
    // The payment QR code and the e-mailed invoice (kept beside the settings row).
    QLineEdit *bic = nullptr;
    QSpinBox *qrnapok = nullptr;
    QLineEdit *emailtargy = nullptr;
    QPlainTextEdit *emailszoveg = nullptr;

    void rendben();
    void loadLogo();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildForm();
    QWidget *buildPaymentAndMail(QWidget *parent);
    bool paymentSettingsAccepted();
    AppContext &m_context;
};
