#include "Balances.h"

#include "core/Connection.h"
#include "core/DbError.h"
#include "core/FieldLimits.h"
#include "core/Flags.h"
#include "core/SqlText.h"
#include "core/absences/Absences.h"
#include "core/moneyrules/AmountDue.h"
#include "core/moneyrules/Reduction.h"

#include <QDebug>
#include <QHash>
#include <QMap>
#include <QSet>
#include <algorithm>

namespace {
// A month label "mm/yyyy" as a number that sorts in calendar order.
constexpr char kMonthKeyOf[] =
    "(cast(substring(%1 from 4 for 4) as integer) * 100 + cast(substring(%1 from 1 for 2) as integer))";

// The month's student rows of the scope; every other statement starts from them as c.
constexpr char kScopeRows[] = "from DSHS c join LOP_HOC lc on lc.ID = c.ID_LOP "
                              "where c.THANG = :pthang and lc.NAM = :pnam";
constexpr char kScopeClass[] = " and c.ID_LOP = :plop";

constexpr char kStudents[] =
    "select c.ID, c.MSHS, c.HO_TEN, c.ID_LOP, c.THOI_HOC %1 order by c.ID_LOP, c.MSHS, c.ID";

// Left joins, with the conditions on the joined tables in the where clause, fix the order in which the
// engine reads: from the scope's few rows to their lines by index. Left to itself, it reads every line of
// every month first.
constexpr char kLineJoins[] = "left join DS_THU t on t.ID_DSHS = s.ID left join DSKT d on d.ID = t.ID_DSKT "
                              "left join DMKT m on m.ID = d.ID_DMKT ";
constexpr char kChargedLine[] = " and t.DANH_DAU = :C and d.DANH_DAU = :C and %1 <= :pkey";
// Each charged line with its amount due and the meal money it gives back worked out as the collection
// sheet and absenceRefund() do: the reduction's percentage rounded half to even, the deduction
// p x rate x missed / 100 rounded half to even, in 64-bit integers. Columns: GID (%4, what the sums are
// grouped by), K (the line's month key, %1), DUE (%2), LEAVER, R (refund before the reduction), RD (the
// reduction of the refund). %3 is the from/where clause reading the lines as s (student row), t, d, m.
// %5 to %7: the reduction's rounding (lineFigures()).
constexpr char kLineFigures[] =
    "(select z.*, iif(z.RED = 1 and z.R <> 0, %7, 0) as RD from (select y.*, y.P * y.R as V, %6 as Q from "
    "(select %4 as GID, %1 as K, %2 as DUE, iif(s.THOI_HOC = :C, 1, 0) as LEAVER, iif(m.SO_BUOI = :C and "
    "t.SO_BUOI_NGHI > 0, cast(minvalue(t.SO_BUOI_NGHI, coalesce(t.SO_BUOI, 0)) as bigint) * "
    "coalesce(t.SO_TIEN, 0), 0) as R, iif(m.MIEN_GIAM = :C, 1, 0) as RED, %5 as P %3) y) z) x ";

// Over the scope's lines: due before, due now, given back before, given back now. A line's refund is
// given back in the month after it (:pprev is the stored month before this one), or in its own month for
// a leaver.
constexpr char kHistorySums[] =
    "select x.GID, sum(iif(x.K < :pkey, x.DUE, 0)), sum(iif(x.K = :pkey, x.DUE, 0)), "
    "sum(iif((x.LEAVER = 1 and x.K < :pkey) or (x.LEAVER = 0 and x.K < :pprev), x.R - x.RD, 0)), "
    "sum(iif((x.LEAVER = 1 and x.K = :pkey) or (x.LEAVER = 0 and x.K = :pprev), x.R - x.RD, 0)) "
    "from %1 group by x.GID";

// One row per student code and month for the students and months a source picks (%1: rows MSHS, K, DUE,
// RN given back next month, RL given back in the month, PAID). What is owed after a month is the student's
// row before the first month worked out (its own refunds now given back) carried on month by month: a
// running sum, so the months of many students take one statement.
constexpr char kSumRows[] =
    "insert into TONG_THANG (MSHS, KY, PHAI_THU, HOAN_SAU, HOAN_NGAY, DA_THU, CON_NO) "
    "select g.MSHS, g.K, g.DUE, g.RN, g.RL, g.PAID, coalesce((select y.CON_NO - y.HOAN_SAU from TONG_THANG y "
    "where y.MSHS = g.MSHS and y.KY = (select max(z.KY) from TONG_THANG z where z.MSHS = g.MSHS and z.KY < "
    "g.KMIN)), 0) + g.RUN + g.RN "
    "from (select f.*, min(f.K) over (partition by f.MSHS) as KMIN, sum(f.DUE - f.RL - f.PAID - f.RN) over "
    "(partition by f.MSHS order by f.K) as RUN from (select u.MSHS, u.K, sum(u.DUE) as DUE, sum(u.RN) as RN, "
    "sum(u.RL) as RL, sum(u.PAID) as PAID from (%1) u group by u.MSHS, u.K) f) g";
// The charged lines (%1, as kLineFigures) and the receipts (%2: from/where over PHIEU_THU p) as such rows.
constexpr char kSourceRows[] =
    "select x.GID as MSHS, x.K, x.DUE, iif(x.LEAVER = 0, x.R - x.RD, 0) as RN, iif(x.LEAVER = 1, x.R - x.RD, "
    "0) as RL, cast(0 as bigint) as PAID from %1 "
    "union all select p.MSHS, %3, 0, 0, 0, p.SO_TIEN %2 and p.MSHS is not null and coalesce(p.DA_HUY, :K) <> "
    ":C";
// A month label as kMonthKeyOf, -1 for one that is not a month (those rows belong to no month summed).
constexpr char kSafeKeyOf[] = "iif(%1 similar to '[0-9]{2}/[0-9]{4}', (cast(substring(%1 from 4 for 4) as "
                              "integer) * 100 + cast(substring(%1 from 1 for 2) as integer)), -1)";

// Months added whole: every student's lines and receipts of the months listed (%1: :m0, :m1, …).
constexpr char kMonthsLines[] =
    "from DSHS s left join DS_THU t on t.ID_DSHS = s.ID left join DSKT d on d.ID = t.ID_DSKT "
    "left join DMKT m on m.ID = d.ID_DMKT where s.THANG in (%1) and s.MSHS is not null and "
    "t.DANH_DAU = :C and d.DANH_DAU = :C";
constexpr char kMonthsReceipts[] = "from PHIEU_THU p where p.THANG in (%1)";

// Students whose figures are out of date (TONG_THANG_CU, codes :plo to :phi): their lines and receipts from
// the earliest month marked, through the months summed.
constexpr char kStale[] =
    "(select MSHS, min(KY) as K0 from TONG_THANG_CU where KY <= :plast and MSHS between "
    ":plo and :phi group by MSHS) w";
constexpr char kStaleLines[] =
    "from %1 left join DSHS s on s.MSHS = w.MSHS left join DS_THU t on t.ID_DSHS = s.ID left join DSKT d on "
    "d.ID = t.ID_DSKT left join DMKT m on m.ID = d.ID_DMKT where t.DANH_DAU = :C and d.DANH_DAU = :C and "
    "%2 >= w.K0 and %2 in (select KY from TONG_THANG_DA_TINH)";
constexpr char kStaleReceipts[] = "from %1 left join PHIEU_THU p on p.MSHS = w.MSHS where %2 >= w.K0 and %2 "
                                  "in (select KY from TONG_THANG_DA_TINH)";
constexpr char kStaleDrop[] =
    "delete from TONG_THANG x where x.MSHS between :plo and :phi and x.KY >= (select min(c.KY) from "
    "TONG_THANG_CU c where c.MSHS = x.MSHS and c.KY <= :plast)";
constexpr char kStaleUnmark[] = "delete from TONG_THANG_CU where MSHS between :plo and :phi and KY <= :plast";
// The first codes out of date, one more than a step takes (so that the step knows whether more remain).
constexpr char kStaleCodes[] =
    "select first %1 MSHS from TONG_THANG_CU where KY <= :plast group by MSHS order by MSHS";
// How many student-months redoing the marked students reads: what decides whether a reader waits for it.
constexpr char kStaleVolume[] =
    "select count(*) from (select MSHS, min(KY) as K0 from TONG_THANG_CU where KY <= :plast group by MSHS) w "
    "left join DSHS s on s.MSHS = w.MSHS where %1 >= w.K0";
constexpr char kStaleInScope[] = "select first 1 1 from DSHS c join LOP_HOC lc on lc.ID = c.ID_LOP join "
                                 "TONG_THANG_CU x on x.MSHS = c.MSHS "
                                 "where c.THANG = :pthang and lc.NAM = :pnam%1 and x.KY <= :pkey";
constexpr char kRowsOfMonths[] = "select count(*) from DSHS where THANG in (%1)";
constexpr char kStaleCount[] = "select count(distinct MSHS) from TONG_THANG_CU where KY <= :plast";
constexpr char kUnmarkThrough[] = "delete from TONG_THANG_CU where KY <= :pkey";

constexpr char kDropFrom[] = "delete from TONG_THANG where KY >= :pkey";
constexpr char kUnmarkFrom[] = "delete from TONG_THANG_DA_TINH where KY >= :pkey";
constexpr char kMarkMonthSummed[] = "insert into TONG_THANG_DA_TINH (KY) values (:pkey)";
// The months anything can fall in: those of the school years (receipts, students) and those with fee items.
constexpr char kStoredMonths[] = "select THANG from THANG union select THANG from DSKT";
constexpr char kMonthsSummed[] = "select KY from TONG_THANG_DA_TINH";
// Working out figures never waits for another workstation doing the same: one of the two is refused and
// tries again later. Its snapshot decides which marks of TONG_THANG_CU it answers for (see db/schema.sql).
constexpr char kSummingTransaction[] = "set transaction no wait";

// The scope's students' latest row before this month: what they owed after it, less (or, when it is the
// month just before, as given back now) the meal money it gives back.
constexpr char kCarried[] =
    "select c.ID, x.CON_NO - iif(x.KY = :pprev, 0, x.HOAN_SAU), iif(x.KY = :pprev, x.HOAN_SAU, 0) "
    "from DSHS c join LOP_HOC lc on lc.ID = c.ID_LOP left join TONG_THANG x on x.MSHS = c.MSHS and "
    "x.KY = (select max(y.KY) from TONG_THANG y where y.MSHS = c.MSHS and y.KY < :pkey) "
    "where c.THANG = :pthang and lc.NAM = :pnam%1";

// The month itself from its own summed row (x) with the student's row before it (y).
constexpr char kSummedMonth[] =
    "select c.ID, coalesce(x.PHAI_THU, 0), coalesce(x.HOAN_NGAY, 0), coalesce(x.DA_THU, 0), "
    "y.CON_NO - iif(y.KY = :pprev, 0, y.HOAN_SAU), iif(y.KY = :pprev, y.HOAN_SAU, 0) "
    "from DSHS c join LOP_HOC lc on lc.ID = c.ID_LOP left join TONG_THANG x on x.MSHS = c.MSHS and "
    "x.KY = :pkey left join TONG_THANG y on y.MSHS = c.MSHS and y.KY = (select max(z.KY) from TONG_THANG z "
    "where z.MSHS = c.MSHS and z.KY < :pkey) where c.THANG = :pthang and lc.NAM = :pnam%1";

// This month's items with something due, for the content of the receipt.
constexpr char kItemsOfMonth[] =
    "select c.ID, m.TEN_KT, %2 as DUE %1 and t.DANH_DAU = :C and d.DANH_DAU = :C "
    "order by c.ID, m.MA_KT, d.ID";

// Receipts up to this month, cancelled ones left out.
constexpr char kPaidSums[] =
    "select c.ID, sum(iif(p.THANG = :pthang, 0, p.SO_TIEN)), sum(iif(p.THANG = :pthang, p.SO_TIEN, 0)) "
    "from DSHS c join LOP_HOC lc on lc.ID = c.ID_LOP left join PHIEU_THU p on p.MSHS = c.MSHS "
    "where c.THANG = :pthang and lc.NAM = :pnam%1 and coalesce(p.DA_HUY, :K) <> :C and %2 <= :pkey "
    "group by c.ID";

constexpr char kPaidThisMonth[] =
    "select c.ID, sum(p.SO_TIEN) from DSHS c join LOP_HOC lc on lc.ID = c.ID_LOP join PHIEU_THU p on "
    "p.THANG = c.THANG and p.MSHS = c.MSHS where c.THANG = :pthang and lc.NAM = :pnam%1 and "
    "coalesce(p.DA_HUY, :K) <> :C group by c.ID";

constexpr char kCalendar[] = "select distinct THANG from THANG";
constexpr char kMonthsOfYear[] = "select THANG from THANG where NAM = :pnam order by STT";
constexpr char kClassesOfYear[] = "select l.ID, l.LOP, coalesce(k.ID, 0), k.KHOI from LOP_HOC l "
                                  "left join KHOI_LOP k on k.ID = l.ID_KHOI_LOP where l.NAM = :pnam "
                                  "order by k.STT nulls last, k.KHOI, l.LOP, l.ID";

// Amount due of a line by the collection sheet's rule.
QString lineDue() {
    return moneyrules::amountDueSql(QStringLiteral("t.SO_TIEN"), QStringLiteral("t.SO_BUOI"),
                                    QStringLiteral("t.GIAM_TRU"), QStringLiteral("m.SO_BUOI = :C"));
}

// kLineFigures with the reduction's rounding filled in.
QString lineFigures(const QString& key, const QString& due, const QString& lines, const QString& group) {
    return sqlText(kLineFigures)
        .arg(key, due, lines, group,
             moneyrules::reductionPercentSql(QStringLiteral("coalesce(s.MIEN_GIAM, 0)")),
             moneyrules::hundredthSql(QStringLiteral("y.P * y.R")),
             moneyrules::roundedHundredthSql(QStringLiteral("z.V"), QStringLiteral("z.Q")));
}

int monthKey(const QString& label) {
    return label.mid(3, 4).toInt() * 100 + label.left(2).toInt();
}

qint64 amount(const QVariant& v) {
    return v.isNull() ? 0 : v.toLongLong();
}

// The stored month before thang in the calendar of school years (THANG), so that May's absences are
// given back in September; 0 when thang is the first.
int previousStoredMonthKey(Connection& con, const QString& thang) {
    int previous = 0;
    const int key = monthKey(thang);
    for (const Row& r : con.query(sqlText(kCalendar)).rows) {
        const int k = monthKey(r[0].toString());
        if (k < key && k > previous)
            previous = k;
    }
    return previous;
}
} // namespace

