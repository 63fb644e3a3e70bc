#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QVector>

#include <optional>

// The InvoiceData 3.0 document of one invoice, written from plain values: what the
// database holds, already read, goes in; the authority's XML comes out.
namespace online {

// An address as the program keeps it: the structured fields where they are filled, and
// the one-line address beside them.
struct StoredAddress {
    QString postalCode, city;
    QString street, streetKind, houseNumber, building, staircase, floor, door;
    QString line;   // the address as one line (CIM)
};

struct PartyData {
    QString taxNumber;   // as typed: "12345678-2-41", "12345678241", "ATU12345678" ...
    QString name;
    StoredAddress address;
};

struct LineData {
    QString description;
    QString unit;              // as typed: "db", "kg", "óra" ...
    double quantity = 0;       // negative on storno lines
    double unitPrice = 0;      // net, in the invoice's currency
    double vatRate = 0;        // per cent; 0 is exempt
    QString vatCase;           // the VAT case it was issued with (afa_eset), empty when none
};

// The invoice a storno refers to.
struct ReferenceData {
    QString originalNumber;       // the original invoice's invoiceNumber
    int modificationIndex = 1;    // 1 for the first modifying document of the original
    int firstLineReference = 1;   // the line number the storno's first line continues with
};

struct InvoiceFacts {
    QString number;                          // the long invoice number
    QDate issueDate;
    QDate deliveryDate;
    QDate paymentDate;                       // due date; optional
    QString paymentMode;                     // FIZMOD as stored
    QString currency = QStringLiteral("HUF");
    double exchangeRate = 1;                 // forints per unit of the currency
    bool cashRounded = false;                // the gross total was rounded to 5 forints
    bool smallBusiness = false;              // the seller is a small taxpayer (kisadózó)
    bool intermediatedService = false;       // every line is an intermediated service
    PartyData seller;
    QString sellerBankAccount;               // text holding the account number, may be empty
    PartyData buyer;
    QString buyerCountry;                    // as issued (r_orszagkod); empty: from the tax number
    QVector<LineData> lines;
    std::optional<ReferenceData> reference;  // set for a storno
};

// The XML of the document. Throws UserError with a Hungarian message naming the invoice and
// every value that keeps it from being valid.
QByteArray writeInvoiceData(const InvoiceFacts &facts);

// ---- the rules of the mapping, each usable alone

inline const QString kDataNamespace = QStringLiteral("http://schemas.nav.gov.hu/OSA/3.0/data");
inline const QString kBaseNamespace = QStringLiteral("http://schemas.nav.gov.hu/OSA/3.0/base");

// A Hungarian tax number split as the authority wants it: 8 digits of the taxpayer, the VAT
// code and the county code (both empty when only the first 8 digits were given).
struct HungarianTaxNumber {
    QString taxpayerId, vatCode, countyCode;
};
// From "12345678-2-41", "12345678241", "12345678" or "HU12345678"; nothing when the text is
// not one of these forms.
std::optional<HungarianTaxNumber> hungarianTaxNumber(const QString &text);

// What a buyer's tax number makes of the buyer.
struct BuyerStatus {
    enum class Kind { PrivatePerson, Domestic, Community, ThirdState, Invalid } kind;
    HungarianTaxNumber domestic;   // Domestic
    QString foreignId;             // Community: the EU VAT number; ThirdState: the id as typed
    QString countryCode;           // of the address: HU, or the EU VAT number's country
};
// Empty: a private person; a Hungarian tax number: domestic; an EU VAT number: community;
// another text with letters: a third state's tax id; digits that are no Hungarian tax
// number: invalid.
BuyerStatus buyerStatus(const QString &taxNumber);

// TRANSFER, CASH, CARD or OTHER for the stored payment mode; empty for an empty one.
QString paymentMethod(const QString &paymentMode);

// The authority's unit for a unit as typed ("db" gives PIECE); empty when it has none.
QString unitOfMeasure(const QString &unit);

// An amount rounded to two decimals (halves away from zero), as the program rounds its
// printed amounts.
double roundedAmount(double value);

// Decimal texts with a point whatever the locale: an amount with two decimals ("1270.00"),
// and a number with at most `decimals` decimals and no trailing zeros ("0.27", "1", "6.612").
QByteArray amountText(double value);
QByteArray decimalText(double value, int decimals);

// The buyer's country for the address: the country kept with the invoice, else the one
// the tax number shows (HU when it shows none); an EU VAT number outweighs a kept HU.
QString buyerCountryCode(const BuyerStatus &status, const QString &storedCountry);

} // namespace online
