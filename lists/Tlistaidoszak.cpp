/*
 * A dialog that asks for the period and customer of an invoice list. It builds two date boxes, a
 * box for part of a customer's name and, only when asked, a check box for foreign-currency
 * invoices. The dates start as the whole current year. period() reads the boxes into a ListPeriod.
 * The OK button goes through confirm(), which closes the window only when both dates can be read
 * and the period does not end before it begins.
 */
#include "lists/Tlistaidoszak.h"

#include "data/Field.h"
#include "platform/AppContext.h"
#include "platform/ComponentName.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kDayFormat = QStringLiteral("yyyy.MM.dd");

// The program's current year (the settings' AKTEV), the calendar's where that is no year.
int currentYear(const AppContext &context)
{
    bool ok = false;
    // Examples: " 2016 " is trimmed and gives 2016. "abc" or an empty setting fails toInt and
    // gives the calendar's year. "0815" reads as 815, which is outside 1900–9999, so it also gives
    // the calendar's year.
    const int year = context.settings.AKTEV.trimmed().toInt(&ok);
    return ok && year >= 1900 && year <= 9999 ? year : QDate::currentDate().year();
}

} // namespace

QString ListPeriod::heading() const
{
    // The dot after each date comes from the format text, not from kDayFormat. The customer part
    // is added only when a customer was named.
    QString text = QStringLiteral("Időszak: %1. – %2.").arg(from.toString(kDayFormat), to.toString(kDayFormat));
    if (!customer.isEmpty())
        text += QStringLiteral(" · Vevő: ") + customer;
    return text;
}

Tlistaidoszak::Tlistaidoszak(AppContext &context, bool offerForeign, QWidget *parent)
    : QDialog(parent), m_context(context)
{
    setWindowTitle(QStringLiteral("A lista időszaka"));
    const int year = currentYear(context);
    // Each date box starts with the given day as text. Its width is the width of an 11-character
    // sample plus 16 pixels, so a ten-character date fits without scrolling.
    const auto dayBox = [this](const QString &name, const QDate &day) {
        auto *box = named(new QLineEdit(day.toString(kDayFormat), this), name);
        box->setPlaceholderText(QStringLiteral("éééé.hh.nn"));
        box->setMaximumWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("8888.88.888")) + 16);
        return box;
    };
    // The defaults are 1 January to 31 December of currentYear(), so an unchanged dialog lists the
    // whole year.
    ed_tol = dayBox(QStringLiteral("ed_tol"), QDate(year, 1, 1));
    ed_ig = dayBox(QStringLiteral("ed_ig"), QDate(year, 12, 31));
    ed_vevo = named(new QLineEdit(this), QStringLiteral("ed_vevo"));
    ed_vevo->setPlaceholderText(QStringLiteral("minden vevő"));
    ed_vevo->setMinimumWidth(ed_vevo->fontMetrics().averageCharWidth() * 30);

    auto *form = new QFormLayout;
    form->addRow(labelFor(QStringLiteral("Kelte ettől:"), ed_tol, this), ed_tol);
    form->addRow(labelFor(QStringLiteral("Kelte eddig:"), ed_ig, this), ed_ig);
    form->addRow(labelFor(QStringLiteral("Vevő neve (részlet):"), ed_vevo, this), ed_vevo);
    // Without offerForeign, cb_deviza stays null, and period() then reports foreignIncluded as
    // false.
    if (offerForeign) {
        cb_deviza = named(new QCheckBox(QStringLiteral("A devizás számlák is, devizánként külön összesítve"), this),
                          QStringLiteral("cb_deviza"));
        form->addRow(cb_deviza);
    }

    auto *buttons = new QDialogButtonBox(this);
    auto *ok = named(buttons->addButton(QStringLiteral("Rendben"), QDialogButtonBox::AcceptRole), QStringLiteral("bt_rendben"));
    named(buttons->addButton(QStringLiteral("Mégsem"), QDialogButtonBox::RejectRole), QStringLiteral("bt_megsem"));
    ok->setDefault(true);
    // Accepted goes to confirm() rather than accept(), so the checks there decide whether the
    // window closes.
    connect(buttons, &QDialogButtonBox::accepted, this, &Tlistaidoszak::confirm);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    nameWindow(this, QStringLiteral("listaidoszak"));
}

ListPeriod Tlistaidoszak::period() const
{
    // Both dates are read from trimmed text. confirm() treats an invalid QDate as text that could
    // not be read.
    return {storage::dateFromText(ed_tol->text().trimmed()), storage::dateFromText(ed_ig->text().trimmed()),
            ed_vevo->text().trimmed(), cb_deviza && cb_deviza->isChecked()};
}

void Tlistaidoszak::confirm()
{
    const ListPeriod chosen = period();
    // The start date is checked first. When both dates are wrong, the start box gets the message
    // and the focus.
    QLineEdit *wrong = !chosen.from.isValid() ? ed_tol : !chosen.to.isValid() ? ed_ig : nullptr;
    if (wrong) {
        m_context.dialogs.message(this, QStringLiteral("A(z) „%1” nem dátum. A dátumot éééé.hh.nn alakban írja be "
                                                       "(például 2016.03.15).")
                                            .arg(wrong->text().trimmed()));
        wrong->setFocus();
        return;
    }
    // Only a strictly earlier end is refused. A period from 2016.03.15 to 2016.03.15 passes as a
    // one-day list.
    if (chosen.to < chosen.from) {
        m_context.dialogs.message(this, QStringLiteral("Az időszak vége (%1.) korábbi, mint a kezdete (%2.).")
                                            .arg(chosen.to.toString(kDayFormat), chosen.from.toString(kDayFormat)));
        ed_ig->setFocus();
        return;
    }
    accept();
}
