#pragma once

#include <QString>

// What tells the domestic (forint) invoices and the foreign-currency invoices apart.
// The registers, editors, work list and printing are written once and take one of these.
struct InvoiceKind {
    QString headerTable;       // mszkifej / mszkifej_deviza
    QString lineTable;         // mktet / mktet_deviza
    QString seriesTag;         // "BSZ" / "DEV", in the long invoice number
    QString paidTextField;     // STELJESITVE / steljesitve: payment date as text, empty when unpaid
    QString paidMarkField;     // CTELJESITVE / cteljesitve: "F" when paid
    QString templateFile;      // "szamla.lrf" / "szamla_en.lrf"
    QString printTitle;        // "Számla" / "Számla/Invoice"
    bool roundingDifference;   // kerekites is kept (domestic only)
    bool lineDateAsText;       // the line's DATUM column is text "yyyy.mm.dd" (foreign currency)
    bool lineRateTextStored;   // cafa is a stored column of the lines (foreign currency)
    // New invoices restart the sequence at 1 after an empty last number or one with a blank
    // 6th character; storno invoices of the domestic kind do so too, foreign-currency ones
    // read characters 6 to 10 of the last number whatever they are.
    bool stornoNumberingSpecialCases;

    bool numberingSpecialCases(bool storno) const { return !storno || stornoNumberingSpecialCases; }

    static const InvoiceKind &domestic();
    static const InvoiceKind &foreignCurrency();
};
