#pragma once

#include <QDialog>

#include <array>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
struct AppContext;

// "NAV online számla beállítások": the technical user, whose four secrets go to the keyring
// (one slot per seller and system) and are never shown again, and the connection. A secret
// box left empty keeps what the keyring holds for the chosen system.
class Tonline_beallitas : public QDialog {
    Q_OBJECT
public:
    explicit Tonline_beallitas(AppContext &context, QWidget *parent = nullptr);

    QLabel *lb_rendszer;   // which system the program reports to, plainly
    QLineEdit *ed_login;
    QLineEdit *ed_jelszo;
    QLineEdit *ed_alairokulcs;
    QLineEdit *ed_cserekulcs;
    QRadioButton *rb_teszt;
    QRadioButton *rb_eles;
    QLineEdit *ed_teszt_cim;
    QLineEdit *ed_eles_cim;
    QSpinBox *sp_idokorlat;
    QCheckBox *cb_nyomtataskor;
    QDateEdit *de_kezdo_datum;
    QPushButton *BitBtnProba;
    QPushButton *BitBtnMentes;
    QPushButton *BitBtnMegse;

    // Stores the settings and the secrets typed; true when everything was stored.
    bool save();
    // Asks the chosen system for an exchange token with the secrets typed (the stored ones
    // where a box is empty); stores them only when the authority accepts them, and asks
    // before they replace a stored technical user.
    void tryConnection();

private:
    // A secret's box and its name in the keyring.
    struct SecretBox {
        QLineEdit *edit;
        const QString &key;
    };
    std::array<SecretBox, 4> secretBoxes() const;
    void buildWindow();
    void load();
    void showSystem();   // the system label and the secret boxes of the chosen system
    QString taxpayer() const;
    void checkAddresses() const;

    AppContext &m_context;
};
