/*
 * Lists the invoices that the authority's chosen system has not finished, from the settings'
 * report start day, and acts on them through m_reporter. The constructor builds the window and
 * then calls reload. reload reads the settings, sets m_system and fills m_pending and the grid
 * from it. A change of row calls showSteps, which reads that invoice's steps for m_system, so
 * reload must run before any steps are shown. Each button command goes to the reporter and then
 * calls reload, so the grid always shows the state as it was read after the action.
 */
#include "export/online/Tonline_lista.h"

#include "export/online/OnlineReporter.h"
#include "export/online/OnlineSettings.h"
#include "platform/AppContext.h"
#include "platform/ComponentName.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using onlinestate::Status;

namespace {

// The column order must match the cells list built in reload. The last column (the message)
// stretches to fill the width.
const QStringList kColumns{QStringLiteral("Számlaszám"), QStringLiteral("Fajta"), QStringLiteral("Kelt"),
                           QStringLiteral("Vevő"), QStringLiteral("Állapot"), QStringLiteral("Üzenet")};

// Only the header table of the foreign-currency kind, "mszkifej_deviza", shows as "devizás". Any
// other table name shows as "belföldi".
QString kindText(const onlinestate::InvoiceId &invoice)
{
    return invoice.headerTable == QLatin1String("mszkifej_deviza") ? QStringLiteral("devizás")
                                                                     : QStringLiteral("belföldi");
}

// These are the states refreshAll asks the authority about. NotSent, Aborted and any other state
// are skipped.
bool awaitsAuthority(Status status)
{
    return status == Status::Sending || status == Status::Received || status == Status::Processing ||
           status == Status::Saved;
}

} // namespace

Tonline_lista::Tonline_lista(AppContext &context, QWidget *parent)
    : QDialog(parent), m_context(context), m_reporter(std::make_unique<online::OnlineReporter>(context))
{
    buildWindow();
    nameWindow(this, QStringLiteral("online_lista"));
    reload();
}

Tonline_lista::~Tonline_lista() = default;

void Tonline_lista::buildWindow()
{
    setWindowTitle(QStringLiteral("NAV online számla beküldések"));
    lb_idoszak = named(new QLabel(this), QStringLiteral("lb_idoszak"));
    // The column count comes from kColumns, so the header labels, the widths and the cells stay in
    // step.
    grid = named(new QTableWidget(0, int(kColumns.size()), this), QStringLiteral("grid"));
    grid->setHorizontalHeaderLabels(kColumns);
    grid->setAccessibleName(QStringLiteral("Be nem fejezett beküldések"));
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setSectionResizeMode(int(kColumns.size()) - 1, QHeaderView::Stretch);
    // Fixed pixel widths for the first five columns. The sixth column is left to the stretch set
    // above.
    for (const auto &[column, width] : {std::pair{0, 110}, {1, 70}, {2, 90}, {3, 200}, {4, 120}})
        grid->setColumnWidth(column, width);
    mm_lepesek = named(new QPlainTextEdit(this), QStringLiteral("mm_lepesek"));
    mm_lepesek->setReadOnly(true);
    mm_lepesek->setMaximumHeight(110);
    auto *stepsLabel = labelFor(QStringLiteral("A kiválasztott számla lépései"), mm_lepesek, this);

    BitBtnKuldes = named(new QPushButton(QStringLiteral("Beküldés"), this), QStringLiteral("BitBtnKuldes"));
    BitBtnFrissites = named(new QPushButton(QStringLiteral("Frissítés"), this), QStringLiteral("BitBtnFrissites"));
    BitBtnMashol = named(new QPushButton(QStringLiteral("Máshol bejelentve…"), this), QStringLiteral("BitBtnMashol"));
    BitBtnMashol->setToolTip(QStringLiteral("A kiválasztott számlát már bejelentették a NAV-nak (például a NAV webes "
                                            "felületén): a program nem küldi be, sztornója mehet."));
    BitBtnKilepes = named(new QPushButton(QStringLiteral("Kilépés"), this), QStringLiteral("BitBtnKilepes"));
    // With autoDefault off, pressing Enter in the dialog does not press whichever button last had
    // focus, such as Beküldés.
    for (QPushButton *button : {BitBtnKuldes, BitBtnFrissites, BitBtnMashol, BitBtnKilepes})
        button->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(BitBtnKuldes);
    buttons->addWidget(BitBtnFrissites);
    buttons->addWidget(BitBtnMashol);
    buttons->addStretch(1);
    buttons->addWidget(BitBtnKilepes);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lb_idoszak);
    layout->addWidget(grid, 1);
    layout->addWidget(stepsLabel);
    layout->addWidget(mm_lepesek);
    layout->addLayout(buttons);
    resize(860, 520);

    connect(BitBtnKuldes, &QPushButton::clicked, this, [this] { sendCurrent(); });
    connect(BitBtnFrissites, &QPushButton::clicked, this, [this] { refreshAll(); });
    connect(BitBtnMashol, &QPushButton::clicked, this, [this] { markElsewhere(); });
    connect(BitBtnKilepes, &QPushButton::clicked, this, &QDialog::accept);
    // Any change of the current cell, including one made by reload or selectInvoice, refreshes the
    // steps pane.
    connect(grid, &QTableWidget::currentCellChanged, this, [this] { showSteps(); });
}

