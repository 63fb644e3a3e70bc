#pragma once

#include <QDate>
#include <QDialog>
#include <QString>

struct AppContext;
class QCheckBox;
class QLineEdit;

// The period of issue and the customer a list of invoices is made for.
struct ListPeriod {
    QDate from;
    QDate to;
    QString customer; // a part of the customer's name, empty: every customer
    bool foreignIncluded = false; // the unpaid list: foreign-currency invoices too

    // The heading's line: "Időszak: 2016.01.01. – 2016.12.31. · Vevő: Kovács".
    QString heading() const;
};

// "A lista időszaka": asked before a list of invoices is previewed. The period is that of
// the program's current year until changed; the customer is optional. The unpaid list
// offers to include the foreign-currency invoices.
class Tlistaidoszak : public QDialog {
    Q_OBJECT
public:
    explicit Tlistaidoszak(AppContext &context, bool offerForeign = false, QWidget *parent = nullptr);

    QLineEdit *ed_tol = nullptr;
    QLineEdit *ed_ig = nullptr;
    QLineEdit *ed_vevo = nullptr;
    QCheckBox *cb_deviza = nullptr; // only where offered

    ListPeriod period() const;
    // "Rendben": a period that is no pair of days, or ends before it begins, is told and
    // the window stays open.
    void confirm();

private:
    AppContext &m_context;
};
