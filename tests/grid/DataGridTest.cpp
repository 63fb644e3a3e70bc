/*
 * Shows that DataGrid draws grid lines, cells, selection and hidden sections exactly as a plain
 * QTableView does. Both views share one QStandardItemModel and the same sizes. The fixture's
 * `both` applies each change to the two views in turn. `sameAsTableView` flushes pending events,
 * lays both views out and renders their viewports at the device pixel ratio before comparing the
 * images.
 */
#include "platform/grid/DataGrid.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <gtest/gtest.h>

#include <functional>

namespace {

// The same rows in the table view and in the data grid, set up alike; `sameAsTableView`
// renders the region of both viewports and compares them pixel for pixel.
class GridLines : public ::testing::Test {
protected:
    // Forty rows of five columns with accented text. Columns 1 and 3 get uneven widths and rows
    // are 21 pixels high, so non-default section sizes are compared too.
    void SetUp() override
    {
        model.setColumnCount(5);
        for (int row = 0; row < 40; ++row) {
            QList<QStandardItem *> items;
            for (int column = 0; column < 5; ++column)
                items << new QStandardItem(QStringLiteral("%1/%2 Árvíztűrő").arg(row).arg(column));
            model.appendRow(items);
        }
        // DataGrid is reached through its QTableView base, so one setup serves both views.
        for (QTableView *view : {&standard, static_cast<QTableView *>(&grid)}) {
            view->setModel(&model);
            view->resize(420, 260);
            view->setColumnWidth(1, 37);
            view->setColumnWidth(3, 121);
            view->verticalHeader()->setDefaultSectionSize(21);
        }
    }
    void both(const std::function<void(QTableView &)> &change)
    {
        change(standard);
        change(grid);
    }
    bool sameAsTableView(const QRegion &region = {})
    {
        const auto render = [&region](QTableView &view) {
            // Scroll bar visibility changes the viewport size, so it must settle before the images
            // are sized.
            QCoreApplication::sendPostedEvents(); // scroll bars shown or hidden
            view.doItemsLayout();
            const qreal ratio = view.devicePixelRatio(); // 1.5 under QT_SCALE_FACTOR=1.5
            // The image is sized in device pixels and tagged with the ratio, so a scaled screen
            // compares at full resolution. The magenta fill makes any pixel painted by one view
            // but not the other show up as a difference.
            QImage image(view.viewport()->size() * ratio, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(ratio);
            image.fill(Qt::magenta);
            // An empty region renders the whole viewport; a given region renders only its
            // rectangles, as a partial repaint would.
            view.viewport()->render(&image, {}, region, QWidget::DrawWindowBackground);
            return image;
        };
        return render(standard) == render(grid);
    }

    QStandardItemModel model;
    QTableView standard;
    DataGrid grid;
};

} // namespace

TEST_F(GridLines, AreThePixelsTheTableViewDraws)
{
    EXPECT_TRUE(sameAsTableView()) << "whole viewport";
    EXPECT_TRUE(sameAsTableView(QRegion(30, 25, 100, 47) + QRegion(200, 140, 90, 30))) << "two dirty rectangles";
    both([](QTableView &view) {
        view.setAlternatingRowColors(true);
        view.selectRow(2);
        view.setRowHidden(4, true);
        view.setColumnHidden(2, true);
    });
    EXPECT_TRUE(sameAsTableView()) << "hidden row and column, selection";
    both([](QTableView &view) {
        view.verticalScrollBar()->setValue(7);
        view.horizontalScrollBar()->setValue(60);
    });
    EXPECT_TRUE(sameAsTableView()) << "scrolled";
    both([](QTableView &view) { view.setLayoutDirection(Qt::RightToLeft); });
    EXPECT_TRUE(sameAsTableView()) << "right to left";
    // Three rows in a 700-pixel-wide view leave viewport area past the last row and column, where
    // both views must paint the same empty space.
    model.setRowCount(3);
    both([](QTableView &view) {
        view.setLayoutDirection(Qt::LeftToRight);
        view.setColumnHidden(2, false);
        view.resize(700, 260); // the cells end before the viewport does
    });
    EXPECT_TRUE(sameAsTableView()) << "fewer cells than room";
    both([](QTableView &view) { view.setShowGrid(false); });
    EXPECT_TRUE(sameAsTableView()) << "without grid";
}
