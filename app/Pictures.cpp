/*
 * Draws the program's built-in pictures in code with QPainter: a diagonal gradient splash
 * background, a rounded-square logo with a fixed text, and round icon badges tinted from a single
 * colour. Each function paints onto a fresh pixmap of the given or fixed size and returns it, with
 * nothing shared between calls.
 */
#include "app/Pictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace pictures {

QPixmap splash(const QSize &size)
{
    // A new QPixmap's contents are undefined, but the fillRect below covers every pixel, so no
    // separate fill is needed.
    QPixmap pixmap(size);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, QColor(0x3D, 0x5E, 0x81));
    gradient.setColorAt(1, QColor(0x1E, 0x2F, 0x45));
    painter.fillRect(pixmap.rect(), gradient);
    painter.setPen(QPen(QColor(255, 255, 255, 40), 2));
    // Draws twelve faint lines, 40 px apart from the bottom edge upwards, each rising 120 px
    // across the width. i = 0 runs from (0, h) to (w, h − 120) and i = 11 from (0, h − 440) to (w,
    // h − 560), so on a 412-high splash the top lines fall partly outside the picture.
    for (int i = 0; i < 12; ++i)
        painter.drawLine(0, size.height() - i * 40, size.width(), size.height() - i * 40 - 120);
    return pixmap;
}

QPixmap logo(const QSize &size)
{
    QPixmap pixmap(size);
    pixmap.fill(Qt::white);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0x3E, 0x68, 0x94));
    painter.setPen(Qt::NoPen);
    // The 4 px inset keeps the antialiased edge of the rounded square from being clipped at the
    // pixmap border.
    painter.drawRoundedRect(QRectF(pixmap.rect()).adjusted(4, 4, -4, -4), 10, 10);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setBold(true);
    // The text is a third of the picture's height, so a 100 px logo gets 33 px letters.
    font.setPixelSize(size.height() / 3);
    painter.setFont(font);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, QStringLiteral("SZLA"));
    return pixmap;
}

QIcon badge(const QString &symbol, const QColor &colour)
{
    QPixmap pixmap(40, 40);
    // The background is transparent so that only the circle shows on the button.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, 0, 40);
    gradient.setColorAt(0, colour.lighter(130));
    gradient.setColorAt(1, colour.darker(120));
    painter.setBrush(gradient);
    painter.setPen(QPen(colour.darker(160), 1));
    painter.drawEllipse(QRectF(2, 2, 36, 36));
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setBold(true);
    // Multi-character symbols such as "31" or "Ft" get 13 px to fit inside the 36 px circle.
    // Single characters get 18 px.
    font.setPixelSize(symbol.size() > 1 ? 13 : 18);
    painter.setFont(font);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, symbol);
    return QIcon(pixmap);
}

} // namespace pictures
