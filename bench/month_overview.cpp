// The month at a glance on the large school: 2,000 students in 50 classes (5 grades), 15 items, nine school
// years of months prepared and paid, the newest year's last month in progress (three students in five have
// paid) and the month after it not started. Times the main window's start-up with the overview, and the
// overview's refresh after a window closes; medians of a few runs, with the school's balances (loadBalances)
// and the overview's own reading apart.
//   bench_month_overview [--years N] [--runs N]   (default 9 years, 3 runs; the database is built once and
//   kept under the temporary folder, named by the schema and builder versions)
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
constexpr int kFirstYear = 2017;
constexpr int kStudents = 2000;
constexpr int kGrades = 5;
constexpr int kClassesPerGrade = 10;
constexpr int kMonthsPerYear = 9; // September to May
constexpr int kItems = 15;
constexpr int kPerSessionItems = 3;
// Change when what the builder writes changes: a cached database of another version is built again.
const QString kBuilderVersion = QStringLiteral("b1");

QString monthOf(int nam, int i) {
    const int m = (8 + i) % 12 + 1;
    return QStringLiteral("%1/%2").arg(m, 2, 10, QChar('0')).arg(m >= 9 ? nam : nam + 1);
}

// One school year: months, classes, items billed every month; per month its students (last month's, or
// new ones the first time), their lines and receipts. monthsWithData months are filled; in the last of
// them only three students in five have paid.
void addSchoolYear(Connection& con, int nam, int monthsWithData) {
    Transaction tr(con);
    con.execute("insert into NAM_HOC (NAM, NAM2, THANG1, THANG2) values (:n, :n2, '09', '05')",
                {{"n", nam}, {"n2", nam + 1}});
    for (int i = 0; i < kMonthsPerYear; ++i)
        con.execute("insert into THANG (ID, NAM, STT, THANG) values (:id, :n, :stt, :t)",
                    {{"id", con.drawIds()}, {"n", nam}, {"stt", i + 1}, {"t", monthOf(nam, i)}});
    for (int g = 1; g <= kGrades; ++g) {
        qint64 grade = con.scalar("select ID from KHOI_LOP where STT = :g", {{"g", g}}).toLongLong();
        if (!grade) {
            grade = con.drawIds();
            con.execute("insert into KHOI_LOP (ID, STT, KHOI) values (:id, :g, :k)",
                        {{"id", grade}, {"g", g}, {"k", QStringLiteral("Khối %1").arg(g)}});
        }
        for (int c = 0; c < kClassesPerGrade; ++c)
            con.execute("insert into LOP_HOC (ID, NAM, ID_KHOI_LOP, LOP) values (:id, :n, :g, :l)",
                        {{"id", con.drawIds()},
                         {"n", nam},
                         {"g", grade},
                         {"l", QStringLiteral("%1%2").arg(g).arg(QChar('A' + c))}});
    }
    for (int k = 1; k <= kItems; ++k) {
        const bool perSession = k <= kPerSessionItems;
        const qint64 dmkt = con.drawIds();
        con.execute("insert into DMKT (ID, NAM, MA_KT, TEN_KT, SO_BUOI, VIET_TAT, MIEN_GIAM) "
                    "values (:id, :n, :ma, :ten, :sb, :vt, :mg)",
                    {{"id", dmkt},
                     {"n", nam},
                     {"ma", QStringLiteral("%1").arg(k, 2, 10, QChar('0'))},
                     {"ten", QStringLiteral("Khoản thu số %1").arg(k)},
                     {"sb", perSession ? "C" : "K"},
                     {"vt", QStringLiteral("K%1").arg(k)},
                     {"mg", k % 2 ? "C" : "K"}});
        for (int i = 0; i < monthsWithData; ++i)
            con.execute("insert into DSKT (ID, ID_DMKT, NAM, THANG, DANH_DAU, SO_BUOI, SO_TIEN) "
                        "values (:id, :d, :n, :t, 'C', :sb, :st)",
                        {{"id", con.drawIds()},
                         {"d", dmkt},
                         {"n", nam},
                         {"t", monthOf(nam, i)},
                         {"sb", perSession ? QVariant(20) : QVariant()},
                         {"st", perSession ? 15000 + 5000 * k : 20000 * k}});
    }
    tr.commit();

    for (int i = 0; i < monthsWithData; ++i) {
        Transaction month(con);
        const QString thang = monthOf(nam, i);
        const QString before = i == 0 ? monthOf(nam - 1, kMonthsPerYear - 1) : monthOf(nam, i - 1);
        if (nam == kFirstYear && i == 0) {
            const QueryResult classes =
                con.query("select ID from LOP_HOC where NAM = :n order by LOP", {{"n", nam}});
            PreparedStatement student(
                con, "insert into DSHS (ID, ID_LOP, THANG, HO_TEN, MSHS, MIEN_GIAM, THOI_HOC) "
                     "values (:id, :lop, :t, :ten, :ma, :mg, 'K')");
            const qint64 first = con.drawIds(kStudents);
            for (int s = 0; s < kStudents; ++s) {
                student.setParam("id", first + s);
                student.setParam("lop", classes.rows[s % classes.rows.size()][0]);
                student.setParam("t", thang);
                student.setParam("ten", QStringLiteral("Học sinh số %1").arg(s + 1));
                student.setParam("ma", QStringLiteral("HS%1").arg(s, 5, 10, QChar('0')));
                student.setParam("mg", s % 5 == 0 ? 50 : 0);
                student.execute();
            }
        } else {
            // The same students move on; a class keeps its name from year to year.
            con.execute("insert into DSHS (ID, ID_LOP, THANG, HO_TEN, MSHS, MIEN_GIAM, THOI_HOC) "
                        "select gen_id(GEN_ID, 1), l2.ID, :t, s.HO_TEN, s.MSHS, s.MIEN_GIAM, 'K' "
                        "from DSHS s join LOP_HOC l on l.ID = s.ID_LOP join LOP_HOC l2 on "
                        "l2.LOP = l.LOP and l2.NAM = :n where s.THANG = :b",
                        {{"t", thang}, {"n", nam}, {"b", before}});
        }
        con.execute(
            "insert into DS_THU (ID, ID_DSHS, ID_DSKT, MSHS, THANG, SO_TIEN, SO_BUOI, SO_BUOI_NGHI, "
            "DANH_DAU, GIAM_TRU) select gen_id(GEN_ID, 1), s.ID, d.ID, s.MSHS, s.THANG, d.SO_TIEN, "
            "d.SO_BUOI, iif(d.SO_BUOI is null, null, mod(s.ID + d.ID, 4)), 'C', iif(m.MIEN_GIAM = 'C', "
            "cast(d.SO_TIEN * coalesce(d.SO_BUOI, 1) * s.MIEN_GIAM / 100 as bigint), null) "
            "from DSHS s join DSKT d on d.THANG = s.THANG join DMKT m on m.ID = d.ID_DMKT "
            "where s.THANG = :t",
            {{"t", thang}});
        const bool inProgress = i == monthsWithData - 1 && monthsWithData < kMonthsPerYear;
        con.execute(QStringLiteral("insert into PHIEU_THU (ID, QUYEN_SO, SO_PHIEU, ID_DSHS, MSHS, THANG, "
                                   "NGAY_THU, SO_TIEN, NGUOI_NOP, NOI_DUNG, DA_HUY, SO_LAN_IN) select "
                                   "gen_id(GEN_ID, 1), :q, gen_id(GEN_ID, 1), s.ID, s.MSHS, s.THANG, :d, "
                                   "1500000 + mod(s.ID, 7) * 100000, 'Phụ huynh em ' || s.HO_TEN, 'Nộp tiền "
                                   "tháng ' || s.THANG, 'K', 1 from DSHS s where s.THANG = :t%1")
                        .arg(inProgress ? QStringLiteral(" and mod(s.ID, 5) < 3") : QString()),
                    {{"q", QStringLiteral("CU%1").arg(nam)},
                     {"d", QDate(thang.mid(3).toInt(), thang.left(2).toInt(), 10)},
                     {"t", thang}});
        month.commit();
    }
}

