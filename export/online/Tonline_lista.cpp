#include "export/online/Tonline_lista.h"

#include "export/online/OnlineReporter.h"
#include "export/online/OnlineSettings.h"
#include "platform/AppContext.h"
#include "platform/ComponentName.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using onlinestate::Status;

namespace {

const QStringList kColumns{QStringLiteral("Számlaszám"), QStringLiteral("Fajta"), QStringLiteral("Kelt"),
                           QStringLiteral("Vevő"), QStringLiteral("Állapot"), QStringLiteral("Üzenet")};

QString kindText(const onlinestate::InvoiceId &invoice)
{
    return invoice.headerTable == QLatin1String("mszkifej_deviza") ? QStringLiteral("devizás")
                                                                     : QStringLiteral("belföldi");
}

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
    grid = named(new QTableWidget(0, int(kColumns.size()), this), QStringLiteral("grid"));
    grid->setHorizontalHeaderLabels(kColumns);
    grid->setAccessibleName(QStringLiteral("Be nem fejezett beküldések"));
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setSectionResizeMode(int(kColumns.size()) - 1, QHeaderView::Stretch);
    for (const auto &[column, width] : {std::pair{0, 110}, {1, 70}, {2, 90}, {3, 200}, {4, 120}})
        grid->setColumnWidth(column, width);
    mm_lepesek = named(new QPlainTextEdit(this), QStringLiteral("mm_lepesek"));
    mm_lepesek->setReadOnly(true);
    mm_lepesek->setMaximumHeight(110);
    auto *stepsLabel = labelFor(QStringLiteral("A kiválasztott számla lépései"), mm_lepesek, this);

    BitBtnKuldes = named(new QPushButton(QStringLiteral("Beküldés"), this), QStringLiteral("BitBtnKuldes"));
    BitBtnFrissites = named(new QPushButton(QStringLiteral("Frissítés"), this), QStringLiteral("BitBtnFrissites"));
    BitBtnKilepes = named(new QPushButton(QStringLiteral("Kilépés"), this), QStringLiteral("BitBtnKilepes"));
    for (QPushButton *button : {BitBtnKuldes, BitBtnFrissites, BitBtnKilepes})
        button->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(BitBtnKuldes);
    buttons->addWidget(BitBtnFrissites);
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
    connect(BitBtnKilepes, &QPushButton::clicked, this, &QDialog::accept);
    connect(grid, &QTableWidget::currentCellChanged, this, [this] { showSteps(); });
}

void Tonline_lista::reload()
{
    runCommand(m_context.dialogs, this, [this] {
        const QDate from = online::loadSettings(m_context.db).reportFrom;
        lb_idoszak->setText(QStringLiteral("A NAV által még fel nem dolgozott számlák, %1 kelttől")
                                .arg(from.toString(QStringLiteral("yyyy.MM.dd"))));
        m_pending = onlinestate::notDone(m_context.db, from);
    });
    grid->setRowCount(int(m_pending.size()));
    for (int row = 0; row < m_pending.size(); ++row) {
        const onlinestate::Pending &entry = m_pending.at(row);
        const QStringList cells{entry.invoice.number, kindText(entry.invoice),
                                entry.issued.toString(QStringLiteral("yyyy.MM.dd")), entry.customer,
                                onlinestate::statusText(entry.state.status), entry.state.message};
        for (int column = 0; column < cells.size(); ++column) {
            auto *item = new QTableWidgetItem(cells.at(column));
            item->setToolTip(cells.at(column));
            grid->setItem(row, column, item);
        }
    }
    if (!m_pending.isEmpty() && grid->currentRow() < 0)
        grid->setCurrentCell(0, 0);
    BitBtnKuldes->setEnabled(!m_pending.isEmpty());
    showSteps();
}

const onlinestate::Pending *Tonline_lista::current() const
{
    const int row = grid->currentRow();
    return row >= 0 && row < m_pending.size() ? &m_pending.at(row) : nullptr;
}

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
        runCommand(m_context.dialogs, this, [&] {
            for (const onlinestate::StepEntry &step : onlinestate::steps(m_context.db, entry->invoice))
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
    const onlinestate::InvoiceId invoice = entry->invoice;
    runCommand(m_context.dialogs, this, [&] {
        const online::OnlineReporter::Outcome outcome = m_reporter->send(invoice);
        m_context.dialogs.message(this, outcome.text);
    });
    reload();
    selectInvoice(invoice);
}

void Tonline_lista::refreshAll()
{
    QStringList problems;
    for (const onlinestate::Pending &entry : QVector<onlinestate::Pending>(m_pending)) {
        if (!awaitsAuthority(entry.state.status))
            continue;
        runCommand(m_context.dialogs, this, [&] {
            const online::OnlineReporter::Outcome outcome = m_reporter->refresh(entry.invoice);
            if (outcome.status == Status::Aborted || outcome.status == Status::Sending)
                problems << outcome.text;
        });
    }
    reload();
    if (!problems.isEmpty())
        m_context.dialogs.message(this, problems.join(QStringLiteral("\n\n")));
}
