#pragma once

#include <QDialog>

struct AppContext;
class QCheckBox;
class QLineEdit;

// "Árfolyam-lekérés beállításai": the address of the central bank's rate service and
// whether the foreign-currency editor fetches the rate by itself.
class Tarfolyam_beallitas : public QDialog {
    Q_OBJECT
public:
    explicit Tarfolyam_beallitas(AppContext &context, QWidget *parent = nullptr);

    QLineEdit *ed_cim = nullptr;
    QCheckBox *cb_automatikus = nullptr;

    // "Rendben": stores the settings and closes; a faulty address keeps the window open.
    void save();

private:
    AppContext &m_context;
};
