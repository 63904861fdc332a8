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

// One month's row per student code in TONG_THANG: due, given back next month, given back in the month
// (leavers), paid, and what is owed after it: the student's row before it (its own refunds now given
// back) carried on by this month. %1 reads the month's charged lines as kLineFigures.
constexpr char kSumMonth[] =
    "insert into TONG_THANG (MSHS, KY, PHAI_THU, HOAN_SAU, HOAN_NGAY, DA_THU, CON_NO) "
    "select f.MSHS, :pkey, f.DUE, f.RN, f.RL, f.PAID, coalesce((select y.CON_NO - y.HOAN_SAU from "
    "TONG_THANG y where y.MSHS = f.MSHS and y.KY = (select max(z.KY) from TONG_THANG z where z.MSHS = "
    "f.MSHS and z.KY < :pkey)), 0) + f.DUE - f.RL - f.PAID "
    "from (select u.MSHS, sum(u.DUE) as DUE, sum(u.RN) as RN, sum(u.RL) as RL, sum(u.PAID) as PAID from "
    "(select x.GID as MSHS, x.DUE, iif(x.LEAVER = 0, x.R - x.RD, 0) as RN, iif(x.LEAVER = 1, x.R - x.RD, 0) "
    "as RL, cast(0 as bigint) as PAID from %1 "
    "union all select p.MSHS, 0, 0, 0, p.SO_TIEN from PHIEU_THU p where p.THANG = :pthang and "
    "p.MSHS is not null and coalesce(p.DA_HUY, :K) <> :C) u group by u.MSHS) f";
constexpr char kMonthLines[] =
    "from DSHS s left join DS_THU t on t.ID_DSHS = s.ID left join DSKT d on d.ID = t.ID_DSKT "
    "left join DMKT m on m.ID = d.ID_DMKT where s.THANG = :pthang and s.MSHS is not null and "
    "t.DANH_DAU = :C and d.DANH_DAU = :C";
constexpr char kDropFrom[] = "delete from TONG_THANG where KY >= :pkey";
constexpr char kUnmarkFrom[] = "delete from TONG_THANG_DA_TINH where KY >= :pkey";
constexpr char kMarkMonthSummed[] = "insert into TONG_THANG_DA_TINH (KY) values (:pkey)";
// The months anything can fall in: those of the school years (receipts, students) and those with fee items.
constexpr char kStoredMonths[] = "select THANG from THANG union select THANG from DSKT";
constexpr char kMonthsSummed[] = "select KY from TONG_THANG_DA_TINH";
// While the figures are worked out, no one may change what they are made from: the reservation can only
// start when nobody has uncommitted changes there, and holds later writers back until it ends.
constexpr char kReserveSources[] = "set transaction read only no wait reserving DS_THU, DSHS, DSKT, DMKT, "
                                   "PHIEU_THU for protected read";