QString paymentStatusText(PaymentStatus status) {
    switch (status) {
    case PaymentStatus::NotPaid:
        return QStringLiteral("Chưa thu");
    case PaymentStatus::PartlyPaid:
        return QStringLiteral("Chưa thu đủ");
    case PaymentStatus::Paid:
        return QStringLiteral("Đã thu đủ");
    case PaymentStatus::Overpaid:
        return QStringLiteral("Thu thừa");
    }
    return {};
}

PaymentStatus StudentBalance::status() const {
    const qint64 rest = owed();
    if (rest < 0)
        return PaymentStatus::Overpaid;
    if (rest == 0)
        return PaymentStatus::Paid;
    return paid == 0 ? PaymentStatus::NotPaid : PaymentStatus::PartlyPaid;
}

qint64 absenceRefund(int missed, qint64 rate, qint64 reductionPercent, bool reducible) {
    return missed <= 0 ? 0 : absences::mealMoneyGivenBack(missed, rate, reductionPercent, reducible);
}

namespace {
// A step of working out figures stays short, so that closing the program or a save on another
// workstation never waits long for it.
constexpr int kStudentsPerStep = 500;
constexpr int kMonthsPerStep = 9;
// What a reader works out itself rather than leave to the background, in student rows read: a month just
// started, or the months since a correction of a few hundred students; a small school's whole history.
constexpr qint64 kStudentMonthsReadersSum = 20000;
constexpr int kStepsReadersTake = 100;

// The stored months by key, which of them are summed (always the earliest ones), and whether months after
// the first one missing are summed too (a school year added before them: they are summed again).
struct SummedMonths {
    QMap<int, QString> months;
    QMap<int, QString>::const_iterator firstToSum; // end() when all are
    int lastSummed = 0;                            // the month before firstToSum; 0: none
    bool laterSummed = false;

