#pragma once

#include <QString>

class Database;

// The settings of the payment QR code and of e-mailing invoices, kept in the one row of
// the table `szamla_kiegeszites` (made where a file lacks it).
struct InvoiceExtras {
    QString bic;          // the domestic bank's BIC; empty: invoices carry no QR code
    int qrValidDays = 30; // days the QR code stays valid after the payment deadline
    // The e-mail's subject and text; {szamlaszam}, {vevo}, {osszeg}, {hatarido} and
    // {kiallito} are replaced by the invoice's values.
    QString mailSubject = QStringLiteral("Számla: {szamlaszam}");
    QString mailBody = QStringLiteral("Tisztelt {vevo}!\n\nMellékelten küldjük a(z) {szamlaszam} számú számlát "
                                      "({osszeg}, fizetési határidő: {hatarido}).\n\nÜdvözlettel:\n{kiallito}\n");

    static InvoiceExtras load(Database &db);
    void save(Database &db) const;
};
