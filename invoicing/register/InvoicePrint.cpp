#include "invoicing/register/InvoicePrint.h"

#include "platform/AppContext.h"
#include "invoicing/InvoiceRules.h"
#include "invoicing/register/HeaderValues.h"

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

bool InvoicePrint::prepare(Report &report, const QString &title)
{
    writeParameters(title);
    report.setParentWidget(m_parent);
    if (!report.loadFromFile(m_kind.templateFile))
        return false;
    report.addDataset(QStringLiteral("frDBDataSet1"), &m_header);
    report.setMasterDataset(QStringLiteral("frDBDataSet2"), &m_lines);
    report.addDataset(QStringLiteral("Table1"), &m_settings);
    report.addDataset(QStringLiteral("tptabla"), &m_params);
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