// The cached database of `years` school years; built when missing.
QString cachedDatabase(int years) {
    const QString dir = QDir::tempPath() + QStringLiteral("/tavo-overview-v%1-%2/%3y")
                                               .arg(schema::kCurrentVersion)
                                               .arg(kBuilderVersion)
                                               .arg(years);
    const QString file = dir + QStringLiteral("/DATA/TAVO.FDB");
    if (QFile::exists(dir + QStringLiteral("/complete")))
        return file;
    QDir(dir).removeRecursively();
    QElapsedTimer t;
    t.start();
    Connection::createDatabase(file);
    {
        Connection con;
        con.setDatabase(file);
        con.open();
        for (int y = 0; y < years; ++y)
            addSchoolYear(con, kFirstYear + y, y == years - 1 ? kMonthsPerYear - 1 : kMonthsPerYear);
        con.close();
    }
    QFile done(dir + QStringLiteral("/complete"));
    if (!done.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot mark the cache complete\n");
        std::exit(1);
    }
    std::fprintf(stderr, "built the %d-year school in %.0f s (cached in %s)\n", years, t.elapsed() / 1e3,
                 qPrintable(dir));
    return file;
}

double seconds(const std::function<void()>& fn) {
    QElapsedTimer t;
    t.start();
    fn();
    return double(t.nsecsElapsed()) / 1e9;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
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
