#pragma once

#include <QDialog>

#include <array>

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
struct AppContext;

// "NAV online számla beállítások": the technical user, whose four secrets go to the keyring
// and are never shown again, and the connection. A secret box left empty keeps what the
// keyring holds.
class Tonline_beallitas : public QDialog {
    Q_OBJECT
public:
    explicit Tonline_beallitas(AppContext &context, QWidget *parent = nullptr);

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
    // Asks the authority for an exchange token with what is stored: proves the technical user.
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

    AppContext &m_context;
};
