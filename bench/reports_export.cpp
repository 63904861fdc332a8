// Printing the reports of a large school: the whole school's class lists to PDF and to Excel, the
// statistics, the preview of one class, the program's peak memory while it exports, and the class list
// and the statistics again once payments are recorded.
//   bench_reports_export [--sample <folder>]   (--sample also leaves one class's list, the
//   statistics and the fee items there as PDF, and the first two again with payments)
#include "BenchSupport.h"
#include "core/Clock.h"
#include "core/Connection.h"
#include "core/collection/CollectionPrep.h"
#include "core/payments/Balances.h"
#include "core/payments/Receipts.h"
#include "core/payments/ReportPayments.h"
#include "core/reports/ReportData.h"
#include "core/school/SchoolIdentity.h"
#include "ui/reports/ReportDocuments.h"
#include "ui/reports/ReportExport.h"
#include "ui/reports/ReportRenderer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <sys/resource.h>

namespace {
using bench::median;
constexpr int kYear = 2017;
const QString kMonth = QStringLiteral("09/2017");
const int kStudents = bench::sized(2000, 40);
constexpr int kGrades = 5;
const int kClassesPerGrade = bench::sized(10, 2);

const char* const kFamily[] = {"Nguyễn", "Trần", "Lê",  "Phạm", "Hoàng", "Huỳnh", "Phan",  "Vũ",
                               "Võ",     "Đặng", "Bùi", "Đỗ",   "Hồ",    "Ngô",   "Dương", "Lý"};
const char* const kMiddle[] = {"Văn", "Thị", "Minh", "Ngọc", "Đức", "Thanh", "Hoàng", "Gia", "Bảo", "Khánh"};
const char* const kGiven[] = {"An",   "Bình", "Chi",   "Dũng", "Giang", "Hà",  "Hải",  "Hạnh", "Hùng",
                              "Khoa", "Lan",  "Linh",  "Long", "Mai",   "Nam", "Ngân", "Phúc", "Quân",
                              "Thảo", "Trâm", "Trung", "Tuấn", "Uyên",  "Vy",  "Yến"};
struct Item {
    const char* name;
    const char* shortName;
    bool perSession;
    bool reduction;
    qint64 rate;
};
const Item kItems[] = {
    {"Tiền ăn bán trú", "Ăn", true, true, 25000},
    {"Tiền ăn sáng", "Ăn sáng", true, false, 12000},
    {"Học phí", "Học phí", false, true, 300000},
    {"Tiền bán trú", "Bán trú", false, true, 150000},
    {"Học thêm buổi chiều", "Học thêm", true, true, 15000},
    {"Vệ sinh", "Vệ sinh", false, false, 30000},
    {"Nước uống", "Nước", false, false, 15000},
    {"Điện, máy lạnh", "Điện", false, false, 50000},
    {"Năng khiếu", "N.khiếu", false, true, 120000},
    {"Tiếng Anh", "T.Anh", false, true, 200000},
    {"Tin học", "Tin học", false, true, 100000},
    {"Kỹ năng sống", "Kỹ năng", false, false, 80000},
    {"Đồ dùng học tập", "Đồ dùng", false, false, 60000},
    {"Bảo hiểm", "BHYT", false, false, 70000},
    {"Quỹ lớp", "Quỹ lớp", false, false, 20000},
};

// 5 grades of 10 classes, 15 billed items (3 per session), 2,000 students; every fifth has a reduction.
void fillSchool(Connection& con) {
    Transaction tr(con);
    con.execute(
        QStringLiteral("insert into NAM_HOC (NAM, NAM2, THANG1, THANG2) values (2017, 2018, '09', '05')"));
    con.execute(QStringLiteral("insert into THANG (ID, NAM, STT, THANG) values (1, 2017, 1, '09/2017')"));
    QVector<qint64> classes;
    for (int g = 1; g <= kGrades; ++g) {
        const qint64 grade = con.drawIds();
        con.execute(QStringLiteral("insert into KHOI_LOP (ID, STT, KHOI) values (:id, :stt, :khoi)"),
                    {{"id", grade}, {"stt", g}, {"khoi", QString::number(g)}});
        for (int c = 0; c < kClassesPerGrade; ++c) {
            classes.append(con.drawIds());
            con.execute(QStringLiteral(
                            "insert into LOP_HOC (ID, NAM, ID_KHOI_LOP, LOP) values (:id, 2017, :g, :lop)"),
                        {{"id", classes.last()},
                         {"g", grade},
                         {"lop", QStringLiteral("%1%2").arg(g).arg(QChar('A' + c))}});
        }
    }
    int k = 0;
    for (const Item& item : kItems) {
        const qint64 dmkt = con.drawIds();
        con.execute(QStringLiteral("insert into DMKT (ID, NAM, MA_KT, TEN_KT, SO_BUOI, VIET_TAT, MIEN_GIAM) "
                                   "values (:id, 2017, :ma, :ten, :sb, :vt, :mg)"),
                    {{"id", dmkt},
                     {"ma", QStringLiteral("%1").arg(++k, 2, 10, QChar('0'))},
                     {"ten", QString::fromUtf8(item.name)},
                     {"sb", item.perSession ? "C" : "K"},
                     {"vt", QString::fromUtf8(item.shortName)},
                     {"mg", item.reduction ? "C" : "K"}});
        con.execute(QStringLiteral("insert into DSKT (ID, ID_DMKT, NAM, THANG, DANH_DAU, SO_BUOI, SO_TIEN) "
                                   "values (:id, :dmkt, 2017, '09/2017', 'C', :sb, :st)"),
                    {{"id", con.drawIds()},
                     {"dmkt", dmkt},
                     {"sb", item.perSession ? QVariant(21) : QVariant()},
                     {"st", item.rate}});
    }
    PreparedStatement student(con,
                              QStringLiteral("insert into DSHS (ID, ID_LOP, THANG, HO_TEN, MSHS, MIEN_GIAM, "
                                             "THOI_HOC) values (:id, :lop, '09/2017', :ten, :ma, :mg, 'K')"));
    const qint64 first = con.drawIds(kStudents);
    for (int s = 0; s < kStudents; ++s) {
        const QString name =
            QStringLiteral("%1 %2 %3")
                .arg(QString::fromUtf8(kFamily[s % 16]), QString::fromUtf8(kMiddle[(s / 16) % 10]),
                     QString::fromUtf8(kGiven[(s / 7) % 25]));
        student.setParam("id", first + s);
        student.setParam("lop", classes[s % classes.size()]);
        student.setParam("ten", name);
        student.setParam("ma", QStringLiteral("HS%1").arg(s, 5, 10, QChar('0')));
        student.setParam("mg", s % 5 == 0 ? 50 : 0);
        student.execute();
    }
    student.free();
    tr.commit();
    CollectionPrep(con, kYear, kMonth).runAll();
    // A few students do not pay some items.
    con.execute(QStringLiteral("update DS_THU set DANH_DAU = 'K' where mod(ID, 13) = 0"));

    SchoolIdentity id;
    id.superiorBody = QStringLiteral("Phòng GD&ĐT Quận 3");
    id.schoolName = QStringLiteral("Trường Tiểu học Hoa Sen");
    id.placeName = QStringLiteral("TP. Hồ Chí Minh");
    id.principal = QStringLiteral("Nguyễn Thị Thu Hà");
    id.accountant = QStringLiteral("Trần Văn Minh");
    id.save(con);
}

double medianSeconds(int runs, const std::function<void()>& fn) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        fn();
        times.push_back(double(t.nsecsElapsed()) / 1e9);
    }
    return median(times);
}

