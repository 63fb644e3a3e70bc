#pragma once

#include <QTableView>

// The table view of every data grid. It paints the grid lines itself, as filled rectangles
// one pixel high or wide, on exactly the pixels the table view's own lines cover: the table
// view strokes each line pixel by pixel, which made the lines a tenth of a grid's repaint.
// The lines are solid, in the style's grid colour; cell spans are not used by data grids.
class DataGrid : public QTableView {
    Q_OBJECT
public:
    explicit DataGrid(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void paintGridLines(QPainter &painter, QRect dirty, const QColor &color) const;
};
