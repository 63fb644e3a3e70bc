/*
 * A red label that follows one tax-number box: every textChanged recomputes the verdict through
 * the given rule and shows its problem in the label, as the box's tooltip and as a red border,
 * clearing all three when the number passes. confirmTaxNumbers reads the same verdicts at save
 * time.
 */
#include "masters/customers/TaxNumberHint.h"

#include "platform/Dialogs.h"

#include <QLineEdit>

TaxNumberHint::TaxNumberHint(QLineEdit *box, Rule rule, QWidget *parent)
    : QLabel(parent), m_box(box), m_rule(std::move(rule)), m_opened(box->text())
{
    setObjectName(QStringLiteral("hint_") + box->objectName());
    setStyleSheet(QStringLiteral("color: #b00020;"));
    setWordWrap(true);
    connect(box, &QLineEdit::textChanged, this, &TaxNumberHint::update);
    // The first update shows the verdict of the text already in the box.
    update();
}

taxnumber::Verdict TaxNumberHint::verdict() const
{
    return m_rule(m_box->text());
}

bool TaxNumberHint::changed() const
{
    return m_box->text().trimmed() != m_opened.trimmed();
}

void TaxNumberHint::update()
{
    const taxnumber::Verdict v = verdict();
    setText(v.problem);
    setVisible(!v.ok());
    m_box->setToolTip(v.problem);
    m_box->setStyleSheet(v.ok() ? QString() : QStringLiteral("QLineEdit { border: 1px solid #b00020; }"));
}

bool confirmTaxNumbers(Dialogs &dialogs, QWidget *parent, const QList<const TaxNumberHint *> &hints)
{
    for (const TaxNumberHint *hint : hints) {
        const taxnumber::Verdict v = hint->verdict();
        // The loop stops at the first refusal, so later boxes are not asked about.
        if (v.ok() || !hint->changed())
            continue;
        const QString question = QStringLiteral("%1\n„%2”\n\nMégis menti így?").arg(v.problem, hint->box()->text());
        if (!dialogs.confirm(parent, question))
            return false;
    }
    return true;
}
