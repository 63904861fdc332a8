/*
 * GUI tests of bringing a bank statement in. The import window groups and totals the matched
 * lines, lets a student be picked for an unmatched line, records the ticked lines as transfers,
 * and refuses what it cannot record. A recorded transfer appears in the payments dialog and in the
 * printed acknowledgement, and the report window lists the transfers of one statement. Each test
 * starts from the bank test school, with a school year and month set in SetUp.
 */
#include "ui/transfers/StatementImportWindow.h"
#include "../reports/ReportFixture.h"
#include "../support/TestApp.h"
#include "BankFixture.h"
#include "ui/monthly/payments/PaymentsDialog.h"
#include "ui/receipts/PrintOutput.h"
#include "ui/receipts/ReceiptJobs.h"
#include "ui/reports/ReportWindow.h"

#include <QComboBox>
#include <QFile>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

using W = StatementImportWindow;

class StatementImportWindowTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // makeBankSchool fills the database and returns each student code mapped to its row id.
        rows = makeBankSchool(app->con());
        app->context().setSchoolYear(2017);
        app->context().setMonth("10/2017");
    }
    // Empty when the cell has no item, so checks on blank cells do not dereference null.
    static QString cell(QTableWidget* t, int row, int column) {
        return t->item(row, column) ? t->item(row, column)->text() : QString();
    }
    // The table is ordered by group, not by statement line, and rows move as lines are matched or
    // recorded, so rows are found by memo each time; it returns -1 with a failure when there is
    // none.
    int rowOfMemo(QTableWidget* t, const QString& memo) {
        for (int r = 0; r < t->rowCount(); ++r)
            if (cell(t, r, W::Memo) == memo)
                return r;
        ADD_FAILURE() << "no row for " << memo.toStdString();
        return -1;
    }
    QHash<QString, qint64> rows;
};

// The lines by group with their totals; a student found with the search taken for an unmatched line; a
// line unticked stays out; "Ghi nhận" records the rest and shows them as recorded.
TEST_F(StatementImportWindowTest, MatchPickAndRecord) {
    W w(app->context());
    showActive(&w);
    w.setStatement(
        statementOf({statementLine(1, 100000, "HP HS00200", "R1"),
                     statementLine(2, 300000, "CHUYEN TIEN", "R2", QDate(2017, 10, 6), "NGUYEN THI B"),
                     statementLine(3, 300000, "HP HS00123 T1017", "R3")}));
    auto* table = w.findChild<QTableWidget*>("tbSAO_KE");
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->rowCount(), 3);
    EXPECT_EQ(cell(table, 0, W::Group), "Khớp đủ");
    EXPECT_EQ(cell(table, 0, W::Memo), "HP HS00123 T1017");
    EXPECT_EQ(cell(table, 1, W::Group), "Khớp, số tiền khác");
    EXPECT_EQ(cell(table, 2, W::Group), "Chưa khớp");
    const QString totals = w.findChild<QLabel*>("lbTONG")->text();
    // The statement total is 100.000 + 300.000 + 300.000 = 700.000.
    EXPECT_TRUE(totals.contains("Chưa khớp: <b>1</b> dòng, <b>300.000</b> đồng")) << totals.toStdString();
    EXPECT_TRUE(totals.contains("Tổng có của sao kê: <b>700.000</b>")) << totals.toStdString();

    // The unmatched line for Bình, found by part of her name.
    table->setCurrentCell(rowOfMemo(table, "CHUYEN TIEN"), W::Memo);
    auto* search = w.findChild<QLineEdit*>("edTIM_HOC_SINH");
    search->setFocus();
    // Part of a student's name finds her; btKhop then gives the current line to the student found.
    typeText(search, QStringLiteral("Bình"));
    QTest::mouseClick(w.findChild<QPushButton*>("btKhop"), Qt::LeftButton);
    // No message box means the assignment was accepted.
    EXPECT_EQ(boxes.count(), 0) << boxes.last().toStdString();
    const int picked = rowOfMemo(table, "CHUYEN TIEN");
    // The whole 300.000 goes to HS00124, which is what that student owes, so the line becomes a
    // full match.
    EXPECT_EQ(cell(table, picked, W::Group), "Khớp đủ");
    EXPECT_TRUE(cell(table, picked, W::Students).contains("HS00124"));

    // The part payment is left for later.
    table->item(rowOfMemo(table, "HP HS00200"), W::Chosen)->setCheckState(Qt::Unchecked);
    // The confirmation is answered with OK ahead of the click that shows it.
    boxes.push(mrOk);
    QTest::mouseClick(w.findChild<QPushButton*>("btGhiNhan"), Qt::LeftButton);
    ASSERT_GE(boxes.count(), 2);
    // The confirmation counts only the 2 ticked lines.
    EXPECT_TRUE(boxes.texts()[0].contains("Ghi nhận 2 dòng")) << boxes.texts()[0].toStdString();

    // Transfers are stored as receipts marked CK; ordering by code fixes the row order, and the
    // picked line's remitter becomes the payer.
    const QueryResult r =
        app->query("select MSHS, SO_TIEN, NGUOI_NOP from PHIEU_THU where HINH_THUC = 'CK' order by MSHS");
    ASSERT_EQ(r.rows.size(), 2);
    EXPECT_EQ(r.rows[0][0].toString(), "HS00123");
    EXPECT_EQ(r.rows[1][0].toString(), "HS00124");
    EXPECT_EQ(r.rows[1][2].toString(), "NGUYEN THI B");
    // HS00124 owes nothing after the 300.000; HS00200 has nothing paid, because its line was
    // unticked.
    EXPECT_EQ(balanceIn(app->con(), "HS00124").owed(), 0);
    EXPECT_EQ(balanceIn(app->con(), "HS00200").paid, 0);
    // Recorded lines change group in place; the unticked line keeps its group.
    EXPECT_EQ(cell(table, rowOfMemo(table, "CHUYEN TIEN"), W::Group), "Đã nhập trước");
    EXPECT_EQ(cell(table, rowOfMemo(table, "HP HS00123 T1017"), W::Group), "Đã nhập trước");
    EXPECT_EQ(cell(table, rowOfMemo(table, "HP HS00200"), W::Group), "Khớp, số tiền khác");
}

