/*
 * Drives the month-closing, collection and journal windows through the application fixture, on one
 * class of three students in September 2017 with today fixed at 15/09/2017. Each test finds
 * widgets by object name and clicks them. It queues the answer for a message box in `boxes` before
 * the click that raises it, then reads the texts shown back from `boxes`. Results are checked both
 * in the widgets and in row counts of tables such as KHOA_SO and PHIEU_THU. TearDown clears the
 * fixed date so later tests run on the real clock.
 */
#include "../support/TestApp.h"
#include "../support/TestData.h"
#include "core/Clock.h"
#include "core/closing/MonthClosing.h"
#include "core/collection/CollectionPrep.h"
#include "core/payments/Receipts.h"
#include "ui/closing/JournalWindow.h"
#include "ui/closing/MonthClosingDialog.h"
#include "ui/monthly/payments/PaymentsDialog.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

// Text of a PDF as pdftotext lays it out, and what a script prints of a workbook (the reports' test tools).
QString pdfText(const QString& path, int page = 0);
QString readWorkbook(const QString& path, const QString& script);

namespace {

// One class of three students in September 2017, meals and a flat fee, the month prepared; A paid part.
class ClosingWindows : public AppTest {
protected:
    // Data goes in before CollectionPrep runs, so the month's dues exist for every student. The
    // context's year and month are set before any window is built from it.
    void SetUp() override {
        AppTest::SetUp();
        TestData data(app->con());
        data.add(TestData::SchoolYear{});
        data.add(TestData::GradeLevel{.khoi = "Lá"});
        data.add(TestData::SchoolClass{.lop = "Lá 1"});
        for (const char* code : {"A", "B", "C"})
            data.add(TestData::Student{.mshs = code});
        data.add(TestData::FeeItem{.maKt = "01", .tenKt = "Tiền ăn", .soBuoi = "C"});
        // Meals at 20 sessions × 20,000 make 400,000; with the 300,000 flat fee each student owes
        // 700,000 for the month.
        data.add(TestData::MonthFeeItem{.soBuoi = 20, .soTien = 20000});
        data.add(TestData::FeeItem{.maKt = "02", .tenKt = "Học phí"});
        data.add(TestData::MonthFeeItem{.soTien = 300000});
        CollectionPrep(app->con(), 2017, "09/2017").runAll();
        app->context().setSchoolYear(2017);
        app->context().setMonth("09/2017");
        Clock::setToday(QDate(2017, 9, 15));
        pay("A", 100000);
    }
    void TearDown() override {
        Clock::setToday(QDate());
        AppTest::TearDown();
    }
    // Looks the student up by code and records one receipt dated 10/09/2017 in school year 2017.
    void pay(const QString& code, qint64 amount) {
        const qint64 row = app->scalar("select ID from DSHS where MSHS = :c", {{"c", code}}).toLongLong();
        collectPayments(app->con(), 2017,
                        {{.studentRowId = row, .amount = amount, .date = QDate(2017, 9, 10), .payer = "P"}});
    }
    static QStringList listed(QListWidget* list) {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }
    // A cell with no item reads as an empty string rather than dereferencing null.
    static QStringList row(QTableWidget* t, int r) {
        QStringList out;
        for (int c = 0; c < t->columnCount(); ++c)
            out << (t->item(r, c) ? t->item(r, c)->text() : QString());
        return out;
    }
    static QStringList headers(QTableWidget* t) {
        QStringList out;
        for (int c = 0; c < t->columnCount(); ++c)
            out << t->horizontalHeaderItem(c)->text();
        return out;
    }
};

// Only checks that the menu entry exists under "Hệ thống". The dialog itself is built directly so
// its widgets can be reached.
TEST_F(ClosingWindows, ClosingReopeningAndReclosingShowTheTwoClosingsSideBySide) {
    QAction* entry = nullptr;
    for (QAction* a : app->mainWindow()->menuBar()->actions())
        if (a->text() == "Hệ thống")
            for (QAction* s : a->menu()->actions())
                if (s->text() == "5. Khóa sổ tháng")
                    entry = s;
    ASSERT_NE(entry, nullptr);

    MonthClosingDialog w(app->context());
    showActive(&w);
    auto* state = w.findChild<QLabel*>("lbTrangThai");
    auto* open = w.findChild<QListWidget*>("lsViecConDo");
    auto* totals = w.findChild<QTableWidget*>("tbTongSo");
    auto* closeButton = w.findChild<QPushButton*>("btKhoaSo");
    auto* reopenButton = w.findChild<QPushButton*>("btMoLai");
    auto* reason = w.findChild<QLineEdit*>("edLyDo");
    EXPECT_EQ(state->text(), "Tháng 09/2017 chưa khóa sổ.");
    // A's one receipt is still unprinted, and A paid only part, so all three students still owe.
    EXPECT_EQ(listed(open), (QStringList{"1 phiếu thu chưa in.", "3 học sinh còn nợ."}));
    EXPECT_EQ(headers(totals), (QStringList{"Chỉ tiêu", "Hiện tại"}));
    // Row 2 is the month's dues: 3 students × 700,000 = 2,100,000.
    EXPECT_EQ(row(totals, 2), (QStringList{"Phải thu trong tháng", "2.100.000"}));
    EXPECT_FALSE(reopenButton->isEnabled());

    // Asked with what is still open; "Cancel" closes nothing.
    boxes.push(mrCancel);
    // With Cancel queued, exactly one confirmation appears, listing the open items, and no KHOA_SO
    // row is written.
    QTest::mouseClick(closeButton, Qt::LeftButton);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(
        boxes.last().startsWith("Tháng 09/2017 còn việc dở:\n– 1 phiếu thu chưa in.\n– 3 học sinh còn nợ."));
    EXPECT_EQ(app->count("KHOA_SO"), 0);

    boxes.clear();
    boxes.push(mrOk);
    // With Ok queued, the month closes. The closing text is both shown in the label and given as
    // the last message.
    QTest::mouseClick(closeButton, Qt::LeftButton);
    EXPECT_EQ(app->count("KHOA_SO"), 1);
    const QRegularExpression closedText("^Tháng 09/2017 đã khóa sổ ngày \\d\\d/\\d\\d/\\d{4} bởi .+\\.$");
    EXPECT_TRUE(closedText.match(state->text()).hasMatch()) << state->text().toStdString();
    EXPECT_EQ(boxes.last(), state->text());
    EXPECT_FALSE(closeButton->isEnabled());
    EXPECT_TRUE(reopenButton->isEnabled());

    // No reason typed: refused in the window, nothing written.
    boxes.clear();
    // With the reason field empty, the refusal is the only message and the month stays closed.
    QTest::mouseClick(reopenButton, Qt::LeftButton);
    EXPECT_EQ(boxes.texts(), QStringList{"Hãy ghi lý do mở lại sổ tháng 09/2017."});
    EXPECT_TRUE(closing::monthStatus(app->con(), "09/2017").isClosed());

    boxes.clear();
    typeText(reason, "Thu thêm của học sinh B");
    boxes.push(mrOk);
    // Once reopened, the totals gain a column for the snapshot taken at the first closing, next to
    // the current figures and their difference.
    QTest::mouseClick(reopenButton, Qt::LeftButton);
    EXPECT_TRUE(state->text().startsWith("Tháng 09/2017 đã được mở lại ngày"));
    EXPECT_TRUE(state->text().endsWith("Lý do: Thu thêm của học sinh B"));
    EXPECT_EQ(headers(totals), (QStringList{"Chỉ tiêu", "Khi khóa sổ lần 1", "Hiện tại", "Chênh lệch"}));

    pay("B", 700000);
    // Moving to another month and back makes the dialog read the data again, so B's new 700,000
    // shows: 100,000 at closing against 800,000 now.
    w.findChild<QComboBox*>("cbTHANG")->setCurrentIndex(1);
    w.findChild<QComboBox*>("cbTHANG")->setCurrentIndex(0); // reads the month again
    EXPECT_EQ(row(totals, 4), (QStringList{"Đã thu", "100.000", "800.000", "700.000"}));

    boxes.clear();
    boxes.push(mrOk);
    // The second closing adds a second KHOA_SO row. Its snapshot replaces the "Hiện tại" column,
    // so the two closings sit side by side.
    QTest::mouseClick(closeButton, Qt::LeftButton);
    EXPECT_EQ(app->count("KHOA_SO"), 2);
    EXPECT_EQ(headers(totals),
              (QStringList{"Chỉ tiêu", "Khi khóa sổ lần 1", "Khi khóa sổ lần 2", "Chênh lệch"}));
    EXPECT_EQ(row(totals, 4), (QStringList{"Đã thu", "100.000", "800.000", "700.000"}));
    // Still owed falls from 2,100,000 − 100,000 = 2,000,000 to 2,000,000 − 700,000 = 1,300,000, a
    // difference of −700,000.
    EXPECT_EQ(row(totals, 5),
              (QStringList{"Còn nợ chuyển sang tháng sau", "2.000.000", "1.300.000", "-700.000"}));
    EXPECT_EQ(row(totals, 6), (QStringList{"Số phiếu thu", "1", "2", "1"}));
}

// A closed month's refusal reaches the user in words from an ordinary window, and nothing is written.
TEST_F(ClosingWindows, TheCollectionWindowSaysTheMonthIsClosedInsteadOfFailing) {
    // The month is closed before the window opens, so collecting for the whole class must be
    // refused.
    closing::closeMonth(app->con(), 2017, "09/2017");
    PaymentsDialog w(app->context());
    showActive(&w);
    // The queued Ok answers the confirmation. The second message is the refusal, shown as an error
    // while the window stays open.
    boxes.push(mrOk); // "Thu đủ … ?"
    QTest::mouseClick(w.findChild<QPushButton*>("btThuCaLop"), Qt::LeftButton);
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_TRUE(QRegularExpression("^Tháng 09/2017 đã khóa sổ ngày \\d\\d/\\d\\d/\\d{4} bởi .+\\.$")
                    .match(boxes.last())
                    .hasMatch())
        << boxes.last().toStdString();
    EXPECT_EQ(Messages::shown().last().kind, MessageRequest::Error);
    // Only A's receipt from SetUp remains, so the refused collection wrote nothing.
    EXPECT_EQ(app->count("PHIEU_THU"), 1);
    EXPECT_TRUE(w.isVisible());
}

TEST_F(ClosingWindows, TheJournalListsFiltersAndExportsWhatWasDone) {
    // B's receipt is cancelled before the closing. The journal then holds four rows: A's receipt,
    // B's receipt, the cancellation, and the closing.
    pay("B", 700000);
    const qint64 receipt = app->scalar("select ID from PHIEU_THU where MSHS = 'B'").toLongLong();
    cancelReceipt(app->con(), receipt, "Ghi nhầm học sinh");
    closing::closeMonth(app->con(), 2017, "09/2017");

    QAction* entry = nullptr;
    for (QAction* a : app->mainWindow()->menuBar()->actions())
        if (a->text() == "Báo biểu")
            for (QAction* s : a->menu()->actions())
                if (s->text() == "Nhật ký")
                    entry = s;
    ASSERT_NE(entry, nullptr);

    JournalWindow w(app->context());
    showActive(&w);
    auto* table = w.findChild<QTableView*>("tbNhatKy");
    auto cell = [&](int r, int c) { return table->model()->index(r, c).data().toString(); };
    ASSERT_EQ(table->model()->rowCount(), 4);
    EXPECT_EQ(cell(0, 3), "Thu tiền");
    EXPECT_EQ(cell(0, 5), "A");
    EXPECT_EQ(cell(0, 6), "100.000");
    EXPECT_EQ(cell(2, 3), "Hủy phiếu thu");
    EXPECT_EQ(cell(2, 7), "Hủy phiếu 01/2. Lý do: Ghi nhầm học sinh");
    EXPECT_EQ(cell(3, 3), "Khóa sổ tháng");

    // Filtering by kind "Thu tiền" and student B leaves only B's 700,000 receipt.
    auto* kind = w.findChild<QComboBox*>("cbLoai");
    kind->setCurrentIndex(kind->findText("Thu tiền"));
    typeText(w.findChild<QLineEdit*>("edMSHS"), "B");
    QTest::mouseClick(w.findChild<QPushButton*>("btLoc"), Qt::LeftButton);
    ASSERT_EQ(table->model()->rowCount(), 1);
    EXPECT_EQ(cell(0, 6), "700.000");

    // A range that ends before it starts is refused and the list stays.
    auto* from = w.findChild<QDateEdit*>("edTuNgay");
    // A start date one day after the end date is refused, and the table keeps its single filtered
    // row.
    const QDate today = w.findChild<QDateEdit*>("edDenNgay")->date();
    from->setDate(today.addDays(1));
    QTest::mouseClick(w.findChild<QPushButton*>("btLoc"), Qt::LeftButton);
    EXPECT_EQ(boxes.last(), "Ngày bắt đầu đang sau ngày kết thúc. Hãy chọn lại khoảng ngày.");
    EXPECT_EQ(table->model()->rowCount(), 1);
    // Resetting the dates, the kind and the student brings back all four rows before export.
    from->setDate(today);
    kind->setCurrentIndex(0);
    w.findChild<QLineEdit*>("edMSHS")->clear();
    QTest::mouseClick(w.findChild<QPushButton*>("btLoc"), Qt::LeftButton);
    ASSERT_EQ(table->model()->rowCount(), 4);

    QTemporaryDir dir;
    QString asked;
    // The stub records the suffix of the suggested file name and answers with a path in the
    // temporary folder. The same stub therefore serves both the PDF and the Excel export.
    w.setFileChooser([&](QWidget*, const QString&, const QString& suggested, const QString&) {
        asked = QFileInfo(suggested).suffix();
        return dir.filePath("nhat-ky." + asked);
    });
    QTest::mouseClick(w.findChild<QPushButton*>("btXuatPdf"), Qt::LeftButton);
    const QString pdf = pdfText(dir.filePath("nhat-ky.pdf"));
    EXPECT_TRUE(pdf.contains("NHẬT KÝ THU TIỀN VÀ KHÓA SỔ")) << pdf.toStdString();
    EXPECT_TRUE(pdf.contains("Ghi nhầm học sinh")) << pdf.toStdString();
    EXPECT_TRUE(pdf.contains("Tổng số: 4 dòng"));

    QTest::mouseClick(w.findChild<QPushButton*>("btXuatExcel"), Qt::LeftButton);
    // The script prints columns 4 to 7 only for rows whose first cell is a number, skipping titles
    // and headers. The closing row has no student and shows 100,000, because B's cancelled receipt
    // no longer counts as collected.
    const QString rows = readWorkbook(dir.filePath("nhat-ky.xlsx"), R"(
for row in wb.active.iter_rows(values_only=True):
    if row and str(row[0]).isdigit():
        print('|'.join('' if v is None else str(v) for v in row[4:8]))
)");
    EXPECT_EQ(rows.trimmed().split('\n'),
              (QStringList{"Thu tiền|09/2017|A|100000", "Thu tiền|09/2017|B|700000",
                           "Hủy phiếu thu|09/2017|B|700000", "Khóa sổ tháng|09/2017||100000"}))
        << rows.toStdString();
}

} // namespace
