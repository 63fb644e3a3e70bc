#pragma once

#include <QImage>
#include <QString>
#include <QVariant>

#include <utility>
#include <vector>

class QTextDocument;

// Pictures the report engine draws itself. A template places the QR code of a text
// variable with the image element <img src="qrcode:NAME" width="110" height="110">; a
// variable that is empty or unknown leaves the place empty, so templates wrap it in
// {{#NAME}} ... {{/NAME}}.
namespace codeimages {

inline constexpr char kQrScheme[] = "qrcode";

// The QR code of the text (UTF-8, error correction level M), black modules on white with
// the four-module quiet zone, `scale` pixels a module. A null image when the text does
// not fit in a QR code.
QImage qrCode(const QString &text, int scale = 8);

// Adds the pictures every "qrcode:NAME" element of the filled HTML names to the
// document's resources, made from the variables' texts.
void addToDocument(QTextDocument &document, const QString &html,
                   const std::vector<std::pair<QString, QVariant>> &variables);

} // namespace codeimages
