/*
 * Binds a SqlTable over a temporary database to a DatasetModel through attachView. The model's
 * column definitions give field, title, an optional number format and an optional width. The tests
 * check that the view's current row and the dataset's current record follow each other, and that
 * filtering and posted edits go through the model. A non-number typed into a numeric column is
 * refused at post, naming the column title. A bound DataGrid must paint like a plain QTableView
 * over the same model.
 */
#include "data/DatasetModel.h"
#include "data/SqlTable.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridBinding.h"
#include "support/TempWorkDir.h"

#include <QLocale>
#include <QHeaderView>
#include <QTableView>
#include <gtest/gtest.h>

TEST(DatasetGrid, GridAndDatasetKeepTheSameCurrentRow)
{
    // Five rows, KOD 00001 to 00005, with ELADAR equal to 1234.5 times the row number.
    TempWorkDir work;
    for (int i = 1; i <= 5; ++i)
        work.db().exec(QStringLiteral("INSERT INTO cikktorzs (KOD, NEV, ELADAR) VALUES (?, ?, ?)"),
                       {QStringLiteral("0000%1").arg(i), QStringLiteral("tétel %1").arg(i), 1234.5 * i});
    SqlTable items(work.db(), QStringLiteral("cikktorzs"));
    items.open();
    DatasetModel model(&items, {{QStringLiteral("KOD"), QStringLiteral("Sorsz.")},
                                {QStringLiteral("ELADAR"), QStringLiteral("Ár"), QStringLiteral("#,##0.00")}});
    QTableView view;
    attachView(&view, &model);

    EXPECT_EQ(model.rowCount(), 5);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Sorsz."));
    // The #,##0.00 format follows the system locale, so the expected text is built from its
    // separators. Row 1 holds 1234.5 × 2 = 2469, shown as "2", group separator, "469", decimal
    // point, "00".
    const QString dp = QLocale::system().decimalPoint();
    const QString gs = QLocale::system().groupSeparator();
    EXPECT_EQ(model.index(1, 1).data().toString(), "2" + gs + "469" + dp + "00");

    // locate moves the dataset's current record; 00004 is the fourth row, so the view's current
    // row must be index 3.
    items.locate(QStringLiteral("KOD"), QStringLiteral("00004"));
    EXPECT_EQ(view.currentIndex().row(), 3) << "the grid follows the dataset";
    view.setCurrentIndex(model.index(1, 0));
    EXPECT_EQ(items.text(QStringLiteral("KOD")), QStringLiteral("00002")) << "the dataset follows the grid";

    // The filter drops 00001, so the model shrinks from 5 rows to 4 once filtering is switched on.
    items.setFilterCallback([](const Dataset &row) { return row.text(QStringLiteral("KOD")) != QStringLiteral("00001"); });
    items.setFiltered(true);
    EXPECT_EQ(model.rowCount(), 4);
    // The edit applies to the current record, 00002, which the grid selected above; the value is
    // then read back through the dataset.
    items.edit();
    items.setValue(QStringLiteral("NEV"), QStringLiteral("átírt"));
    items.post();
    EXPECT_EQ(items.text(QStringLiteral("NEV")), QStringLiteral("átírt"));
}

// A value typed into a grid cell that is no number is refused naming the column's title.
TEST(DatasetModel, ATypedNonNumberIsNamedByTheColumnTitle)
{
    TempWorkDir work;
    work.db().exec(QStringLiteral("INSERT INTO cikktorzs (KOD, NEV, ELADAR) VALUES ('00001', 'tétel', 100)"));
    SqlTable items(work.db(), QStringLiteral("cikktorzs"));
    items.open();
    DatasetModel model(&items, {{QStringLiteral("KOD"), QStringLiteral("Sorsz.")},
                                {QStringLiteral("ELADAR"), QStringLiteral("Eladási ár")}});
    // setData itself accepts the text; the refusal comes only when post tries to store the record.
    ASSERT_TRUE(model.setData(model.index(0, 1), QStringLiteral("száz"), Qt::EditRole));
    try {
        items.post();
        // Reached only if post stored the non-number without throwing.
        ADD_FAILURE() << "stored without a word";
    } catch (const UserError &error) {
        EXPECT_TRUE(error.message().startsWith(QStringLiteral("A(z) „Eladási ár” mezőbe írt „száz” nem szám.")))
            << error.what();
    }
    // Cancel discards the pending edit that the failed post left behind.
    items.cancel();
}

