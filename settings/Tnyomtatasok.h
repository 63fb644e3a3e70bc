#pragma once

#include "data/SqlTable.h"
#include "platform/report/Report.h"

#include <QObject>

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

    static QString templateName(List list);
    static const QString kUnpaidFilter;

    SqlTable tmszkifej;
    SqlTable Table1; // system
    Report frreport;

private:
    void addShownFigures(AppContext &context);

    QWidget *m_parent;
};

// The main window's list commands: a holder for the one list, kept by its preview and
// destroyed when the preview closes.
void showInvoiceList(AppContext &context, QWidget *parent, Tnyomtatasok::List list);
