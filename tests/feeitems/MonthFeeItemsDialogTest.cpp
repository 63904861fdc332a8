#include "ui/monthly/feeitems/MonthFeeItemsDialog.h"
#include "../support/TestApp.h"
#include "core/DataSet.h"
#include "ui/framework/DataBrowser.h"
#include "ui/framework/DbGrid.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Catalogue of 2017: codes order the list.
enum : qint64 { AN_SANG = 101, HOC_PHI = 102, NANG_KHIEU = 103, BAN_TRU = 104, OTHER_YEAR = 105 };

class MonthFeeItemsDialogTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        app->context().setSchoolYear(2017);
        app->context().setMonth(QStringLiteral("09/2017"));
        item(AN_SANG, 2017, "01", QStringLiteral("Ăn sáng"), "C");
        item(HOC_PHI, 2017, "02", QStringLiteral("Học phí"), "K");
        item(NANG_KHIEU, 2017, "03", QStringLiteral("Năng khiếu"), "C");
        item(OTHER_YEAR, 2016, "00", QStringLiteral("Năm trước"), "K");
    }
    void TearDown() override {
        if (w) {
            w->hide();
            w.reset();
        }
        AppTest::TearDown();
    }

    void item(qint64 id, int nam, const char* ma, const QString& ten, const QVariant& soBuoi) {
        Params p;
        p.set("ID", id);
        p.set("NAM", nam);
        p.set("MA", QString::fromLatin1(ma));
        p.set("TEN", ten);
        p.set("SB", soBuoi);
        app->exec("insert into DMKT (ID, NAM, MA_KT, TEN_KT, SO_BUOI, MIEN_GIAM) values (:ID, :NAM, :MA, "
                  ":TEN, :SB, "
                  "'K')",
                  p);
    }
    void row(qint64 id, qint64 idDmkt, const QString& thang, const QVariant& danhDau, const QVariant& soBuoi,
             const QVariant& soTien, const QVariant& tienKt = QVariant()) {
        Params p;
        p.set("ID", id);
        p.set("IDD", idDmkt);
        p.set("TH", thang);
        p.set("DD", danhDau);
        p.set("SB", soBuoi);
        p.set("ST", soTien);
        p.set("TK", tienKt);
        app->exec(
            "insert into DSKT (ID, ID_DMKT, NAM, THANG, DANH_DAU, SO_BUOI, SO_TIEN, TIEN_KT) values (:ID, "
            ":IDD, 2017, :TH, :DD, :SB, :ST, :TK)",
            p);
    }
    QVariant stored(const QString& column, qint64 idDmkt, const QString& thang = QStringLiteral("09/2017")) {
        Params p;
        p.set("IDD", idDmkt);
        p.set("TH", thang);
        return app->scalar("select " + column + " from DSKT where ID_DMKT = :IDD and THANG = :TH", p);
    }

    void openWindow() {
        w = std::make_unique<MonthFeeItemsDialog>(app->context());
        showActive(w.get());
        grid()->setFocus();
        QApplication::processEvents();
    }
    void closeWindow() {
        w->close();
        QApplication::processEvents();
    }
    DbGrid* grid() { return w->GrdBaseDm; }
    // Grid row of a catalogue item.
    int rowOf(qint64 idDmkt) {
        DataSet* q = w->qDSKT;
        for (int r = 0; r < q->recordCount(); ++r)
            if (q->valueAt(r, q->fieldIndex("ID2")).toLongLong() == idDmkt)
                return r;
        ADD_FAILURE() << "no row for item " << idDmkt;
        return -1;
    }
    QModelIndex cell(qint64 idDmkt, int column) { return grid()->model()->index(rowOf(idDmkt), column); }
    QString shown(qint64 idDmkt, int column) { return cell(idDmkt, column).data(Qt::DisplayRole).toString(); }
    // Whether the cell can be focused and edited while its row is the current one.
    bool canEdit(qint64 idDmkt, int column) {
        goRow(idDmkt);
        const Qt::ItemFlags f = cell(idDmkt, column).flags();
        return (f & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)) && grid()->column(column).focusable;
    }
    void click(const QModelIndex& index) {
        QWidget* vp = grid()->viewport();
        QTest::mouseClick(vp, Qt::LeftButton, Qt::NoModifier, grid()->visualRect(index).center());
        QApplication::processEvents();
    }
    // Goes to the item's row by its name. Which cells open up depends on the row, so a user picks the row
    // first (and leaving a changed row reloads the list, which drops a click made in the same move).
    void goRow(qint64 idDmkt) {
        if (w->qDSKT->recNo() != rowOf(idDmkt))
            click(cell(idDmkt, w->GrdBaseDmViewColumn2));
        ASSERT_EQ(w->qDSKT->recNo(), rowOf(idDmkt));
    }
    void tick(qint64 idDmkt) {
        goRow(idDmkt);
        click(cell(idDmkt, w->GrdBaseDmViewColumn1));
    }
    // Clicks a cell, replaces its text as a user would and presses Enter.
    void typeInCell(qint64 idDmkt, int column, const QString& text) {
        goRow(idDmkt);
        click(cell(idDmkt, column));
        ASSERT_EQ(grid()->currentIndex().column(), column);
        auto* editor = qobject_cast<QLineEdit*>(grid()->cellEditor());
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_Delete);
        typeText(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
    }

    std::unique_ptr<MonthFeeItemsDialog> w;
};

} // namespace

