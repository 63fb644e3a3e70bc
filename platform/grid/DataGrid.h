#pragma once

#include <QTableView>

// The table view of every data grid. Where a pixel of the grid is a pixel of the screen it
// paints the grid lines itself, as filled rectangles one pixel high or wide, on exactly the
// pixels the table view's own solid lines cover: the table view strokes each line pixel by
// pixel, which made the lines a tenth of a grid's repaint. On a scaled screen the table view
// draws them. The lines are solid, in the colour the style gives for table grids; data
// grids use no cell spans.
class DataGrid : public QTableView {
    Q_OBJECT
public:
    explicit DataGrid(QWidget *parent = nullptr);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool fillsGridLines() const { return gridStyle() == Qt::NoPen; }
    void followScreen();
    void paintGridLines(QPainter &painter, QRect dirty, const QColor &color) const;
};
