#pragma once

#include <QByteArray>
#include <QString>

// Code page 852 (DOS Latin-2), the text encoding of the oldest edition's dBase files.
namespace cp852 {

// Bytes in code page 852 as text; bytes below 128 stay as they are.
QString toUnicode(const QByteArray &bytes);
// A text read from a dBase file with one character per stored byte (Latin-1 round trip).
QString toUnicode(const QString &storedBytes);
// The same, as UTF-8 bytes.
QByteArray toUtf8(const QByteArray &bytes);

// The built-in table of the 128 high bytes, used when the toolkit has no IBM852 codec.
QString toUnicodeByTable(const QByteArray &bytes);

} // namespace cp852
