#pragma once

#include <QString>

// The check of a tax number as it is typed: a Hungarian tax number ("12345676-2-41", also
// without hyphens) by its check digit, VAT code and county code, an EU VAT number
// ("HU12345676", "DE123456789") by the form of its country. The check only reports: a
// stored number is never changed by it.
namespace taxnumber {

struct Verdict {
    QString problem; // a Hungarian sentence, empty when the number looks right
    bool ok() const { return problem.isEmpty(); }
};

// The check digit of the first seven digits of a tax-payer id: the digits weighted
// 9, 7, 3, 1, 9, 7, 3, and 10 minus the last digit of the sum (0 when it ends in 0).
int checkDigit(const QString &sevenDigits);

// A Hungarian tax number: eight-digit id with its check digit, VAT code 1-5, county code.
// An empty text is accepted (private persons have none).
Verdict checkHungarian(const QString &text);

// An EU VAT number: two-letter country prefix and the form of that country's numbers;
// a Hungarian one ("HU" and eight digits) also by its check digit.
Verdict checkEu(const QString &text);

// Either kind, told apart by a leading country prefix.
Verdict check(const QString &text);

} // namespace taxnumber