    bool summedThrough(int key) const { return firstToSum == months.constEnd() || firstToSum.key() > key; }
};

SummedMonths summedMonths(Connection& con) {
    QSet<int> summed;
    for (const Row& r : con.query(sqlText(kMonthsSummed)).rows)
        summed.insert(r[0].toInt());
    SummedMonths out;
    for (const Row& r : con.query(sqlText(kStoredMonths)).rows)
        out.months.insert(monthKey(r[0].toString()), r[0].toString());
    out.firstToSum = out.months.constBegin();
    while (out.firstToSum != out.months.constEnd() && summed.contains(out.firstToSum.key())) {
        out.lastSummed = out.firstToSum.key();
        ++out.firstToSum;
    }
    for (auto it = out.firstToSum; it != out.months.constEnd(); ++it)
        out.laterSummed = out.laterSummed || summed.contains(it.key());
    return out;
}

QString safeKeyOf(const char* column) {
    return sqlText(kSafeKeyOf).arg(QLatin1String(column));
}

// The statement adding the rows of the lines read by linesFrom and the receipts read by receiptsFrom.
QString sumRows(const QString& linesFrom, const QString& receiptsFrom) {
    const QString lines = lineFigures(safeKeyOf("s.THANG"), lineDue(), linesFrom, QStringLiteral("s.MSHS"));
    return sqlText(kSumRows).arg(sqlText(kSourceRows).arg(lines, receiptsFrom, safeKeyOf("p.THANG")));
}

Params summingParams() {
    return {{"C", QLatin1String(kYes)}, {"K", QLatin1String(kNo)}};
}

// Works out again the months of the first students marked out of date, through the months summed; false
// when none is.
bool redoStaleStudents(Connection& con, int lastSummed) {
    const QVector<Row> codes =
        con.query(sqlText(kStaleCodes).arg(kStudentsPerStep + 1), {{"plast", lastSummed}}).rows;
    if (codes.isEmpty())
        return false;
    Params p = summingParams();
    p.set(QStringLiteral("plast"), lastSummed);
    p.set(QStringLiteral("plo"), codes.first()[0]);
    p.set(QStringLiteral("phi"), codes[std::min<qsizetype>(codes.size(), kStudentsPerStep) - 1][0]);
    const QString stale = sqlText(kStale);
    con.execute(sqlText(kStaleDrop), p);
    con.execute(sumRows(sqlText(kStaleLines).arg(stale, safeKeyOf("s.THANG")),
                        sqlText(kStaleReceipts).arg(stale, safeKeyOf("p.THANG"))),
                p);
    con.execute(sqlText(kStaleUnmark), p);
    return true;
}

// Adds the next months not summed, for every student.
void sumNextMonths(Connection& con, const SummedMonths& summed) {
    const int first = summed.firstToSum.key();
    if (summed.laterSummed) {
        con.execute(sqlText(kDropFrom), {{"pkey", first}});
        con.execute(sqlText(kUnmarkFrom), {{"pkey", first}});
    }
    Params p = summingParams();
    QStringList names;
    QVector<int> keys;
    for (auto it = summed.firstToSum; it != summed.months.constEnd() && keys.size() < kMonthsPerStep; ++it) {
        const QString name = QStringLiteral("m%1").arg(keys.size());
        p.set(name, it.value());
        names << QLatin1Char(':') + name;
        keys << it.key();
    }
    const QString list = names.join(QStringLiteral(", "));
    con.execute(sumRows(sqlText(kMonthsLines).arg(list), sqlText(kMonthsReceipts).arg(list)), p);
    PreparedStatement mark(con, sqlText(kMarkMonthSummed));
    for (int key : keys) {
        mark.setParam("pkey", key);
        mark.execute();
    }
    // The marks of these months were seen by this snapshot, so the rows just made answer for them.
    con.execute(sqlText(kUnmarkThrough), {{"pkey", keys.last()}});
}

// How many student rows working out the figures through the month key `through` reads: those of the
// students marked out of date from their mark on, and those of the months not summed yet.
qint64 backlogVolume(Connection& con, const SummedMonths& summed, int through) {
    qint64 volume =
        con.scalar(sqlText(kStaleVolume).arg(safeKeyOf("s.THANG")), {{"plast", summed.lastSummed}})
            .toLongLong();
    Params p;
    QStringList names;
    for (auto it = summed.firstToSum; it != summed.months.constEnd() && it.key() <= through; ++it) {
        const QString name = QStringLiteral("m%1").arg(names.size());
        p.set(name, it.value());
        names << QLatin1Char(':') + name;
    }
    if (!names.isEmpty())
        volume += con.scalar(sqlText(kRowsOfMonths).arg(names.join(QStringLiteral(", "))), p).toLongLong();
    return volume;
}

// Whether the figures of the scope's students (p, classFilter as loadBalances) are there and up to date
// through the month key `through`. A small backlog is worked out here and now; a large one is left to the
// background (see MonthFiguresWorker), and meanwhile the balances are read from the lines.
bool figuresReady(Connection& con, int through, Params p, const QString& classFilter) {
    if (!con.inTransaction()) {
        try {
            if (backlogVolume(con, summedMonths(con), through) <= kStudentMonthsReadersSum)
                for (int step = 0; step < kStepsReadersTake && sumFiguresStep(con); ++step) {
                }
        } catch (const DbError& e) {
            // Another workstation (or the background) is at it right now: read from the lines this time.
            qInfo().noquote() << "Month figures not summed now:" << e.message();
        }
    }
    if (!summedMonths(con).summedThrough(through))
        return false;
    p.set(QStringLiteral("pkey"), through);
    return con.query(sqlText(kStaleInScope).arg(classFilter), p).rows.isEmpty();
}

void listItems(Connection& con, const QString& thisMonth, const Params& p, const QHash<qint64, int>& at,
               QVector<StudentBalance>& out) {
    for (const Row& r : con.query(sqlText(kItemsOfMonth).arg(thisMonth, lineDue()), p).rows) {
        if (amount(r[2]) > 0)
            out[at.value(r[0].toLongLong())].items << r[1].toString();
    }
}
} // namespace

