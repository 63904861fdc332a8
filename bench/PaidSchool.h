/*
 * Fills a database with the money a benchmark reads, one school year per call to addSchoolYear.
 * Each call writes the year's catalogue (months, grades, classes, items and their monthly billing)
 * in one transaction, then each filled month in its own: the month's student rows, a line for
 * every student and billed item, and receipts. The first month of kFirstYear creates the students;
 * every later month copies the month before's, so years must be added in order from kFirstYear. A
 * smoke run shrinks the student and class counts.
 */
#pragma once
// The large school with its money: 2,000 students in 50 classes (5 grades), 15 items (3 per session) billed
// every month of a school year, each month's students (the year before's, or new ones the first time),
// their lines with missed sessions and one receipt per student. Shared by the benchmarks of money received.
#include "BenchSupport.h"
#include "core/Connection.h"

#include <QDate>
#include <QString>

namespace paidschool {
inline constexpr int kFirstYear = 2017;
inline const int kStudents = bench::sized(2000, 50);
inline constexpr int kGrades = 5;
inline const int kClassesPerGrade = bench::sized(10, 2);
inline constexpr int kMonthsPerYear = 9; // September to May
inline constexpr int kItems = 15;
inline constexpr int kPerSessionItems = 3;
// Maps position i to its "MM/yyyy" month: i = 0 gives "09/nam", i = 4 gives "01/nam+1", i = 8
// gives "05/nam+1"; months from September on keep nam, the rest take the next year.
inline QString monthOf(int nam, int i) {
    const int m = (8 + i) % 12 + 1;
    return QStringLiteral("%1/%2").arg(m, 2, 10, QChar('0')).arg(m >= 9 ? nam : nam + 1);
}

// One school year: months, classes, items billed every month; per month its students (last month's, or
// new ones the first time), their lines and receipts. monthsWithData months are filled; in the last of
// them only three students in five have paid.
inline void addSchoolYear(Connection& con, int nam, int monthsWithData = kMonthsPerYear) {
    Transaction tr(con);
    con.execute("insert into NAM_HOC (NAM, NAM2, THANG1, THANG2) values (:n, :n2, '09', '05')",
                {{"n", nam}, {"n2", nam + 1}});
    for (int i = 0; i < kMonthsPerYear; ++i)
        con.execute("insert into THANG (ID, NAM, STT, THANG) values (:id, :n, :stt, :t)",
                    {{"id", con.drawIds()}, {"n", nam}, {"stt", i + 1}, {"t", monthOf(nam, i)}});
    for (int g = 1; g <= kGrades; ++g) {
        // Grades are shared across years: a missing row reads as 0, so only the first year inserts
        // the grade.
        qint64 grade = con.scalar("select ID from KHOI_LOP where STT = :g", {{"g", g}}).toLongLong();
        if (!grade) {
            grade = con.drawIds();
            con.execute("insert into KHOI_LOP (ID, STT, KHOI) values (:id, :g, :k)",
                        {{"id", grade}, {"g", g}, {"k", QStringLiteral("Khối %1").arg(g)}});
        }
        // Names such as "2B" (grade 2, c = 1) repeat every year; copying students into the next
        // year's classes joins on this name.
        for (int c = 0; c < kClassesPerGrade; ++c)
            con.execute("insert into LOP_HOC (ID, NAM, ID_KHOI_LOP, LOP) values (:id, :n, :g, :l)",
                        {{"id", con.drawIds()},
                         {"n", nam},
                         {"g", grade},
                         {"l", QStringLiteral("%1%2").arg(g).arg(QChar('A' + c))}});
    }
    for (int k = 1; k <= kItems; ++k) {
        // Items 1 to 3 are per session and odd-numbered items have reduction.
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
        // The first month takes its students from May of the previous year's months, that is
        // monthOf(nam - 1, 8).
        const QString before = i == 0 ? monthOf(nam - 1, kMonthsPerYear - 1) : monthOf(nam, i - 1);
        if (nam == kFirstYear && i == 0) {
            const QueryResult classes =
                con.query("select ID from LOP_HOC where NAM = :n order by LOP", {{"n", nam}});
            PreparedStatement student(
                con, "insert into DSHS (ID, ID_LOP, THANG, HO_TEN, MSHS, MIEN_GIAM, THOI_HOC) "
                     "values (:id, :lop, :t, :ten, :ma, :mg, 'K')");
            // One block of identifiers covers all new students, numbered first + s.
            const qint64 first = con.drawIds(kStudents);
            for (int s = 0; s < kStudents; ++s) {
                student.setParam("id", first + s);
                // Students go round the classes in name order.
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
        // Missed sessions are mod(s.ID + d.ID, 4), 0 to 3, on per-session items only. The
        // deduction on reduction items is amount × sessions (or 1) × percent / 100: item 1 at
        // 20000 for 20 sessions and 50% gives 200000.
        con.execute(
            "insert into DS_THU (ID, ID_DSHS, ID_DSKT, MSHS, THANG, SO_TIEN, SO_BUOI, SO_BUOI_NGHI, "
            "DANH_DAU, GIAM_TRU) select gen_id(GEN_ID, 1), s.ID, d.ID, s.MSHS, s.THANG, d.SO_TIEN, "
            "d.SO_BUOI, iif(d.SO_BUOI is null, null, mod(s.ID + d.ID, 4)), 'C', iif(m.MIEN_GIAM = 'C', "
            "cast(d.SO_TIEN * coalesce(d.SO_BUOI, 1) * s.MIEN_GIAM / 100 as bigint), null) "
            "from DSHS s join DSKT d on d.THANG = s.THANG join DMKT m on m.ID = d.ID_DMKT "
            "where s.THANG = :t",
            {{"t", thang}});
        // Only the last filled month of a partial year counts as still being paid.
        const bool inProgress = i == monthsWithData - 1 && monthsWithData < kMonthsPerYear;
        // GEN_ID is drawn twice per receipt, once for ID and once for SO_PHIEU. Each receipt is
        // 1500000 plus mod(s.ID, 7) × 100000; in the month still being paid, mod(s.ID, 5) < 3
        // keeps three students in five.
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
} // namespace paidschool
