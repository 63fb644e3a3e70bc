/*
 * Sets up the domestic editor by giving InvoiceEditor the domestic Layout, and offers a factory
 * that returns it as a QDialog. It overrides none of the hooks, so the base class's item price,
 * cash rounding and checks apply unchanged.
 */
#include "invoicing/editor/Tszamlaimp1.h"

Tszamlaimp1::Tszamlaimp1(AppContext &context, InvoiceSession &session, QWidget *parent)
    : InvoiceEditor(context, session, domesticLayout(), parent)
{
}

InvoiceEditor::Layout Tszamlaimp1::domesticLayout()
{
    Layout layout;
    layout.objectName = QStringLiteral("szamlaimp1");
    layout.caption = QStringLiteral("Belföldi számla karbantartása");
    layout.itemColumnTitle = QStringLiteral("Cikk kiv.");
    layout.teaorColumnTitle = QStringLiteral("TEAOR");
    layout.valueCaption = QStringLiteral("Értéke");
    layout.valueMenuCaption = QStringLiteral("Bizonylat értéknéke kiszámítása");
    layout.rendmodLength = 10;
    // Unlike the foreign-currency list, this one offers 27.
    layout.ratePickList = {QStringLiteral("0"), QStringLiteral("5"), QStringLiteral("18"), QStringLiteral("25"),
                           QStringLiteral("27")};
    return layout;
}

std::unique_ptr<QDialog> makeDomesticInvoiceEditor(AppContext &context, InvoiceSession &session, QWidget *parent)
{
    return std::make_unique<Tszamlaimp1>(context, session, parent);
}