bool FiguresBacklog::empty() const {
    return months == 0 && students == 0;
}

int FiguresBacklog::steps() const {
    return (months + kMonthsPerStep - 1) / kMonthsPerStep +
           (students + kStudentsPerStep - 1) / kStudentsPerStep;
}

FiguresBacklog figuresBacklog(Connection& con) {
    const SummedMonths summed = summedMonths(con);
    FiguresBacklog out;
    out.months = int(std::distance(summed.firstToSum, summed.months.constEnd()));
    out.students = con.scalar(sqlText(kStaleCount), {{"plast", summed.lastSummed}}).toInt();
    return out;
}

bool sumFiguresStep(Connection& con) {
    if (con.inTransaction())
        return false;
    Transaction transaction(con, kSummingTransaction);
    const SummedMonths summed = summedMonths(con);
    if (!redoStaleStudents(con, summed.lastSummed)) {
        if (summed.firstToSum == summed.months.constEnd())
            return false;
        sumNextMonths(con, summed);
    }
    transaction.commit();
    return true;
}

bool sumMonthsThrough(Connection& con, const QString& thang) {
    try {
        while (sumFiguresStep(con)) {
        }
    } catch (const DbError& e) {
        qInfo().noquote() << "Month figures not summed now:" << e.message();
    }
    const SummedMonths summed = summedMonths(con);
    return summed.summedThrough(monthKey(thang)) && figuresBacklog(con).students == 0;
}

