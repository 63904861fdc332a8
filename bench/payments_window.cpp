// Money received on a large school: 2,000 students in 50 classes, 15 items, every month of every school
// year prepared (lines with absences on per-session items) and paid (one receipt per student and month).
// Times the payments window of a class opening, collecting from one student, "Thu đủ cả lớp" for a class
// of 40, and the whole school's balances; first with one school year stored, then with all of them, to
// show whether the figures grow with the years.
//   bench_payments_window [--years N] [--database <file>]   (default 9 years; --database builds the
//   school's years into that file and stops, to look at the plans with isql-fb)
#include "core/AppContext.h"
#include "core/Connection.h"
#include "core/payments/Balances.h"
#include "core/payments/Receipts.h"
#include "core/payments/ReportPayments.h"
#include "core/reports/ReportData.h"
#include "ui/monthly/payments/PaymentsDialog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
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

QString monthOf(int nam, int i) {
    const int m = (8 + i) % 12 + 1;
    return QStringLiteral("%1/%2").arg(m, 2, 10, QChar('0')).arg(m >= 9 ? nam : nam + 1);
}

// One school year: its months, classes, items, and per month the students (the year before's, or new
// ones the first time), their lines and one receipt each.
void addSchoolYear(Connection& con, int nam) {
    Transaction tr(con);
    con.execute(
        QStringLiteral("insert into NAM_HOC (NAM, NAM2, THANG1, THANG2) values (:n, :n2, '09', '05')"),
        {{"n", nam}, {"n2", nam + 1}});
    for (int i = 0; i < kMonthsPerYear; ++i)
        con.execute(QStringLiteral("insert into THANG (ID, NAM, STT, THANG) values (:id, :n, :stt, :t)"),
                    {{"id", con.drawIds()}, {"n", nam}, {"stt", i + 1}, {"t", monthOf(nam, i)}});
    for (int g = 1; g <= kGrades; ++g) {
        qint64 grade =
            con.scalar(QStringLiteral("select ID from KHOI_LOP where STT = :g"), {{"g", g}}).toLongLong();
        if (!grade) {
            grade = con.drawIds();
            con.execute(QStringLiteral("insert into KHOI_LOP (ID, STT, KHOI) values (:id, :g, :k)"),
                        {{"id", grade}, {"g", g}, {"k", QStringLiteral("Khối %1").arg(g)}});
        }
        for (int c = 0; c < kClassesPerGrade; ++c)
            con.execute(
                QStringLiteral("insert into LOP_HOC (ID, NAM, ID_KHOI_LOP, LOP) values (:id, :n, :g, :l)"),
                {{"id", con.drawIds()},
                 {"n", nam},
                 {"g", grade},
                 {"l", QStringLiteral("%1%2").arg(g).arg(QChar('A' + c))}});
    }
    for (int k = 1; k <= kItems; ++k) {
        const bool perSession = k <= kPerSessionItems;
        const qint64 dmkt = con.drawIds();
        con.execute(QStringLiteral("insert into DMKT (ID, NAM, MA_KT, TEN_KT, SO_BUOI, VIET_TAT, MIEN_GIAM) "
                                   "values (:id, :n, :ma, :ten, :sb, :vt, :mg)"),
                    {{"id", dmkt},
                     {"n", nam},
                     {"ma", QStringLiteral("%1").arg(k, 2, 10, QChar('0'))},
                     {"ten", QStringLiteral("Khoản thu số %1").arg(k)},
                     {"sb", perSession ? "C" : "K"},
                     {"vt", QStringLiteral("K%1").arg(k)},
                     {"mg", k % 2 ? "C" : "K"}});
        for (int i = 0; i < kMonthsPerYear; ++i)
            con.execute(
                QStringLiteral("insert into DSKT (ID, ID_DMKT, NAM, THANG, DANH_DAU, SO_BUOI, SO_TIEN) "
                               "values (:id, :d, :n, :t, 'C', :sb, :st)"),
                {{"id", con.drawIds()},
                 {"d", dmkt},
                 {"n", nam},
                 {"t", monthOf(nam, i)},
                 {"sb", perSession ? QVariant(20) : QVariant()},
                 {"st", perSession ? 15000 + 5000 * k : 20000 * k}});
    }
    tr.commit();

    for (int i = 0; i < kMonthsPerYear; ++i) {
        Transaction month(con);
        const QString thang = monthOf(nam, i);
        const QString before = i == 0 ? monthOf(nam - 1, kMonthsPerYear - 1) : monthOf(nam, i - 1);
        if (nam == kFirstYear && i == 0) {
            const QueryResult classes =
                con.query(QStringLiteral("select ID from LOP_HOC where NAM = :n order by LOP"), {{"n", nam}});
            PreparedStatement student(con,
                                      QStringLiteral("insert into DSHS (ID, ID_LOP, THANG, HO_TEN, MSHS, "
                                                     "MIEN_GIAM, THOI_HOC) values (:id, :lop, :t, :ten, "
                                                     ":ma, :mg, 'K')"));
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
            con.execute(
                QStringLiteral("insert into DSHS (ID, ID_LOP, THANG, HO_TEN, MSHS, MIEN_GIAM, THOI_HOC) "
                               "select gen_id(GEN_ID, 1), l2.ID, :t, s.HO_TEN, s.MSHS, s.MIEN_GIAM, 'K' "
                               "from DSHS s join LOP_HOC l on l.ID = s.ID_LOP join LOP_HOC l2 on "
                               "l2.LOP = l.LOP and l2.NAM = :n where s.THANG = :b"),
                {{"t", thang}, {"n", nam}, {"b", before}});
        }
        con.execute(
            QStringLiteral(
                "insert into DS_THU (ID, ID_DSHS, ID_DSKT, MSHS, THANG, SO_TIEN, SO_BUOI, SO_BUOI_NGHI, "
                "DANH_DAU, GIAM_TRU) select gen_id(GEN_ID, 1), s.ID, d.ID, s.MSHS, s.THANG, d.SO_TIEN, "
                "d.SO_BUOI, iif(d.SO_BUOI is null, null, mod(s.ID + d.ID, 4)), 'C', iif(m.MIEN_GIAM = 'C', "
                "cast(d.SO_TIEN * coalesce(d.SO_BUOI, 1) * s.MIEN_GIAM / 100 as bigint), null) "
                "from DSHS s join DSKT d on d.THANG = s.THANG join DMKT m on m.ID = d.ID_DMKT "
                "where s.THANG = :t"),
            {{"t", thang}});
        con.execute(
            QStringLiteral("insert into PHIEU_THU (ID, QUYEN_SO, SO_PHIEU, ID_DSHS, MSHS, THANG, NGAY_THU, "
                           "SO_TIEN, NGUOI_NOP, NOI_DUNG, DA_HUY, SO_LAN_IN) select gen_id(GEN_ID, 1), "
                           ":q, gen_id(GEN_ID, 1), s.ID, s.MSHS, s.THANG, :d, 1500000 + mod(s.ID, 7) * "
                           "100000, 'Phụ huynh em ' || s.HO_TEN, 'Nộp tiền tháng ' || s.THANG, 'K', 1 "
                           "from DSHS s where s.THANG = :t"),
            {{"q", QStringLiteral("CU%1").arg(nam)},
             {"d", QDate(thang.mid(3).toInt(), thang.left(2).toInt(), 10)},
             {"t", thang}});
        month.commit();
    }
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

struct Figures {
    double open = 0, collectOne = 0, collectClass = 0, school = 0;
    double statistics = 0;                // the fee statistics of the school with the payment columns
    double firstSum = 0, afterChange = 0; // adding up every earlier month; again after a change to one
};

// The figures in the last month stored: five runs each, the median.
Figures measure(Connection& con, AppContext& context, int nam) {
    const QString thang = monthOf(nam, kMonthsPerYear - 1);
    context.setSchoolYear(nam);
    context.setMonth(thang);
    const QDate day(nam + 1, 5, 20);
    Figures f;
    // The first balances after the months were stored add up every earlier month once.
    f.firstSum = seconds([&] { loadBalances(con, nam, thang, 0); });
    std::vector<double> open, one, all, school;
    for (int run = 0; run < 5; ++run) {
        std::unique_ptr<PaymentsDialog> w;
        // The class shown first: grade 1, first class. Another class of 40 for the whole-class collection.
        open.push_back(seconds([&] {
            w = std::make_unique<PaymentsDialog>(context);
            w->show();
            QApplication::processEvents();
        }));
        if (w->balances().size() != kStudents / (kGrades * kClassesPerGrade)) {
            std::fprintf(stderr, "the class shows %d students\n", int(w->balances().size()));
            std::exit(1);
        }
        const StudentBalance& s = w->balances()[run];
        one.push_back(seconds([&] {
            w->recordPayments({{.studentRowId = s.studentRowId,
                                .amount = 250000,
                                .date = day,
                                .payer = PaymentsDialog::proposedPayer(s),
                                .content = PaymentsDialog::proposedContent(thang, s)}});
        }));
        QVector<NewPayment> payments;
        for (const StudentBalance& b : w->balances())
            payments << NewPayment{.studentRowId = b.studentRowId,
                                   .amount = std::max<qint64>(b.owed(), 1000),
                                   .date = day,
                                   .payer = PaymentsDialog::proposedPayer(b),
                                   .content = PaymentsDialog::proposedContent(thang, b)};
        all.push_back(seconds([&] { w->recordPayments(payments); }));
        QVector<StudentBalance> balances;
        school.push_back(seconds([&] { balances = loadBalances(con, nam, thang, 0, BalanceItems::Left); }));
        if (balances.size() != kStudents) {
            std::fprintf(stderr, "the school has %d balances\n", int(balances.size()));
            std::exit(1);
        }
        w->close();
    }
    std::vector<double> stats;
    for (int run = 0; run < 3; ++run)
        stats.push_back(seconds([&] {
            FeeStatisticsReport report = loadFeeStatistics(con, reportPeriod(con, nam, thang));
            addPayments(con, report);
        }));
    f.statistics = median(stats);
    f.open = median(open), f.collectOne = median(one), f.collectClass = median(all),
    f.school = median(school);
    // A correction to the month before drops its figures: the next balances add that month up again.
    std::vector<double> again;
    for (int run = 0; run < 3; ++run) {
        con.execute(QStringLiteral("update DS_THU set SO_TIEN = SO_TIEN + 1000 where ID = (select min(ID) "
                                   "from DS_THU where THANG = :t)"),
                    {{"t", monthOf(nam, kMonthsPerYear - 2)}});
        again.push_back(seconds([&] { loadBalances(con, nam, thang, 0); }));
    }
    f.afterChange = median(again);
    return f;
}

void print(const char* label, const Figures& f) {
    std::printf(
        "%-22s open class %.3f s   collect one %.3f s   whole class (40) %.3f s   school balances %.3f s\n"
        "%-22s fee statistics of the school with payments %.3f s\n"
        "%-22s (once: adding up the earlier months %.3f s; school balances after a change to the month "
        "before %.3f s)\n",
        label, f.open, f.collectOne, f.collectClass, f.school, "", f.statistics, "", f.firstSum,
        f.afterChange);
    std::fflush(stdout);
}
} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // figures show as they come, also into a file
    int years = 9;
    for (int i = 1; i + 1 < argc; ++i)
        if (QString::fromLatin1(argv[i]) == QLatin1String("--years"))
            years = std::max(1, QString::fromLatin1(argv[i + 1]).toInt());

    QString keep; // --database <file>: build there and stop (to look at the plans with isql-fb)
    for (int i = 1; i + 1 < argc; ++i)
        if (QString::fromLatin1(argv[i]) == QLatin1String("--database"))
            keep = QString::fromLocal8Bit(argv[i + 1]);
    QTemporaryDir dir;
    const QString path = keep.isEmpty() ? dir.path() + QStringLiteral("/DATA/TAVO.FDB") : keep;
    Connection::createDatabase(path);
    Connection con;
    con.setDatabase(path);
    con.open();
    AppContext context(con);

    const double build1 = seconds([&] { addSchoolYear(con, kFirstYear); });
    std::printf("built 1 school year in %.1f s (%lld lines, %lld receipts)\n", build1,
                con.scalar(QStringLiteral("select count(*) from DS_THU")).toLongLong(),
                con.scalar(QStringLiteral("select count(*) from PHIEU_THU")).toLongLong());
    if (!keep.isEmpty()) {
        for (int y = 1; y < years; ++y)
            addSchoolYear(con, kFirstYear + y);
        return 0;
    }
    const Figures first = measure(con, context, kFirstYear);
    const double buildRest = seconds([&] {
        for (int y = 1; y < years; ++y)
            addSchoolYear(con, kFirstYear + y);
    });
    std::printf("built %d more school years in %.1f s (%lld lines, %lld receipts)\n", years - 1, buildRest,
                con.scalar(QStringLiteral("select count(*) from DS_THU")).toLongLong(),
                con.scalar(QStringLiteral("select count(*) from PHIEU_THU")).toLongLong());
    const Figures last = measure(con, context, kFirstYear + years - 1);
    print("1 school year stored:", first);
    print(qPrintable(QStringLiteral("%1 school years:").arg(years)), last);
    con.close();
    return 0;
}
