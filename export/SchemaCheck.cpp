/*
 * Loads the schema, shipped as a Qt resource, once into a function-local static and checks
 * streamed documents against it; prepareSchemaCheck forces that load early so that later checks on
 * other threads find the schema already built.
 */
#include "export/SchemaCheck.h"

#include <QFile>

static void initResources()
{
    Q_INIT_RESOURCE(navschema);
}

namespace navexport {

namespace {

const XmlSchema &invoiceSchema()
{
    static const XmlSchema schema = XmlSchema::fromText(schemaText(), QStringLiteral("adóhatósági számlaséma"));
    return schema;
}

} // namespace

QByteArray schemaText()
{
    initResources();
    QFile file(QStringLiteral(":/navschema/23_2014_szamlasema.xsd"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void prepareSchemaCheck()
{
    invoiceSchema();
}

SchemaReport checkStream(const ReadChunk &read, int maxErrors)
{
    return invoiceSchema().checkStream(read, maxErrors);
}

} // namespace navexport