// A student of another month cannot take a line, and nothing ticked records nothing.
TEST_F(StatementImportWindowTest, RefusalsLeaveTheDatabaseAlone) {
    W w(app->context());
    showActive(&w);
    // HS00300 has left, so the line stays unmatched and unticked.
    w.setStatement(statementOf({statementLine(1, 300000, "HP HS00300", "R1")}));
    auto* table = w.findChild<QTableWidget*>("tbSAO_KE");
    EXPECT_TRUE(cell(table, 0, W::Note).contains("thôi học"));
    // With nothing ticked, recording only shows a message and writes neither receipts nor
    // statement rows.
    QTest::mouseClick(w.findChild<QPushButton*>("btGhiNhan"), Qt::LeftButton);
    EXPECT_EQ(boxes.last(), "Chưa chọn dòng nào để ghi nhận.");
    EXPECT_EQ(app->count("PHIEU_THU"), 0);
    EXPECT_EQ(app->count("SAO_KE"), 0);
}

// A transfer is shown as such among the student's payments, and prints as the school's acknowledgement of
// money received, not as a cash voucher with a book number.
TEST_F(StatementImportWindowTest, TransferShownAndAcknowledged) {
    const bank::Statement s =
        statementOf({statementLine(1, 300000, "HP HS00123", "FT17278", QDate(2017, 10, 5), "NGUYEN VAN X")});
    // Recorded through the bank functions directly, without the import window.
    const bank::RecordedTransfers r = bank::recordTransfers(
        app->con(), bank::StatementMatch(s, bank::loadMatchingData(app->con(), 2017, s)));
    ASSERT_EQ(r.transfers.size(), 1);

    PaymentsDialog w(app->context());
    showActive(&w);
    w.showClass("10/2017", app->scalar("select ID from LOP_HOC").toLongLong());
    auto* table = w.findChild<QTableWidget*>("tbPHIEU_THU");
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->rowCount(), 1);
    // A transfer shows in the book column as a transfer, not as a book number.
    EXPECT_EQ(cell(table, 0, PaymentsDialog::Book), "Chuyển khoản");

    QTemporaryDir dir;
    const QString pdf = dir.filePath("ack.pdf");
    // An empty returned string means the export succeeded.
    ASSERT_EQ(exportJobPdf(receiptJob(app->con(), r.transfers, false), pdf), QString());
    const QString text = pdfText(pdf);
    // The acknowledgement heading, the bank reference and the amount in words are printed; the
    // cash voucher's form code and book number are not.
    EXPECT_TRUE(text.contains("GIẤY XÁC NHẬN ĐÃ NHẬN TIỀN")) << text.toStdString();
    EXPECT_TRUE(text.contains("FT17278"));
    EXPECT_TRUE(text.contains("Ba trăm nghìn đồng"));
    EXPECT_FALSE(text.contains("C40-BB"));
    EXPECT_FALSE(text.contains("Quyển số"));
}

