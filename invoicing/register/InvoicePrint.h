#pragma once

#include "data/SqlTable.h"
#include "invoicing/InvoiceKind.h"
#include "platform/report/Report.h"

#include <QString>

struct AppContext;
struct SystemSettings;
class QWidget;

// Printing and previewing one invoice through its template ("szamla.lrf").
namespace invoiceprint {

// The texts of one print-parameter row (ptabla), from the settings, the earlier prints of
// the invoice (POTL_FT), its storno reference and the document title.
struct Parameters {
    QString sor1, sor2, sor4, sor5, sor6, sor7;
};
Parameters parameters(const SystemSettings &settings, int earlierPrints, const QString &storno, const QString &title);

// The preview's document title.
inline const QString kPreviewTitle = QStringLiteral("Nyomtatási kép");

} // namespace invoiceprint

// Prints or previews the current invoice of a register. The report sees four data sets:
// frDBDataSet1 (the header table on the invoice), frDBDataSet2 (its lines, walked),
// Table1 (the settings row) and tptabla (the print-parameter row written for this print).
class InvoicePrint {
public:
    InvoicePrint(AppContext &context, const InvoiceKind &kind, SqlTable &header, SqlTable &lines,
                 QWidget *parent = nullptr);

    // The preview window's buttons (the domestic invoices: zoom, print, exit).
    void setPreviewButtons(Report::PreviewButtons buttons) { m_previewButtons = buttons; }

    // Prints the current invoice once to the current printer. Only a print that succeeded
    // is counted: then POTL_FT grows by one and the invoice is closed (LEZARVA "L").
    // Returns false when nothing was printed (the report engine has told the user why).
    bool print();
    // The same print into a PDF file, whatever the current printer (the e-mailed invoice):
    // it counts as a print, as a print to the PDF printer does.
    bool printToFile(const QString &pdfPath);

    // Shows the current invoice in the preview window; the invoice does not change.
    bool preview();

    // Writes the print-parameter row with the title and prepares the report; the steps a
    // print or preview makes before the output.
    bool prepare(Report &report, const QString &title);

private:
    bool printWith(Printer &printer);
    void writeParameters(const QString &title);
    // The per-rate summary of the lines, its totals and the rounding difference to the
    // payable amount, as variables of the report.
    void addVatSummary(Report &report);
    // The number the invoice shows everywhere (its long number), and that of the invoice a
    // storno reverses.
    QString invoiceNumber() const;
    QString reversedNumber(const QString &number) const;

    AppContext &m_context;
    const InvoiceKind &m_kind;
    SqlTable &m_header;
    SqlTable &m_lines;
    QWidget *m_parent;
    Report::PreviewButtons m_previewButtons = Report::InvoicePreviewButtons;
    SqlTable m_settings;
    SqlTable m_params;
};
