#include "export/SchemaCheck.h"

#include "data/DbError.h"

#include <QFile>

#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlschemas.h>

#include <memory>

static void initResources()
{
    Q_INIT_RESOURCE(navschema);
}

namespace navexport {

namespace {

struct ErrorSink {
    SchemaReport *report;
    int maxErrors;
};

void collectError(void *userData, xmlErrorPtr error)
{
    auto *sink = static_cast<ErrorSink *>(userData);
    if (!error || error->level < XML_ERR_ERROR || sink->report->errors.size() >= sink->maxErrors)
        return;
    sink->report->errors.push_back({error->line, QString::fromUtf8(error->message).trimmed()});
}

int readChunk(void *context, char *buffer, int length)
{
    return (*static_cast<const ReadChunk *>(context))(buffer, length);
}

int keepOpen(void *)
{
    return 0;   // the reader closes its own file
}

template <typename T, void (*Free)(T *)>
struct Deleter {
    void operator()(T *p) const { Free(p); }
};
using SchemaParser = std::unique_ptr<xmlSchemaParserCtxt, Deleter<xmlSchemaParserCtxt, xmlSchemaFreeParserCtxt>>;
using Schema = std::unique_ptr<xmlSchema, Deleter<xmlSchema, xmlSchemaFree>>;
using Validator = std::unique_ptr<xmlSchemaValidCtxt, Deleter<xmlSchemaValidCtxt, xmlSchemaFreeValidCtxt>>;

Schema loadSchema()
{
    static const QByteArray text = schemaText();   // read once
    SchemaParser parser(xmlSchemaNewMemParserCtxt(text.constData(), int(text.size())));
    Schema schema(parser ? xmlSchemaParse(parser.get()) : nullptr);
    if (!schema)
        throw DbError(QStringLiteral("Az adóhatósági számlaséma nem tölthető be, az export fájl nem ellenőrizhető."));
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
    xmlInitParser();
    schemaText();
}

SchemaReport checkStream(const ReadChunk &read, int maxErrors)
{
    xmlInitParser();
    Schema schema = loadSchema();
    Validator validator(xmlSchemaNewValidCtxt(schema.get()));
    if (!validator)
        throw DbError(QStringLiteral("Az export fájl nem ellenőrizhető: kevés a memória."));

    SchemaReport report;
    ErrorSink sink{&report, maxErrors};
    xmlSchemaSetValidStructuredErrors(validator.get(), collectError, &sink);
    // Errors of the parser itself (a file that is not well-formed) come through the
    // thread's structured handler.
    xmlSetStructuredErrorFunc(&sink, collectError);
    // The validator frees the input buffer with its parser.
    xmlParserInputBufferPtr input = xmlParserInputBufferCreateIO(readChunk, keepOpen, const_cast<ReadChunk *>(&read),
                                                                 XML_CHAR_ENCODING_NONE);
    const int rc = input ? xmlSchemaValidateStream(validator.get(), input, XML_CHAR_ENCODING_NONE, nullptr, nullptr) : -1;
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    if (rc < 0 && report.errors.isEmpty())
        report.errors.push_back({0, QStringLiteral("a fájl nem dolgozható fel")});
    report.valid = rc == 0 && report.errors.isEmpty();
    return report;
}

} // namespace navexport
