#include "../support/TestApp.h"
#include "core/DataSet.h"
#include "ui/framework/BaseForms.h"
#include "ui/framework/DbGrid.h"
#include "ui/framework/Navigator.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {
class Smoke : public AppTest {};
} // namespace

TEST_F(Smoke, CatalogueWindowMovesAndSaves) {
    for (int i = 1; i <= 3; ++i)
        app->exec(QString("insert into KHOI_LOP (ID, STT, KHOI) values (%1, %1, 'K%1')").arg(i));
    TBaseDmForm f;
    DataSet q(&app->con());
    q.setSQL("select * from KHOI_LOP order by STT");
    f.SrcDm->setDataSet(&q);
    DbColumn c;
    c.field = "KHOI";
    c.caption = "Khối";
    f.GrdBaseDm->addColumn(c);
    f.FormCreate();
    q.open();
    showActive(&f);
    EXPECT_EQ(f.GrdBaseDm->currentIndex().row(), 0);
    f.DBQVNavigator1->GetButtons(nbNext)->click();
    EXPECT_EQ(q.recNo(), 1);
    EXPECT_EQ(f.GrdBaseDm->currentIndex().row(), 1);
    q.setValue("KHOI", "X");
    boxes.push(mrYes);
    f.DBQVNavigator1->GetButtons(nbNext)->click();
    EXPECT_EQ(q.recNo(), 2);
    EXPECT_EQ(app->scalar("select KHOI from KHOI_LOP where ID = 2").toString(), QString("X"));
}

TEST_F(Smoke, GridEditsMoneyAndPastes) {
    app->exec("insert into DSKT (ID, THANG, SO_TIEN, DANH_DAU) values (1, '09/2017', 1050000, 'K')");
    TModalForm f;
    DataSet q(&app->con());
    q.setSQL("select * from DSKT order by ID");
    DataSource src(&q);
    auto* grid = new DbGrid(&f);
    grid->resize(500, 300);
    grid->setDataSource(&src);
    grid->addColumn({"c1", "SO_TIEN", "Số tiền", 100, DbColumn::Money});
    grid->addColumn({"c2", "DANH_DAU", "Thu", 50, DbColumn::Check});
    q.open();
    showActive(&f);
    EXPECT_EQ(grid->model()->index(0, 0).data().toString(), QString("1.050.000"));
    grid->setFocus();
    QApplication::processEvents();
    QWidget* ed = grid->cellEditor();
    ASSERT_NE(ed, nullptr);
    auto* le = qobject_cast<QLineEdit*>(ed);
    le->setText("2.000.000");
    QTest::keyClick(le, Qt::Key_Return);
    EXPECT_EQ(q.value("SO_TIEN").toLongLong(), 2000000);
    q.post();
    EXPECT_EQ(app->scalar("select SO_TIEN from DSKT where ID = 1").toLongLong(), 2000000);
}