bool earlierMonthsToSum(Connection& con, const QString& thang) {
    return backlogVolume(con, summedMonths(con), monthKey(thang)) > kStudentMonthsReadersSum;
}

QVector<StudentBalance> loadBalances(Connection& con, int nam, const QString& thang, qint64 classId,
                                     BalanceItems items, MonthFigures figures) {
    const QString classFilter = classId ? sqlText(kScopeClass) : QLatin1String("");
    const QString scope = sqlText(kScopeRows) + classFilter;
    const QString keyOfRow = sqlText(kMonthKeyOf).arg(QStringLiteral("s.THANG"));
    const QString scopeFrom = QStringLiteral("from DSHS c join LOP_HOC lc on lc.ID = c.ID_LOP ");
    const QString scopeWhere = QStringLiteral("where c.THANG = :pthang and lc.NAM = :pnam") + classFilter;
    const QString lineJoins = sqlText(kLineJoins);
    const QString charged = sqlText(kChargedLine).arg(keyOfRow);
    const QString thisMonth =
        scopeFrom +
        QStringLiteral("left join DS_THU t on t.ID_DSHS = c.ID left join DSKT d on d.ID = t.ID_DSKT "
                       "left join DMKT m on m.ID = d.ID_DMKT ") +
        scopeWhere;

    Params p{{"pthang", thang},          {"pnam", nam},
             {"plop", classId},          {"pkey", monthKey(thang)},
             {"C", QLatin1String(kYes)}, {"K", QLatin1String(kNo)}};

    QVector<StudentBalance> out;
    QHash<qint64, int> at;
    for (const Row& r : con.query(sqlText(kStudents).arg(scope), p).rows) {
        StudentBalance b;
        b.studentRowId = r[0].toLongLong();
        b.code = r[1].toString();
        b.name = r[2].toString();
        b.classId = r[3].toLongLong();
        b.left = r[4].toString() == QLatin1String(kYes);
        at.insert(b.studentRowId, int(out.size()));
        out << b;
    }
    if (out.isEmpty())
        return out;

    p.set(QStringLiteral("pprev"), previousStoredMonthKey(con, thang));
    if (figures == MonthFigures::Summed && figuresReady(con, monthKey(thang), p, classFilter)) {
        for (const Row& r : con.query(sqlText(kSummedMonth).arg(classFilter), p).rows) {
            StudentBalance& b = out[at.value(r[0].toLongLong())];
            b.due = amount(r[1]);
            b.givenBack = amount(r[2]) + amount(r[5]);
            b.paid = amount(r[3]);
            b.broughtForward = amount(r[4]);
        }
        if (items == BalanceItems::Listed)
            listItems(con, thisMonth, p, at, out);
        return out;
    }
    const bool summed = figuresReady(con, monthKey(thang) - 1, p, classFilter);
    // With the earlier months summed, only this month's own lines are read (s is the scope's row itself);
    // otherwise every earlier row of the student's code and its lines.
    const QString lines = scopeFrom +
                          (summed ? QStringLiteral("left join DSHS s on s.ID = c.ID ")
                                  : QStringLiteral("left join DSHS s on s.MSHS = c.MSHS ")) +
                          lineJoins + scopeWhere + charged;
    const QString perLine = lineFigures(keyOfRow, lineDue(), lines, QStringLiteral("c.ID"));
    for (const Row& r : con.query(sqlText(kHistorySums).arg(perLine), p).rows) {
        StudentBalance& b = out[at.value(r[0].toLongLong())];
        b.broughtForward += amount(r[1]) - amount(r[3]);
        b.due = amount(r[2]);
        b.givenBack += amount(r[4]);
    }
    if (summed) {
        for (const Row& r : con.query(sqlText(kCarried).arg(classFilter), p).rows) {
            StudentBalance& b = out[at.value(r[0].toLongLong())];
            b.broughtForward += amount(r[1]);
            b.givenBack += amount(r[2]);
        }
    }
    if (items == BalanceItems::Listed)
        listItems(con, thisMonth, p, at, out);
    if (summed) {
        reloadPaidThisMonth(con, nam, thang, classId, out); // earlier receipts are in the rows carried
        return out;
    }
    for (const Row& r :
         con.query(sqlText(kPaidSums).arg(classFilter, sqlText(kMonthKeyOf).arg(QStringLiteral("p.THANG"))),
                   p)
             .rows) {
        StudentBalance& b = out[at.value(r[0].toLongLong())];
        b.broughtForward -= amount(r[1]);
        b.paid = amount(r[2]);
    }
    return out;
}

