/*
 * Prints, previews or writes to PDF the current invoice of a register through its report template.
 * Every output first goes through prepare. That step stores a fresh print-parameter row (copy
 * marking, storno reference, title), rereads the settings row and hands the report the header,
 * lines, settings and parameter tables. It also adds computed variables: the VAT summary rebuilt
 * from the lines, the invoice number and the payment code. A print that succeeds is recorded on
 * the header: POTL_FT grows by one, LEZARVA becomes "L", the derived fields are rewritten and the
 * row is posted. A preview leaves the header as it was.
 */
#include "invoicing/register/InvoicePrint.h"

#include "platform/AppContext.h"
#include "invoicing/InvoiceRules.h"
#include "invoicing/IssuedInvoice.h"
#include "invoicing/Money.h"
#include "invoicing/VatCase.h"
#include "invoicing/register/HeaderValues.h"
#include "invoicing/register/PaymentCode.h"
#include "data/InvoiceExtras.h"
#include "data/Format.h"

#include <QScopeGuard>

#include <cmath>

namespace invoiceprint {

Parameters parameters(const SystemSettings &settings, int earlierPrints, const QString &storno, const QString &title)
{
    // invoicerules decides the copy texts SOR1 and SOR6 from how often the invoice was printed
    // before, the copy-count setting and the LEPORELLO setting.
    const invoicerules::CopyMarking marking =
        invoicerules::copyMarking(earlierPrints, int(settings.PELDANYSZ), settings.LEPORELLO);
    Parameters p;
    p.sor1 = marking.sor1;
    p.sor6 = marking.sor6;
    // When a setting is off, the row stores an empty text, so the report prints nothing there.
    p.sor2 = settings.KELLKESES ? settings.K_SZOVEG : QString();
    p.sor4 = settings.KELLSZOVEG ? settings.SZ_SZOVEG : QString();
    p.sor5 = title;
    // With a reversed number such as "A-12", SOR7 reads "Ez a A-12 számla stornója"; an ordinary
    // invoice leaves SOR7 empty.
    if (!storno.isEmpty())
        p.sor7 = QStringLiteral("Ez a ") + storno + QStringLiteral(" számla stornója");
    return p;
}

} // namespace invoiceprint

InvoicePrint::InvoicePrint(AppContext &context, const InvoiceKind &kind, SqlTable &header, SqlTable &lines,
                           QWidget *parent)
    : m_context(context), m_kind(kind), m_header(header), m_lines(lines), m_parent(parent),
      m_settings(context.db, QStringLiteral("system")), m_params(context.db, QStringLiteral("ptabla"))
{
}

void InvoicePrint::writeParameters(const QString &title)
{
    if (m_header.isEmpty())
        throw UserError(QStringLiteral("Nincs kiválasztott számla."));
    // POTL_FT is stored as a number, so it is rounded to the nearest integer before use as a
    // count.
    const int earlierPrints = int(std::lround(m_header.number(QStringLiteral("POTL_FT"))));
    // Trimmed, so a STORNO holding only blanks counts as no storno at all.
    const QString reversed = m_header.value(QStringLiteral("STORNO")).toString().trimmed();
    const invoiceprint::Parameters p = invoiceprint::parameters(
        m_context.settings, earlierPrints, reversed.isEmpty() ? QString() : reversedNumber(reversed), title);

    // The settings table is reopened so the report reads the settings row as it is now, positioned
    // on its first row.
    m_settings.close();
    m_settings.open();
    m_settings.first();
    // The row written now is the one the report reads; rows of earlier prints stay stored.
    m_params.close();
    m_params.open();
    // Each print or preview appends a new row; none is overwritten.
    m_params.append();
    m_params.setValue(QStringLiteral("SOR1"), p.sor1);
    m_params.setValue(QStringLiteral("SOR6"), p.sor6);
    m_params.setValue(QStringLiteral("SOR2"), p.sor2);
    m_params.setValue(QStringLiteral("SOR4"), p.sor4);
    m_params.setValue(QStringLiteral("SOR5"), p.sor5);
    m_params.setValue(QStringLiteral("SOR7"), p.sor7);
    m_params.post();
}

