/*
 * Turns a text into a QR code picture with libqrencode, and registers such pictures as image
 * resources of a text document under "qrcode:NAME" URLs. addToDocument scans the filled HTML for
 * image sources with that scheme and looks up the variable of each name. It hands that variable's
 * text to qrCode and stores the picture, so that the document finds it when the HTML is loaded.
 */
#include "platform/report/CodeImages.h"

#include <QPainter>
#include <QRegularExpression>
#include <QTextDocument>
#include <QUrl>

#include <qrencode.h>

#include <memory>

namespace codeimages {
namespace {

// Blank modules added on every side. A 21-module code becomes 21 + 2·4 = 29 modules, which is 232
// pixels at scale 8.
constexpr int kQuietZone = 4;

// Lets the unique_ptr release the libqrencode result with QRcode_free on every return path.
struct QrDeleter {
    void operator()(QRcode *code) const { QRcode_free(code); }
};

} // namespace

QImage qrCode(const QString &text, int scale)
{
    const QByteArray data = text.toUtf8();
    std::unique_ptr<QRcode, QrDeleter> code(
        QRcode_encodeData(int(data.size()), reinterpret_cast<const unsigned char *>(data.constData()), 0,
                          QR_ECLEVEL_M));
    // A null result means the text could not be encoded, for example because it is too long; the
    // caller then gets a null image.
    if (!code)
        return {};
    // The width counts the code's own modules plus the quiet zone on both sides, so the picture is
    // square.
    const int modules = code->width + 2 * kQuietZone;
    QImage image(modules * scale, modules * scale, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int y = 0; y < code->width; ++y)
        for (int x = 0; x < code->width; ++x)
            if (code->data[y * code->width + x] & 1) // the lowest bit: a dark module
                painter.fillRect((x + kQuietZone) * scale, (y + kQuietZone) * scale, scale, scale, Qt::black);
    return image;
}

void addToDocument(QTextDocument &document, const QString &html,
                   const std::vector<std::pair<QString, QVariant>> &variables)
{
    // Captures the NAME of src="qrcode:NAME" or src='qrcode:NAME', with blanks allowed around the
    // equals sign.
    static const QRegularExpression element(QStringLiteral("src\\s*=\\s*[\"']%1:([^\"']+)[\"']")
                                                .arg(QLatin1String(kQrScheme)));
    for (auto it = element.globalMatch(html); it.hasNext();) {
        const QString name = it.next().captured(1);
        for (const auto &[variable, value] : variables) {
            // A variable with another name or with an empty text adds no picture for this element.
            if (variable != name || value.toString().isEmpty())
                continue;
            const QImage image = qrCode(value.toString());
            if (!image.isNull())
                document.addResource(QTextDocument::ImageResource,
                                     QUrl(QLatin1String(kQrScheme) + QLatin1Char(':') + name), image);
        }
    }
}

} // namespace codeimages