TEST_F(MonthFeeItemsDialogTest, OpeningPreparesTheMonthAndListsIt) {
    // September was prepared before "Bán trú" was added to the catalogue.
    row(201, AN_SANG, "09/2017", "C", 0, 0);
    row(202, HOC_PHI, "09/2017", "C", 7, 200000);
    row(203, NANG_KHIEU, "09/2017", "C", 18, QVariant());
    item(BAN_TRU, 2017, "04", QStringLiteral("Bán trú"), "C");

    openWindow();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Nhập danh sách các khoản thu trong tháng"));
    EXPECT_EQ(w->DbBrowser1->dataSet(), w->qDSKT);
    ASSERT_EQ(w->qDSKT->recordCount(), 4);
    EXPECT_EQ(rowOf(BAN_TRU), 3);
    EXPECT_EQ(shown(BAN_TRU, w->GrdBaseDmViewColumn2), QStringLiteral("Bán trú"));
    EXPECT_EQ(cell(BAN_TRU, w->GrdBaseDmViewColumn1).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    EXPECT_EQ(stored("DANH_DAU", BAN_TRU).toString(), QStringLiteral("K"));
    // Weekdays of September 2017 where sessions were 0 or empty; 18 stays; flat items carry none.
    EXPECT_EQ(shown(AN_SANG, w->GrdBaseDmViewColumn3), QStringLiteral("21"));
    EXPECT_EQ(shown(BAN_TRU, w->GrdBaseDmViewColumn3), QStringLiteral("21"));
    EXPECT_EQ(shown(NANG_KHIEU, w->GrdBaseDmViewColumn3), QStringLiteral("18"));
    EXPECT_TRUE(stored("SO_BUOI", HOC_PHI).isNull());
    // First month of the school year: nothing to carry, amounts become 0; 200 000 stays.
    EXPECT_EQ(stored("SO_TIEN", AN_SANG).toLongLong(), 0);
    EXPECT_EQ(stored("SO_TIEN", NANG_KHIEU).toLongLong(), 0);
    EXPECT_EQ(stored("SO_TIEN", BAN_TRU).toLongLong(), 0);
    EXPECT_EQ(shown(HOC_PHI, w->GrdBaseDmViewColumn4), QStringLiteral("200.000"));
    closeWindow();
    EXPECT_FALSE(w->isVisible());

    // Opening again adds no second row for any item.
    openWindow();
    EXPECT_EQ(w->qDSKT->recordCount(), 4);
    EXPECT_EQ(app->count("DSKT", "THANG = '09/2017'"), 4);
    closeWindow();

    // October takes September's amounts for the items whose amount is empty or 0.
    app->exec("update DSKT set SO_TIEN = 15000 where ID_DMKT = " + QString::number(AN_SANG));
    row(301, HOC_PHI, "10/2017", "C", QVariant(), 250000);
    row(302, NANG_KHIEU, "10/2017", "K", QVariant(), 0);
    app->context().setMonth(QStringLiteral("10/2017"));
    openWindow();
    EXPECT_EQ(w->qDSKT->recordCount(), 4);
    EXPECT_EQ(shown(AN_SANG, w->GrdBaseDmViewColumn4), QStringLiteral("15.000"));
    EXPECT_EQ(shown(AN_SANG, w->GrdBaseDmViewColumn3), QStringLiteral("22"));
    EXPECT_EQ(stored("SO_TIEN", HOC_PHI, "10/2017").toLongLong(), 250000);
    EXPECT_EQ(stored("SO_TIEN", NANG_KHIEU, "10/2017").toLongLong(), 0); // September had none
    EXPECT_EQ(stored("SO_BUOI", NANG_KHIEU, "10/2017").toInt(), 22);
    EXPECT_EQ(app->count("DSKT", "ID_DMKT = " + QString::number(OTHER_YEAR)), 0);
}

TEST_F(MonthFeeItemsDialogTest, SessionsAndAmountAreEditableOnlyInTickedRows) {
    openWindow();
    const int sessions = w->GrdBaseDmViewColumn3, amount = w->GrdBaseDmViewColumn4;
    for (qint64 id : {AN_SANG, HOC_PHI}) {
        EXPECT_FALSE(canEdit(id, sessions)) << id;
        EXPECT_FALSE(canEdit(id, amount)) << id;
        EXPECT_TRUE(canEdit(id, w->GrdBaseDmViewColumn1)) << id;
    }
    // Clicking a locked cell does not move the focus there.
    click(cell(AN_SANG, amount));
    EXPECT_NE(grid()->currentIndex().column(), amount);

    tick(AN_SANG);
    EXPECT_EQ(w->qDSKT->value("DANH_DAU").toString(), QStringLiteral("C"));
    EXPECT_TRUE(canEdit(AN_SANG, amount));
    EXPECT_TRUE(canEdit(AN_SANG, sessions));

    tick(HOC_PHI); // leaves the first row: it is saved
    EXPECT_EQ(stored("DANH_DAU", AN_SANG).toString(), QStringLiteral("C"));
    EXPECT_TRUE(canEdit(HOC_PHI, amount));
    EXPECT_FALSE(canEdit(HOC_PHI, sessions)); // flat item

    tick(HOC_PHI);
    EXPECT_FALSE(canEdit(HOC_PHI, amount));
    EXPECT_FALSE(canEdit(HOC_PHI, sessions));
    // The focus goes back to the ticked row: its switches follow it.
    click(cell(AN_SANG, w->GrdBaseDmViewColumn2));
    EXPECT_TRUE(canEdit(AN_SANG, amount));
    EXPECT_EQ(stored("DANH_DAU", HOC_PHI).toString(), QStringLiteral("K"));
}

TEST_F(MonthFeeItemsDialogTest, FeeAmountFollowsAmountAndSessions) {
    struct Case {
        qint64 item;
        QString sessions; // typed when not null
        QString amount;
        qint64 fee;
    };
    const Case cases[] = {
        {AN_SANG, QString(), "50.000", 1050000}, // 21 weekdays of September 2017
        {NANG_KHIEU, "", "50000", 0},            // sessions emptied
        {HOC_PHI, QString(), "200000", 200000},  // flat
    };
    openWindow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        tick(c.item);
        if (!c.sessions.isNull())
            typeInCell(c.item, w->GrdBaseDmViewColumn3, c.sessions);
        typeInCell(c.item, w->GrdBaseDmViewColumn4, c.amount);
        EXPECT_EQ(stored("TIEN_KT", c.item).toLongLong(), c.fee);
    }
    closeWindow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        EXPECT_EQ(stored("DANH_DAU", c.item).toString(), QStringLiteral("C"));
        EXPECT_EQ(stored("TIEN_KT", c.item).toLongLong(), c.fee);
    }
    EXPECT_EQ(stored("SO_TIEN", AN_SANG).toLongLong(), 50000);
    EXPECT_TRUE(stored("SO_BUOI", NANG_KHIEU).isNull());

    // Reopened, the grid shows the stored amounts with thousands separators.
    openWindow();
    EXPECT_EQ(shown(AN_SANG, w->GrdBaseDmViewColumn5), QStringLiteral("1.050.000"));
    EXPECT_EQ(shown(HOC_PHI, w->GrdBaseDmViewColumn5), QStringLiteral("200.000"));
    // "1.050.000" and "1050000" are the same amount.
    typeInCell(HOC_PHI, w->GrdBaseDmViewColumn4, "1.050.000");
    EXPECT_EQ(stored("SO_TIEN", HOC_PHI).toLongLong(), 1050000);
    EXPECT_EQ(stored("TIEN_KT", HOC_PHI).toLongLong(), 1050000);
    EXPECT_EQ(shown(HOC_PHI, w->GrdBaseDmViewColumn4), QStringLiteral("1.050.000"));
    typeInCell(HOC_PHI, w->GrdBaseDmViewColumn4, "1050000");
    EXPECT_EQ(shown(HOC_PHI, w->GrdBaseDmViewColumn4), QStringLiteral("1.050.000"));
    closeWindow();
    EXPECT_EQ(stored("SO_TIEN", HOC_PHI).toLongLong(), 1050000);
}