namespace {

// The lines of one VAT case (None: the taxed lines).
QVector<money::Line> linesOf(const Dataset &lines, vatcase::Case wanted)
{
    // The quantity, price and rate columns must exist. The case column is optional: without it
    // (index below 0), each line's case is judged from an empty code and its rate.
    const int quantity = lines.requireField(QStringLiteral("KESZLET"));
    const int price = lines.requireField(QStringLiteral("EGYSEGAR"));
    const int rate = lines.requireField(QStringLiteral("AFA"));
    const int storedCase = lines.fieldIndex(QStringLiteral("afa_eset"));
    QVector<money::Line> result;
    for (int row = 0; row < lines.rowCount(); ++row) {
        const double lineRate = lines.valueAt(row, rate).toDouble();
        const QString code = storedCase >= 0 ? lines.valueAt(row, storedCase).toString() : QString();
        // The stored code and the line's rate together decide the case; only lines of the wanted
        // case are kept.
        if (vatcase::effectiveCase(code, lineRate) == wanted)
            result.push_back({lines.valueAt(row, quantity).toDouble(), lines.valueAt(row, price).toDouble(), lineRate});
    }
    return result;
}

// The wording of a case as the invoice states it; both languages on an English one.
QString caseWording(vatcase::Case vatCase, bool english)
{
    const vatcase::CaseInfo &info = vatcase::info(vatCase);
    // An English invoice shows the Hungarian wording, then " / ", then the English one.
    return english ? info.invoiceText + QStringLiteral(" / ") + info.invoiceTextEn : info.invoiceText;
}

} // namespace

void InvoicePrint::addVatSummary(Report &report)
{
    // The summary is made from the lines, so that its rows add up whatever the stored bases
    // hold; the payable amount stays the stored one, and the rounding line bridges the two.
    // A foreign-currency invoice has each row in forints too, converted line by line. Lines
    // without VAT get a row per VAT case, stated in words below the summary as well.
    if (!m_lines.isOpen())
        m_lines.open();
    // Compares object addresses: only the very object foreignCurrency() returns makes the invoice
    // English.
    const bool english = &m_kind == &InvoiceKind::foreignCurrency();
    const double exchangeRate = m_header.number(QStringLiteral("ARFOLYAM"));
    QVariantList rows, cases;
    money::Figures total, totalHuf;
    // Every VAT case is visited; the None group yields the rate rows of the taxed lines.
    for (const vatcase::CaseInfo &group : vatcase::cases()) {
        const QVector<money::Line> lines = linesOf(m_lines, group.vatCase);
        const QVector<money::RateRow> groupRows = money::rateSummary(lines);
        // Only a case other than None that has lines is listed in afaesetek, for the wording below
        // the summary.
        if (group.vatCase != vatcase::Case::None && !groupRows.isEmpty())
            cases.push_back(QVariantMap{{QStringLiteral("kod"), group.code},
                                        {QStringLiteral("szoveg"), caseWording(group.vatCase, english)}});
        // The forint figures of a row sum each matching line converted on its own at the exchange
        // rate, not the converted row total.
        for (const money::RateRow &row : groupRows) {
            money::Figures huf;
            for (const money::Line &line : lines)
                if (line.ratePercent == row.ratePercent)
                    huf += money::inForints(money::lineFigures(line.quantity, line.unitPrice, line.ratePercent),
                                            exchangeRate);
            // A taxed row of 27 is labelled "27%"; a row of a VAT case is labelled "0% – "
            // followed by the case code.
            const QString label = group.vatCase == vatcase::Case::None ? formatNumber(row.ratePercent) + QLatin1Char('%')
                                                                         : QStringLiteral("0% – ") + group.code;
            rows.push_back(QVariantMap{{QStringLiteral("kulcs"), label},
                                       {QStringLiteral("netto"), row.figures.net},
                                       {QStringLiteral("afa"), row.figures.vat},
                                       {QStringLiteral("brutto"), row.figures.gross},
                                       {QStringLiteral("netto_ft"), money::cents(huf.net)},
                                       {QStringLiteral("afa_ft"), money::cents(huf.vat)},
                                       {QStringLiteral("brutto_ft"), money::cents(huf.gross)}});
            total += row.figures;
            totalHuf += huf;
        }
    }
    report.addVariable(QStringLiteral("afaosszesito"), rows);
    report.addVariable(QStringLiteral("afaesetek"), cases);
    report.addVariable(QStringLiteral("osszesen_netto"), total.net);
    report.addVariable(QStringLiteral("osszesen_afa"), total.vat);
    report.addVariable(QStringLiteral("osszesen_brutto"), total.gross);
    report.addVariable(QStringLiteral("osszesen_netto_ft"), money::cents(totalHuf.net));
    report.addVariable(QStringLiteral("osszesen_afa_ft"), money::cents(totalHuf.vat));
    report.addVariable(QStringLiteral("osszesen_brutto_ft"), money::cents(totalHuf.gross));
    const double payable = money::cents(m_header.number(QStringLiteral("MINDOSSZESEN")));
    // If the stored payable is 1270.00 and the lines add up to 1269.85, the rounding line is 0.15.
    report.addVariable(QStringLiteral("kerekitesi_kulonbozet"), money::cents(payable - total.gross));
}

