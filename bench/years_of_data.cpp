// Every screen as fast in the ninth school year as in the first: the same large school (2,000 students in
// 50 classes, 15 fee items) measured on a database holding one school year and on one holding nine. The
// databases are built with the program's own steps, year by year, once; they are kept in a folder named
// by the builder's version and copied before each measurement, which writes.
#include "BenchSupport.h"
#include "core/AppContext.h"
#include "core/AppDatabase.h"
#include "core/Calendar.h"
#include "core/Connection.h"
#include "core/DataSet.h"
#include "core/SchemaUpgrade.h"
#include "core/collection/CollectionPrep.h"
#include "core/feeitems/MonthFeeItems.h"
#include "core/period/MonthlyChecks.h"
#include "core/period/SchoolYearData.h"
#include "core/period/SchoolYears.h"
#include "core/reports/ReportData.h"
#include "core/students/StudentList.h"
#include "ui/framework/DbGrid.h"
#include "ui/framework/NavigatorBar.h"
#include "ui/monthly/students/StudentListDialog.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QRadioButton>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <unistd.h>
#include <vector>

namespace {
using bench::median;
const int kClasses = bench::sized(50, 2);
const int kPerClass = bench::sized(40, 5); // 2,000 students
constexpr int kItems = 15;
const int kRuns = bench::sized(5, 1);
constexpr int kFirstYear = 2010;
// Change when what the builder writes changes: a cached database of another version is built again.
const QString kBuilderVersion = QStringLiteral("b1");

// The newest year has its months started up to April; May is the month not started yet.
QString monthOf(int m, int nam) {
    const int calendarYear = m >= 9 ? nam : nam + 1;
    return QStringLiteral("%1/%2").arg(m, 2, 10, QChar(u'0')).arg(calendarYear);
}
const int kMonthOrder[] = {9, 10, 11, 12, 1, 2, 3, 4, 5};

void fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::exit(1);
}

qint64 count(Connection& con, const QString& sql, const Params& p = {}) {
    return con.query(sql, p).rows.value(0).value(0).toLongLong();
}

// The school year's catalogue: its classes in five grade levels and its fee items (items 0-4 per session,
// 3-8 with reduction), as the catalogue windows would store them.
void writeCatalogue(Connection& con, int nam, const QVector<qint64>& grades) {
    Transaction tr(con);
    const qint64 firstClass = con.drawIds(kClasses);
    PreparedStatement lop(con,
                          "insert into LOP_HOC (ID, NAM, ID_KHOI_LOP, LOP) values (:ID, :NAM, :K, :LOP)");
    for (int c = 0; c < kClasses; ++c) {
        lop.params() = {{"ID", firstClass + c},
                        {"NAM", nam},
                        {"K", grades[c % grades.size()]},
                        {"LOP", QStringLiteral("Lớp %1").arg(c + 1, 2, 10, QChar(u'0'))}};
        lop.execute();
    }
    lop.free();
    const qint64 firstItem = con.drawIds(kItems);
    PreparedStatement item(con, "insert into DMKT (ID, NAM, MA_KT, TEN_KT, SO_BUOI, VIET_TAT, MIEN_GIAM) "
                                "values (:ID, :NAM, :MA, :TEN, :SB, :VT, :MG)");
    for (int k = 0; k < kItems; ++k) {
        item.params() = {{"ID", firstItem + k},
                         {"NAM", nam},
                         {"MA", QStringLiteral("KT%1").arg(k, 2, 10, QChar(u'0'))},
                         {"TEN", QStringLiteral("Khoản thu %1").arg(k)},
                         {"SB", k < 5 ? "C" : "K"},
                         {"VT", QStringLiteral("Khoản %1").arg(k)},
                         {"MG", k >= 3 && k < 9 ? "C" : "K"}};
        item.execute();
    }
    item.free();
    tr.commit();
}

