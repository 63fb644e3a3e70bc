#include "platform/grid/TextCellDelegate.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>
#include <QStyle>
#include <QTextLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

// The glyphs of the Latin letters (up to Latin Extended-B) of one font, looked up once per
// character: a text of them needs no shaping (the grids ask for none), so the layout draws
// exactly these glyphs, one after the other by their advances.
class LatinGlyphs {
public:
    explicit LatinGlyphs(const QFont &font) : m_font(font), m_raw(QRawFont::fromFont(font)) {}

    const QFont &font() const { return m_font; }
    qreal ascent() const { return m_raw.ascent(); }
    int lineHeight() const { return int(std::ceil(m_raw.ascent() + m_raw.descent())); }

    struct Glyph {
        quint32 index = 0;
        qreal advance = 0;
        qreal rightBearing = 0;
    };
    static constexpr char16_t kLast = 0x24f;
    // The glyph of a character of the range; index 0 when the font has none.
    const Glyph &glyph(char16_t c)
    {
        Glyph &g = m_glyphs[c];
        if (!m_known[c]) {
            m_known[c] = true;
            const QList<quint32> indexes = m_raw.glyphIndexesForString(QString(QChar(c)));
            g.index = indexes.size() == 1 ? indexes.first() : 0;
            if (g.index != 0) {
                g.advance = m_raw.advancesForGlyphIndexes(indexes).value(0).x();
                g.rightBearing = g.advance - m_raw.boundingRect(g.index).right();
            }
        }
        return g;
    }

    // Takes the text when it is one line of such characters, blanks only inside: its glyphs
    // go one after the other from 0. False for any other text.
    bool setLine(const QString &text)
    {
        m_indexes.clear();
        m_positions.clear();
        m_width = 0;
        m_overhang = 0;
        if (text.isEmpty() || text.front() == u' ' || text.back() == u' ')
            return false;
        for (const QChar ch : text) {
            const char16_t c = ch.unicode();
            if (c < 0x20 || (c >= 0x7f && c < 0xa0) || c == 0xad || c > kLast)
                return false;
            const Glyph &g = glyph(c);
            if (g.index == 0)
                return false;
            m_indexes.push_back(g.index);
            m_positions.emplace_back(m_width, 0);
            m_width += g.advance;
            m_overhang = std::max(m_overhang, -g.rightBearing);
        }
        return true;
    }
    qreal width() const { return m_width; }
    // How far any glyph of the line reaches past its advance.
    qreal overhang() const { return m_overhang; }

    // Draws the line with its baseline origin at `origin`, as the layout draws it.
    void draw(QPainter *painter, const QPointF &origin) const
    {
        QGlyphRun run;
        run.setRawFont(m_raw);
        run.setRawData(m_indexes.data(), m_positions.data(), int(m_indexes.size()));
        painter->drawGlyphRun(origin, run);
    }

private:
    QFont m_font;
    QRawFont m_raw;
    std::array<Glyph, kLast + 1> m_glyphs{};
    std::array<bool, kLast + 1> m_known{};
    std::vector<quint32> m_indexes; // of the current line, kept from line to line
    std::vector<QPointF> m_positions;
    qreal m_width = 0;
    qreal m_overhang = 0;
};

namespace {

// A cell whose only content is its text.
bool textOnlyCell(const QStyleOptionViewItem &option)
{
    const auto extras = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration;
    return (option.features & QStyleOptionViewItem::HasDisplay) && !(option.features & extras)
           && !option.text.isEmpty() && !(option.state & (QStyle::State_HasFocus | QStyle::State_Editing));
}

// The pen of a cell's text: the style's rule for item views.
QColor textColor(const QStyleOptionViewItem &option)
{
    QPalette::ColorGroup group = option.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(option.state & QStyle::State_Active))
        group = QPalette::Inactive;
    return option.palette.color(group, option.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                             : QPalette::Text);
}

// Lays the text out in lines of the width, one under the other. With a height limit the
// layout stops after the last line that fits, and `lastVisible` tells that line when more
// text follows it (-1 otherwise).
void layOut(QTextLayout &layout, int width, int maxHeight = -1, int *lastVisible = nullptr)
{
    if (lastVisible)
        *lastVisible = -1;
    qreal height = 0;
    layout.beginLayout();
    for (int i = 0;; ++i) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        line.setPosition(QPointF(0, height));
        height += line.height();
        if (maxHeight > 0 && lastVisible && height + line.height() > maxHeight) {
            *lastVisible = layout.createLine().isValid() ? i : -1;
            break;
        }
    }
    layout.endLayout();
}

// What of the laid-out text the cell shows, and from where: the lines that come into the
// rectangle, the last of them elided when the text goes on below it or is too wide.
struct ShownText {
    QString text;
    QPointF position;
};

