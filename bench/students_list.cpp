// Student list speed: starting a month for a large school, compared with copying one statement at a time,
// and pasting 200 and 5,000 lines into the student window (also with two older school years in the table).
#include "BenchSupport.h"
#include "core/AppContext.h"
#include "core/AppDatabase.h"
#include "core/Calendar.h"
#include "core/DataSet.h"
#include "core/students/StudentList.h"
#include "ui/framework/DbGrid.h"
#include "ui/framework/NavigatorBar.h"
#include "ui/monthly/students/StudentListDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QRadioButton>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
using bench::median;
AppContext* g_context = nullptr;
const int kClasses = bench::sized(50, 2);
const int kPerClass = bench::sized(40, 5); // 2,000 students
const int kRuns = bench::sized(5, 1);

qint64 scalar(Connection& con, const QString& sql, const Params& p = {}) {
    return con.query(sql, p).rows.value(0).value(0).toLongLong();
}

// The copy one auto-committed statement at a time, one identifier drawn per student. Both statements are
// prepared once, as the window's own query and command objects would be.
void copyOneByOne(Connection& con, const QString& thang) {
    Params p;
    p.set("K", "K");
    p.set("pthang", previousMonth(thang));
    const QueryResult src = con.query("select * from DSHS where THOI_HOC = :K and thang = :pthang", p);
    auto col = [&](const char* name) {
        for (int i = 0; i < src.fields.size(); ++i)
            if (src.fields[i].name == QLatin1String(name))
                return i;
        return -1;
    };
    const int cLop = col("ID_LOP"), cTen = col("HO_TEN"), cMa = col("MSHS"), cNgay = col("NGAY_SINH"),
              cThoi = col("THOI_HOC"), cMg = col("MIEN_GIAM");
    PreparedStatement gen(con, "select next value for GEN_ID as ID from rdb$database");
    PreparedStatement ins(
        con, "insert into DSHS (ID,ID_LOP,HO_TEN,MSHS,NGAY_SINH,THOI_HOC,MIEN_GIAM,THANG) values "
             "(:ID,:ID_LOP,:HO_TEN,:MSHS,:NGAY_SINH,:THOI_HOC,:MIEN_GIAM,:THANG)");
    for (const Row& r : src.rows) {
        ins.setParam("ID", gen.execute().rows.value(0).value(0).toLongLong());
        ins.setParam("ID_LOP", r[cLop].toLongLong());
        ins.setParam("HO_TEN", r[cTen].toString());
        ins.setParam("MSHS", r[cMa].toString());
        ins.setParam("NGAY_SINH", r[cNgay]);
        ins.setParam("THOI_HOC", r[cThoi].toString());
        ins.setParam("MIEN_GIAM", r[cMg].toDouble());
        ins.setParam("THANG", thang);
        ins.execute();
    }
}

void fillSchool(Connection& con, int nam, const QString& thang, qint64& firstClass) {
    Transaction tr(con);
    const qint64 khoi = con.drawIds(1);
    con.execute(QString("insert into KHOI_LOP (ID, STT, KHOI) values (%1, 1, 'Khối một')").arg(khoi));
    firstClass = con.drawIds(kClasses);
    PreparedStatement lop(con,
                          "insert into LOP_HOC (ID, NAM, ID_KHOI_LOP, LOP) values (:ID, :NAM, :K, :LOP)");
    for (int c = 0; c < kClasses; ++c) {
        lop.setParam("ID", firstClass + c);
        lop.setParam("NAM", nam);
        lop.setParam("K", khoi);
        lop.setParam("LOP", QString("Lớp %1").arg(c + 1));
        lop.execute();
    }
    lop.free();
    const qint64 firstHs = con.drawIds(kClasses * kPerClass);
    PreparedStatement hs(con, studentlist::kInsertSql);
    for (int i = 0; i < kClasses * kPerClass; ++i) {
        hs.setParam("ID", firstHs + i);
        hs.setParam("ID_LOP", firstClass + i / kPerClass);
        hs.setParam("THANG", thang);
        hs.setParam("HO_TEN", QString("Nguyễn Văn Học Sinh %1").arg(i));
        hs.setParam("MSHS", QString("HS%1").arg(i, 5, 10, QChar('0')));
        hs.setParam("NGAY_SINH", QDate(2012, 1, 1).addDays(i % 700));
        hs.setParam("MIEN_GIAM", double(i % 3) * 25);
        hs.setParam("THOI_HOC", "K");
        hs.execute();
    }
    hs.free();
    tr.commit();
}

void benchMonthStart(Connection& con) {
    const int nam = 2018;
    const QString second = "10/2018";
    Params p;
    p.set("T", second);
    std::vector<double> fast, slow;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer t;
        t.start();
        const studentlist::MonthStart s = studentlist::startMonthFromPrevious(con, nam, second);
        fast.push_back(t.nsecsElapsed() / 1e9);
        if (s.copied != kClasses * kPerClass ||
            scalar(con, "select count(*) from DSHS where THANG = :T", p) != kClasses * kPerClass) {
            std::fprintf(stderr, "month start copied %d rows\n", s.copied);
            std::exit(1);
        }
        con.execute("delete from DSHS where THANG = :T", p);

        t.restart();
        copyOneByOne(con, second);
        slow.push_back(t.nsecsElapsed() / 1e9);
        if (scalar(con, "select count(*) from DSHS where THANG = :T", p) != kClasses * kPerClass) {
            std::fprintf(stderr, "one-by-one copy wrote a wrong count\n");
            std::exit(1);
        }
        con.execute("delete from DSHS where THANG = :T", p);
    }
    const double f = median(fast), s = median(slow);
    std::printf("month start, %d students in %d classes (median of %d runs)\n", kClasses * kPerClass,
                kClasses, kRuns);
    std::printf("  one transaction, set-based : %8.3f s  (target < 0.5 s)\n", f);
    std::printf("  one statement at a time    : %8.3f s\n", s);
    std::printf("  ratio                      : %8.1f times faster\n", s / f);
}