// One school year, month by month, through the steps the windows run: the year and its months, the
// students pasted class by class in September, every later month started from the one before, the month's
// fee items prepared and billed, the collection sheet prepared.
void buildYear(Connection& con, int nam, int months, const QVector<qint64>& grades) {
    SchoolYearData(con).create(QString::number(nam), QString::number(nam + 1), "09", "05");
    writeCatalogue(con, nam, grades);
    const QueryResult classes = con.query("select ID from LOP_HOC where NAM = :n order by LOP", {{"n", nam}});
    for (int i = 0; i < months; ++i) {
        const QString thang = monthOf(kMonthOrder[i], nam);
        if (i == 0) {
            for (int c = 0; c < kClasses; ++c) {
                QVector<studentlist::NewStudent> rows;
                for (int s = 0; s < kPerClass; ++s) {
                    const int n = c * kPerClass + s;
                    rows.push_back({QStringLiteral("HS%1%2").arg(nam).arg(n, 4, 10, QChar(u'0')),
                                    QStringLiteral("Nguyễn Văn Học Sinh %1").arg(n),
                                    QDate(nam - 4, 1, 1).addDays(n % 700),
                                    n % 5 == 0 ? QVariant(50.0) : QVariant()});
                }
                studentlist::insertStudents(con, classes.rows[c][0].toLongLong(), thang, rows);
            }
        } else {
            studentlist::startMonthFromPrevious(con, nam, thang);
        }
        MonthFeeItems::prepare(con, nam, thang);
        con.execute(
            "update DSKT set DANH_DAU = 'C', SO_TIEN = 15000 + 1000 * (ID - (select min(d.ID) from DSKT "
            "d where d.THANG = :t and d.NAM = :n)) where THANG = :t and NAM = :n",
            {{"t", thang}, {"n", nam}});
        CollectionPrep(con, nam, thang).runAll();
    }
}

// The cached database of `years` school years; built when missing.
QString cachedDatabase(int years) {
    return bench::cachedDatabase(
        QStringLiteral("years-of-data"), kBuilderVersion, years, [years](Connection& con) {
            QElapsedTimer t;
            t.start();
            QVector<qint64> grades;
            const qint64 firstGrade = con.drawIds(5);
            for (int g = 0; g < 5; ++g) {
                con.execute(
                    "insert into KHOI_LOP (ID, STT, KHOI) values (:id, :stt, :k)",
                    {{"id", firstGrade + g}, {"stt", g + 1}, {"k", QStringLiteral("Khối %1").arg(g + 1)}});
                grades << firstGrade + g;
            }
            for (int y = 0; y < years; ++y) {
                const int nam = kFirstYear + 9 - years + y; // the newest year is the same in every database
                buildYear(con, nam, y == years - 1 ? 8 : 9, grades);
                std::fprintf(stderr, "  %d years: school year %d built (%.0f s)\n", years, nam,
                             t.elapsed() / 1e3);
            }
        });
}

using Results = std::map<QString, double>; // row → median ms
const QStringList kRows = {"start-up (open, newest year, caption)",
                           "student list, existing month",
                           "student list, new month",
                           "month chooser check",
                           "pasting 200 students",
                           "month's fee items",
                           "collection sheet, preparing",
                           "collection sheet, re-opening",
                           "class list report, whole school"};

double timeIt(const std::function<void()>& setUp, const std::function<void()>& run,
              const std::function<void()>& tearDown = {}) {
    std::vector<double> ms;
    for (int i = 0; i < kRuns; ++i) {
        if (setUp)
            setUp();
        QElapsedTimer t;
        t.start();
        run();
        ms.push_back(t.nsecsElapsed() / 1e6);
        if (tearDown)
            tearDown();
    }
    return median(ms);
}

