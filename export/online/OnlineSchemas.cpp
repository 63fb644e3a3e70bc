/*
 * Validates invoice data and interface messages against the XSD files bundled as Qt resources. On
 * first use, schemaDirectory copies every bundled file into one temporary directory. The schemas
 * are then loaded from there, so their imports by file name resolve. check runs the chosen schema
 * and turns each error into a line-numbered text.
 */
#include "export/online/OnlineSchemas.h"

#include "data/UserError.h"
#include "platform/XmlSchema.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// Q_INIT_RESOURCE cannot be used inside a namespace, so it is wrapped in this global-scope helper.
static void initResources()
{
    Q_INIT_RESOURCE(onlineschema);
}

namespace online {

namespace {

// The schemas import each other by file name, so they are laid out side by side in a
// directory of their own for the life of the process.
const QTemporaryDir &schemaDirectory()
{
    // The lambda runs once per process. If it throws, the static stays uninitialized, and the next
    // call tries the copy again.
    static const QTemporaryDir directory = [] {
        initResources();
        QTemporaryDir dir;
        const QDir shipped(QStringLiteral(":/onlineschema"));
        for (const QString &name : shipped.entryList(QDir::Files)) {
            // Failing to create the directory or to copy any one file throws a UserError, because
            // a half-populated directory would break the cross-file imports.
            if (!dir.isValid() || !QFile::copy(shipped.filePath(name), dir.filePath(name)))
                throw UserError(QStringLiteral("A NAV online számla sémái nem írhatók ki ideiglenes mappába."));
        }
        return dir;
    }();
    return directory;
}

const XmlSchema &schema(const QString &fileName)
{
    static const XmlSchema data = XmlSchema::fromFile(schemaDirectory().filePath(QStringLiteral("invoiceData.xsd")),
                                                      QStringLiteral("NAV online számla adatsémája"));
    static const XmlSchema api = XmlSchema::fromFile(schemaDirectory().filePath(QStringLiteral("invoiceApi.xsd")),
                                                     QStringLiteral("NAV online számla interfészsémája"));
    // Both statics load on the first call, whichever name is asked for. Any name other than
    // invoiceData.xsd gets the interface schema.
    return fileName == QLatin1String("invoiceData.xsd") ? data : api;
}

SchemaResult check(const QString &fileName, const QByteArray &xml)
{
    const SchemaReport report = schema(fileName).check(xml);
    SchemaResult result;
    result.valid = report.valid;
    for (const SchemaError &error : report.errors)
        result.errors << QStringLiteral("%1. sor: %2").arg(error.line).arg(error.text);
    return result;
}

} // namespace

SchemaResult checkInvoiceData(const QByteArray &xml)
{
    return check(QStringLiteral("invoiceData.xsd"), xml);
}

SchemaResult checkApiMessage(const QByteArray &xml)
{
    return check(QStringLiteral("invoiceApi.xsd"), xml);
}

} // namespace online
