/*
 * Tests DataBrowser, which shows a data set in a read-only DataBrowserWindow run by exec(). exec()
 * throws before any window when no data set is set or the data set cannot open. Otherwise it opens
 * a closed data set, builds one grid column per field, shows the window and passes it to the shown
 * handler. It returns true when left with cxButton1 and false when closed from the title bar, and
 * either way leaves the data set open.
 */
#include "Fixtures.h"
#include "ui/framework/DataBrowser.h"
#include "ui/framework/DbGrid.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {
class BrowserTest : public ListTest {};
} // namespace

TEST_F(BrowserTest, NoDataSetIsAnError) {
    DataBrowser browser;
    try {
        browser.exec();
        FAIL() << "no error";
    } catch (const InvalidDataSetError& e) {
        EXPECT_EQ(e.message(), QString("Chưa gán Dataset"));
    }
}

TEST_F(BrowserTest, ClosedDataSetIsOpenedShownReadOnlyAndLeftOpen) {
    seed(3);
    auto ds = makeList();
    DataBrowser browser;
    browser.setDataSet(ds.get());
    bool checked = false;
    browser.setShownHandler([&](DataBrowserWindow* form) {
        DbGrid* grid = form->findChild<DbGrid*>("Grd");
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(form->windowTitle(), QString());
        EXPECT_EQ(grid->columnCount(), ds->fieldCount());
        for (int i = 0; i < ds->fieldCount(); ++i)
            EXPECT_EQ(grid->column(i).field, ds->fieldName(i));
        EXPECT_EQ(grid->model()->rowCount(), 3);
        // Cells are not editable.
        EXPECT_FALSE(grid->model()->index(0, 2).flags() & Qt::ItemIsEditable);
        // Escape does not close it.
        QTest::keyClick(grid, Qt::Key_Escape);
        EXPECT_TRUE(form->isVisible());
        // The filter row narrows what shows.
        const int khoi = grid->columnIndex("KHOI");
        // Typing into a column's filter edit hides the rows that do not match; here only the
        // second row stays shown.
        form->filterEdit(khoi)->setText("k2");
        EXPECT_TRUE(grid->isRowHidden(0));
        EXPECT_FALSE(grid->isRowHidden(1));
        EXPECT_TRUE(grid->isRowHidden(2));
        checked = true;
        QTest::mouseClick(form->findChild<QPushButton*>("cxButton1"), Qt::LeftButton);
    });
    EXPECT_TRUE(browser.exec()) << "left with \"&Quay ra\"";
    EXPECT_TRUE(checked);
    EXPECT_TRUE(ds->active());
}

TEST_F(BrowserTest, OpenDataSetStaysOpenAndTheTitleBarCloseIsFalse) {
    seed(2);
    auto ds = makeList();
    ds->open();
    ds->setRecNo(1);
    DataBrowser browser;
    browser.setDataSet(ds.get());
    browser.setTitle("Các khoản thu");
    browser.setMaximized(true);
    browser.setShownHandler([&](DataBrowserWindow* form) {
        EXPECT_EQ(form->windowTitle(), QString("Các khoản thu"));
        EXPECT_TRUE(form->windowState() & Qt::WindowMaximized);
        // The grid opens on the data set's current record, 1.
        EXPECT_EQ(form->findChild<DbGrid*>("Grd")->currentIndex().row(), 1);
        form->close();
    });
    EXPECT_FALSE(browser.exec());
    EXPECT_TRUE(ds->active());
    EXPECT_EQ(ds->recNo(), 1);
}

TEST_F(BrowserTest, ADataSetThatCannotOpenFailsBeforeAnyWindow) {
    DataSet bad(&app->con());
    bad.setSQL("select * from KHONG_CO_BANG");
    DataBrowser browser;
    browser.setDataSet(&bad);
    bool shown = false;
    browser.setShownHandler([&](DataBrowserWindow*) { shown = true; });
    EXPECT_THROW(browser.exec(), DbError);
    // Runs any posted events, so a window shown late would already have called the handler.
    settle();
    EXPECT_FALSE(shown);
}
