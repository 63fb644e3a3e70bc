#include "invoicing/register/InvoicePrint.h"

#include "platform/AppContext.h"
#include "invoicing/InvoiceRules.h"
#include "invoicing/VatCase.h"
#include "invoicing/register/HeaderValues.h"
#include "data/Format.h"

#include <cmath>

namespace invoiceprint {

Parameters parameters(const SystemSettings &settings, int earlierPrints, const QString &storno, const QString &title)
{
    const invoicerules::CopyMarking marking =
        invoicerules::copyMarking(earlierPrints, int(settings.PELDANYSZ), settings.LEPORELLO);
    Parameters p;
    p.sor1 = marking.sor1;
    p.sor6 = marking.sor6;
    p.sor2 = settings.KELLKESES ? settings.K_SZOVEG : QString();
    p.sor4 = settings.KELLSZOVEG ? settings.SZ_SZOVEG : QString();
    p.sor5 = title;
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
        throw DbError(QStringLiteral("Nincs kiválasztott számla."));
    const int earlierPrints = int(std::lround(m_header.number(QStringLiteral("POTL_FT"))));
    const invoiceprint::Parameters p = invoiceprint::parameters(
        m_context.settings, earlierPrints, m_header.value(QStringLiteral("STORNO")).toString().trimmed(), title);

    m_settings.close();
    m_settings.open();
    m_settings.first();
    // The row written now is the one the report reads; rows of earlier prints stay stored.
    m_params.close();
    m_params.open();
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
QVector<invoicerules::Line> linesOf(const Dataset &lines, vatcase::Case wanted)
{
    const int quantity = lines.requireField(QStringLiteral("KESZLET"));
    const int price = lines.requireField(QStringLiteral("EGYSEGAR"));
    const int rate = lines.requireField(QStringLiteral("AFA"));
    const int storedCase = lines.fieldIndex(QStringLiteral("afa_eset"));
    QVector<invoicerules::Line> result;
    for (int row = 0; row < lines.rowCount(); ++row) {
        const double lineRate = lines.valueAt(row, rate).toDouble();
        const QString code = storedCase >= 0 ? lines.valueAt(row, storedCase).toString() : QString();
        if (vatcase::effectiveCase(code, lineRate) == wanted)
            result.push_back({lines.valueAt(row, quantity).toDouble(), lines.valueAt(row, price).toDouble(), lineRate});
    }
    return result;
}

// The wording of a case as the invoice states it; both languages on an English one.
QString caseWording(vatcase::Case vatCase, bool english)
{
    const vatcase::CaseInfo &info = vatcase::info(vatCase);
    return english ? info.invoiceText + QStringLiteral(" / ") + info.invoiceTextEn : info.invoiceText;
}

} // namespace

void InvoicePrint::addVatSummary(Report &report)
{
    // The summary is made from the lines, so that its rows add up whatever the stored bases
    // hold; the payable amount stays the stored one, and the rounding line bridges the two.
    // Lines without VAT get a row per VAT case, stated in words below the summary as well.
    if (!m_lines.isOpen())
        m_lines.open();
    const bool english = &m_kind == &InvoiceKind::foreignCurrency();
    QVariantList rows, cases;
    double net = 0, vat = 0, gross = 0;
    for (const vatcase::CaseInfo &group : vatcase::cases()) {
        const QVector<invoicerules::VatRow> groupRows = invoicerules::vatSummary(linesOf(m_lines, group.vatCase));
        if (group.vatCase != vatcase::Case::None && !groupRows.isEmpty())
            cases.push_back(QVariantMap{{QStringLiteral("kod"), group.code},
                                        {QStringLiteral("szoveg"), caseWording(group.vatCase, english)}});
        for (const invoicerules::VatRow &row : groupRows) {
            const QString label = group.vatCase == vatcase::Case::None
                                      ? formatNumber(row.rate) + QLatin1Char('%')
                                      : QStringLiteral("0% – ") + group.code;
            rows.push_back(QVariantMap{{QStringLiteral("kulcs"), label},
                                       {QStringLiteral("netto"), row.net},
                                       {QStringLiteral("afa"), row.vat},
                                       {QStringLiteral("brutto"), row.gross}});
            net += row.net;
            vat += row.vat;
            gross += row.gross;
        }
    }
    report.addVariable(QStringLiteral("afaosszesito"), rows);
    report.addVariable(QStringLiteral("afaesetek"), cases);
    report.addVariable(QStringLiteral("osszesen_netto"), net);
    report.addVariable(QStringLiteral("osszesen_afa"), vat);
    report.addVariable(QStringLiteral("osszesen_brutto"), gross);
    const double payable = double(std::llround(m_header.number(QStringLiteral("MINDOSSZESEN")) * 100)) / 100;
    report.addVariable(QStringLiteral("kerekitesi_kulonbozet"), double(std::llround((payable - gross) * 100)) / 100);
}

bool InvoicePrint::prepare(Report &report, const QString &title)
{
    writeParameters(title);
    report.setParentWidget(m_parent);
    const QString longNumber = m_header.text(QStringLiteral("kod_hosszu")).trimmed();
    report.setDocumentName(longNumber.isEmpty() ? m_header.text(QStringLiteral("KOD")).trimmed() : longNumber);
    if (!report.loadFromFile(m_kind.templateFile))
        return false;
    report.addDataset(QStringLiteral("frDBDataSet1"), &m_header);
    report.setMasterDataset(QStringLiteral("frDBDataSet2"), &m_lines);
    report.addDataset(QStringLiteral("Table1"), &m_settings);
    report.addDataset(QStringLiteral("tptabla"), &m_params);
    addVatSummary(report);
    return report.prepare();
}

bool InvoicePrint::print()
{
    Report report(m_context.dialogs, m_context.printer, m_context.workDir);
    const bool printed = prepare(report, m_kind.printTitle) && report.print();
    if (printed) {
        m_header.edit();
        m_header.setValue(QStringLiteral("POTL_FT"), m_header.number(QStringLiteral("POTL_FT")) + 1);
        m_header.setValue(QStringLiteral("LEZARVA"), QStringLiteral("L"));
        headervalues::writeDerived(m_header, m_kind);
        try {
            m_header.post();
        } catch (...) {
            m_header.cancel();
            throw;
        }
    }
    m_settings.close();
    m_params.close();
    return printed;
}

bool InvoicePrint::preview()
{
    Report report(m_context.dialogs, m_context.printer, m_context.workDir);
    const bool shown = prepare(report, invoiceprint::kPreviewTitle) &&
                       report.showPreview(m_previewButtons, Report::Modality::Modal, m_parent);
    m_settings.close();
    m_params.close();
    return shown;
}
