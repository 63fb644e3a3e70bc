#pragma once

#include <QString>
#include <QStringList>

class Database;

// Rules of the customer master that work without a window: the code offered for a new
// customer, the one-line address built from its elements, and the completeness check of
// the address that invoices and the tax authority need.
namespace customers {

// Customer codes are five digits wide ("00001"); the code column holds five characters.
constexpr int kCodeWidth = 5;
constexpr qint64 kHighestCode = 99999;

struct CodeProposal {
    QString code;    // the code for the new customer, empty when none can be given
    QString problem; // a Hungarian message when no code can be given
    bool ok() const { return problem.isEmpty(); }
};

// The code for a new customer, given the codes of every stored customer (in any order):
// the highest numeric code plus one, padded to five digits, so the first customer gets
// "00001" and 00041 is followed by 00042. Codes compare by value, not as text, so 100000
// would never be offered again and again; when the next number no longer fits in five
// digits the lowest unused code is given instead. When the last code in code order is not
// a whole number, no code is given and `problem` says why.
CodeProposal nextCode(const QStringList &codes);

// Every customer code of the table, read straight from the file: a filtered list still
// allocates past the customers it hides.
QStringList storedCodes(Database &db);

// The structured address of a customer, as typed in the editor.
struct AddressParts {
    QString kerulet;    // district
    QString cimnev;     // street name
    QString jelleg;     // kind of public place
    QString hazszam;    // house number
    QString epulet;     // building
    QString lepcsohaz;  // staircase
    QString szint;      // floor
    QString ajto;       // door
};

// The address elements in one line, each non-empty element with its suffix, single blanks
// between them: "XIII ker. Váci út 12 A ép. 2 lph. 3 em. 4 aj.".
QString joinAddress(const AddressParts &parts);

// True when the postal code, the settlement, the one-line address or the street name is empty.
bool addressIncomplete(const QString &irszam, const QString &varos, const QString &cim, const QString &cimnev);

// The four-line warning about an incomplete address. The customer editor words its second
// line slightly differently from the check the invoice windows run.
enum class Wording { Check, Editor };
QString addressWarning(Wording wording);

} // namespace customers
