#pragma once

#include <QString>
#include <QVector>

#include <functional>

// The check of a file against the tax authority's invoice schema, with libxml2's schema
// validator. The schema ships with the program, so the check needs no file of its own.
namespace navexport {

struct SchemaError {
    int line = 0;      // line of the file, 0 when unknown
    QString text;      // the validator's own text
};

struct SchemaReport {
    bool valid = false;
    QVector<SchemaError> errors;   // the first ones, at most the number asked for
};

// Reads the next bytes of the file into the buffer: their count, 0 at the end of the file,
// -1 when it cannot be read further.
using ReadChunk = std::function<int(char *buffer, int length)>;

// The shipped copy of the schema.
QByteArray schemaText();

// Readies the validator; call it on the main thread before a check runs on another one.
void prepareSchemaCheck();

// Reads the file as a stream (memory does not grow with its size) and checks it. The reads
// may wait for a file still being written. Throws DbError when the schema cannot be loaded.
SchemaReport checkStream(const ReadChunk &read, int maxErrors = 10);

} // namespace navexport
