#include "core/GridTestSupport.h"
#include "TestPaths.h"

#include "controls/widgets/DataFlexGrid.h"
#include "controls/widgets/DropDownCombo.h"

#include <QApplication>
#include <QDir>
#include <QTableView>
#include <QTest>

// What a check-box column shows before it is edited, and a name typed into a drop-down list.
class CheckColumnsTest : public GridDbFixture {};

TEST_F(CheckColumnsTest, ACheckBoxColumnShowsItsBoxesNotYesAndNo)
{
    addItems(3); // items 1 and 3 paid
    open();
    QWidget form;
    form.resize(640, 200);
    auto* grid = new DataFlexGrid(&form);
    grid->setGeometry(8, 8, 620, 180);
    grid->setRecordset(rs.get());
    defineColumns(grid->core());
    grid->Populate();
    form.show();
    QApplication::processEvents();

    QAbstractItemModel* m = grid->innerGrid()->model();
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        const QModelIndex paid = m->index(row, 5);
        EXPECT_EQ(m->data(paid, Qt::DisplayRole).toString(), "") << "no Yes/No text";
        EXPECT_EQ(m->data(paid, Qt::CheckStateRole).toInt(), row % 2 == 0 ? Qt::Checked : Qt::Unchecked);
        EXPECT_EQ(m->data(paid, Qt::AccessibleTextRole).toString(), row % 2 == 0 ? "Yes" : "No");
        EXPECT_FALSE(m->data(m->index(row, 1), Qt::CheckStateRole).isValid()) << "other columns show no box";
    }
    // The picture: ticked and empty boxes where the words were.
    const QRect cell = grid->innerGrid()->visualRect(m->index(0, 5));
    const QImage shot = grid->innerGrid()->viewport()->grab(cell).toImage();
    ASSERT_TRUE(form.grab().save(QDir(testOutputDir()).filePath("check-column.png")));
    int dark = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) dark += qGray(shot.pixel(x, y)) < 128;
    EXPECT_GT(dark, 4) << "a box is drawn in the cell";
}

// Typing a name into a drop-down list chooses by the whole name, blanks included: the blank does
// not open the list.
TEST(TypedChoices, ABlankInATypedNameGoesOnChoosing)
{
    QWidget form;
    auto* list = new DropDownCombo(&form);
    list->addItems({"Cash", "Cheque", "Direct Credit", "Direct Debit", "EFTPOS"});
    list->setCurrentIndex(-1);
    form.show();
    form.activateWindow();
    list->setFocus();
    QApplication::processEvents();
    QTest::keyClicks(list, "Direct Debit");
    EXPECT_EQ(list->currentText(), "Direct Debit");
    EXPECT_FALSE(list->view()->isVisible()) << "the list stayed closed";
    // A blank on its own, with nothing typed before it, still opens the list.
    QTest::qWait(QApplication::keyboardInputInterval() + 50);
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_TRUE(list->view()->isVisible());
    list->hidePopup();
}
