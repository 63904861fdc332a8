// The month's fee items window: every row's fee amount in line after the month is prepared, sessions and
// amounts out of range refused naming them, amounts that fit their columns, one click to edit a cell.
#include "MonthFeeItemsFixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

namespace {

class FeeItemsMendsTest : public MonthFeeItemsFixture {
protected:
    // One click on the cell, its text replaced, Enter.
    void typeInCell(qint64 idDmkt, int column, const QString& text) {
        click(cell(idDmkt, column));
        ASSERT_EQ(grid()->currentIndex().column(), column);
        ASSERT_EQ(list()->recNo(), rowOf(idDmkt));
        auto* editor = qobject_cast<QLineEdit*>(grid()->cellEditor());
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        typeText(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
    }
};

TEST_F(FeeItemsMendsTest, PreparingTheMonthBringsEveryFeeAmountInLine) {
    // September's amount is carried into October; October's sessions are recounted (22 weekdays).
    data->add(MonthItem{.feeItem = anSang, .danhDau = "C", .soBuoi = 21, .soTien = 15000, .tienKt = 315000});
    struct Case {
        qint64 item;
        MonthItem october;
        qint64 fee;
    };
    const Case cases[] = {
        // carried amount, recounted sessions
        {anSang, {.danhDau = "C", .soBuoi = 0, .soTien = 0, .tienKt = 7}, 15000 * 22},
        // flat: the amount, sessions dropped
        {hocPhi, {.danhDau = "C", .soBuoi = 7, .soTien = 200000, .tienKt = 5}, 200000},
        // not billed: in line all the same
        {nangKhieu, {.danhDau = "K", .soBuoi = 10, .soTien = 3000, .tienKt = 0}, 30000},
    };
    for (const Case& c : cases) {
        MonthItem row = c.october;
        row.feeItem = c.item;
        row.thang = "10/2017";
        data->add(row);
    }
    app->context().setMonth("10/2017");
    openWindow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        EXPECT_EQ(stored("TIEN_KT", c.item, "10/2017").toLongLong(), c.fee);
        EXPECT_EQ(DbGrid::readValue(shown(c.item, Column::FeeAmount), DbColumn::Money, nullptr).toLongLong(),
                  c.fee);
    }
    // Another month is not touched.
    EXPECT_EQ(stored("TIEN_KT", anSang, "09/2017").toLongLong(), 315000);
}

TEST_F(FeeItemsMendsTest, SessionsAndAmountsOutOfRangeAreRefusedNamingThem) {
    // September 2017 has 30 days.
    data->add(MonthItem{.feeItem = anSang, .danhDau = "C", .soBuoi = 21, .soTien = 50000, .tienKt = 1050000});
    data->add(MonthItem{.feeItem = hocPhi, .danhDau = "C", .soTien = 200000, .tienKt = 200000});
    struct Case {
        qint64 item;
        int column;
        QString typed;
        QString refusal; // empty: saved
        qint64 fee;      // the fee amount afterwards
    };
    const Case cases[] = {
        {anSang, Column::Sessions, "-1", "Số buổi -1 không hợp lệ: số buổi phải từ 0 đến 30.", 1050000},
        {anSang, Column::Sessions, "31", "Số buổi 31 không hợp lệ: số buổi phải từ 0 đến 30.", 1050000},
        {anSang, Column::Sessions, "2000000000", "Số buổi 2000000000 không hợp lệ: số buổi phải từ 0 đến 30.",
         1050000},
        {anSang, Column::Sessions, "30", "", 1500000},
        {anSang, Column::Amount, "-1", "Số tiền -1 không được âm.", 1500000},
        {hocPhi, Column::Amount, "-5.000", "Số tiền -5.000 không được âm.", 200000},
        {hocPhi, Column::Amount, "0", "", 0},
    };
    openWindow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        const QVariant before = stored(c.column == Column::Sessions ? "SO_BUOI" : "SO_TIEN", c.item);
        boxes.clear();
        typeInCell(c.item, c.column, c.typed);
        // Leaving the row saves it, or says why not.
        click(cell(nangKhieu, Column::Name));
        // Enter past the last open cell already leaves the row: each try to leave it says so again.
        QStringList texts = boxes.texts();
        texts.removeDuplicates();
        EXPECT_EQ(texts.join("\n").toStdString(), c.refusal.toStdString());
        const QVariant after = stored(c.column == Column::Sessions ? "SO_BUOI" : "SO_TIEN", c.item);
        if (c.refusal.isEmpty())
            EXPECT_EQ(after.toLongLong(), DbGrid::readValue(c.typed, DbColumn::Money, nullptr).toLongLong());
        else
            EXPECT_EQ(after, before);
        EXPECT_EQ(stored("TIEN_KT", c.item).toLongLong(), c.fee);
        if (!c.refusal.isEmpty()) {
            // The row stays on screen to be put right.
            EXPECT_EQ(list()->recNo(), rowOf(c.item));
            list()->cancel();
        }
    }
}

TEST_F(FeeItemsMendsTest, OneClickOnAnOpenCellOfAnotherRowEditsIt) {
    data->add(MonthItem{.feeItem = anSang, .danhDau = "C", .soBuoi = 21, .soTien = 50000});
    data->add(MonthItem{.feeItem = hocPhi, .danhDau = "C", .soTien = 200000});
    data->add(MonthItem{.feeItem = nangKhieu, .danhDau = "K", .soBuoi = 21, .soTien = 1000});
    openWindow();
    struct Case {
        qint64 item;
        int column;
        bool opens;
    };
    const Case cases[] = {
        {hocPhi, Column::Amount, true}, {anSang, Column::Sessions, true},   {hocPhi, Column::Sessions, false},
        {anSang, Column::Amount, true}, {nangKhieu, Column::Amount, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.item << " " << c.column);
        click(cell(c.item, c.column));
        EXPECT_EQ(list()->recNo(), rowOf(c.item));
        EXPECT_EQ(grid()->currentIndex().column() == c.column, c.opens);
        EXPECT_EQ(grid()->cellEditor() != nullptr && grid()->currentIndex().column() == c.column, c.opens);
    }
}

TEST_F(FeeItemsMendsTest, AmountsFitTheirColumns) {
    data->add(MonthItem{.feeItem = anSang, .danhDau = "C", .soBuoi = 21, .soTien = 88888888});
    openWindow();
    ASSERT_EQ(stored("TIEN_KT", anSang).toLongLong(), 88888888LL * 21);
    for (int column : {int(Column::Amount), int(Column::FeeAmount)}) {
        SCOPED_TRACE(column);
        QFont font = grid()->font();
        font.setBold(grid()->column(column).bold);
        const int needed = QFontMetrics(font).horizontalAdvance(shown(anSang, column));
        EXPECT_GE(grid()->columnWidth(column) - 8, needed);
    }
}

} // namespace
