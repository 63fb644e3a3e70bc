/*
 * Prints the domestic invoice lists. The constructor wires the invoice header tables, the settings
 * table and the report, and adds each row's shown number and amounts as calculated fields.
 * showList() selects rows by filter and period, optionally sums the unpaid foreign-currency
 * invoices by currency, then binds the datasets and variables to the loaded template and opens a
 * non-modal preview. Table1 is open only while this runs. showInvoiceList() first asks for the
 * period, then hands a new holder to the report as its data owner, or deletes it when no preview
 * was shown.
 */
#include "lists/Tnyomtatasok.h"

#include "invoicing/InvoiceKind.h"
#include "invoicing/IssuedInvoice.h"
#include "invoicing/Money.h"
#include "platform/AppContext.h"

#include <QWidget>

// The filter text keeps the rows whose steljesitve field is empty.
const QString Tnyomtatasok::kUnpaidFilter = QStringLiteral("steljesitve = \"\"");

Tnyomtatasok::Tnyomtatasok(AppContext &context, QWidget *parent)
    : QObject(parent), tmszkifej(context.db, InvoiceKind::domestic()), tdeviza(context.db, InvoiceKind::foreignCurrency()), Table1(context.db, QStringLiteral("system")),
      frreport(context.dialogs, context.printer, context.workDir), m_parent(parent)
{
    setObjectName(QStringLiteral("nyomtatasok"));
    tmszkifej.setObjectName(QStringLiteral("tmszkifej"));
    tdeviza.setObjectName(QStringLiteral("tdeviza"));
    // The currency groups take their fields from tdeviza here; selectForeign() sums them later.
    m_groups.addFields(tdeviza);
    Table1.setObjectName(QStringLiteral("Table1"));
    frreport.setParentWidget(parent);
    addShownFigures(context);
}

// The number and amounts each row shows: the invoice's number as printed on it, and its
// amounts to the fillér, so that the list's totals add up the figures of its rows.
void Tnyomtatasok::addShownFigures(AppContext &context)
{
    // BDENEV is captured once, when the holder is built. Each row's number is made from its KOD
    // and kod_hosszu fields, the domestic series tag and that captured value.
    tmszkifej.addCalculatedField({QStringLiteral("szamlaszam"), FieldKind::Text, 40},
                                 [mark = context.settings.BDENEV](const Dataset &d) {
        return QVariant(issued::invoiceNumber(d.text(QStringLiteral("KOD")), d.text(QStringLiteral("kod_hosszu")),
                                              InvoiceKind::domestic().seriesTag, mark));
    });
    // Each pair maps a shown field name to its stored column. The loop adds one calculated field
    // per pair, whose value is the stored number passed through money::cents.
    const std::pair<const char *, const char *> amounts[] = {
        {"netto", "SZAMLFT"}, {"afa", "AFA_ERTEK"}, {"brutto", "MINDOSSZESEN"}};
    for (const auto &[shown, stored] : amounts)
        tmszkifej.addCalculatedField({QLatin1String(shown), FieldKind::Float},
                                     [stored = QLatin1String(stored)](const Dataset &d) {
            return QVariant(money::cents(d.number(stored)));
        });
}

QString Tnyomtatasok::templateName(List list)
{
    return list == List::Issued ? QStringLiteral("szamlak.lrf") : QStringLiteral("szamlak_fizetetlen.lrf");
}

void Tnyomtatasok::select(List list)
{
    // Filtering is turned off before the text changes. It is turned back on only for the unpaid
    // list, so the issued list keeps an empty, inactive filter.
    tmszkifej.setFiltered(false);
    tmszkifej.setFilterText(list == List::Unpaid ? kUnpaidFilter : QString());
    tmszkifej.setFiltered(list == List::Unpaid);
    InvoiceFilter filter;
    // Without a period the InvoiceFilter keeps its defaults.
    if (m_period) {
        filter.issuedFrom = m_period->from;
        filter.issuedTo = m_period->to;
        filter.customer = m_period->customer;
    }
    tmszkifej.setFilter(filter);
    // The new filter is set first; the table is opened only if it is not open yet.
    if (!tmszkifej.isOpen())
        tmszkifej.open();
}

void Tnyomtatasok::selectForeign()
{
    InvoiceFilter filter;
    filter.issuedFrom = m_period->from;
    filter.issuedTo = m_period->to;
    filter.customer = m_period->customer;
    filter.unpaidOnly = true;
    tdeviza.setFilter(filter);
    // Ordering by DEVIZAKOD, then KOD, keeps each currency's invoices together for the group sums
    // below.
    tdeviza.setOrder({QStringLiteral("DEVIZAKOD"), QStringLiteral("KOD")});
    if (!tdeviza.isOpen())
        tdeviza.open();
    m_groups.sum(tdeviza);
}

bool Tnyomtatasok::showList(List list)
{
    select(list);
    // Foreign-currency invoices are added only to the unpaid list, and only when a period asked
    // for them.
    const bool foreign = list == List::Unpaid && m_period && m_period->foreignIncluded;
    if (foreign)
        selectForeign();
    // Table1 is opened for the binding and the preview call, and closed again below whether or not
    // the template loaded.
    Table1.open();
    bool shown = false;
    if (frreport.loadFromFile(templateName(list))) {
        frreport.setMasterDataset(QStringLiteral("frDBDataSet1"), &tmszkifej);
        frreport.addDataset(QStringLiteral("Table1"), &Table1);
        // Without a period, idoszak is a null QVariant. devizas_is is true or null, never false.
        frreport.addVariable(QStringLiteral("idoszak"), m_period ? QVariant(m_period->heading()) : QVariant());
        frreport.addVariable(QStringLiteral("devizas_is"), foreign ? QVariant(true) : QVariant());
        if (foreign)
            frreport.addDataset(QStringLiteral("devizas"), &tdeviza, Report::Binding::ShortList);
        shown = frreport.showPreview(Report::FullPreviewButtons, Report::Modality::NonModal, m_parent);
    }
    Table1.close();
    return shown;
}

void showInvoiceList(AppContext &context, QWidget *parent, Tnyomtatasok::List list)
{
    ListPeriod period;
    {
        // The dialog lives in its own scope, so it is destroyed before the holder and its preview
        // are created.
        Tlistaidoszak window(context, list == Tnyomtatasok::List::Unpaid, parent);
        if (context.dialogs.showModal(&window) != QDialog::Accepted)
            return;
        period = window.period();
    }
    // The preview makes the later pages while it is shown: it keeps the holder and its tables.
    auto *nyomtatasok = new Tnyomtatasok(context, parent);
    nyomtatasok->setPeriod(period);
    nyomtatasok->frreport.setDataOwner(nyomtatasok);
    // When no preview was shown, the report does not keep the holder, so it is deleted here.
    // Otherwise it lives on as the report's data owner.
    if (!nyomtatasok->showList(list))
        delete nyomtatasok;
}