QString InvoicePrint::invoiceNumber() const
{
    // The printed number is built from KOD, the stored long number, the kind's series tag and the
    // BDENEV setting.
    return issued::invoiceNumber(m_header.text(QStringLiteral("KOD")), m_header.text(QStringLiteral("kod_hosszu")),
                                 m_kind.seriesTag, m_context.settings.BDENEV);
}

QString InvoicePrint::reversedNumber(const QString &number) const
{
    // Looks up the reversed invoice in the same header table, taking the first row by rowid. If no
    // row matches, an empty stored number is passed on.
    Statement stmt = m_context.db.prepare(
        QStringLiteral("SELECT \"kod_hosszu\" FROM \"%1\" WHERE \"KOD\" = ?1 ORDER BY rowid LIMIT 1").arg(m_kind.headerTable));
    stmt.bind(1, number);
    const QString stored = stmt.step() ? stmt.columnText(0) : QString();
    return issued::invoiceNumber(number, stored, m_kind.seriesTag, m_context.settings.BDENEV);
}

bool InvoicePrint::prepare(Report &report, const QString &title)
{
    // Throws on an empty header before any template is loaded.
    writeParameters(title);
    report.setParentWidget(m_parent);
    report.setDocumentName(invoiceNumber());
    // A template that does not load ends the preparation; the parameter row has already been
    // stored by then.
    if (!report.loadFromFile(m_kind.templateFile))
        return false;
    report.addDataset(QStringLiteral("frDBDataSet1"), &m_header);
    // The lines are the master dataset, the one the report walks row by row.
    report.setMasterDataset(QStringLiteral("frDBDataSet2"), &m_lines);
    report.addDataset(QStringLiteral("Table1"), &m_settings);
    report.addDataset(QStringLiteral("tptabla"), &m_params);
    addVatSummary(report);
    report.addVariable(QStringLiteral("szamlaszam"), invoiceNumber());
    report.addVariable(paymentcode::kVariable, paymentcode::forInvoice(m_header, m_kind, m_context.settings,
                                                                       InvoiceExtras::load(m_context.db)));
    return report.prepare();
}

bool InvoicePrint::print()
{
    return printWith(m_context.printer);
}

bool InvoicePrint::printToFile(const QString &pdfPath)
{
    // A local printer that writes only to the given file, apart from the context's printer.
    Printer file;
    file.setOutputFile(pdfPath);
    return printWith(file);
}

bool InvoicePrint::printWith(Printer &printer)
{
    Report report(m_context.dialogs, printer, m_context.workDir);
    // The print is attempted only when the preparation succeeded.
    const bool printed = prepare(report, m_kind.printTitle) && report.print();
    if (printed) {
        m_header.edit();
        m_header.setValue(QStringLiteral("POTL_FT"), m_header.number(QStringLiteral("POTL_FT")) + 1);
        m_header.setValue(QStringLiteral("LEZARVA"), QStringLiteral("L"));
        headervalues::writeDerived(m_header, m_kind);
        // If post throws, the guard cancels the edit so the header does not stay half changed; a
        // successful post dismisses it.
        auto undoOnError = qScopeGuard([&] { m_header.cancel(); });
        m_header.post();
        undoOnError.dismiss();
    }
    // Closed after any print that returned, whether or not it printed; the next prepare reopens
    // both tables.
    m_settings.close();
    m_params.close();
    return printed;
}

bool InvoicePrint::preview()
{
    Report report(m_context.dialogs, m_context.printer, m_context.workDir);
    // The preview is prepared with the preview title, so its parameter row carries that title
    // rather than the print title.
    const bool shown = prepare(report, invoiceprint::kPreviewTitle) &&
                       report.showPreview(m_previewButtons, Report::Modality::Modal, m_parent);
    m_settings.close();
    m_params.close();
    return shown;
}