ShownText shownText(const QStyleOptionViewItem &cell, const QTextLayout &layout, int lastVisible, const QRect &textRect)
{
    const QRect placed = QStyle::alignedRect(Qt::LeftToRight, cell.displayAlignment,
                                             layout.boundingRect().size().toSize(), textRect);
    ShownText shown{{}, QPointF(textRect.x(), placed.top())};
    qreal height = 0;
    const int lineCount = layout.lineCount();
    for (int i = 0; i < lineCount; ++i) {
        const QTextLine line = layout.lineAt(i);
        height += line.height();
        if (height + placed.top() <= textRect.top()) { // above the cell
            shown.position.ry() += line.height();
            continue;
        }
        const bool tooWide = line.naturalTextWidth() > textRect.width();
        bool elideHere = lastVisible == i;
        if (!tooWide && i + 1 < lineCount) {
            // less than half of the next line would show
            const int nextHeight = int(height + layout.lineAt(i + 1).height() / 2);
            if (nextHeight + placed.top() > textRect.height() + textRect.top())
                elideHere = true;
        }
        QString text = cell.text.mid(line.textStart(), line.textLength());
        if (tooWide || elideHere) {
            if (elideHere) {
                if (text.endsWith(QChar::LineSeparator))
                    text.chop(1);
                text += QChar(0x2026);
            }
            shown.text += QFontMetrics(cell.font).elidedText(text, cell.textElideMode, textRect.width());
            if (shown.text.endsWith(QChar::LineSeparator))
                shown.text.chop(1);
            break;
        }
        shown.text += text;
        if (height + placed.top() >= textRect.bottom() || i == lineCount - 1)
            break;
    }
    return shown;
}

// Background and selection of a cell without text, icon, check box or focus, on a painter
// clipped to the cell. Of such a cell the common item painting (Fusion's too) draws only
// the panel; other styles may draw more.
void drawCellPanel(const QStyle *style, const QStyleOptionViewItem &frame, QPainter *painter, const QWidget *widget)
{
    if (style->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0)
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &frame, painter, widget);
    else
        style->drawControl(QStyle::CE_ItemViewItem, &frame, painter, widget);
}

} // namespace

TextCellDelegate::TextCellDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

TextCellDelegate::~TextCellDelegate() = default;

void TextCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    const QWidget *widget = cell.widget;
    const QStyle *style = widget ? widget->style() : QApplication::style();
    // Style sheets may give item texts their own colours and boxes: the style draws those.
    if (!textOnlyCell(cell) || style->inherits("QStyleSheetStyle")) {
        style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
        return;
    }

    // The cell without its text: background and selection as the style paints them.
    QStyleOptionViewItem frame = cell;
    frame.text.clear();
    frame.features &= ~QStyleOptionViewItem::HasDisplay;
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &frame, widget)
                               .adjusted(margin, 0, -margin, 0);

    painter->save();
    painter->setClipRect(cell.rect);
    drawCellPanel(style, frame, painter, widget);
    painter->setPen(textColor(cell));
    if (!drawPlainLine(painter, cell, textRect))
        drawLaidOut(painter, cell, textRect);
    painter->restore();
}

// A text of one line of Latin letters that keeps clear of its cell's width (its glyphs'
// overhang and two pixels to spare), vertically centred and aligned left or right: the
// layout would neither wrap nor elide it, and it is drawn from its glyphs where the layout
// would draw them. False, and nothing drawn, for any other text.
bool TextCellDelegate::drawPlainLine(QPainter *painter, const QStyleOptionViewItem &cell, const QRect &textRect) const
{
    const Qt::Alignment alignment = QStyle::visualAlignment(cell.direction, cell.displayAlignment);
    const Qt::Alignment horizontal = alignment & Qt::AlignHorizontal_Mask & ~Qt::AlignAbsolute;
    if (cell.direction != Qt::LeftToRight || (alignment & Qt::AlignVertical_Mask) != Qt::AlignVCenter
        || (horizontal != Qt::AlignLeft && horizontal != Qt::AlignRight)
        || painter->deviceTransform().type() > QTransform::TxTranslate) // scaled screens: the layout
        return false;
    if (!m_glyphs || m_glyphs->font() != cell.font)
        m_glyphs = std::make_unique<LatinGlyphs>(cell.font);
    LatinGlyphs &line = *m_glyphs;
    if (!line.setLine(cell.text) || line.width() + line.overhang() + 2 > textRect.width())
        return false;
    const QRect placed = QStyle::alignedRect(Qt::LeftToRight, cell.displayAlignment,
                                             QSize(textRect.width(), line.lineHeight()), textRect);
    const qreal left = horizontal == Qt::AlignRight ? textRect.x() + textRect.width() - line.width() : textRect.x();
    line.draw(painter, QPointF(left, placed.top() + line.ascent()));
    return true;
}

// The text laid out, placed and elided by the style's rules for item views.
void TextCellDelegate::drawLaidOut(QPainter *painter, const QStyleOptionViewItem &cell, const QRect &textRect) const
{
    QTextOption textOption;
    textOption.setWrapMode(cell.features & QStyleOptionViewItem::WrapText ? QTextOption::WordWrap
                                                                          : QTextOption::ManualWrap);
    textOption.setTextDirection(cell.direction);
    textOption.setAlignment(QStyle::visualAlignment(cell.direction, cell.displayAlignment));
    QTextLayout layout(cell.text, cell.font);
    layout.setTextOption(textOption);
    layout.setCacheEnabled(true); // the glyphs shaped for the layout are drawn, not shaped again
    int lastVisible = -1;
    layOut(layout, textRect.width(), cell.displayAlignment & Qt::AlignVCenter ? textRect.height() : -1, &lastVisible);
    const ShownText shown = shownText(cell, layout, lastVisible, textRect);
    if (shown.text == cell.text && lastVisible < 0) {
        layout.draw(painter, shown.position); // the whole text: the layout above is the one drawn
    } else {
        QTextLayout part(shown.text, cell.font);
        part.setTextOption(textOption);
        layOut(part, textRect.width());
        part.draw(painter, shown.position);
    }
}
