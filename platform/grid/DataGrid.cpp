/*
 * Chooses how the grid's lines are drawn from the screen it is on. At a device pixel ratio of 1,
 * the table view's own lines are switched off (NoPen) and paintEvent fills them in afterwards as
 * one-pixel rectangles; at any other ratio the table view strokes solid lines. followScreen makes
 * the choice, fillsGridLines reads it back from the grid style, and paintGridLines draws the lines
 * for each dirty rectangle of a repaint.
 */
#include "platform/grid/DataGrid.h"

#include <QHeaderView>
#include <QPaintEvent>
#include <QPainter>

DataGrid::DataGrid(QWidget *parent) : QTableView(parent)
{
    followScreen();
}

// Unscaled, the table view keeps room for the lines (showGrid) but draws none; scaled, it
// draws its own solid lines.
void DataGrid::followScreen()
{
    setGridStyle(devicePixelRatio() == 1 ? Qt::NoPen : Qt::SolidLine);
}

bool DataGrid::event(QEvent *event)
{
    // Show and a move to another screen are the moments when devicePixelRatio may have changed, so
    // the line style is chosen again.
    if (event->type() == QEvent::ScreenChangeInternal || event->type() == QEvent::Show)
        followScreen();
    return QTableView::event(event);
}

void DataGrid::paintEvent(QPaintEvent *event)
{
    QTableView::paintEvent(event);
    // Nothing to add when grid lines are off or when the table view draws them itself.
    if (!showGrid() || !fillsGridLines())
        return;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QColor color = QColor::fromRgba(QRgb(style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this)));
    QPainter painter(viewport());
    for (const QRect &dirty : event->region())
        paintGridLines(painter, dirty, color);
}

// The lines the table view draws in one dirty rectangle: under each visible row across the
// rectangle, beside each visible column down it, both only as far as the cells reach.
void DataGrid::paintGridLines(QPainter &painter, QRect dirty, const QColor &color) const
{
    const QHeaderView *rows = verticalHeader();
    const QHeaderView *columns = horizontalHeader();
    const bool rightToLeft = isRightToLeft();
    // Horizontal lines stop where the rows do: rows of 400 px in all, scrolled by 100, end at
    // viewport y 299, and the rectangle is cut there.
    dirty.setBottom(qMin(dirty.bottom(), rows->length() - rows->offset() - 1));
    // Left to right, the last column's line sits on the cells' last pixel; right to left, the
    // cells are measured from the viewport's right edge, so the left limit moves instead.
    const int cellsEnd = columns->length() - columns->offset() - (rightToLeft ? 0 : 1);
    if (rightToLeft)
        dirty.setLeft(qMax(dirty.left(), viewport()->width() - cellsEnd));
    else
        dirty.setRight(qMin(dirty.right(), cellsEnd));

    int left = columns->visualIndexAt(dirty.left());
    int right = columns->visualIndexAt(dirty.right());
    // Right to left, the rectangle's left edge falls in the last of the columns it covers.
    if (rightToLeft)
        std::swap(left, right);
    if (left == -1)
        left = 0;
    if (right == -1)
        right = columns->count() - 1;
    int bottom = rows->visualIndexAt(dirty.bottom());
    if (bottom == -1)
        bottom = rows->count() - 1;
    const int top = rows->visualIndexAt(dirty.top());
    // With no row at its top, the rectangle lies wholly below the rows.
    if (top == -1 || top > bottom)
        return;

    for (int visual = top; visual <= bottom; ++visual) {
        const int row = rows->logicalIndex(visual);
        if (rows->isSectionHidden(row))
            continue;
        const int y = rowViewportPosition(row) + rowHeight(row) - 1;
        painter.fillRect(QRect(dirty.left(), y, dirty.width(), 1), color);
    }
    for (int visual = left; visual <= right; ++visual) {
        const int column = columns->logicalIndex(visual);
        if (columns->isSectionHidden(column))
            continue;
        const int x = columnViewportPosition(column) + (rightToLeft ? 0 : columnWidth(column) - 1);
        painter.fillRect(QRect(x, dirty.top(), 1, dirty.height()), color);
    }
}