long peakMiB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

void require(const QString& error) {
    if (!error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        std::exit(1);
    }
}
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QString sampleFolder;
    for (int i = 1; i + 1 < argc; ++i)
        if (QString::fromLatin1(argv[i]) == QLatin1String("--sample"))
            sampleFolder = QString::fromLocal8Bit(argv[i + 1]);
    Clock::setToday(QDate(2017, 10, 5));

    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/DATA/TAVO.FDB");
    Connection::createDatabase(path);
    Connection con;
    con.setDatabase(path);
    QElapsedTimer fill;
    fill.start();
    fillSchool(con);
    std::printf("School: %d students in %d classes, %zu billed items (filled in %.1f s)\n", kStudents,
                kGrades * kClassesPerGrade, std::size(kItems), double(fill.elapsed()) / 1000);

    const ReportPeriod period = reportPeriod(con, kYear, kMonth);
    const SchoolIdentity identity = SchoolIdentity::load(con);
    const QDate today = Clock::today();
    const long startMiB = peakMiB();
    const int runs = bench::sized(3, 1);

    int pages = 0; // of the preview
    const double pdf = medianSeconds(runs, [&] {
        const ReportDocument doc =
            classCollectionDocument(loadClassCollection(con, period, {}), identity, today);
        require(exportPdf(doc, dir.filePath(QStringLiteral("school.pdf"))));
    });
    const double xlsx = medianSeconds(runs, [&] {
        const ReportDocument doc =
            classCollectionDocument(loadClassCollection(con, period, {}), identity, today);
        require(exportExcel(doc, dir.filePath(QStringLiteral("school.xlsx"))));
    });
    const long exportPeakMiB = peakMiB();
    const double stats = medianSeconds(runs, [&] {
        const ReportDocument doc = feeStatisticsDocument(loadFeeStatistics(con, period), identity, today);
        require(exportPdf(doc, dir.filePath(QStringLiteral("stats.pdf"))));
    });
    const double statsExcel = medianSeconds(runs, [&] {
        const ReportDocument doc = feeStatisticsDocument(loadFeeStatistics(con, period), identity, today);
        require(exportExcel(doc, dir.filePath(QStringLiteral("stats.xlsx"))));
    });

    const qint64 firstClass = classesOfYear(con, kYear).first().id;
    const double preview = medianSeconds(runs, [&] {
        const ReportDocument doc = classCollectionDocument(
            loadClassCollection(con, period, {ScopeKind::Class, firstClass}), identity, today);
        QPrinter printer(QPrinter::HighResolution);
        printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), doc.orientation, QMarginsF(15, 10, 10, 8),
                                          QPageLayout::Millimeter));
        QPrintPreviewWidget widget(&printer);
        QObject::connect(&widget, &QPrintPreviewWidget::paintRequested,
                         [&doc](QPrinter* target) { ReportRenderer::print(doc, target); });
        widget.updatePreview(); // lays out and paints the pages the preview shows
        pages = widget.pageCount();
    });
    if (!sampleFolder.isEmpty()) {
        const ReportDocument doc = classCollectionDocument(
            loadClassCollection(con, period, {ScopeKind::Class, firstClass}), identity, today);
        require(exportPdf(doc, sampleFolder + QStringLiteral("/class-list.pdf")));
        require(exportPdf(feeStatisticsDocument(loadFeeStatistics(con, period), identity, today),
                          sampleFolder + QStringLiteral("/statistics.pdf")));
        require(exportPdf(feeItemListDocument(loadFeeItemList(con, period), identity, today),
                          sampleFolder + QStringLiteral("/fee-items.pdf")));
    }

    // Once payments are recorded the reports carry the balances: two students in three pay something.
    QVector<NewPayment> payments;
    const QueryResult students = con.query(QStringLiteral("select ID from DSHS order by ID"));
    for (int i = 0; i < students.rows.size(); ++i)
        if (i % 3 != 2)
            payments.append({.studentRowId = students.rows[i][0].toLongLong(),
                             .amount = 500000 + 250000 * (i % 4),
                             .date = QDate(2017, 9, 15),
                             .payer = QStringLiteral("Phụ huynh")});
    collectPayments(con, kYear, payments);
    const double pdfPaid = medianSeconds(runs, [&] {
        ClassCollectionReport report = loadClassCollection(con, period, {});
        addPayments(con, report);
        require(exportPdf(classCollectionDocument(report, identity, today),
                          dir.filePath(QStringLiteral("school-paid.pdf"))));
    });
    if (!sampleFolder.isEmpty()) {
        ClassCollectionReport list = loadClassCollection(con, period, {ScopeKind::Class, firstClass});
        addPayments(con, list);
        require(exportPdf(classCollectionDocument(list, identity, today),
                          sampleFolder + QStringLiteral("/class-list-paid.pdf")));
        FeeStatisticsReport statistics = loadFeeStatistics(con, period);
        addPayments(con, statistics);
        require(exportPdf(feeStatisticsDocument(statistics, identity, today),
                          sampleFolder + QStringLiteral("/statistics-paid.pdf")));
    }
    const double balancesOnly = medianSeconds(runs, [&] { loadBalances(con, kYear, kMonth, 0); });
    const double statsPaid = medianSeconds(runs, [&] {
        FeeStatisticsReport report = loadFeeStatistics(con, period);
        addPayments(con, report);
        require(exportPdf(feeStatisticsDocument(report, identity, today),
                          dir.filePath(QStringLiteral("stats-paid.pdf"))));
    });

    QFile pdfFile(dir.filePath(QStringLiteral("school.pdf")));
    QFile xlsxFile(dir.filePath(QStringLiteral("school.xlsx")));
    std::printf("Whole-school class list to PDF:   %6.2f s (target < 3 s), %lld KiB\n", pdf,
                pdfFile.size() / 1024);
    std::printf("Whole-school class list to Excel: %6.2f s (target < 1 s), %lld KiB\n", xlsx,
                xlsxFile.size() / 1024);
    std::printf("Statistics to PDF:                %6.2f s (target < 1 s)\n", stats);
    std::printf("Statistics to Excel:              %6.2f s\n", statsExcel);
    std::printf("Preview of one class (%d page):   %6.2f s (target < 0.5 s)\n", pages, preview);
    std::printf("With %d receipts: class list to PDF %6.2f s, statistics to PDF %6.2f s (target < 1 s)\n",
                int(payments.size()), pdfPaid, statsPaid);
    std::printf("  of which the school's balances (loadBalances): %.2f s\n", balancesOnly);
    std::printf("Peak memory: %ld MiB before the exports, %ld MiB after the whole school's PDF and Excel "
                "(target < 300 MB)\n",
                startMiB, exportPeakMiB);
    std::printf("Medians of %d runs.\n", runs);
    return 0;
}
