// The month's fee items window on September 2017 of a school with three catalogue items, and the ways a
// user reaches its cells.
#pragma once

#include "../support/TestApp.h"
#include "../support/TestData.h"
#include "core/DataSet.h"
#include "ui/framework/DbGrid.h"
#include "ui/monthly/feeitems/MonthFeeItemsDialog.h"

#include <QApplication>
#include <QTest>

class MonthFeeItemsFixture : public AppTest {
protected:
    using Column = MonthFeeItemsDialog::Column;
    using Item = TestData::FeeItem;
    using MonthItem = TestData::MonthFeeItem;

    void SetUp() override {
        AppTest::SetUp();
        app->context().setSchoolYear(2017);
        app->context().setMonth(QStringLiteral("09/2017"));
        data = std::make_unique<TestData>(app->con());
        // Catalogue of 2017: codes order the list.
        anSang = data->add(Item{.maKt = "01", .tenKt = QStringLiteral("Ăn sáng"), .soBuoi = "C"});
        hocPhi = data->add(Item{.maKt = "02", .tenKt = QStringLiteral("Học phí"), .soBuoi = "K"});
        nangKhieu = data->add(Item{.maKt = "03", .tenKt = QStringLiteral("Năng khiếu"), .soBuoi = "C"});
    }
    void TearDown() override {
        if (w) {
            w->hide();
            w.reset();
        }
        AppTest::TearDown();
    }

    QVariant stored(const QString& column, qint64 idDmkt, const QString& thang = QStringLiteral("09/2017")) {
        return app->scalar("select " + column + " from DSKT where ID_DMKT = :IDD and THANG = :TH",
                           {{"IDD", idDmkt}, {"TH", thang}});
    }
    void openWindow() {
        w = std::make_unique<MonthFeeItemsDialog>(app->context());
        showActive(w.get());
        grid()->setFocus();
        QApplication::processEvents();
    }
    DbGrid* grid() { return w->findChild<DbGrid*>("GrdBaseDm"); }
    DataSet* list() { return w->findChild<DataSet*>("qDSKT"); }
    // Grid row of a catalogue item.
    int rowOf(qint64 idDmkt) {
        DataSet* q = list();
        for (int r = 0; r < q->recordCount(); ++r)
            if (q->valueAt(r, q->fieldIndex("ID2")).toLongLong() == idDmkt)
                return r;
        ADD_FAILURE() << "no row for item " << idDmkt;
        return -1;
    }
    QModelIndex cell(qint64 idDmkt, int column) { return grid()->model()->index(rowOf(idDmkt), column); }
    QString shown(qint64 idDmkt, int column) { return cell(idDmkt, column).data(Qt::DisplayRole).toString(); }
    void click(const QModelIndex& index) {
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          grid()->visualRect(index).center());
        QApplication::processEvents();
    }

    std::unique_ptr<TestData> data;
    qint64 anSang = 0, hocPhi = 0, nangKhieu = 0;
    std::unique_ptr<MonthFeeItemsDialog> w;
};
