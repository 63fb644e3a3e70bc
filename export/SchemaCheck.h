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

// Called while the file is read, with the bytes read so far.
using ReadProgress = std::function<void(qint64 bytesRead)>;

// The shipped copy of the schema.
QByteArray schemaText();

// Reads the file as a stream (memory does not grow with its size) and checks it.
// Throws DbError when the file cannot be read.
SchemaReport checkFile(const QString &path, const ReadProgress &progress = {}, int maxErrors = 10);

} // namespace navexport
