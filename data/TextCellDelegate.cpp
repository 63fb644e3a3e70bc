#include "data/TextCellDelegate.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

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

    // The text laid out, placed and elided by the style's rules for item views.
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

    painter->save();
    painter->setClipRect(cell.rect);
    drawCellPanel(style, frame, painter, widget);
    painter->setPen(textColor(cell));
    if (shown.text == cell.text && lastVisible < 0) {
        layout.draw(painter, shown.position); // the whole text: the layout above is the one drawn
    } else {
        QTextLayout part(shown.text, cell.font);
        part.setTextOption(textOption);
        layOut(part, textRect.width());
        part.draw(painter, shown.position);
    }
    painter->restore();
}