// "Bảng kê thu qua ngân hàng" through "Báo biểu": one statement chosen, its list saved as PDF.
TEST_F(StatementImportWindowTest, BankListOfOneStatementFromTheReportWindow) {
    const bank::Statement s =
        statementOf({statementLine(1, 300000, "HP HS00123", "FT1", QDate(2017, 10, 5), "NGUYEN VAN X"),
                     statementLine(2, 90000, "CHUYEN TIEN", "FT2", QDate(2017, 10, 6))});
    // Two statements are recorded: this one over two days, and another on a later day.
    bank::recordTransfers(app->con(), bank::StatementMatch(s, bank::loadMatchingData(app->con(), 2017, s)));
    // Another day's transfer, outside the statement.
    const bank::Statement other =
        statementOf({statementLine(1, 300000, "HP HS00124", "FT9", QDate(2017, 10, 20))});
    bank::recordTransfers(app->con(),
                          bank::StatementMatch(other, bank::loadMatchingData(app->con(), 2017, other)));

    ReportWindow w(app->context(), ReportKind::BankTransfers);
    showActive(&w);
    auto* statements = w.findChild<QComboBox*>("cbSAO_KE");
    ASSERT_NE(statements, nullptr);
    // Entry 0 chooses by days, so statements are looked for from entry 1, by their date range.
    ASSERT_EQ(statements->count(), 3); // the days, then both statements
    int at = -1;
    for (int i = 1; i < statements->count(); ++i)
        if (statements->itemText(i).contains("05/10/2017 đến 06/10/2017"))
            at = i;
    ASSERT_GT(at, 0);
    statements->setCurrentIndex(at);
    QTemporaryDir dir;
    const QString pdf = dir.filePath("bank.pdf");
    // A chooser that returns the temporary path, so no file dialog opens.
    w.setFileChooser([pdf](QWidget*, const QString&, const QString&, const QString&) { return pdf; });
    QTest::mouseClick(w.findChild<QPushButton*>("btXuatPdf"), Qt::LeftButton);
    EXPECT_EQ(boxes.count(), 0) << boxes.last().toStdString();
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains("FT1"));
    EXPECT_TRUE(text.contains("FT2"));
    EXPECT_FALSE(text.contains("FT9"));
    // 300.000 + 90.000 = 390.000: the unmatched FT2 line is listed as well, and FT9 of the other
    // statement is not.
    EXPECT_TRUE(text.contains("Tổng số tiền ghi có của sao kê: 390.000 đồng.")) << text.toStdString();
}

} // namespace

namespace {

// The statement comes from the file the bank gave: its credit lines matched as any statement's, the debit
// left out. A file that cannot be read, or whose columns the user does not map, is named with the reason.
TEST_F(StatementImportWindowTest, OpensTheBanksFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Returns the file's path; the file is closed when the lambda returns.
    auto write = [&](const char* name, const QByteArray& text) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return f.fileName();
    };
    const QString good = write("saoke.csv", "SAO KE TAI KHOAN\n"
                                            "Ngày giao dịch,Số tham chiếu,Ghi nợ,Ghi có,Nội dung\n"
                                            "05/10/2017,FT1,,300.000,HP HS00123 T1017\n"
                                            "06/10/2017,FT2,50.000,,Phi dich vu\n");
    const QString empty = write("rong.csv", "");
    // A list of names with no statement columns, which leads to the column-mapping window.
    const QString names = write("hocsinh.csv", "Họ tên,Lớp\nNguyễn Văn A,Lá 1\n");

    W w(app->context());
    showActive(&w);
    auto* table = w.findChild<QTableWidget*>("tbSAO_KE");
    ASSERT_NE(table, nullptr);
    const struct {
        QString path;
        bool mappingOffered;
    } bad[] = {{empty, false}, {names, true}};
    for (const auto& b : bad) {
        SCOPED_TRACE(b.path.toStdString());
        // Cleared for each case, so each failed open must show exactly one error.
        Messages::clearShown();
        QStringList offered;
        // Only the unknown layout opens a modal window; closing it at once refuses the mapping.
        if (b.mappingOffered)
            whenModal([&](QWidget* modal) {
                offered << modal->metaObject()->className();
                modal->close();
            });
        EXPECT_FALSE(w.openFile(b.path));
        EXPECT_EQ(offered.size(), b.mappingOffered ? 1 : 0) << offered.join(' ').toStdString();
        ASSERT_EQ(Messages::shown().size(), 1);
        EXPECT_EQ(Messages::shown().front().kind, MessageRequest::Error);
        EXPECT_TRUE(Messages::shown().front().text.startsWith("Không đọc được sao kê"))
            << Messages::shown().front().text.toStdString();
        EXPECT_EQ(table->rowCount(), 0);
    }

    Messages::clearShown();
    EXPECT_TRUE(w.openFile(good));
    EXPECT_TRUE(Messages::shown().isEmpty());
    // Only the credit becomes a line; the 50.000 debit is left out.
    ASSERT_EQ(table->rowCount(), 1);
    EXPECT_EQ(cell(table, 0, W::Group), "Khớp đủ");
    EXPECT_EQ(cell(table, 0, W::Memo), "HP HS00123 T1017");
}

} // namespace
