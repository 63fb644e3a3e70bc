#pragma once

#include <QByteArray>
#include <QStringList>

// The checks against the authority's online invoice schemas, which ship with the program.
namespace online {

struct SchemaResult {
    bool valid = false;
    QStringList errors;   // "line N: text", the first ones
};

// An invoice data document against invoiceData.xsd.
SchemaResult checkInvoiceData(const QByteArray &xml);
// A request or response of the interface against invoiceApi.xsd.
SchemaResult checkApiMessage(const QByteArray &xml);

} // namespace online