TEST_F(MonthFeeItemsDialogTest, BadInputIsShownAndTheRowStaysEditable) {
    row(201, AN_SANG, "09/2017", "C", 21, 50000, 1050000);
    openWindow();
    const int sessions = w->GrdBaseDmViewColumn3, amount = w->GrdBaseDmViewColumn4;
    struct Case {
        int column;
        QString text;
    };
    const Case cases[] = {{amount, "năm mươi"},
                          {amount, "99999999999999999999"},
                          {sessions, "abc"},
                          {sessions, "99999999999"},
                          {amount, "500000000000000000"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        boxes.clear();
        typeInCell(AN_SANG, c.column, c.text);
        EXPECT_GE(boxes.count(), 1);
        // Leaving the row cannot save what was refused.
        click(cell(HOC_PHI, w->GrdBaseDmViewColumn2));
        EXPECT_EQ(stored("SO_BUOI", AN_SANG).toInt(), 21);
        EXPECT_EQ(stored("SO_TIEN", AN_SANG).toLongLong(), 50000);
        EXPECT_EQ(stored("TIEN_KT", AN_SANG).toLongLong(), 1050000);
        EXPECT_TRUE(canEdit(AN_SANG, c.column));
        // Put right, the row saves.
        typeInCell(AN_SANG, sessions, "21");
        typeInCell(AN_SANG, amount, "50000");
    }
    // The refusals name what was typed.
    typeInCell(AN_SANG, amount, "abc");
    EXPECT_TRUE(boxes.last().contains("abc")) << boxes.last().toStdString();
    typeInCell(AN_SANG, sessions, "20");
    typeInCell(AN_SANG, amount, "60000");
    closeWindow();
    EXPECT_EQ(stored("SO_BUOI", AN_SANG).toInt(), 20);
    EXPECT_EQ(stored("TIEN_KT", AN_SANG).toLongLong(), 1200000);
}

TEST_F(MonthFeeItemsDialogTest, ChooseAllAndUnchooseAllTouchOnlyThisMonth) {
    row(201, AN_SANG, "09/2017", "K", 21, 10000, 5);
    row(202, HOC_PHI, "09/2017", "K", QVariant(), 300000, 5);
    row(301, AN_SANG, "10/2017", "K", 22, 1, 7);
    row(302, HOC_PHI, "10/2017", "C", QVariant(), 1, 7);
    openWindow();
    QTest::mouseClick(w->btChon, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(app->count("DSKT", "THANG = '09/2017' and DANH_DAU = 'C'"), 3);
    for (int r = 0; r < w->qDSKT->recordCount(); ++r)
        EXPECT_EQ(grid()->model()->index(r, w->GrdBaseDmViewColumn1).data(Qt::CheckStateRole).toInt(),
                  int(Qt::Checked));
    // Ticked rows with an amount get their fee amount on the way.
    EXPECT_EQ(stored("TIEN_KT", AN_SANG).toLongLong(), 210000);
    EXPECT_EQ(stored("TIEN_KT", HOC_PHI).toLongLong(), 300000);
    EXPECT_EQ(shown(AN_SANG, w->GrdBaseDmViewColumn5), QStringLiteral("210.000"));
    EXPECT_EQ(app->count("DSKT", "THANG = '10/2017' and DANH_DAU = 'K'"), 1);

    QTest::mouseClick(w->btBochon, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(app->count("DSKT", "THANG = '09/2017' and DANH_DAU = 'K'"), 3);
    EXPECT_EQ(app->count("DSKT", "THANG = '10/2017' and DANH_DAU = 'C'"), 1);
    EXPECT_EQ(app->count("DSKT", "THANG = '10/2017' and DANH_DAU = 'K'"), 1);
    EXPECT_EQ(app->count("DSKT", "THANG = '10/2017' and TIEN_KT = 7"), 2);
    EXPECT_FALSE(canEdit(AN_SANG, w->GrdBaseDmViewColumn4));
}

TEST_F(MonthFeeItemsDialogTest, ClosingRemovesRowsWithoutFlagAndSavesTheRowInProgress) {
    row(201, AN_SANG, "09/2017", QVariant(), 21, 10000);
    row(301, AN_SANG, "10/2017", QVariant(), 22, 10000);
    row(401, HOC_PHI, "01/2016", QVariant(), QVariant(), 10000);
    openWindow();
    EXPECT_EQ(w->qDSKT->recordCount(), 3);
    tick(HOC_PHI);
    click(cell(HOC_PHI, w->GrdBaseDmViewColumn4));
    auto* editor = qobject_cast<QLineEdit*>(grid()->cellEditor());
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    typeText(editor, "120000"); // still in the cell when the window closes
    closeWindow();
    EXPECT_EQ(app->count("DSKT", "DANH_DAU is null"), 0);
    EXPECT_EQ(app->count("DSKT", "THANG = '09/2017'"), 2);
    EXPECT_EQ(app->count("DSKT"), 2);
    EXPECT_EQ(stored("SO_TIEN", HOC_PHI).toLongLong(), 120000);
    EXPECT_EQ(stored("DANH_DAU", HOC_PHI).toString(), QStringLiteral("C"));
    EXPECT_EQ(stored("TIEN_KT", HOC_PHI).toLongLong(), 120000);

    // A value that cannot be saved keeps the window open.
    openWindow();
    goRow(HOC_PHI);
    click(cell(HOC_PHI, w->GrdBaseDmViewColumn4));
    editor = qobject_cast<QLineEdit*>(grid()->cellEditor());
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    typeText(editor, "xyz");
    boxes.clear();
    closeWindow();
    EXPECT_TRUE(w->isVisible());
    EXPECT_GE(boxes.count(), 1);
    EXPECT_EQ(stored("SO_TIEN", HOC_PHI).toLongLong(), 120000);
    editor->selectAll();
    typeText(editor, "130000");
    closeWindow();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(stored("SO_TIEN", HOC_PHI).toLongLong(), 130000);
    EXPECT_EQ(stored("TIEN_KT", HOC_PHI).toLongLong(), 130000);
}

TEST_F(MonthFeeItemsDialogTest, ShownModallyTheCloseBoxRunsTheCleanUp) {
    row(401, HOC_PHI, "01/2016", QVariant(), QVariant(), 10000);
    bool seen = false;
    whenModal([&](QWidget* modal) {
        seen = qobject_cast<MonthFeeItemsDialog*>(modal) != nullptr;
        modal->close();
    });
    MonthFeeItemsDialog f(app->context());
    EXPECT_EQ(f.exec(), int(QDialog::Rejected));
    EXPECT_TRUE(seen);
    EXPECT_EQ(app->count("DSKT", "THANG = '09/2017' and DANH_DAU = 'K'"), 3);
    EXPECT_EQ(app->count("DSKT", "DANH_DAU is null"), 0);
}
