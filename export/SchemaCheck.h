#pragma once

#include "platform/XmlSchema.h"

// The check of a file against the tax authority's invoice schema. The schema ships with the
// program, so the check needs no file of its own.
namespace navexport {

using ::ReadChunk;
using ::SchemaError;
using ::SchemaReport;

// The shipped copy of the schema.
QByteArray schemaText();

// Loads the schema; call it on the main thread before a check runs on another one.
void prepareSchemaCheck();

// Reads the file as a stream (memory does not grow with its size) and checks it. The reads
// may wait for a file still being written. Throws UserError when the schema cannot be loaded.
SchemaReport checkStream(const ReadChunk &read, int maxErrors = 10);

} // namespace navexport