void reloadPaidThisMonth(Connection& con, int nam, const QString& thang, qint64 classId,
                         QVector<StudentBalance>& balances) {
    QHash<qint64, qint64> paid;
    const Params p{{"pthang", thang},
                   {"pnam", nam},
                   {"plop", classId},
                   {"C", QLatin1String(kYes)},
                   {"K", QLatin1String(kNo)}};
    for (const Row& r :
         con.query(sqlText(kPaidThisMonth).arg(classId ? sqlText(kScopeClass) : QLatin1String("")), p).rows)
        paid.insert(r[0].toLongLong(), amount(r[1]));
    for (StudentBalance& b : balances)
        b.paid = paid.value(b.studentRowId);
}

StudentBalance totalOf(const QVector<StudentBalance>& balances) {
    StudentBalance t;
    for (const StudentBalance& b : balances) {
        t.broughtForward = fieldlimits::addAmounts(t.broughtForward, b.broughtForward);
        t.due = fieldlimits::addAmounts(t.due, b.due);
        t.givenBack = fieldlimits::addAmounts(t.givenBack, b.givenBack);
        t.paid = fieldlimits::addAmounts(t.paid, b.paid);
    }
    return t;
}

QStringList monthsOfSchoolYear(Connection& con, int nam) {
    QStringList out;
    for (const Row& r : con.query(sqlText(kMonthsOfYear), {{"pnam", nam}}).rows)
        out << r[0].toString();
    return out;
}

QVector<ClassOfYear> classesOfSchoolYear(Connection& con, int nam) {
    QVector<ClassOfYear> out;
    for (const Row& r : con.query(sqlText(kClassesOfYear), {{"pnam", nam}}).rows)
        out << ClassOfYear{r[0].toLongLong(), r[1].toString(), r[2].toLongLong(), r[3].toString()};
    return out;
}
