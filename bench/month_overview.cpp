// The month at a glance on the large school: 2,000 students in 50 classes (5 grades), 15 items, nine school
// years of months prepared and paid, the newest year's last month in progress (three students in five have
// paid) and the month after it not started. Times the main window's start-up with the overview, and the
// overview's refresh after a window closes; medians of a few runs, with the school's balances (loadBalances)
// and the overview's own reading apart.
//   bench_month_overview [--years N] [--runs N]   (default 9 years, 3 runs; the database is built once and
//   kept under the temporary folder, named by the schema and builder versions)
#include "BenchSupport.h"
#include "PaidSchool.h"
#include "core/AppContext.h"
#include "core/Connection.h"
#include "core/SchemaUpgrade.h"
#include "core/overview/MonthOverview.h"
#include "core/payments/Balances.h"
#include "core/payments/Receipts.h"
#include "ui/main/MainWindow.h"
#include "ui/overview/MonthOverviewPanel.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {
using bench::median;
using bench::seconds;
using namespace paidschool;

// Change when what the builder writes changes: a cached database of another version is built again.
const QString kBuilderVersion = QStringLiteral("b1");

// The cached database of `years` school years; built when missing.
QString cachedDatabase(int years) {
    return bench::cachedDatabase(
        QStringLiteral("overview"), kBuilderVersion, years, [years](Connection& con) {
            for (int y = 0; y < years; ++y)
                addSchoolYear(con, kFirstYear + y, y == years - 1 ? kMonthsPerYear - 1 : kMonthsPerYear);
        });
}

int argument(int argc, char** argv, const char* name, int fallback) {
    for (int i = 1; i + 1 < argc; ++i)
        if (QString::fromLatin1(argv[i]) == QLatin1String(name))
            return std::max(1, QString::fromLatin1(argv[i + 1]).toInt());
    return fallback;
}
} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int years = argument(argc, argv, "--years", 9);
    const int runs = argument(argc, argv, "--runs", 3);
    const QString file = cachedDatabase(years);

    Connection con;
    con.setDatabase(file);
    con.open();
    std::vector<double> startUp, refresh, balances, ownReading, sheetCheck, afterPayment, afterLines;
    overview::MonthOverview shown;
    for (int run = 0; run < runs; ++run) {
        AppContext context(con);
        std::unique_ptr<MainWindow> w;
        startUp.push_back(seconds([&] {
            w = std::make_unique<MainWindow>(context);
            w->show();
            QApplication::processEvents();
        }));
        refresh.push_back(seconds([&] {
            w->overview()->refresh();
            QApplication::processEvents();
        }));
        shown = w->overview()->shown();
        // A payment taken meanwhile (the payments window closing), then a line changed (the collection
        // sheet).
        const qint64 someone =
            con.scalar(QStringLiteral("select min(ID) from DSHS where THANG = :t"), {{"t", shown.thang}})
                .toLongLong();
        collectPayments(con, shown.nam,
                        {{.studentRowId = someone,
                          .amount = 1000,
                          .date = QDate(shown.thang.mid(3).toInt(), shown.thang.left(2).toInt(), 25),
                          .payer = QStringLiteral("Phụ huynh"),
                          .content = QStringLiteral("Nộp tiền")}});
        afterPayment.push_back(seconds([&] {
            w->overview()->refresh();
            QApplication::processEvents();
        }));
        con.execute(
            QStringLiteral("update DS_THU set SO_BUOI_NGHI = SO_BUOI_NGHI where ID = (select min(ID) from "
                           "DS_THU where THANG = :t)"),
            {{"t", shown.thang}});
        afterLines.push_back(seconds([&] {
            w->overview()->refresh();
            QApplication::processEvents();
        }));
        QVector<StudentBalance> school;
        balances.push_back(seconds([&] {
            school = loadBalances(con, shown.nam, shown.thang, 0, BalanceItems::Left, MonthFigures::Summed);
        }));
        ownReading.push_back(
            seconds([&] { overview::loadMonthOverview(con, shown.nam, shown.thang, school); }));
        sheetCheck.push_back(
            seconds([&] { overview::collectionSheetOutOfDate(con, shown.nam, shown.thang); }));
    }
    if (shown.school.students != kStudents) {
        std::fprintf(stderr, "the overview shows %d students of %s\n", shown.school.students,
                     qPrintable(shown.thang));
        return 1;
    }
    std::printf("month at a glance, %d school years stored, month %s (%d%% collected, %d steps left):\n",
                years, qPrintable(shown.thang), shown.school.percentCollected(), int(shown.steps.size()));
    std::printf("  start-up (main window with the overview)    %.3f s\n", median(startUp));
    std::printf("  refresh after a window closes               %.3f s\n", median(refresh));
    std::printf("  refresh after a payment was taken           %.3f s\n", median(afterPayment));
    std::printf("  refresh after a line of the month changed   %.3f s\n", median(afterLines));
    std::printf("  the school's balances (loadBalances)        %.3f s\n", median(balances));
    std::printf("  the overview's own reading, balances aside  %.3f s\n", median(ownReading));
    std::printf("    of which the collection sheet's check     %.3f s\n", median(sheetCheck));
    con.close();
    return 0;
}
