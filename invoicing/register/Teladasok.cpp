/*
 * Sets up the domestic invoice register. domesticLook fills a RegisterLook with the caption, the
 * columns of the two header pages and of the line grid, and the payment box settings. The
 * constructor passes that look, the domestic InvoiceKind and the editor factory to
 * InvoiceRegister.
 */
#include "invoicing/register/Teladasok.h"
#include "platform/ComponentName.h"

namespace {

// Amounts in the grids: "### ### ##0.00", digits grouped by thousands with two decimals.
const QString kAmount = QStringLiteral("#,##0.00");

} // namespace

RegisterLook Teladasok::domesticLook()
{
    RegisterLook look;
    look.caption = QStringLiteral("Kiállított belföldi számlák növekvő sorrendben");
    look.previewCaption = QStringLiteral("Elölnézet");
    // Each entry pairs a field with its caption, the kAmount format for amounts or none, and a
    // width. The grid shows the entries in this order.
    look.headerColumns = {
        {QStringLiteral("KOD"), QStringLiteral("Számlaszám"), {}, 84},
        {QStringLiteral("AVKOD"), QStringLiteral("Vevő"), {}, 48},
        {QStringLiteral("AVNEV1"), QStringLiteral("Neve"), {}, 128},
        {QStringLiteral("MINDOSSZESEN"), QStringLiteral("Bruttó érték"), kAmount, 95},
        {QStringLiteral("AFA_ERTEK"), QStringLiteral("ÁFA értéke"), kAmount, 85},
        {QStringLiteral("LEZARVA"), QStringLiteral("L"), {}, 22},
        {QStringLiteral("POTL_FT"), QStringLiteral("P"), {}, 26},
        {QStringLiteral("CTELJESITVE"), QStringLiteral("F"), {}, 22},
        {QStringLiteral("FIZMOD"), QStringLiteral("Fiz.módja"), {}, 72},
        {QStringLiteral("DATUM"), QStringLiteral("Kelt"), {}, 80},
        {QStringLiteral("TELJ_DAT"), QStringLiteral("Telj.dat."), {}, 80},
        {QStringLiteral("kerekites"), QStringLiteral("Ker."), {}, 36},
    };
    // The finance page repeats the number and the two totals, then adds ALAP0 to ALAP27 with their
    // field names as captions.
    look.financeColumns = {
        {QStringLiteral("KOD"), QStringLiteral("Számlaszám"), {}, 90},
        {QStringLiteral("MINDOSSZESEN"), QStringLiteral("Bruttó érték"), kAmount, 105},
        {QStringLiteral("AFA_ERTEK"), QStringLiteral("ÁFA értéke"), kAmount, 95},
        {QStringLiteral("ALAP0"), QStringLiteral("ALAP0"), kAmount, 95},
        {QStringLiteral("ALAP5"), QStringLiteral("ALAP5"), kAmount, 95},
        {QStringLiteral("ALAP18"), QStringLiteral("ALAP18"), kAmount, 95},
        {QStringLiteral("ALAP27"), QStringLiteral("ALAP27"), kAmount, 95},
    };
    // KESZLET is shown here under the sold quantity's caption.
    look.lineColumns = {
        {QStringLiteral("CIKKSZAM"), QStringLiteral("Cikkszám"), {}, 65},
        {QStringLiteral("NEV"), QStringLiteral("Megnevezése"), {}, 260},
        {QStringLiteral("KESZLET"), QStringLiteral("Elad. me."), {}, 70},
        {QStringLiteral("MEGYSEG"), QStringLiteral("m.e."), {}, 45},
        {QStringLiteral("AFA"), QStringLiteral("ÁFA%"), {}, 45},
        {QStringLiteral("EGYSEGAR"), QStringLiteral("Egységár"), kAmount, 95},
        {QStringLiteral("ertek"), QStringLiteral("Értéke"), kAmount, 105},
    };
    // The payment box edits CTELJESITVE, the field the header page shows in its "F" column.
    look.paymentBoxField = QStringLiteral("CTELJESITVE");
    look.paymentBoxLength = 40;
    // These two values equal RegisterLook's defaults, and workListAvkodFromHeader keeps its
    // default of false.
    look.previewButtons = Report::InvoicePreviewButtons;
    return look;
}

Teladasok::Teladasok(AppContext &context, InvoiceEditorFactory editorFactory, QWidget *parent)
    : InvoiceRegister(context, InvoiceKind::domestic(), domesticLook(), std::move(editorFactory), parent)
{
    nameWindow(this, QStringLiteral("eladasok"));
}
