// Money by bank transfer: the payment notices of a school of 2,000 with a QR each to PDF (beside the same
// notices without an account, i.e. without QRs), and a bank statement of 2,000 lines read from .xlsx and
// .csv.
//   bench_bank_transfers [--sample <folder>]   (--sample also leaves the notices' PDF and the statements
//   there)
#include "BenchSupport.h"
#include "core/bank/StatementFile.h"
#include "ui/receipts/PaymentNoticeSheets.h"
#include "ui/receipts/PrintOutput.h"

#include <QApplication>
#include <QFile>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <cstdio>
#include <vector>

#include <xlsxwriter.h>

namespace {
using bench::median;
// Each figure is the median of kRuns timings.
constexpr int kStudents = 2000;
constexpr int kLines = 2000;
constexpr int kRuns = 5;

// With withAccount the identity carries a bank BIN, an account number and a holder; without them
// the notices are the no-QR variant.
NoticeSheets school(bool withAccount) {
    NoticeSheets s;
    s.identity.schoolName = QStringLiteral("Trường Tiểu học Kim Đồng");
    s.identity.placeName = QStringLiteral("TP. Hồ Chí Minh");
    if (withAccount) {
        s.identity.bankBin = QStringLiteral("970436");
        s.identity.accountNumber = QStringLiteral("0071001234567");
        s.identity.accountHolder = QStringLiteral("TRUONG TIEU HOC KIM DONG");
    }
    s.month = QStringLiteral("10/2026");
    s.date = QDate(2026, 10, 1);
    for (int i = 0; i < kStudents; ++i) {
        PaymentNotice n;
        // Codes run from HS00001 to HS02000.
        n.balance.code = QStringLiteral("HS%1").arg(i + 1, 5, 10, QLatin1Char('0'));
        n.balance.name = QStringLiteral("Nguyễn Văn Học Sinh %1").arg(i + 1);
        // The amount due steps through 50 values: i = 123 gives 1,250,000 + 1,000 × 23 =
        // 1,273,000.
        n.balance.due = 1250000 + 1000 * (i % 50);
        // Every seventh student (i = 0, 7, 14, …) brings 300,000 forward.
        n.balance.broughtForward = (i % 7 == 0) ? 300000 : 0;
        n.balance.paid = (i % 10 == 0) ? n.balance.toPay() : 0; // some have nothing left: no QR
        // i / 400 picks the first figure (1 to 5) and (i / 40) % 10 the second (1 to 10), so 40
        // students share a class name. i = 1234 gives 1 + 3 = 4 and 1 + 30 % 10 = 1, which makes
        // "4A1".
        n.className = QStringLiteral("%1A%2").arg(1 + i / 400).arg(1 + (i / 40) % 10);
        n.lines = {
            {QStringLiteral("Tiền ăn"), true, 20, 30000, 600000, 0},
            {QStringLiteral("Học phí"), false, 0, 500000, 500000, 0},
            {QStringLiteral("Bán trú"), false, 0, 150000 + 1000 * (i % 50), 150000 + 1000 * (i % 50), 0}};
        s.notices << n;
    }
    return s;
}

// The writer is built and destroyed inside the timed lambda, so opening and finishing the file are
// counted with the painting.
double noticesToPdf(const NoticeSheets& sheets, const QString& path) {
    return bench::seconds([&] {
        QPdfWriter pdf(path);
        pdf.setPageLayout(sheetPageLayout());
        // A failed print is only reported; its time is still returned.
        if (!printPaymentNotices(sheets, &pdf))
            std::fprintf(stderr, "notices not printed\n");
    });
}

// A statement as a bank gives it: a title, the captions on row 8, dates as text, debit and credit apart.
void writeXlsx(const QString& path) {
    // libxlsxwriter counts rows and columns from zero, so row index 7 is the eighth row, where the
    // captions go.
    lxw_workbook* wb = workbook_new(path.toUtf8().constData());
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    worksheet_write_string(ws, 0, 0, "SAO KÊ TÀI KHOẢN / STATEMENT OF ACCOUNT", nullptr);
    worksheet_write_string(ws, 2, 0, "Số tài khoản: 0071001234567", nullptr);
    const char* captions[] = {"Ngày giao dịch", "Số tham chiếu", "Số tiền ghi nợ",
                              "Số tiền ghi có", "Số dư",         "Nội dung chi tiết"};
    for (int c = 0; c < 6; ++c)
        worksheet_write_string(ws, 7, lxw_col_t(c), captions[c], nullptr);
    for (int i = 0; i < kLines; ++i) {
        const lxw_row_t r = lxw_row_t(8 + i);
        // Dates are written as text; the day cycles from 01 to 28.
        const QByteArray date =
            QStringLiteral("%1/10/2026").arg(1 + i % 28, 2, 10, QLatin1Char('0')).toUtf8();
        const QByteArray memo =
            QStringLiteral("MBVCB.%1.HP HS%2 T1026.CT tu 0123456789 NGUYEN VAN A toi 0071001234567")
                .arg(4525077405LL + i)
                .arg(i + 1, 5, 10, QLatin1Char('0'))
                .toUtf8();
        worksheet_write_string(ws, r, 0, date.constData(), nullptr);
        // The reference is written as a string of digits, not as a number.
        worksheet_write_string(ws, r, 1, QByteArray::number(5243000 + i).constData(), nullptr);
        // Every twentieth line (i = 19, 39, …) is a debit in column 2 and the rest are credits in
        // column 3. That gives 100 debits and 1,900 credits, with the balance column left empty.
        if (i % 20 == 19)
            worksheet_write_number(ws, r, 2, 500000, nullptr);
        else
            worksheet_write_number(ws, r, 3, 1250000 + 1000 * (i % 50), nullptr);
        worksheet_write_string(ws, r, 5, memo.constData(), nullptr);
    }
    // libxlsxwriter writes the file only on workbook_close, so write errors show up here.
    if (workbook_close(wb) != LXW_NO_ERROR)
        std::fprintf(stderr, "workbook not written\n");
}

// The CSV has a UTF-8 byte order mark, ';' between fields and CRLF line ends. Amounts use ',' for
// thousands and '.' for decimals, and the same 1-in-20 debit split as the .xlsx.
void writeCsv(const QString& path) {
    QFile f(path);
    // If the file cannot be opened the function returns silently, and the reading below works on
    // whatever is at the path.
    if (!f.open(QIODevice::WriteOnly))
        return;
    f.write("\xEF\xBB\xBFNgày giao dịch;Số bút toán;Phát sinh nợ;Phát sinh có;Nội dung\r\n");
    for (int i = 0; i < kLines; ++i)
        f.write(QStringLiteral("%1/10/2026;FT%2;%3;%4;HP HS%5 T1026 Nguyễn Thị Ánh chuyển tiền\r\n")
                    .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                    .arg(26279000 + i)
                    .arg(i % 20 == 19 ? QStringLiteral("500,000.00") : QString())
                    .arg(i % 20 == 19 ? QString() : QStringLiteral("1,250,000.00"))
                    .arg(i + 1, 5, 10, QLatin1Char('0'))
                    .toUtf8());
}

// The file is read kRuns times; lines keeps the count from the last read.
double readMedian(const QString& path, size_t& lines) {
    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run)
        times.push_back(bench::seconds([&] { lines = bank::readStatementFile(path).lines.size(); }));
    return median(times);
}
} // namespace

