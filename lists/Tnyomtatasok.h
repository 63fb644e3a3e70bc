#pragma once

#include "data/SqlTable.h"
#include "invoicing/InvoiceFilter.h"
#include "lists/CurrencyGroups.h"
#include "lists/Tlistaidoszak.h"
#include "platform/report/Report.h"

#include <QObject>

#include <optional>

struct AppContext;
class QWidget;

// The holder of the two invoice lists, never shown: the domestic invoice headers
// (`tmszkifej`, known to the templates as frDBDataSet1), the settings row (Table1) and
// the report. It lives for one list; the preview it opens is not modal and keeps its
// pages after the holder is gone.
class Tnyomtatasok : public QObject {
    Q_OBJECT
public:
    enum class List { Issued, Unpaid };

    Tnyomtatasok(AppContext &context, QWidget *parent);

    // Selects the invoices of the list (every domestic invoice, or those whose payment
    // date is empty) and shows them through the list's template.
    bool showList(List list);
    // Only the selection, for a look at the rows.
    void select(List list);

    // The invoices issued within the period, of the customer where one is named; the
    // heading shows them. Without a period the list holds every invoice.
    void setPeriod(const ListPeriod &period) { m_period = period; }

    static QString templateName(List list);
    static const QString kUnpaidFilter;

    FilteredHeaderTable tmszkifej;
    FilteredHeaderTable tdeviza; // foreign-currency headers: the unpaid list, where asked
    SqlTable Table1; // system
    Report frreport;

private:
    void addShownFigures(AppContext &context);
    void selectForeign();

    QWidget *m_parent;
    CurrencyGroups m_groups;
    std::optional<ListPeriod> m_period;
};

// The main window's list commands: the period and customer asked first, then a holder for
// the one list, kept by its preview and destroyed when the preview closes.
void showInvoiceList(AppContext &context, QWidget *parent, Tnyomtatasok::List list);
