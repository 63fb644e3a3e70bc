/*
 * Wraps libxml2 schema parsing and streaming validation. A schema is parsed once into a Parsed
 * holder shared by every copy of the XmlSchema; checkStream() makes a fresh validation context per
 * call, sends both validator and parser errors through collectError() into one SchemaReport, and
 * feeds the document through a ReadChunk callback. check() adapts a whole byte array to that
 * callback.
 */
#include "platform/XmlSchema.h"

#include "data/UserError.h"

#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlschemas.h>

#include <algorithm>
#include <cstring>

// Shared by copies of an XmlSchema; the last copy to go frees the libxml2 schema.
struct XmlSchema::Parsed {
    xmlSchemaPtr schema = nullptr;
    ~Parsed() { xmlSchemaFree(schema); }
};

namespace {

struct ErrorSink {
    SchemaReport *report;
    int maxErrors;
};

void collectError(void *userData, xmlErrorPtr error)
{
    auto *sink = static_cast<ErrorSink *>(userData);
    // Warnings are dropped, and once maxErrors errors are kept later ones are ignored, so the
    // report holds the first errors in order.
    if (!error || error->level < XML_ERR_ERROR || sink->report->errors.size() >= sink->maxErrors)
        return;
    sink->report->errors.push_back({error->line, QString::fromUtf8(error->message).trimmed()});
}

int readChunk(void *context, char *buffer, int length)
{
    // Hands libxml2's C read call on to the ReadChunk passed as the context pointer.
    return (*static_cast<const ReadChunk *>(context))(buffer, length);
}

int keepOpen(void *)
{
    return 0;   // the reader closes its own source
}

} // namespace

XmlSchema XmlSchema::parse(void *parserContext, const QString &what)
{
    auto *parser = static_cast<xmlSchemaParserCtxtPtr>(parserContext);
    auto parsed = std::make_shared<Parsed>();
    // A null context, when the source could not be opened, counts as a failed parse; parse() frees
    // the context on every path, so callers pass it over.
    parsed->schema = parser ? xmlSchemaParse(parser) : nullptr;
    xmlSchemaFreeParserCtxt(parser);
    if (!parsed->schema)
        throw UserError(QStringLiteral("A(z) %1 nem tölthető be, a fájl nem ellenőrizhető.").arg(what));
    return XmlSchema(std::move(parsed));
}

XmlSchema XmlSchema::fromText(const QByteArray &text, const QString &name)
{
    // Prepares libxml2 before its first use on this path.
    xmlInitParser();
    return parse(xmlSchemaNewMemParserCtxt(text.constData(), int(text.size())), name);
}

XmlSchema XmlSchema::fromFile(const QString &path, const QString &name)
{
    xmlInitParser();
    return parse(xmlSchemaNewParserCtxt(path.toUtf8().constData()), name);
}

SchemaReport XmlSchema::checkStream(const ReadChunk &read, int maxErrors) const
{
    // A new validation context for each call, so concurrent checks share only the parsed schema.
    xmlSchemaValidCtxtPtr validator = xmlSchemaNewValidCtxt(parsed_->schema);
    if (!validator)
        throw UserError(QStringLiteral("A fájl nem ellenőrizhető: kevés a memória."));

    SchemaReport report;
    ErrorSink sink{&report, maxErrors};
    xmlSchemaSetValidStructuredErrors(validator, collectError, &sink);
    // Errors of the parser itself (a document that is not well-formed) come through the
    // thread's structured handler.
    xmlSetStructuredErrorFunc(&sink, collectError);
    // The validator frees the input buffer with its parser.
    xmlParserInputBufferPtr input = xmlParserInputBufferCreateIO(readChunk, keepOpen, const_cast<ReadChunk *>(&read),
                                                                 XML_CHAR_ENCODING_NONE);
    const int rc = input ? xmlSchemaValidateStream(validator, input, XML_CHAR_ENCODING_NONE, nullptr, nullptr) : -1;
    // Reset before returning, so later libxml2 errors on this thread no longer reach the sink,
    // which dies with this call.
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    xmlSchemaFreeValidCtxt(validator);
    // A failure that produced no message still gets one generic entry, so the report shows why it
    // is invalid.
    if (rc < 0 && report.errors.isEmpty())
        report.errors.push_back({0, QStringLiteral("a fájl nem dolgozható fel")});
    // Valid only when the validator returned 0 and no error was collected.
    report.valid = rc == 0 && report.errors.isEmpty();
    return report;
}

SchemaReport XmlSchema::check(const QByteArray &document, int maxErrors) const
{
    qsizetype position = 0;
    return checkStream([&](char *buffer, int length) {
        // Copies at most the rest of the document; once position reaches the end the count is 0,
        // which ends the stream.
        const int count = int(std::min<qsizetype>(length, document.size() - position));
        std::memcpy(buffer, document.constData() + position, size_t(count));
        position += count;
        return count;
    }, maxErrors);
}