Results measure(const QString& cached) {
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/DATA/TAVO.FDB");
    QDir().mkpath(dir.path() + QStringLiteral("/DATA"));
    if (!QFile::copy(cached, file))
        fail("cannot copy the cached database");
    // The copy's pages on disk before anything is timed: writing them back would be timed with the first
    // rows, and more of them for the larger file.
    {
        QFile f(file);
        if (!f.open(QIODevice::ReadWrite) || ::fsync(f.handle()) != 0)
            fail("cannot flush the copy");
    }
    const int nam = kFirstYear + 8;
    const QString existing = monthOf(4, nam), fresh = monthOf(5, nam);
    Results r;

    r[kRows[0]] = timeIt({}, [&] {
        AppDatabase db(dir.path());
        schema::upgradeOrRefuse(db.connection());
        const int latest = schoolyears::latest(db.connection());
        const schoolyears::Span span = schoolyears::span(db.connection(), latest);
        if (latest != nam || span.second.isEmpty())
            fail("start-up found another year");
        db.connection().close();
    });

    AppDatabase database(dir.path());
    schema::upgradeOrRefuse(database.connection());
    Connection& con = database.connection();
    AppContext context(con);
    context.setSchoolYear(nam);

    auto openList = [&](const QString& thang) {
        context.setMonth(thang);
        StudentListDialog f(context);
        f.show();
        QApplication::processEvents();
        if (f.findChild<DataSet*>("qDSHS")->recordCount() != kPerClass)
            fail("the student list shows another class");
        f.close();
    };
    r[kRows[1]] = timeIt({}, [&] { openList(existing); });
    const Params ofFresh{{"t", fresh}};
    r[kRows[2]] = timeIt(
        {}, [&] { openList(fresh); }, [&] { con.execute("delete from DSHS where THANG = :t", ofFresh); });

    r[kRows[3]] = timeIt({}, [&] {
        if (missingForMonthly(con, MonthlyScreen::Collection, nam) != MonthlyNeed::Nothing)
            fail("the month chooser check found something missing");
    });

    QString text;
    for (int i = 0; i < 200; ++i)
        text += QStringLiteral("P%1\tTrần Thị Dán %1\t%2/%3/2013\t%4%\r\n")
                    .arg(i)
                    .arg(1 + i % 28)
                    .arg(1 + i % 12)
                    .arg(i % 2 ? "50" : "25");
    const Params pasted{{"t", existing}, {"p", QStringLiteral("Trần Thị Dán %")}};
    {
        context.setMonth(existing);
        std::unique_ptr<StudentListDialog> f;
        r[kRows[4]] = timeIt(
            [&] {
                f = std::make_unique<StudentListDialog>(context);
                f->show();
                QApplication::processEvents();
                for (QRadioButton* b : f->findChild<QGroupBox*>("rbKhai_bao")->findChildren<QRadioButton*>())
                    if (b->text() == QStringLiteral("Theo lớp"))
                        b->click();
                f->findChild<NavigatorBar*>("qvNav")->pressButton(NavigatorButton::Insert);
            },
            [&] {
                f->findChild<DbGrid*>("dbGrid1")->pasteText(text);
                QApplication::processEvents();
            },
            [&] {
                f->close();
                f.reset();
                if (count(con, "select count(*) from DSHS where THANG = :t and HO_TEN like :p", pasted) !=
                    200)
                    fail("the paste did not write 200 rows");
                con.execute("delete from DSHS where THANG = :t and HO_TEN like :p", pasted);
            });
    }

    r[kRows[5]] = timeIt({}, [&] {
        MonthFeeItems::prepare(con, nam, existing);
        if (con.query(MonthFeeItems::kMonthList, {{"pthang", existing}, {"pnam", nam}}).rows.size() != kItems)
            fail("the month's fee items are not all there");
    });

    const Params ofExisting{{"t", existing}};
    r[kRows[6]] = timeIt([&] { con.execute("delete from DS_THU where THANG = :t", ofExisting); },
                         [&] { CollectionPrep(con, nam, existing).runAll(); });
    r[kRows[7]] = timeIt({}, [&] { CollectionPrep(con, nam, existing).runAll(); });
    if (count(con, "select count(*) from DS_THU where THANG = :t", ofExisting) !=
        kClasses * kPerClass * kItems)
        fail("the collection sheet has not a line per student and item");

    r[kRows[8]] = timeIt({}, [&] {
        const ClassCollectionReport report =
            loadClassCollection(con, ReportPeriod{nam, existing, nam + 1}, ReportScope{ScopeKind::School, 0});
        if (report.classes.size() != kClasses)
            fail("the class list is empty");
    });
    con.close();
    return r;
}
} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const QString one = cachedDatabase(1), nine = cachedDatabase(bench::sized(9, 2));
    // Alternating rounds, the best median of each row kept: a busy machine slows one round, rarely both.
    Results r1, r9;
    for (int round = 0; round < 2; ++round)
        for (auto [file, results] : {std::pair{&one, &r1}, std::pair{&nine, &r9}})
            for (const auto& [row, ms] : measure(*file))
                results->insert_or_assign(row, results->count(row) ? std::min(results->at(row), ms) : ms);
    std::printf(
        "the large school (%d students, %d classes, %d items), best of two rounds' medians of %d runs, ms\n",
        kClasses * kPerClass, kClasses, kItems, kRuns);
    std::printf("%-40s %10s %10s %8s\n", "", "1 year", "9 years", "9 / 1");
    for (const QString& row : kRows) {
        const double a = r1.at(row), b = r9.at(row);
        std::printf("%-40s %10.1f %10.1f %7.2fx%s\n", qPrintable(row), a, b, b / a,
                    b > a * 1.2 ? "  (> 20 %)" : "");
    }
    return 0;
}