// A data grid bound to a dataset paints what a plain table view over the same model
// paints, pixel for pixel: plain and accented texts, right-aligned numbers, names too long
// for their column (wrapped, elided, a single word wider than the column), a text of two
// lines, empty cells, kerning pairs, signs and blanks of Latin-1 and beyond, alternating rows
// and the selected row; in rows of one line and in rows of three. CTest runs it once more
// on a screen scaled by 1.5.
TEST(DatasetGrid, PaintsAsAPlainTableView)
{
    TempWorkDir work;
    const QStringList names = {QStringLiteral("csavar"), QStringLiteral("Árvíztűrő tükörfúrógép"),
                               QStringLiteral("Nagyon hosszú megnevezésű tétel, amely nem fér el az oszlopban"),
                               QStringLiteral("két\nsoros"), QString(), QStringLiteral("Kft."),
                               QStringLiteral("Hosszúszóvalkezdődőmegnevezés és még valami"),
                               QStringLiteral("Széchenyi István utca 61. 5. em. 24."),
                               QStringLiteral("WAVE Tóth"), QStringLiteral("Fűrész 50×30 AV"),
                               QStringLiteral("Ár\u00a01\u00a0200\u00a0Ft"), QStringLiteral("Ügyfél 2 €")};
    // Row 5 (i == 4) gets a null AFA and ELADAR as well as an empty name, giving empty cells. The
    // other prices grow with the square of the row number, so the numbers get wider down the
    // column.
    for (int i = 0; i < names.size(); ++i)
        work.db().exec(QStringLiteral("INSERT INTO cikktorzs (KOD, NEV, AFA, ELADAR) VALUES (?, ?, ?, ?)"),
                       {QStringLiteral("0000%1").arg(i + 1), names.at(i), i == 4 ? QVariant() : QVariant(27),
                        i == 4 ? QVariant() : QVariant(1234.5 * (i + 1) * (i + 1))});
    SqlTable items(work.db(), QStringLiteral("cikktorzs"));
    items.open();
    // NEV appears twice, at 150 and at 70 pixels, so the same names are drawn at two widths.
    DatasetModel model(&items, {{QStringLiteral("KOD"), QStringLiteral("Sorsz."), {}, 60},
                                {QStringLiteral("NEV"), QStringLiteral("Megnevezés"), {}, 150},
                                {QStringLiteral("AFA"), QStringLiteral("ÁFA"), {}, 40},
                                {QStringLiteral("ELADAR"), QStringLiteral("Ár"), QStringLiteral("#,##0.00"), 60},
                                {QStringLiteral("NEV"), QStringLiteral("Röviden"), {}, 70}});
    DataGrid grid;
    QTableView plain;
    for (QTableView *view : {static_cast<QTableView *>(&grid), &plain}) {
        view->resize(480, 300);
        view->setAlternatingRowColors(true);
    }
    attachView(&grid, &model);
    plain.setModel(&model);
    plain.setSelectionBehavior(QAbstractItemView::SelectRows);
    // The plain view copies whatever column widths the grid has after binding, so the two layouts
    // match.
    for (int column = 0; column < model.columnCount(); ++column)
        plain.setColumnWidth(column, grid.columnWidth(column));
    items.locate(QStringLiteral("KOD"), QStringLiteral("00002"));
    // The grid follows the dataset's current row by itself; the plain view is given the same row
    // by hand so the selection highlight can be compared.
    plain.selectRow(items.currentRow());

    const qreal scale = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1")).toDouble();
    for (const int lines : {1, 3}) {
        SCOPED_TRACE(lines);
        for (QTableView *view : {static_cast<QTableView *>(&grid), &plain}) {
            // Each view sets its row height from its own font metrics: one or three lines of text
            // plus 6 pixels. doItemsLayout applies it before grabbing.
            view->verticalHeader()->setDefaultSectionSize(lines * view->fontMetrics().height() + 6);
            view->doItemsLayout();
        }
        const QImage painted = grid.viewport()->grab().toImage();
        // The grab's ratio must equal QT_SCALE_FACTOR (1 when unset), so the comparison really
        // runs at the scaled resolution.
        EXPECT_DOUBLE_EQ(painted.devicePixelRatio(), scale);
        EXPECT_TRUE(painted == plain.viewport()->grab().toImage());
    }
}
