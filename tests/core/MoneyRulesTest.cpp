#include "../support/TestDatabase.h"
#include "core/Flags.h"
#include "core/SqlText.h"
#include "core/moneyrules/AmountDue.h"
#include "core/moneyrules/Reduction.h"

#include <gtest/gtest.h>

namespace {

qint64 orZero(const QVariant& v) {
    return v.isNull() ? 0 : v.toLongLong();
}

// The lines' values in columns of the tables' own types (DS_THU, DSHS), then the reduction's percent, the
// product and its hundredth, the deduction (typed, or worked out) and the amount due, each by the SQL form.
// %1 the percent of M, %2 the hundredth, %3 its rounding, %4 and %5 the amount due by the item's kind as a
// condition and as known to the program.
constexpr char kRulesInSql[] =
    "select w.P, w.D, %4, %5 from (select z.A, z.S, z.K, z.P, coalesce(z.T, %3) as D from (select y.*, "
    "y.P * y.CH as V, %2 as H from (select x.*, %1 as P from (select cast(:A as bigint) as A, cast(:S as "
    "integer) as S, cast(:K as char(1)) as K, cast(:M as double precision) as M, cast(:T as bigint) as T, "
    "cast(:CH as bigint) as CH from RDB$DATABASE) x) y) z) w";

} // namespace

// Each line through the C++ form and through the SQL form on the engine: the same percent, deduction and
// amount due, and those worked out by hand.
TEST(MoneyRules, TheProgramAndTheEngineWorkEveryLineOutAlike) {
    const QVariant none;
    struct Line {
        const char* what;
        QVariant amount, sessions;
        const char* kind; // the catalogue's SO_BUOI: "C" per session, "K" flat
        QVariant reduction, typed;
        qint64 percent, deduction, due;
    };
    const Line lines[] = {
        {"meals at half", 20000, 21, kYes, 50.0, none, 50, 210000, 210000},
        {"a half goes down to even", 25, 1, kYes, 50.0, none, 50, 12, 13},
        {"a half goes up to even", 35, none, kNo, 50.0, none, 50, 18, 17},
        {"below nothing, halves by the magnitude", -35, none, kNo, 50.0, none, 50, -18, 0},
        {"the percent's half goes down to even", 30, 1, kYes, 12.5, none, 12, 4, 26},
        {"the percent's half goes up to even", 30, 1, kYes, 13.5, none, 14, 4, 26},
        {"a negative percent's half", 100, 1, kYes, -2.5, none, -2, -2, 102},
        {"a negative percent's odd half", 100, 1, kYes, -3.5, none, -4, -4, 104},
        {"a fraction that is no half", 5, 1, kYes, 50.4, none, 50, 2, 3},
        {"one and a half", 15, 1, kYes, 10.0, none, 10, 2, 13},
        {"two and a half", 25, 1, kYes, 10.0, none, 10, 2, 23},
        {"a reduction above the whole", 10, 3, kYes, 150.0, none, 150, 45, 0},
        {"a typed deduction above the charge", 20000, 21, kYes, 50.0, 500000, 50, 500000, 0},
        {"a negative typed deduction adds", 100000, none, kNo, none, -5000, 0, -5000, 105000},
        {"no amount", none, 21, kYes, 50.0, none, 50, 0, 0},
        {"no sessions on a per-session item", 20000, none, kYes, 10.0, none, 10, 0, 0},
        {"sessions on a flat item count for nothing", 200000, 5, kNo, 10.0, none, 10, 20000, 180000},
        {"the largest line the sheet works out", Q_INT64_C(100000000000), 10000, kYes, 33.5, none, 34,
         Q_INT64_C(340000000000000), Q_INT64_C(660000000000000)},
    };
    TestDatabase db;
    for (const Line& l : lines) {
        SCOPED_TRACE(l.what);
        const QString kind = QString::fromLatin1(l.kind);
        const bool flat = kind == QLatin1String(kNo);

        const qint64 percent = moneyrules::reductionPercent(l.reduction);
        const QVariant deduction =
            l.typed.isNull() ? moneyrules::computeDeduction(percent, l.amount, l.sessions, kind) : l.typed;
        const qint64 due = moneyrules::amountDue(l.amount, l.sessions, deduction, flat);
        EXPECT_EQ(percent, l.percent);
        EXPECT_EQ(deduction.toLongLong(), l.deduction);
        EXPECT_EQ(due, l.due);
        EXPECT_EQ(moneyrules::amountDueOrEmpty(l.amount, l.sessions, deduction, flat).toLongLong(), l.due);

        const QString sql =
            sqlText(kRulesInSql)
                .arg(moneyrules::reductionPercentSql(QStringLiteral("coalesce(x.M, 0)")),
                     moneyrules::hundredthSql(QStringLiteral("y.P * y.CH")),
                     moneyrules::roundedHundredthSql(QStringLiteral("z.V"), QStringLiteral("z.H")),
                     moneyrules::amountDueSql(QStringLiteral("w.A"), QStringLiteral("w.S"),
                                              QStringLiteral("w.D"), QStringLiteral("w.K = 'C'")),
                     moneyrules::amountDueSql(QStringLiteral("w.A"), QStringLiteral("w.S"),
                                              QStringLiteral("w.D"), flat));
        const QueryResult r =
            db.query(sql, {{"A", l.amount},
                           {"S", l.sessions},
                           {"K", kind},
                           {"M", l.reduction},
                           {"T", l.typed},
                           {"CH", moneyrules::lineCharge(orZero(l.amount), orZero(l.sessions), flat)}});
        ASSERT_EQ(r.rows.size(), 1);
        EXPECT_EQ(r.rows[0][0].toLongLong(), percent);
        EXPECT_EQ(r.rows[0][1].toLongLong(), deduction.toLongLong());
        EXPECT_EQ(r.rows[0][2].toLongLong(), due);
        EXPECT_EQ(r.rows[0][3].toLongLong(), due);
    }
}
