#include "ReceiptFixture.h"
#include "core/payments/AmountInWords.h"
#include "core/payments/Balances.h"
#include "core/payments/PaymentNotices.h"
#include "core/payments/ReceiptForm.h"
#include "ui/receipts/ReceiptJobs.h"

#include <QRegularExpression>

int pdfPages(const QString& path) {
    return runTool("pdfinfo", {path}).section("Pages:", 1).section('\n', 0, 0).trimmed().toInt();
}

namespace {
// The text with runs of blanks made single, so that words wrapped into columns still read in order.
QString squeezed(QString text) {
    return text.replace(QRegularExpression("\\s+"), " ");
}

QString exportReceipts(Connection& con, const QVector<Receipt>& receipts, bool twoParts,
                       const QString& path) {
    const SheetJob job = receiptJob(con, receipts, twoParts);
    const QString error = exportJobPdf(job, path);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    return pdfText(path);
}
} // namespace

TEST_F(ReceiptFixture, AReceiptPrintsTheFormBothPartsOnOneA4SheetWithTheAmountInWords) {
    const Receipt r = pay("B", 1050000, "09/2017", "Trần Văn Ba");
    const QString path = file("one.pdf");
    const QString text = exportReceipts(app->con(), {r}, true, path);
    const QString flat = squeezed(text);
    for (const char* expected : {"PHIẾU THU",
                                 "Mẫu số: C40-BB",
                                 "Thông tư số 107/2017/TT-BTC",
                                 "Đơn vị: Trường Mầm non Hoa Sen",
                                 "Mã QHNS: 1234567",
                                 "Ngày 05 tháng 9 năm 2017",
                                 "Quyển số: 01",
                                 "Số: 1",
                                 "Họ và tên người nộp tiền: Trần Văn Ba",
                                 "Địa chỉ: Lá 1",
                                 "Nội dung: Nộp tiền tháng 09/2017",
                                 "Số tiền: 1.050.000 đồng",
                                 "(Viết bằng chữ): Một triệu không trăm năm mươi nghìn đồng",
                                 "chứng từ gốc",
                                 "Liên 1: Lưu",
                                 "Liên 2: Giao người nộp tiền",
                                 "THỦ TRƯỞNG ĐƠN VỊ",
                                 "KẾ TOÁN TRƯỞNG",
                                 "NGƯỜI LẬP",
                                 "NGƯỜI NỘP",
                                 "THỦ QUỸ",
                                 "Lê Thị Hiệu",
                                 "Võ Thị Quỹ",
                                 "Đã nhận đủ số tiền"})
        EXPECT_TRUE(flat.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    // Both parts of the one receipt.
    EXPECT_EQ(flat.count("PHIẾU THU"), 2);
    EXPECT_EQ(flat.count("Một triệu không trăm năm mươi nghìn đồng"), 4); // in words and as received
    EXPECT_FALSE(flat.contains("BẢN SAO"));
    EXPECT_FALSE(flat.contains("ĐÃ HỦY"));

    const QString info = runTool("pdfinfo", {path});
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+1\\n"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression("595(\\.276)? x (841\\.89|842) pts \\(A4\\)")))
        << info.toStdString();
    const QStringList fonts = runTool("pdffonts", {path}).split('\n', Qt::SkipEmptyParts).mid(2);
    ASSERT_FALSE(fonts.isEmpty());
    for (const QString& line : fonts) {
        const QStringList cols = line.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
        ASSERT_GE(cols.size(), 5);
        EXPECT_EQ(cols[cols.size() - 5], "yes") << line.toStdString();
        EXPECT_TRUE(line.contains("Serif")) << line.toStdString();
    }
    // Written to a file counts as printed once.
    EXPECT_EQ(printCount(r.id), 1);
}

TEST_F(ReceiptFixture, ReceiptsGoTwoToASheet) {
    QVector<Receipt> receipts;
    for (const char* code : {"A", "B", "C"})
        receipts << pay(QString::fromLatin1(code), 100000 + receipts.size() * 1000);
    const struct {
        int count;
        bool twoParts;
        int pages;
    } cases[] = {{2, false, 1}, {3, false, 2}, {1, true, 1}, {2, true, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << (c.twoParts ? " in two parts" : ""));
        const QString path = file(QStringLiteral("sheets-%1-%2.pdf").arg(c.count).arg(c.twoParts));
        const QString text = squeezed(exportReceipts(app->con(), receipts.mid(0, c.count), c.twoParts, path));
        EXPECT_EQ(pdfPages(path), c.pages);
        for (int i = 0; i < c.count; ++i) {
            EXPECT_TRUE(text.contains(QStringLiteral("Số: %1 ").arg(receipts[i].number)));
            EXPECT_TRUE(text.contains(QStringLiteral("Số tiền: %1 đồng")
                                          .arg(QLocale(QLocale::Vietnamese).toString(receipts[i].amount))));
            EXPECT_TRUE(text.contains(amountInWords(receipts[i].amount)));
        }
        // Each half of a sheet: the first receipt's page holds the second one too, not the third.
        if (!c.twoParts && c.count == 3) {
            const QString first = squeezed(pdfText(path, 1));
            EXPECT_TRUE(first.contains(QStringLiteral("Phụ huynh em A")));
            EXPECT_TRUE(first.contains(QStringLiteral("Phụ huynh em B")));
            EXPECT_FALSE(first.contains(QStringLiteral("Phụ huynh em C")));
        }
    }
}

TEST_F(ReceiptFixture, AReprintIsMarkedAsACopyAndACancelledReceiptAsCancelled) {
    const Receipt r = pay("A", 500000);
    const QString first = squeezed(exportReceipts(app->con(), {r}, true, file("first.pdf")));
    EXPECT_FALSE(first.contains("BẢN SAO"));
    // The receipt as the window holds it still says it was never printed: the job reads it again.
    const QString again = squeezed(exportReceipts(app->con(), {r}, true, file("again.pdf")));
    EXPECT_EQ(again.count("BẢN SAO"), 2) << again.toStdString();
    EXPECT_TRUE(again.contains("Số: 1 "));
    EXPECT_EQ(printCount(r.id), 2);

    // The same job printed twice: the second print is a copy too.
    const Receipt other = pay("B", 700000);
    const SheetJob job = receiptJob(app->con(), {other}, false);
    ASSERT_TRUE(exportJobPdf(job, file("job1.pdf")).isEmpty());
    ASSERT_TRUE(exportJobPdf(job, file("job2.pdf")).isEmpty());
    EXPECT_FALSE(pdfText(file("job1.pdf")).contains("BẢN SAO"));
    EXPECT_TRUE(pdfText(file("job2.pdf")).contains("BẢN SAO"));

    cancelReceipt(app->con(), other.id, QStringLiteral("Ghi nhầm số tiền"));
    // The window's list still holds it as it was: printing reads it again.
    exportReceipts(app->con(), {other}, false, file("cancelled.pdf"));
    // The stamp lies slanted across the receipt: read in the order it was drawn.
    const QString cancelled =
        squeezed(runTool("pdftotext", {"-raw", "-enc", "UTF-8", file("cancelled.pdf"), "-"}));
    EXPECT_TRUE(cancelled.contains("ĐÃ HỦY Lý do hủy: Ghi nhầm số tiền")) << cancelled.toStdString();
    EXPECT_TRUE(cancelled.contains("Số: 2 ")); // the number stays
    EXPECT_FALSE(
        squeezed(runTool("pdftotext", {"-raw", "-enc", "UTF-8", file("again.pdf"), "-"})).contains("ĐÃ HỦY"));
}

TEST_F(ReceiptFixture, TheFormLinesComeFromTheSettings) {
    ReceiptForm{QStringLiteral("C40-BB/2024"), QStringLiteral("(Ban hành theo quy định mới)")}.save();
    const QString text = squeezed(exportReceipts(app->con(), {pay("C", 1005)}, false, file("form.pdf")));
    EXPECT_TRUE(text.contains("Mẫu số: C40-BB/2024"));
    EXPECT_TRUE(text.contains("(Ban hành theo quy định mới)"));
    EXPECT_FALSE(text.contains("107/2017"));
    EXPECT_TRUE(text.contains("Một nghìn không trăm linh năm đồng"));
    // Emptied lines fall back to the form's own.
    ReceiptForm{}.save();
    EXPECT_EQ(ReceiptForm::load(), ReceiptForm::defaults());
}

// October's notices carry September: A paid part (300 000 of 500 000), B paid more (800 000 of 700 000)
// and missed 5 meal sessions (5 x 20 000 given back), C paid nothing.
TEST_F(ReceiptFixture, NoticesShowTheFiguresOfTheBalances) {
    pay("A", 300000);
    pay("B", 800000);
    app->exec(
        "update DS_THU t set t.SO_BUOI_NGHI = 5 where t.MSHS = 'B' and t.THANG = '09/2017' and t.ID_DSKT in "
        "(select d.ID from DSKT d where d.ID_DMKT = :m)",
        {{"m", meals}});
    const QVector<PaymentNotice> notices = loadPaymentNotices(app->con(), 2017, "10/2017", classId);
    const QVector<StudentBalance> balances = loadBalances(app->con(), 2017, "10/2017", classId);
    ASSERT_EQ(notices.size(), 3);
    ASSERT_EQ(balances.size(), 3);

    // What the notices hold is what the balances say, worked out by hand here too.
    const struct {
        const char* code;
        qint64 broughtForward, due, givenBack, toPay;
    } expected[] = {{"A", 200000, 500000, 0, 700000},
                    {"B", -100000, 700000, 100000, 500000},
                    {"C", 700000, 700000, 0, 1400000}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(expected[i].code);
        const StudentBalance& b = notices[i].balance;
        EXPECT_EQ(b.code, expected[i].code);
        EXPECT_EQ(b.broughtForward, balances[i].broughtForward);
        EXPECT_EQ(b.broughtForward, expected[i].broughtForward);
        EXPECT_EQ(b.due, expected[i].due);
        EXPECT_EQ(b.givenBack, expected[i].givenBack);
        EXPECT_EQ(b.toPay(), expected[i].toPay);
        EXPECT_EQ(b.toPay(), balances[i].toPay());
        qint64 lines = 0;
        for (const NoticeLine& l : notices[i].lines)
            lines += l.due();
        EXPECT_EQ(lines, b.due);
        EXPECT_EQ(notices[i].className, "Lá 1");
    }
    ASSERT_EQ(notices[0].lines.size(), 2);
    EXPECT_EQ(notices[0].lines[0].item, "Tiền ăn");
    EXPECT_TRUE(notices[0].lines[0].perSession);
    EXPECT_EQ(notices[0].lines[0].sessions, 20);
    EXPECT_EQ(notices[0].lines[0].amount, 400000);
    EXPECT_EQ(notices[0].lines[0].deduction, 200000);

    const QString path = file("notices.pdf");
    ASSERT_TRUE(exportJobPdf(noticeJob(app->con(), "10/2017", "Lá 1", notices), path).isEmpty());
    const int pages = pdfPages(path);
    EXPECT_GE(pages, 1);
    EXPECT_LT(pages, 3) << "several notices share a sheet";
    const QString text = squeezed(pdfText(path));
    EXPECT_EQ(text.count("GIẤY BÁO NỘP TIỀN"), 3);
    EXPECT_TRUE(text.contains("Tháng 10/2017"));
    EXPECT_TRUE(text.contains("Nguyễn Văn An"));
    // A's table: meals 20 sessions x 20 000 = 400 000 less 200 000 (50 %); tuition 300 000.
    EXPECT_TRUE(text.contains("Tiền ăn 20 20.000 400.000 200.000 200.000")) << text.toStdString();
    EXPECT_TRUE(text.contains("Học phí 300.000 300.000 300.000")); // no reduction on tuition
    for (const auto& e : expected) {
        SCOPED_TRACE(e.code);
        // Each notice's own page text, in order: its summary rows carry its figures.
        const QLocale vi(QLocale::Vietnamese);
        const QString summary =
            QStringLiteral("Cộng các khoản tháng này %1 Nợ tháng trước (số âm: tiền thừa) %2 Trả lại tiền ăn "
                           "tháng trước %3 Tổng số phải nộp %4")
                .arg(vi.toString(e.due), vi.toString(e.broughtForward), vi.toString(e.givenBack),
                     vi.toString(e.toPay));
        EXPECT_TRUE(text.contains(summary)) << summary.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Bằng chữ: ") + amountInWords(e.toPay)));
    }
}

// A deduction typed above a line's charge leaves nothing due on that line, on the notice as in the balance.
TEST_F(ReceiptFixture, ANoticeLineNeverFallsBelowNothing) {
    app->exec("update DS_THU t set t.GIAM_TRU = 450000, t.GIAM_TRU_NHAP = 'C' where t.MSHS = 'C' and "
              "t.THANG = '10/2017' and t.ID_DSKT in (select d.ID from DSKT d where d.ID_DMKT = :m)",
              {{"m", meals}});
    const QVector<PaymentNotice> notices = loadPaymentNotices(app->con(), 2017, "10/2017", classId);
    ASSERT_EQ(notices.size(), 3);
    const PaymentNotice& c = notices[2];
    ASSERT_EQ(c.balance.code, "C");
    ASSERT_EQ(c.lines.size(), 2);
    EXPECT_EQ(c.lines[0].amount, 400000);
    EXPECT_EQ(c.lines[0].due(), 0);
    EXPECT_EQ(c.lines[1].due(), 300000);
    EXPECT_EQ(c.balance.due, 300000);
}

// A class of nine, seven of whom have paid, with five items billed: a notice of a student who paid is two
// rows longer, taller than half a sheet. Each is taller than a third of a sheet, so what fits is two notices
// to a sheet, whatever their length: five sheets.
TEST_F(ReceiptFixture, NoticesOfStudentsWhoPaidShareTheirSheets) {
    TestData data(app->con());
    data.inMonth("09/2017");
    const std::pair<const char*, const char*> items[] = {
        {"03", "Vệ sinh"}, {"04", "Nước uống"}, {"05", "Năng khiếu"}};
    for (const auto& [code, name] : items) {
        data.add(TestData::FeeItem{.maKt = code, .tenKt = QString::fromUtf8(name)});
        data.add(TestData::MonthFeeItem{.soTien = 20000});
    }
    const QStringList more{"D", "E", "G", "H", "I", "K"};
    for (const QString& code : more)
        data.add(TestData::Student{.schoolClass = classId, .hoTen = "Học sinh " + code, .mshs = code});
    CollectionPrep(app->con(), 2017, "09/2017").runAll();
    pay("A", 560000);
    for (const QString& code : QStringList{"B", "D", "E", "G", "H", "I"})
        pay(code, 760000);
    const QVector<PaymentNotice> notices = loadPaymentNotices(app->con(), 2017, "09/2017", classId);
    ASSERT_EQ(notices.size(), 9);
    const QString path = file("notices-9.pdf");
    ASSERT_TRUE(exportJobPdf(noticeJob(app->con(), "09/2017", "Lá 1", notices), path).isEmpty());
    const int pages = pdfPages(path);
    EXPECT_EQ(pages, 5);
    int seen = 0;
    for (int page = 1; page <= pages; ++page) {
        SCOPED_TRACE(page);
        const int onPage = int(squeezed(pdfText(path, page)).count("GIẤY BÁO NỘP TIỀN"));
        if (page < pages) {
            EXPECT_GE(onPage, 2);
        }
        seen += onPage;
    }
    EXPECT_EQ(seen, 9);
    // Each student's notice is there once, with what is left to pay.
    const QString text = squeezed(pdfText(path));
    for (const PaymentNotice& n : notices)
        EXPECT_EQ(text.count("Kính gửi phụ huynh em: " + n.balance.name + " "), 1)
            << n.balance.name.toStdString();
    EXPECT_EQ(text.count("Còn phải nộp 0"), 7);
}
