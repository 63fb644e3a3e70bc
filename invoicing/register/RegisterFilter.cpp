/*
 * Builds a register's filter bar as one row of four line edits, a check box and a clear button.
 * Every edit or toggle calls apply. apply turns the typed text into an InvoiceFilter and acts only
 * when it differs from the table's current filter: it runs the beforeFilter callback, then narrows
 * the table. clear resets every part with signals blocked, so the table is filtered again only
 * once. The event filter keeps the register's single-key shortcuts away while a part of the bar
 * has the focus.
 */
#include "invoicing/register/RegisterFilter.h"

#include "data/Field.h"
#include "platform/ComponentName.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

RegisterFilterBar::RegisterFilterBar(FilteredHeaderTable &table, std::function<void()> beforeFilter, QWidget *parent)
    : QWidget(parent), m_table(table), m_beforeFilter(std::move(beforeFilter))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    const auto box = [&](const QString &name, const QString &caption, const QString &placeholder, int chars) {
        auto *edit = named(new QLineEdit(this), name);
        edit->setPlaceholderText(placeholder);
        edit->setClearButtonEnabled(true);
        if (chars > 0)
            edit->setMaximumWidth(edit->fontMetrics().averageCharWidth() * chars + 36);
        row->addWidget(labelFor(caption, edit, this));
        row->addWidget(edit, chars > 0 ? 0 : 1);
        connect(edit, &QLineEdit::textChanged, this, [this] { apply(); });
        edit->installEventFilter(this);
        return edit;
    };
    szuro_szam = box(QStringLiteral("szuro_szam"), QStringLiteral("Számlaszám:"), QString(), 12);
    szuro_vevo = box(QStringLiteral("szuro_vevo"), QStringLiteral("Vevő:"), QStringLiteral("névrészlet"), 0);
    szuro_tol = box(QStringLiteral("szuro_tol"), QStringLiteral("Kelte:"), QStringLiteral("éééé.hh.nn"), 10);
    szuro_tol->setAccessibleName(QStringLiteral("Kelte ettől"));
    szuro_ig = box(QStringLiteral("szuro_ig"), QStringLiteral("–"), QStringLiteral("éééé.hh.nn"), 10);
    szuro_ig->setAccessibleName(QStringLiteral("Kelte eddig"));
    szuro_fizetetlen = named(new QCheckBox(QStringLiteral("csak kifizetetlen"), this), QStringLiteral("szuro_fizetetlen"));
    szuro_fizetetlen->installEventFilter(this);
    connect(szuro_fizetetlen, &QCheckBox::toggled, this, [this] { apply(); });
    row->addWidget(szuro_fizetetlen);
    szuro_torles = named(new QToolButton(this), QStringLiteral("szuro_torles"));
    szuro_torles->setText(QStringLiteral("✘"));
    szuro_torles->setToolTip(QStringLiteral("Szűrés törlése (Esc a szűrőmezőkben)"));
    szuro_torles->setAccessibleName(QStringLiteral("Szűrés törlése"));
    connect(szuro_torles, &QToolButton::clicked, this, [this] { clear(); });
    row->addWidget(szuro_torles);
}

InvoiceFilter RegisterFilterBar::typedFilter() const
{
    InvoiceFilter filter;
    filter.number = szuro_szam->text().trimmed();
    filter.customer = szuro_vevo->text().trimmed();
    // A day still being typed narrows nothing yet.
    filter.issuedFrom = storage::dateFromText(szuro_tol->text().trimmed());
    filter.issuedTo = storage::dateFromText(szuro_ig->text().trimmed());
    filter.unpaidOnly = szuro_fizetetlen->isChecked();
    return filter;
}

void RegisterFilterBar::apply()
{
    const InvoiceFilter filter = typedFilter();
    const InvoiceFilter &shown = m_table.filter();
    // Comparing part by part skips the callback and the refiltering when a change leaves the
    // filter the same, such as a blank that trimming removes.
    if (filter.number == shown.number && filter.customer == shown.customer && filter.issuedFrom == shown.issuedFrom
        && filter.issuedTo == shown.issuedTo && filter.unpaidOnly == shown.unpaidOnly)
        return;
    if (m_beforeFilter)
        m_beforeFilter();
    m_table.setFilter(filter);
}

void RegisterFilterBar::clear()
{
    // Blocking all five widgets stops each clear and setChecked from calling apply on its own. The
    // single apply below then sets the empty filter once, and the blockers release when the array
    // leaves scope.
    const QSignalBlocker blockers[] = {QSignalBlocker(szuro_szam), QSignalBlocker(szuro_vevo),
                                       QSignalBlocker(szuro_tol), QSignalBlocker(szuro_ig),
                                       QSignalBlocker(szuro_fizetetlen)};
    for (QLineEdit *edit : {szuro_szam, szuro_vevo, szuro_tol, szuro_ig})
        edit->clear();
    szuro_fizetetlen->setChecked(false);
    apply();
}

bool RegisterFilterBar::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    // Keys the register's commands hold (Enter leaves it, Del reverses, Ins starts an invoice)
    // are the bar's own while it has the focus.
    const bool ownKey = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Delete
                        || key->key() == Qt::Key_Insert || key->key() == Qt::Key_Escape;
    if (event->type() == QEvent::ShortcutOverride) {
        // Accepting ShortcutOverride sends the key to the focused part as a KeyPress instead of
        // firing a window shortcut. With a modifier held, such as Ctrl+Del, the shortcut still
        // runs.
        if (ownKey && key->modifiers() == Qt::NoModifier)
            event->accept();
        return false;
    }
    // With no filter set, Escape is passed on to the widget and its parents as usual.
    if (key->key() == Qt::Key_Escape && !m_table.filter().isEmpty()) {
        clear(); // the register stays open: only the filter goes
        return true;
    }
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        // Return and Enter move the focus to the next widget in tab order and are not passed on.
        focusNextPrevChild(true);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