// Opening the window on a month not started yet: the copy, then the grade, class and student lists.
void benchWindowOpening() {
    g_context->setSchoolYear(2018);
    g_context->setMonth("10/2018");
    Params p;
    p.set("T", g_context->month());
    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run) {
        g_context->connection().execute("delete from DSHS where THANG = :T", p);
        StudentListDialog f(*g_context);
        QElapsedTimer t;
        t.start();
        f.show();
        QApplication::processEvents();
        times.push_back(t.nsecsElapsed() / 1e9);
        if (scalar(g_context->connection(), "select count(*) from DSHS where THANG = :T", p) !=
                kClasses * kPerClass ||
            f.findChild<DataSet*>("qDSHS")->recordCount() != kPerClass) {
            std::fprintf(stderr, "the window did not start the month\n");
            std::exit(1);
        }
        f.close();
    }
    g_context->connection().execute("delete from DSHS where THANG = :T", p);
    std::printf("opening the student window on a month not started yet (median of %d runs)\n", kRuns);
    std::printf("  copy and lists shown       : %8.3f s\n", median(times));
}

// Pasting `lines` lines into the student window of one class, from the keyboard's paste to the reloaded list.
void benchPaste(int lines, int runs, const char* target) {
    g_context->setSchoolYear(2018);
    g_context->setMonth("11/2018");
    QString text;
    for (int i = 0; i < lines; ++i)
        text += QString("P%1\tTrần Thị Dán %1\t%2/%3/2013\t%4%\r\n")
                    .arg(i)
                    .arg(1 + i % 28)
                    .arg(1 + i % 12)
                    .arg(i % 2 ? "50" : "25");
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        Params p;
        p.set("T", g_context->month());
        g_context->connection().execute("delete from DSHS where THANG = :T", p);
        StudentListDialog f(*g_context);
        f.show();
        QApplication::processEvents();
        for (QRadioButton* b : f.findChild<QGroupBox*>("rbKhai_bao")->findChildren<QRadioButton*>())
            if (b->text() == QStringLiteral("Theo lớp"))
                b->click();
        f.findChild<NavigatorBar*>("qvNav")->pressButton(NavigatorButton::Insert);
        DbGrid* grid = f.findChild<DbGrid*>("dbGrid1");
        QElapsedTimer t;
        t.start();
        grid->pasteText(text);
        QApplication::processEvents();
        times.push_back(t.nsecsElapsed() / 1e9);
        const qint64 n = scalar(g_context->connection(), "select count(*) from DSHS where THANG = :T", p);
        if (n != lines || f.findChild<DataSet*>("qDSHS")->recordCount() != lines) {
            std::fprintf(stderr, "paste wrote %lld rows\n", n);
            std::exit(1);
        }
        f.close();
    }
    std::printf("pasting %d lines into the student window (median of %d runs)\n", lines, runs);
    std::printf("  paste, checks, save, reload: %8.3f s  (target %s)\n", median(times), target);
}
// Two more school years of months (24 × 2,000 students) in the table, as an office has after a while.
void addOlderMonths(Connection& con) {
    for (int m = 0; m < 24; ++m) {
        Params p;
        p.set("T", QString("%1/%2").arg(m % 12 + 1, 2, 10, QChar('0')).arg(2016 + m / 12));
        p.set("F", con.drawIds(kClasses * kPerClass));
        con.execute("insert into DSHS (ID, ID_LOP, THANG, HO_TEN, MSHS, NGAY_SINH, THOI_HOC, MIEN_GIAM) "
                    "select cast(:F as bigint) + row_number() over (order by ID) - 1, ID_LOP, "
                    "cast(:T as varchar(7)), HO_TEN, MSHS, NGAY_SINH, THOI_HOC, MIEN_GIAM "
                    "from DSHS where THANG = '09/2018'",
                    p);
    }
}
} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QTemporaryDir dir;
    Connection::createDatabase(dir.path() + "/DATA/TAVO.FDB");
    AppDatabase database(dir.path());
    AppContext context(database.connection());
    g_context = &context;
    Connection& con = database.connection();
    qint64 firstClass = 0;
    fillSchool(con, 2018, "09/2018", firstClass);
    con.execute("insert into NAM_HOC (NAM, NAM2) values (2018, 2019)");
    benchMonthStart(con);
    {
        benchWindowOpening();
        benchPaste(bench::sized(200, 20), kRuns, "< 1 s");
        benchPaste(bench::sized(5000, 20), kRuns, "a few seconds");
        addOlderMonths(con);
        std::printf("with 48,000 students of 24 older months in the table:\n");
        benchPaste(bench::sized(5000, 20), kRuns, "a few seconds");
    }
    con.close();
    return 0;
}
