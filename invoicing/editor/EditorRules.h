#pragma once

#include "invoicing/InvoiceRules.h"
#include "invoicing/VatCase.h"

#include <QDate>
#include <QString>
#include <QVariant>

#include <optional>

class Database;
class Dataset;

// The rules of the invoice editors that need no window: bar-code text, the line an item
// makes, the totals pass over the work list, the clean-up of empty rows and what a
// customer brings into the header.
namespace invoiceeditor {

// Text of the bar-code box as it is searched: every "ö" (the key left of "1" on a
// Hungarian keyboard, where a scanner set to another layout types its zeros) becomes
// "0", and at most 100 characters are kept after each replaced one.
QString barcodeText(const QString &typed);

// The VAT rate of an item as a whole percentage, read from the item's VAT text
// (" 27" and "27" give 27); nothing when the text is not a whole number.
std::optional<int> vatRate(const QString &vatText);

// What an item puts into an invoice line.
struct ItemRecord {
    QString kod;       // CIKKSZAM
    QString nev;       // NEV
    QString itj;       // ITJ (ITJSZTJ of the item)
    QString afa;       // VAT text of the item
    QString megyseg;   // MEGYSEG
    double eladar = 0; // sale price
    QString afaEset;   // the item's VAT case (afa_eset), empty when none
};

// Reads the current record of an item table (cikktorzs).
ItemRecord itemFrom(const Dataset &items);

// The first item (in storage order) whose bar code VONALKOD equals the text exactly,
// letter case included; the further bar codes VONALKOD2..5 are not searched.
std::optional<ItemRecord> findItemByBarcode(const Database &db, const QString &barcode);

// The VAT case proposed for a line of the item on the invoice of `header`, from the buyer's
// tax number (AVADOSZAM) and country (r_orszagkod) as the header holds them.
vatcase::Case proposedLineCase(const ItemRecord &item, const Dataset &header, bool sellerExempt);

// Sets the current work-list row from an item and saves it: name, TEAOR code, VAT rate,
// quantity 1, unit, item code, the invoice number and the unit price given, and the VAT case
// (a line with a case gets rate 0). Throws UserError (the row untouched) when the item's VAT
// text is not a whole number.
void fillLine(Dataset &workList, const ItemRecord &item, const QString &invoiceNumber, double unitPrice,
              vatcase::Case lineCase = vatcase::Case::None);

// The totals pass: every row of the work list gets the invoice number and is saved; the
// lines are summed without rounding (the gross total cash-rounded when asked). The
// current row stays current and bound controls are refreshed once at the end.
invoicerules::Totals totalsPass(Dataset &workList, const QString &invoiceNumber, bool cashRounding);

// Writes SZAMLFT, AFA_ERTEK, MINDOSSZESEN and ALAP0, ALAP5, ALAP18, ALAP27 into the
// header's edit buffer (putting it into edit state when it is not). The 25 % base is
// kept nowhere.
void writeTotals(Dataset &header, const invoicerules::Totals &totals);

// Removes every row whose quantity is 0 or empty and goes to the first row; returns the
// number of rows removed.
int removeZeroQuantityRows(Dataset &workList);

// Writes a header field, putting the header into edit state when it is not.
void setHeaderValue(Dataset &header, const QString &field, const QVariant &value);

// Takes the chosen customer (the current row of ugyfelek) into the header: code, names,
// address, tax number and country (r_orszagkod). An invoice date that is empty or before 2000 becomes `today`,
// with the completion date and the due date. The customer's payment method replaces the
// invoice's unless it is empty; with a transfer the due date is the invoice date plus the
// customer's transfer days (none counts 0).
void takeCustomer(Dataset &header, const Dataset &customer, const QDate &today);

// Copies the customer's structured address (r_irszam .. r_ajto), country, first name line,
// address line and postcode into the header, as "Kész" does for the invoice's own customer.
void copyCustomerAddress(Dataset &header, const Dataset &customer);

} // namespace invoiceeditor
