#pragma once

#include "masters/customers/TaxNumber.h"

#include <QLabel>

#include <functional>

class Dialogs;
class QLineEdit;

// Shows the check of a tax-number box as it is typed: the problem in red, and the box
// marked. It never changes what is typed.
class TaxNumberHint : public QLabel {
    Q_OBJECT
public:
    using Rule = std::function<taxnumber::Verdict(const QString &)>;
    TaxNumberHint(QLineEdit *box, Rule rule, QWidget *parent);

    taxnumber::Verdict verdict() const;
    QLineEdit *box() const { return m_box; }
    // True when the box no longer holds the number it held when the window opened.
    bool changed() const;

private:
    void update();

    QLineEdit *m_box;
    Rule m_rule;
    QString m_opened; // the number when the window opened
};

// Before saving: for each box whose number was changed and looks wrong, asks whether to
// save it all the same. A number left as it was stored is not asked about again (numbers
// stored long ago may follow an older form); its hint still shows. True when saving goes on.
bool confirmTaxNumbers(Dialogs &dialogs, QWidget *parent, const QList<const TaxNumberHint *> &hints);
