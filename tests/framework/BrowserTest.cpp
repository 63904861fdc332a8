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
        browser.Execute();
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
    browser.onShown = [&](DataBrowserWindow* form) {
        EXPECT_EQ(form->windowTitle(), QString());
        EXPECT_EQ(form->Grd->columnCount(), ds->fieldCount());
        for (int i = 0; i < ds->fieldCount(); ++i)
            EXPECT_EQ(form->Grd->column(i).field, ds->fieldName(i));
        EXPECT_EQ(form->Grd->model()->rowCount(), 3);
        EXPECT_FALSE(form->Grd->model()->index(0, 2).flags() & Qt::ItemIsEditable);
        // Escape does not close it.
        QTest::keyClick(form->Grd, Qt::Key_Escape);
        EXPECT_TRUE(form->isVisible());
        // The filter row narrows what shows.
        const int khoi = form->Grd->columnIndex("KHOI");
        form->filterEdit(khoi)->setText("k2");
        EXPECT_TRUE(form->Grd->isRowHidden(0));
        EXPECT_FALSE(form->Grd->isRowHidden(1));
        EXPECT_TRUE(form->Grd->isRowHidden(2));
        checked = true;
        QTest::mouseClick(form->cxButton1, Qt::LeftButton);
    };
    EXPECT_TRUE(browser.Execute()) << "left with \"&Quay ra\"";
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
    browser.FormCapTion = "Các khoản thu";
    browser.FormMax = true;
    browser.onShown = [&](DataBrowserWindow* form) {
        EXPECT_EQ(form->windowTitle(), QString("Các khoản thu"));
        EXPECT_TRUE(form->windowState() & Qt::WindowMaximized);
        EXPECT_EQ(form->Grd->currentIndex().row(), 1);
        form->close();
    };
    EXPECT_FALSE(browser.Execute());
    EXPECT_TRUE(ds->active());
    EXPECT_EQ(ds->recNo(), 1);
}

TEST_F(BrowserTest, ADataSetThatCannotOpenFailsBeforeAnyWindow) {
    DataSet bad(&app->con());
    bad.setSQL("select * from KHONG_CO_BANG");
    DataBrowser browser;
    browser.setDataSet(&bad);
    bool shown = false;
    browser.onShown = [&](DataBrowserWindow*) { shown = true; };
    EXPECT_THROW(browser.Execute(), DbError);
    settle();
    EXPECT_FALSE(shown);
}
