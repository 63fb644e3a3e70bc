/*
 * Two fixed descriptions, each built once on its first call as a function-local static and
 * returned by reference, so callers may keep the reference. The four booleans follow the struct's
 * declared order: roundingDifference, lineDateAsText, lineRateTextStored,
 * stornoNumberingSpecialCases.
 */
#include "invoicing/InvoiceKind.h"

const InvoiceKind &InvoiceKind::domestic()
{
    static const InvoiceKind kind{QStringLiteral("mszkifej"), QStringLiteral("mktet"), QStringLiteral("BSZ"),
                                  QStringLiteral("STELJESITVE"), QStringLiteral("CTELJESITVE"),
                                  QStringLiteral("szamla.lrf"), QStringLiteral("Számla"),
                                  true, false, false, true};
    return kind;
}

const InvoiceKind &InvoiceKind::foreignCurrency()
{
    static const InvoiceKind kind{QStringLiteral("mszkifej_deviza"), QStringLiteral("mktet_deviza"),
                                  QStringLiteral("DEV"), QStringLiteral("steljesitve"), QStringLiteral("cteljesitve"),
                                  QStringLiteral("szamla_en.lrf"), QStringLiteral("Számla/Invoice"),
                                  false, true, true, false};
    return kind;
}
