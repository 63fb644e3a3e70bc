#pragma once

#include <QDate>
#include <QString>

// The central bank's QR code for transfers (version 001): the text a bank app reads to
// prefill an instant transfer of a forint invoice. Made without a window, so that every
// rule is tested on its own.
namespace paymentqr {

// The Hungarian IBAN of an account number found in a bank text ("OTP 11773016-11111111",
// "11700000-12345678-00000000", or an IBAN itself): "HU", the ISO 13616 check digits and
// the 24-digit account number (a 16-digit one padded with eight zeros). Empty when the
// text holds no account number.
QString ibanFromBankText(const QString &bankText);

// A BIC's form: eight or eleven letters and digits, the first six letters.
bool isBic(const QString &bic);

struct Transfer {
    QString bic;           // the beneficiary's bank
    QString beneficiary;   // the company's name
    QString bankText;      // the company's stored bank account
    qint64 amountHuf = 0;  // the payable amount in whole forints
    QDate deadline;        // the payment deadline
    int validDays = 0;     // days the code stays valid after the deadline
    QString invoiceNumber; // remittance information
};

struct Content {
    QString text;    // the 17 fields, each closed by a line feed; empty with a problem
    QString problem; // why no code can be made, in Hungarian
    bool ok() const { return problem.isEmpty(); }
};

// The code's text: HCT, version 001, UTF-8, BIC, name, IBAN, HUF amount, validity (the
// deadline's last second in Budapest time, plus the days), the invoice number.
Content content(const Transfer &transfer);

} // namespace paymentqr