void Tonline_lista::reload()
{
    // The settings are read anew on every reload, so a change of system or start day takes effect
    // at the next refresh.
    runCommand(m_context.dialogs, this, [this] {
        const online::Settings settings = online::loadSettings(m_context.db);
        // m_system is kept so that showSteps queries the steps of the same system the list was
        // built for.
        m_system = settings.system();
        lb_idoszak->setText(QStringLiteral("A NAV %1 rendszere által még fel nem dolgozott számlák, %2 kelttől")
                                .arg(settings.production ? QStringLiteral("ÉLES") : QStringLiteral("TESZT"),
                                     settings.reportFrom.toString(QStringLiteral("yyyy.MM.dd"))));
        m_pending = onlinestate::notDone(m_context.db, m_system, settings.reportFrom);
    });
    // Setting the row count to the new size drops surplus rows. setItem then replaces every cell
    // of the rows that remain.
    grid->setRowCount(int(m_pending.size()));
    for (int row = 0; row < m_pending.size(); ++row) {
        const onlinestate::Pending &entry = m_pending.at(row);
        // A draft is listed with the reason it cannot go yet.
        const bool draft = !entry.draft.isEmpty() && entry.state.status == Status::NotSent;
        // For example, a NotSent entry whose draft text holds a reason shows "piszkozat" under
        // Állapot and that reason under Üzenet. Any other entry shows its status text and stored
        // message.
        const QStringList cells{entry.invoice.number, kindText(entry.invoice),
                                entry.issued.toString(QStringLiteral("yyyy.MM.dd")), entry.customer,
                                draft ? QStringLiteral("piszkozat") : onlinestate::statusText(entry.state.status),
                                draft ? entry.draft : entry.state.message};
        for (int column = 0; column < cells.size(); ++column) {
            auto *item = new QTableWidgetItem(cells.at(column));
            // The tooltip repeats the text so that a cell cut short by its column width can still
            // be read.
            item->setToolTip(cells.at(column));
            grid->setItem(row, column, item);
        }
    }
    // The first row is chosen only when there is no current row, so a reload keeps the row index
    // the user was on.
    if (!m_pending.isEmpty() && grid->currentRow() < 0)
        grid->setCurrentCell(0, 0);
    // Sending and marking need a chosen invoice, so both are disabled on an empty list. Frissítés
    // stays enabled and then only reloads.
    BitBtnKuldes->setEnabled(!m_pending.isEmpty());
    BitBtnMashol->setEnabled(!m_pending.isEmpty());
    // Called directly because setCurrentCell may not signal when the current cell stays the same,
    // yet the steps may have changed.
    showSteps();
}

// The returned pointer points into m_pending and is invalid once reload replaces it. Callers copy
// what they need before reloading.
const onlinestate::Pending *Tonline_lista::current() const
{
    const int row = grid->currentRow();
    return row >= 0 && row < m_pending.size() ? &m_pending.at(row) : nullptr;
}

// When several rows match, the last one wins. When the invoice has left the list, the current row
// stays where reload put it.
void Tonline_lista::selectInvoice(const onlinestate::InvoiceId &invoice)
{
    for (int row = 0; row < m_pending.size(); ++row)
        if (m_pending.at(row).invoice == invoice)
            grid->setCurrentCell(row, 0);
}

