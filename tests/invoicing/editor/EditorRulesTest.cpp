/*
 * Tests takeCustomer and copyCustomerAddress. Each case builds a fresh database holding one
 * customer and an appended invoice header preset with the case's values, calls one function and
 * then checks the header's fields. takeCustomer cases cover the payment method and the three
 * dates, then the copied name, address and tax number; copyCustomerAddress must replace every
 * structured address part.
 */
#include "data/SqlTable.h"
#include "invoicing/editor/EditorRules.h"
#include "support/TempWorkDir.h"

#include <gtest/gtest.h>

using namespace invoiceeditor;

namespace {

// An invoice header in insert state and one customer, on a fresh database.
struct CustomerFixture {
    TempWorkDir work;
    SqlTable header{work.db(), QStringLiteral("mszkifej")};
    SqlTable customer{work.db(), QStringLiteral("ugyfelek")};

    // The header is appended, so it is in insert state before the preset values are written with
    // setValue.
    CustomerFixture(const QVariantList &customerRow, const QVariantMap &headerValues)
    {
        work.db().exec(QStringLiteral("INSERT INTO ugyfelek (KOD, NEV1, NEV2, CIM, IRSZAM, VAROS, ADOSZAM, FIZMOD, "
                                      "ATUT_HAT, r_irszam, r_varos, r_cimnev, r_jelleg, r_hazszam) "
                                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                       customerRow);
        customer.open();
        header.open();
        header.append();
        for (auto it = headerValues.begin(); it != headerValues.end(); ++it)
            header.setValue(it.key(), it.value());
    }

    QString text(const char *field) const { return header.text(QString::fromLatin1(field)); }
    QDate date(const char *field) const { return header.date(QString::fromLatin1(field)); }
};

// Values follow the INSERT's column order: KOD, NEV1, NEV2, CIM, IRSZAM, VAROS, ADOSZAM, FIZMOD
// and ATUT_HAT, then r_irszam, r_varos, r_cimnev, r_jelleg and r_hazszam.
QVariantList customerRow(const char *fizmod, const QVariant &transferDays)
{
    return {"00002", "Második Kft.", "Raktár", "Váci út 12.", "1132", "Budapest", "12345678-2-41",
            QString::fromUtf8(fizmod), transferDays, "1132", "Budapest", "Váci", "út", "12"};
}

} // namespace

TEST(EditorRules, TakingACustomerSetsPaymentMethodAndDates)
{
    const QDate today(2020, 1, 15);
    const QDate april29(2016, 4, 29), april20(2016, 4, 20), may1(2016, 5, 1);
    struct Case {
        const char *name;
        const char *customerFizmod;
        QVariant transferDays;
        const char *headerFizmod;
        QDate datum;
        const char *fizmod; // afterwards
        QDate datumAfter, teljDat, fizHat;
    };
    // A customer's method replaces the header's, and an empty one keeps the header's. Under
    // transfer, FIZ_HAT is DATUM plus the days (Apr 29 + 8 = May 7, + 30 = May 29), and missing
    // days count as 0. Under cash, FIZ_HAT keeps May 1. A missing or pre-2000 DATUM becomes today,
    // and TELJ_DAT follows it.
    const Case cases[] = {
        {"transfer of 8 days", "Átutalás", 8, "Készpénz", april29, "Átutalás", april29, april20, QDate(2016, 5, 7)},
        {"cash customer", "Készpénz", 8, "Átutalás", april29, "Készpénz", april29, april20, may1},
        {"no method keeps the invoice's", "", 8, "Készpénz", april29, "Készpénz", april29, april20, may1},
        {"no method, transfer of the invoice", "", 30, "Átutalás", april29, "Átutalás", april29, april20,
         QDate(2016, 5, 29)},
        {"no transfer days count 0", "Átutalás", QVariant(), "Készpénz", april29, "Átutalás", april29, april20,
         april29},
        {"date before 2000 becomes today", "Átutalás", 8, "Készpénz", QDate(1999, 12, 31), "Átutalás", today, today,
         today.addDays(8)},
        {"no date becomes today", "Készpénz", 0, "Készpénz", QDate(), "Készpénz", today, today, today},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // An invalid date is stored as a null value, not as an invalid QDate.
        CustomerFixture f(customerRow(c.customerFizmod, c.transferDays),
                          {{"FIZMOD", QString::fromUtf8(c.headerFizmod)},
                           {"DATUM", c.datum.isValid() ? QVariant(c.datum) : QVariant()},
                           {"TELJ_DAT", april20},
                           {"FIZ_HAT", may1}});
        takeCustomer(f.header, f.customer, today);
        EXPECT_EQ(f.text("FIZMOD"), QString::fromUtf8(c.fizmod));
        EXPECT_EQ(f.date("DATUM"), c.datumAfter);
        EXPECT_EQ(f.date("TELJ_DAT"), c.teljDat);
        EXPECT_EQ(f.date("FIZ_HAT"), c.fizHat);
    }
}

TEST(EditorRules, TakingACustomerCopiesItsNameAddressAndTaxNumber)
{
    CustomerFixture f(customerRow("Átutalás", 8), {{"AVNEV2", "Régi második sor"}, {"DATUM", QDate(2016, 4, 29)}});
    f.header.post(); // a header in browse state is put into edit state
    takeCustomer(f.header, f.customer, QDate(2020, 1, 15));
    EXPECT_TRUE(f.header.isEditing());
    // The preset AVNEV2 "Régi második sor" must give way to the customer's NEV2.
    const QList<QPair<const char *, const char *>> expected = {
        {"AVKOD", "00002"},      {"AVNEV1", "Második Kft."}, {"AVNEV2", "Raktár"},
        {"AVCIM", "Váci út 12."}, {"AVIRSZAM", "1132"},       {"AVVAROS", "Budapest"},
        {"AVADOSZAM", "12345678-2-41"},
    };
    for (const auto &[field, value] : expected)
        EXPECT_EQ(f.text(field), QString::fromUtf8(value)) << field;
    EXPECT_TRUE(f.text("r_cimnev").isEmpty()); // the structured address waits for "Kész"
}

TEST(EditorRules, CopyingTheAddressReplacesEveryStructuredPart)
{
    // The header has a district and a door that the customer lacks; copying must clear them
    // instead of keeping the old values, and it also refreshes AVNEV1 and the one-line address.
    CustomerFixture f(customerRow("Átutalás", 8),
                      {{"AVNEV1", "Régi név"}, {"r_kerulet", "XIII."}, {"r_ajto", "4"}, {"r_cimnev", "Régi"}});
    copyCustomerAddress(f.header, f.customer);
    const QList<QPair<const char *, const char *>> expected = {
        {"r_irszam", "1132"}, {"r_varos", "Budapest"}, {"r_cimnev", "Váci"},   {"r_jelleg", "út"},
        {"r_hazszam", "12"},  {"r_kerulet", ""},       {"r_ajto", ""},         {"AVNEV1", "Második Kft."},
        {"AVCIM", "Váci út 12."}, {"AVIRSZAM", "1132"},
    };
    for (const auto &[field, value] : expected)
        EXPECT_EQ(f.text(field), QString::fromUtf8(value)) << field;
}
