// The month figures on the large school (2,000 students in 50 classes, 15 items, every month prepared and
// paid), with one school year stored and with nine, side by side; medians of a few runs:
//   - start-up to the main window with its overview, after one line of the first month was corrected;
//   - the payments window of that student's class, after the same correction;
//   - the month at a glance, after a window changed a line of the month;
//   - every figure of a database without any worked out (as the background does), beside one grouped
//     query over all the lines, and the main window meanwhile.
//   bench_month_figures [--runs N]   (default 3; the databases are built once and kept under the temporary
//   folder, and copied before each measurement, which writes)
#include "BenchSupport.h"
#include "PaidSchool.h"
#include "core/AppContext.h"
#include "core/Connection.h"
#include "core/payments/Balances.h"
#include "core/payments/MonthFiguresWorker.h"
#include "ui/main/MainWindow.h"
#include "ui/monthly/payments/PaymentsDialog.h"
#include "ui/overview/MonthOverviewPanel.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <map>
#include <vector>

namespace {
using bench::median;
using bench::seconds;
using namespace paidschool;

const QString kBuilderVersion = QStringLiteral("b1");

QString cachedDatabase(int years) {
    return bench::cachedDatabase(
        QStringLiteral("overview"), kBuilderVersion, years, [years](Connection& con) {
            for (int y = 0; y < years; ++y)
                addSchoolYear(con, kFirstYear + y, y == years - 1 ? kMonthsPerYear - 1 : kMonthsPerYear);
        });
}

[[noreturn]] void fail(const QString& what) {
    std::fprintf(stderr, "%s\n", qPrintable(what));
    std::exit(1);
}

// A copy of the cached file, its figures all worked out, in a folder that goes with it.
struct Copy {
    QTemporaryDir dir;
    QString file;
    explicit Copy(const QString& from) : file(dir.path() + QStringLiteral("/TAVO.FDB")) {
        if (!QFile::copy(from, file))
            fail(QStringLiteral("cannot copy %1").arg(from));
    }
};

void sumEverything(Connection& con) {
    while (sumFiguresStep(con)) {
    }
}

// The main window made and shown with its overview, as at start-up; kept with its context.
struct Shown {
    std::unique_ptr<AppContext> context;
    std::unique_ptr<MainWindow> window;
    void reset() {
        window.reset();
        context.reset();
    }
};
double startUp(Connection& con, int nam, const QString& thang, Shown& shown) {
    shown.reset();
    return seconds([&] {
        shown.context = std::make_unique<AppContext>(con);
        shown.context->setSchoolYear(nam);
        shown.context->setMonth(thang);
        shown.window = std::make_unique<MainWindow>(*shown.context);
        shown.window->show();
        if (!QTest::qWaitForWindowExposed(shown.window.get()))
            fail(QStringLiteral("the main window was not shown"));
    });
}

using Results = std::map<int, double>; // by row
enum Row { StartUp, Payments, Overview, AllFigures, OneQuery, StartUpMeanwhile, RowCount };
const char* const kRowNames[] = {
    "start-up after a first-month correction", "payments window of that class, same",
    "month at a glance after a line changed",  "all figures worked out (background)",
    "  one grouped query over all the lines",  "  main window meanwhile"};

Results measure(const QString& cached, int years, int runs) {
    const int nam = kFirstYear + years - 1;
    const QString last = monthOf(nam, kMonthsPerYear - 2);
    const QString first = monthOf(kFirstYear, 0);
    std::map<int, std::vector<double>> times;
    for (int run = 0; run < runs; ++run) {
        Copy copy(cached);
        Connection con;
        con.setDatabase(copy.file);
        con.open();
        sumEverything(con);

        // A student of the class the payments window opens on, corrected in the first month stored.
        const QString code =
            con.scalar(QStringLiteral("select first 1 s.MSHS from DSHS s join LOP_HOC l on l.ID = "
                                      "s.ID_LOP join KHOI_LOP k on k.ID = l.ID_KHOI_LOP where "
                                      "s.THANG = :t order by k.STT, l.LOP, s.MSHS"),
                       {{"t", last}})
                .toString();
        con.execute(
            QStringLiteral("update DS_THU set GIAM_TRU = coalesce(GIAM_TRU, 0) + 1000 where ID = (select "
                           "min(ID) from DS_THU where MSHS = :c and THANG = :t)"),
            {{"c", code}, {"t", first}});
        Shown w;
        times[StartUp].push_back(startUp(con, nam, last, w));
        const int students = w.window->overview()->shown().school.students;
        if (students != kStudents)
            fail(QStringLiteral("the overview shows %1 students").arg(students));
        w.reset();

        con.execute(
            QStringLiteral("update DS_THU set GIAM_TRU = coalesce(GIAM_TRU, 0) + 1000 where ID = (select "
                           "min(ID) from DS_THU where MSHS = :c and THANG = :t)"),
            {{"c", code}, {"t", first}});
        {
            AppContext context(con);
            context.setSchoolYear(nam);
            context.setMonth(last);
            std::unique_ptr<PaymentsDialog> p;
            times[Payments].push_back(seconds([&] {
                p = std::make_unique<PaymentsDialog>(context);
                p->show();
                QApplication::processEvents();
            }));
            bool found = false;
            for (const StudentBalance& b : p->balances())
                found = found || b.code == code;
            if (!found)
                fail(QStringLiteral("the payments window does not show %1").arg(code));
        }

        startUp(con, nam, last, w);
        con.execute(
            QStringLiteral("update DS_THU set SO_BUOI_NGHI = coalesce(SO_BUOI_NGHI, 0) + 1 where ID = "
                           "(select min(ID) from DS_THU where THANG = :t and SO_BUOI is not null)"),
            {{"t", last}});
        times[Overview].push_back(seconds([&] {
            w.window->overview()->refresh();
            QApplication::processEvents();
        }));
        w.reset();

        // No figures at all, as after an upgrade or an import: the main window first, the figures behind it.
        con.execute(QStringLiteral("delete from TONG_THANG"));
        con.execute(QStringLiteral("delete from TONG_THANG_DA_TINH"));
        con.execute(QStringLiteral("delete from TONG_THANG_CU"));
        times[StartUpMeanwhile].push_back(startUp(con, nam, last, w));
        w.window->overview()->figuresWorker()->stop();
        w.reset();
        con.execute(QStringLiteral("delete from TONG_THANG"));
        con.execute(QStringLiteral("delete from TONG_THANG_DA_TINH"));
        times[AllFigures].push_back(seconds([&] { sumEverything(con); }));
        times[OneQuery].push_back(seconds([&] {
            con.query(QStringLiteral(
                "select s.MSHS, s.THANG, sum(maxvalue(0, iif(m.SO_BUOI = 'C', t.SO_TIEN * "
                "coalesce(t.SO_BUOI, 0), t.SO_TIEN) - coalesce(t.GIAM_TRU, 0))) from DSHS s "
                "join DS_THU t on t.ID_DSHS = s.ID join DSKT d on d.ID = t.ID_DSKT join DMKT m "
                "on m.ID = d.ID_DMKT where t.DANH_DAU = 'C' and d.DANH_DAU = 'C' group by "
                "s.MSHS, s.THANG"));
        }));
        con.close();
    }
    Results out;
    for (const auto& [row, values] : times)
        out[row] = median(values);
    return out;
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
    const int runs = argument(argc, argv, "--runs", bench::sized(3, 1));
    const int many = bench::sized(9, 2);
    const Results one = measure(cachedDatabase(1), 1, runs);
    const Results nine = measure(cachedDatabase(many), many, runs);
    bench::printLoad("after the runs");
    std::printf("month figures, the large school (%d students, %d items), medians of %d runs, seconds\n",
                kStudents, kItems, runs);
    std::printf("%-42s %10s %10s\n", "", "1 year", qPrintable(QStringLiteral("%1 years").arg(many)));
    for (int row = 0; row < RowCount; ++row)
        std::printf("%-42s %10.3f %10.3f\n", kRowNames[row], one.at(row), nine.at(row));
    std::printf("%-42s %10.2f %10.2f\n", "all figures / one grouped query",
                one.at(AllFigures) / one.at(OneQuery), nine.at(AllFigures) / nine.at(OneQuery));
    return 0;
}