void Tonline_lista::showSteps()
{
    QStringList lines;
    if (const onlinestate::Pending *entry = current()) {
        // The lambda captures by reference and fills the local list of lines, which is shown after
        // the command returns.
        runCommand(m_context.dialogs, this, [&] {
            for (const onlinestate::StepEntry &step : onlinestate::steps(m_context.db, m_system, entry->invoice))
                lines << QStringLiteral("%1  %2  %3")
                             .arg(step.at.toLocalTime().toString(QStringLiteral("yyyy.MM.dd hh:mm:ss")),
                                  onlinestate::statusText(step.status), step.message)
                             .trimmed();
        });
    }
    mm_lepesek->setPlainText(lines.join(QLatin1Char('\n')));
}

void Tonline_lista::sendCurrent()
{
    const onlinestate::Pending *entry = current();
    if (!entry)
        return;
    // The invoice is copied because reload below replaces m_pending, and with it the entry this id
    // was read from.
    const onlinestate::InvoiceId invoice = entry->invoice;
    runCommand(m_context.dialogs, this, [&] {
        const online::OnlineReporter::Outcome outcome = m_reporter->send(invoice);
        // The outcome's text is shown whatever the result, success or refusal alike.
        m_context.dialogs.message(this, outcome.text);
    });
    reload();
    // The sent invoice is chosen again so that its new steps show, provided it is still pending.
    selectInvoice(invoice);
}

void Tonline_lista::refreshAll()
{
    QStringList problems;
    // The loop runs over a copy of m_pending, so it stays valid even if m_pending is replaced
    // while the refresh calls run.
    for (const onlinestate::Pending &entry : QVector<onlinestate::Pending>(m_pending)) {
        if (!awaitsAuthority(entry.state.status))
            continue;
        runCommand(m_context.dialogs, this, [&] {
            const online::OnlineReporter::Outcome outcome = m_reporter->refresh(entry.invoice);
            // Only outcomes that ended Aborted or are still Sending are collected. All other
            // results show through the reload below.
            if (outcome.status == Status::Aborted || outcome.status == Status::Sending)
                problems << outcome.text;
        });
    }
    reload();
    if (!problems.isEmpty())
        m_context.dialogs.message(this, problems.join(QStringLiteral("\n\n")));
}

namespace {

// Asks for the authority's transaction id of an invoice reported elsewhere; nullopt when the
// user cancels. An empty id is allowed: the user may not have it.
std::optional<QString> askTransactionId(Dialogs &dialogs, QWidget *parent, const QString &number)
{
    // The window lives on the stack; the widgets are its children and go away with it when the
    // function returns.
    QDialog window(parent);
    window.setObjectName(QStringLiteral("online_mashol"));
    window.setWindowTitle(QStringLiteral("Máshol bejelentett számla"));
    auto *text = new QLabel(QStringLiteral("A(z) %1 számú számlát már bejelentették a NAV-nak (például a NAV webes "
                                           "felületén). A program nem küldi be, a sztornója beküldhető.\n"
                                           "Ha ismeri, adja meg a NAV tranzakcióazonosítóját.")
                                .arg(number),
                            &window);
    text->setWordWrap(true);
    auto *id = named(new QLineEdit(&window), QStringLiteral("ed_tranzakcio"));
    // At most 30 characters can be typed as the transaction id.
    id->setMaxLength(30);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &window);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Rögzítés"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Mégse"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &window, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &window, &QDialog::reject);
    auto *form = new QFormLayout;
    form->addRow(labelFor(QStringLiteral("Tranzakcióazonosító"), id, &window), id);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(text);
    layout->addLayout(form);
    layout->addWidget(buttons);
    window.setMinimumWidth(420);
    // Any result other than Accepted, such as Mégse or closing the window, means the user
    // cancelled.
    if (dialogs.showModal(&window) != QDialog::Accepted)
        return std::nullopt;
    // Surrounding spaces, for example from a pasted id, are dropped before the id is returned.
    return id->text().trimmed();
}

} // namespace

void Tonline_lista::markElsewhere()
{
    const onlinestate::Pending *entry = current();
    if (!entry)
        return;
    const onlinestate::InvoiceId invoice = entry->invoice;
    runCommand(m_context.dialogs, this, [&] {
        // On cancel nothing is recorded, but reload below still runs.
        const std::optional<QString> id = askTransactionId(m_context.dialogs, this, invoice.number);
        if (id)
            m_reporter->markReportedElsewhere(invoice, *id);
    });
    // The reload shows the list as it stands after the marking.
    reload();
}