int main(int argc, char** argv) {
    // The offscreen platform is used unless one is already set, so the widgets' printing runs
    // without a display.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QString sample;
    // The argument after --sample names the folder; if the option is given twice, the last one
    // wins.
    for (int i = 1; i + 1 < argc; ++i)
        if (QString::fromLocal8Bit(argv[i]) == QStringLiteral("--sample"))
            sample = QString::fromLocal8Bit(argv[i + 1]);
    QTemporaryDir tmp;
    // Files in the temporary folder are removed at exit; a sample folder keeps them.
    const QString out = sample.isEmpty() ? tmp.path() : sample;
    bench::printLoad("at start");

    // Both sets of notices are built once, outside the timing.
    const NoticeSheets withQr = school(true), without = school(false);
    std::vector<double> qr, plain;
    // The two kinds alternate so that the machine's load falls on both alike. Each run overwrites
    // the same file, so the sizes printed are those of the last run.
    for (int run = 0; run < kRuns; ++run) {
        qr.push_back(noticesToPdf(withQr, out + QStringLiteral("/notices-qr.pdf")));
        plain.push_back(noticesToPdf(without, out + QStringLiteral("/notices-plain.pdf")));
    }
    std::printf("Payment notices of %d students to PDF, median of %d:\n", kStudents, kRuns);
    std::printf("  %-34s %8.3f s  (%.1f MB)\n", "with a transfer QR each", median(qr),
                double(QFile(out + QStringLiteral("/notices-qr.pdf")).size()) / 1e6);
    std::printf("  %-34s %8.3f s  (%.1f MB)\n", "without an account (no QR)", median(plain),
                double(QFile(out + QStringLiteral("/notices-plain.pdf")).size()) / 1e6);

    const QString xlsx = out + QStringLiteral("/statement-2000.xlsx"),
                  csv = out + QStringLiteral("/statement-2000.csv");
    writeXlsx(xlsx);
    writeCsv(csv);
    size_t xlsxLines = 0, csvLines = 0;
    // Both statement files are written once, before any read is timed.
    const double xlsxTime = readMedian(xlsx, xlsxLines), csvTime = readMedian(csv, csvLines);
    std::printf("A statement of %d lines read (matching not included), median of %d:\n", kLines, kRuns);
    std::printf("  %-34s %8.3f s  (%zu credit lines)\n", ".xlsx", xlsxTime, xlsxLines);
    std::printf("  %-34s %8.3f s  (%zu credit lines)\n", ".csv (UTF-8)", csvTime, csvLines);
    bench::printLoad("at end");
    return 0;
}
