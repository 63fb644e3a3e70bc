/*
 * Checks that DatasetModel shows an SqlTable as a grid with headers and formatted numbers, and
 * that a QTableView attached through attachView and the dataset move each other's current row.
 * Filtering the dataset must change the model's row count, and editing still posts through the
 * dataset.
 */
#include "data/DatasetModel.h"
#include "data/SqlTable.h"
#include "support/TempWorkDir.h"

#include <QLocale>
#include <QTableView>
#include <gtest/gtest.h>

TEST(DatasetModel, GridAndDatasetKeepTheSameCurrentRow)
{
    TempWorkDir work;
    for (int i = 1; i <= 5; ++i)
        work.db().exec(QStringLiteral("INSERT INTO cikktorzs (KOD, NEV, ELADAR) VALUES (?, ?, ?)"),
                       {QStringLiteral("0000%1").arg(i), QStringLiteral("tétel %1").arg(i), 1234.5 * i});
    SqlTable items(work.db(), QStringLiteral("cikktorzs"));
    items.open();
    // KOD gets the header "Sorsz."; ELADAR gets "Ár" and the display pattern "#,##0.00".
    DatasetModel model(&items, {{QStringLiteral("KOD"), QStringLiteral("Sorsz.")},
                                {QStringLiteral("ELADAR"), QStringLiteral("Ár"), QStringLiteral("#,##0.00")}});
    QTableView view;
    model.attachView(&view);

    EXPECT_EQ(model.rowCount(), 5);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Sorsz."));
    const QString dp = QLocale::system().decimalPoint();
    const QString gs = QLocale::system().groupSeparator();
    // Row 1 holds 1234.5 × 2 = 2469, shown with the system locale's group separator and decimal
    // point, for example "2,469.00" under an English locale.
    EXPECT_EQ(model.index(1, 1).data().toString(), "2" + gs + "469" + dp + "00");

    items.locate(QStringLiteral("KOD"), QStringLiteral("00004"));
    EXPECT_EQ(view.currentIndex().row(), 3) << "the grid follows the dataset";
    view.setCurrentIndex(model.index(1, 0));
    EXPECT_EQ(items.text(QStringLiteral("KOD")), QStringLiteral("00002")) << "the dataset follows the grid";

    // The callback hides 00001, leaving 4 of the 5 rows.
    items.setFilterCallback([](const Dataset &row) { return row.text(QStringLiteral("KOD")) != QStringLiteral("00001"); });
    items.setFiltered(true);
    EXPECT_EQ(model.rowCount(), 4);
    items.edit();
    items.setValue(QStringLiteral("NEV"), QStringLiteral("átírt"));
    items.post();
    EXPECT_EQ(items.text(QStringLiteral("NEV")), QStringLiteral("átírt"));
}
