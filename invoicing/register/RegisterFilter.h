#pragma once

#include "invoicing/InvoiceFilter.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QLineEdit;
class QToolButton;

// The filter bar above a register's header grids: invoice number, customer name, period of
// issue and "only unpaid", applied at every key. Esc in the bar clears it, as does its button.
class RegisterFilterBar : public QWidget {
    Q_OBJECT
public:
    // `beforeFilter` runs first: the register saves a pending header edit there.
    RegisterFilterBar(FilteredHeaderTable &table, std::function<void()> beforeFilter, QWidget *parent = nullptr);

    QLineEdit *szuro_szam = nullptr;
    QLineEdit *szuro_vevo = nullptr;
    QLineEdit *szuro_tol = nullptr;
    QLineEdit *szuro_ig = nullptr;
    QCheckBox *szuro_fizetetlen = nullptr;
    QToolButton *szuro_torles = nullptr;

    // Empties every part and shows every invoice again.
    void clear();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void apply();
    InvoiceFilter typedFilter() const;

    FilteredHeaderTable &m_table;
    std::function<void()> m_beforeFilter;
};
