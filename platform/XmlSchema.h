#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

#include <functional>
#include <memory>

// An XML schema loaded once with libxml2, checking documents against it. A loaded schema
// is only read by the checks, so one schema may serve checks on several threads.
struct SchemaError {
    int line = 0;      // line of the document, 0 when unknown
    QString text;      // the validator's own text
};

struct SchemaReport {
    bool valid = false;
    QVector<SchemaError> errors;   // the first ones, at most the number asked for
};

// Reads the next bytes of a document into the buffer: their count, 0 at the end, -1 when it
// cannot be read further.
using ReadChunk = std::function<int(char *buffer, int length)>;

class XmlSchema {
public:
    // Parses the schema held in memory (it imports nothing). Throws UserError, naming the
    // schema by `name`, when it cannot.
    static XmlSchema fromText(const QByteArray &text, const QString &name);
    // Parses the schema file; the schemas it imports are read from beside it.
    static XmlSchema fromFile(const QString &path, const QString &name);

    // Reads the document as a stream (memory does not grow with its size) and checks it.
    SchemaReport checkStream(const ReadChunk &read, int maxErrors = 10) const;
    SchemaReport check(const QByteArray &document, int maxErrors = 10) const;

private:
    struct Parsed;
    explicit XmlSchema(std::shared_ptr<Parsed> parsed) : parsed_(std::move(parsed)) {}
    static XmlSchema parse(void *parserContext, const QString &what);
    std::shared_ptr<Parsed> parsed_;
};
