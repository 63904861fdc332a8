#include "core/bank/BankReport.h"
#include "../reports/ReportFixture.h"
#include "BankFixture.h"
#include "core/bank/Transfers.h"
#include "core/payments/CashierDay.h"
#include "ui/reports/BankReportDocument.h"
#include "ui/reports/MoneyListDocuments.h"
#include "ui/reports/ReportExport.h"

#include <QTemporaryDir>

namespace {

class BankReportTest : public BankFixture {
protected:
    // Two statements of October: the second repeats a line of the first, records a line the first left
    // unmatched, and leaves one of its own.
    void SetUp() override {
        const bank::Statement s1 =
            statementOf({line(1, 300000, "HP HS00123", "R1"),
                         line(2, 50000, "CHUYEN TIEN", "R2", QDate(2017, 10, 6), "TRAN VAN C"),
                         line(3, 700000, "HP HS00124 HS00201", "R3")});
        first = bank::recordTransfers(db.con(), match(s1)).statementId;
        bank::StatementMatch m2 =
            match(statementOf({line(1, 300000, "HP HS00123", "R1"),
                               line(2, 50000, "CHUYEN TIEN", "R2", QDate(2017, 10, 6), "TRAN VAN C"),
                               line(3, 200000, "HP HS00200", "R4", QDate(2017, 10, 10)),
                               line(4, 70000, "XYZ", "R5", QDate(2017, 10, 11))}));
        ASSERT_EQ(m2.assign(1, rows["HS00200"]), QString());
        second = bank::recordTransfers(db.con(), m2).statementId;
    }
    qint64 credit(qint64 statement) {
        return db.scalar("select TONG_CO from SAO_KE where ID = :id", {{"id", statement}}).toLongLong();
    }
    QString exported(const ReportDocument& doc, const QString& name) {
        const QString path = dir.filePath(name);
        const QString error = name.endsWith(".pdf") ? exportPdf(doc, path) : exportExcel(doc, path);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        return path;
    }

    QTemporaryDir dir;
    qint64 first = 0, second = 0;
};

// On each statement, what was recorded, what was left and what another statement recorded add up to the
// statement's credit; over days, the transfers are those the database counts and each line left is listed
// once.
TEST_F(BankReportTest, TotalsReconcile) {
    for (qint64 id : {first, second}) {
        const bank::BankReport r = bank::bankReportOfStatement(db.con(), id);
        ASSERT_TRUE(r.statement);
        EXPECT_EQ(r.transferTotal + r.unmatchedTotal + r.earlierTotal, credit(id));
    }
    const bank::BankReport s1 = bank::bankReportOfStatement(db.con(), first);
    EXPECT_EQ(s1.transfers.size(), 3); // the siblings' line is two transfers
    EXPECT_EQ(s1.earlierTotal, 50000);
    EXPECT_TRUE(s1.unmatched.isEmpty());

    const bank::BankReport days = bank::bankReportOfDays(db.con(), QDate(2017, 10, 1), QDate(2017, 10, 31));
    EXPECT_EQ(
        days.transferTotal,
        db.scalar("select sum(SO_TIEN) from PHIEU_THU where HINH_THUC = 'CK' and DA_HUY is distinct from 'C'")
            .toLongLong());
    ASSERT_EQ(days.unmatched.size(), 1);
    EXPECT_EQ(days.unmatched[0].reference, "R5");
    EXPECT_TRUE(days.earlier.isEmpty());
    EXPECT_EQ(days.transferTotal + days.unmatchedTotal, credit(first) + credit(second) - 300000 - 50000);

    // A transfer cancelled leaves its line to be listed as not recorded.
    const qint64 r4 = db.scalar("select ID from PHIEU_THU where SO_THAM_CHIEU = 'R4'").toLongLong();
    cancelReceipt(db.con(), r4, "Nhầm");
    const bank::BankReport after = bank::bankReportOfStatement(db.con(), second);
    EXPECT_EQ(after.transferTotal + after.unmatchedTotal + after.earlierTotal, credit(second));
    EXPECT_EQ(after.unmatchedTotal, 270000);
}

// The paper and the workbook carry the same rows and totals.
TEST_F(BankReportTest, PdfAndWorkbookReadBack) {
    const ReportDocument doc = bankReportDocument(bank::bankReportOfStatement(db.con(), second),
                                                  SchoolIdentity::load(db.con()), QDate(2017, 10, 31));
    const QString text = pdfText(exported(doc, "bank.pdf"));
    EXPECT_TRUE(text.contains("BẢNG KÊ THU QUA NGÂN HÀNG"));
    EXPECT_TRUE(text.contains("TRAN VAN C"));
    EXPECT_TRUE(text.contains("Trần Minh Châu"));
    EXPECT_TRUE(text.contains("Tổng số tiền ghi có của sao kê: 620.000 đồng.")) << text.toStdString();
    EXPECT_TRUE(text.contains("cộng: 620.000 đồng")) << text.toStdString();

    const QString out = readWorkbook(exported(doc, "bank.xlsx"), R"(
for ws in wb.worksheets:
    rows = total = 0
    amount = ws.max_column
    for row in ws.iter_rows(values_only=True):
        if row[0] is not None and str(row[0]).isdigit():
            rows += row[amount - 1]
        elif "Cộng" in row:
            total = row[amount - 1]
    print(ws.title, rows, total)
)");
    EXPECT_EQ(out.trimmed().split('\n'), (QStringList{"Đã ghi nhận 250000 250000", "Chưa khớp 70000 70000",
                                                      "Đã nhập trước 300000 300000"}))
        << out.toStdString();
}

// The cashier hands over cash; the transfers of the days are listed apart and not in the cash total.
TEST_F(BankReportTest, CashierDayShowsTransfersApart) {
    collectPayments(db.con(), 2017,
                    {{.studentRowId = rows["HS00200"],
                      .amount = 20000,
                      .date = QDate(2017, 10, 5),
                      .payer = "Mẹ",
                      .content = "Tiền mặt"}});
    const CashierDayReport day = loadCashierDay(db.con(), QDate(2017, 10, 5), QDate(2017, 10, 5));
    EXPECT_EQ(day.total, 20000);
    ASSERT_EQ(day.receipts.size(), 1);
    EXPECT_EQ(day.transferTotal, 300000 + 700000);
    EXPECT_EQ(day.transfers.size(), 3);
    const QString text = pdfText(
        exported(cashierDayDocument(day, SchoolIdentity::load(db.con()), QDate(2017, 10, 5)), "day.pdf"));
    EXPECT_TRUE(text.contains("THU QUA CHUYỂN KHOẢN"));
    EXPECT_TRUE(text.contains("Tiền mặt: 20.000 đồng; chuyển khoản: 1.000.000 đồng")) << text.toStdString();
}

} // namespace
