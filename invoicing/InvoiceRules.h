#pragma once

#include "data/UserError.h"

#include <QDate>
#include <QString>
#include <QVector>

// The business rules of invoicing, without windows.
namespace invoicerules {

// Next invoice number after the last stored one: the year, a hyphen and a five-digit
// sequence continuing from characters 6 to 10 of the last number (the year part of the
// last number is not looked at). With special cases, an empty last number or a blank
// sixth character start again at 1. Throws UserError when the sequence is not a number.
QString nextInvoiceNumber(const QString &lastNumber, bool tableEmpty, const QString &year, bool specialCases);

// The long number: "2016-00001/BSZ", or "2016-00001/BSZ/A1" with the series mark A1.
QString longInvoiceNumber(const QString &number, const QString &seriesTag, const QString &seriesMark);

// Rounds to a whole number, halves to the even neighbour (2.5 → 2, 3.5 → 4); see money.
double roundHalfEven(double value);

// Cash rounding to a last digit of 0 or 5 (money::cashRounded).
double otrekerekites(double amount);

// "F" when the payment date (as "yyyy.mm.dd") begins with "2" or the payment method
// begins with "K" (cash); empty otherwise.
QString paidMark(const QDate &paymentDate, const QString &paymentMethod);

// Rate text of a line: "TAM", " 5%", "18%", "27%", empty for any other rate.
QString rateText(double rate);

// Header values derived from the bases and totals.
struct DerivedHeader {
    double brutto_ertek, afa0, afa5, afa18, afa27, ossz0, ossz5, ossz18, ossz27, kerekites;
};
DerivedHeader deriveHeader(double szamlft, double afaErtek, double mindosszesen, double alap0, double alap5,
                           double alap18, double alap27);

// The totals of an invoice's lines.
struct Line {
    double quantity = 0;
    double unitPrice = 0;
    double rate = 0;
};
struct Totals {
    double net = 0;            // SZAMLFT
    double vat = 0;            // AFA_ERTEK
    double gross = 0;          // MINDOSSZESEN
    double alap0 = 0, alap5 = 0, alap18 = 0, alap25 = 0, alap27 = 0;
};
// The sums of the lines' rounded figures (money::rateSummary); the gross total is
// cash-rounded when asked.
Totals totals(const QVector<Line> &lines, bool cashRounding);

// One row of the printed VAT summary: a rate of the lines with the sums of their rounded
// net values, VAT amounts and gross amounts.
struct VatRow {
    double rate = 0, net = 0, vat = 0, gross = 0;
};
// Every rate present in the lines, highest first, summed as totals() sums them; a printed
// total made of these rows adds up to the rows.
QVector<VatRow> vatSummary(const QVector<Line> &lines);

// Copy marking of a print: SOR1 and SOR6 from the earlier prints P, the copies C and the
// paper (single sheets or continuous).
struct CopyMarking {
    QString sor1;
    QString sor6;
};
CopyMarking copyMarking(int earlierPrints, int copies, bool singleSheets);

// True when the payment method counts as bank transfer: its 2nd to 4th characters are "tut".
bool isTransfer(const QString &paymentMethod);

} // namespace invoicerules