// Marks every row of TONG_THANG_KHOA, as each write to what the figures are made from marks one of them
// (MOD(CURRENT_CONNECTION, 64) in db/schema.sql): a write committed since the summing's snapshot, or still
// under way, makes the summing fail here or at its commit, and a write that comes while it runs waits for
// it, is refused and is done again on the figures committed. Without a wait, summing never holds anyone up.
constexpr char kSummingTransaction[] = "set transaction no wait";
constexpr char kMarkEveryWriter[] =
    "execute block as declare i integer = 0; begin while (i < 64) do begin "
    "update or insert into TONG_THANG_KHOA (SO, GIAO_DICH) values (:i, current_transaction) matching (SO); "
    "i = i + 1; end end";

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
    for (const Row& r : con.query(QLatin1String(kCalendar)).rows) {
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
// Puts the rows of every month before thang that has none yet into TONG_THANG, in calendar order (each
// month carries on from the one before). False when that cannot be done now; the balances are then read
// from the lines and receipts.
// The months before thang (and thang itself when withIt), by key, and where those not summed yet begin
// (end() when all are).
struct EarlierMonths {
    QMap<int, QString> months;
    QMap<int, QString>::const_iterator firstToSum;
};
EarlierMonths earlierMonths(Connection& con, const QString& thang, bool withIt = false) {
    const int key = monthKey(thang) + (withIt ? 1 : 0);
    QSet<int> summed;
    for (const Row& r : con.query(QLatin1String(kMonthsSummed)).rows)
        summed.insert(r[0].toInt());
    QMap<int, QString> earlier; // by key
    for (const Row& r : con.query(QLatin1String(kStoredMonths)).rows) {
        const QString month = r[0].toString();
        if (monthKey(month) < key)
            earlier.insert(monthKey(month), month);
    }
    EarlierMonths out{earlier, {}};
    out.firstToSum = out.months.constBegin();
    while (out.firstToSum != out.months.constEnd() && summed.contains(out.firstToSum.key()))
        ++out.firstToSum;
    return out;
}

bool sumEarlierMonths(Connection& con, const QString& thang, bool withIt) {
    const EarlierMonths earlier = earlierMonths(con, thang, withIt);
    const auto first = earlier.firstToSum;
    // Inside a transaction the rows already there agree with what it sees (they are kept with the changes
    // to their sources), but new ones must be committed on their own.
    if (first == earlier.months.constEnd())
        return true;
    if (con.inTransaction())
        return false;
    try {
        const TableReservation sourcesHeld(con, QLatin1String(kReserveSources));
        // Started after the reservation, so it sees every change committed before it.
        Transaction transaction(con, kSummingTransaction);
        con.executeRaw(QLatin1String(kMarkEveryWriter));
        con.execute(QLatin1String(kDropFrom), {{"pkey", first.key()}});
        con.execute(QLatin1String(kUnmarkFrom), {{"pkey", first.key()}});
        const QString figures = lineFigures(sqlText(kMonthKeyOf).arg(QStringLiteral("s.THANG")), lineDue(),
                                            QLatin1String(kMonthLines), QStringLiteral("s.MSHS"));
        PreparedStatement sum(con, sqlText(kSumMonth).arg(figures));
        PreparedStatement mark(con, QLatin1String(kMarkMonthSummed));
        sum.setParam("C", QLatin1String(kYes));
        sum.setParam("K", QLatin1String(kNo));
        for (auto it = first; it != earlier.months.constEnd(); ++it) {
            sum.setParam("pthang", it.value());
            sum.setParam("pkey", it.key());
            sum.execute();
            mark.setParam("pkey", it.key());
            mark.execute();
        }
        transaction.commit();
        return true;
    } catch (const DbError& e) {
        // Someone is changing those months right now, or another workstation is summing them: this time
        // the balances are read from the lines.
        qInfo().noquote() << "Month figures not summed now:" << e.message();
        return false;
    }
}

void listItems(Connection& con, const QString& thisMonth, const Params& p, const QHash<qint64, int>& at,
               QVector<StudentBalance>& out) {
    for (const Row& r : con.query(sqlText(kItemsOfMonth).arg(thisMonth, lineDue()), p).rows) {
        if (amount(r[2]) > 0)
            out[at.value(r[0].toLongLong())].items << r[1].toString();
    }
}
} // namespace

bool sumMonthsThrough(Connection& con, const QString& thang) {
    return sumEarlierMonths(con, thang, true);
}

bool earlierMonthsToSum(Connection& con, const QString& thang) {
    const EarlierMonths earlier = earlierMonths(con, thang);
    return earlier.firstToSum != earlier.months.constEnd();
}

QVector<StudentBalance> loadBalances(Connection& con, int nam, const QString& thang, qint64 classId,
                                     BalanceItems items, MonthFigures figures) {
    const QString classFilter = classId ? QLatin1String(kScopeClass) : QLatin1String("");
    const QString scope = QLatin1String(kScopeRows) + classFilter;
    const QString keyOfRow = sqlText(kMonthKeyOf).arg(QStringLiteral("s.THANG"));
    const QString scopeFrom = QStringLiteral("from DSHS c join LOP_HOC lc on lc.ID = c.ID_LOP ");
    const QString scopeWhere = QStringLiteral("where c.THANG = :pthang and lc.NAM = :pnam") + classFilter;
    const QString lineJoins = QLatin1String(kLineJoins);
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
    if (figures == MonthFigures::Summed && sumEarlierMonths(con, thang, true)) {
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
    const bool summed = sumEarlierMonths(con, thang, false);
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
         con.query(sqlText(kPaidThisMonth).arg(classId ? QLatin1String(kScopeClass) : QLatin1String("")), p)
             .rows)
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
    for (const Row& r : con.query(QLatin1String(kMonthsOfYear), {{"pnam", nam}}).rows)
        out << r[0].toString();
    return out;
}

QVector<ClassOfYear> classesOfSchoolYear(Connection& con, int nam) {
    QVector<ClassOfYear> out;
    for (const Row& r : con.query(QLatin1String(kClassesOfYear), {{"pnam", nam}}).rows)
        out << ClassOfYear{r[0].toLongLong(), r[1].toString(), r[2].toLongLong(), r[3].toString()};
    return out;
}
