#include "core/IndexStatistics.h"
#include "../support/TestData.h"
#include "../support/TestDatabase.h"

#include <gtest/gtest.h>

namespace {
double selectivity(Connection& con, const char* index) {
    return con
        .scalar(QStringLiteral("select coalesce(RDB$STATISTICS, 0) from RDB$INDICES where "
                               "RDB$INDEX_NAME = :i"),
                {{"i", QString::fromLatin1(index)}})
        .toDouble();
}
} // namespace

// A file made empty and filled later has indexes that were never measured: start-up measures those of
// the tables with rows, and only those.
TEST(IndexStatistics, IndexesNeverMeasuredOnRowsAreMeasuredOnce) {
    TestDatabase db;
    TestData data(db.con());
    data.add(TestData::SchoolYear{});
    data.add(TestData::GradeLevel{});
    const qint64 a = data.add(TestData::SchoolClass{});
    const qint64 b = data.add(TestData::SchoolClass{});
    for (int i = 0; i < 6; ++i)
        data.add(TestData::Student{.schoolClass = i % 2 ? a : b});
    EXPECT_EQ(selectivity(db.con(), "IX_DSHS_LOP"), 0.0);

    const QStringList stale = indexstats::tablesWithStaleStatistics(db.con());
    EXPECT_TRUE(stale.contains("DSHS"));
    EXPECT_TRUE(stale.contains("LOP_HOC"));
    EXPECT_FALSE(stale.contains("DS_THU")); // no rows: nothing to measure yet

    EXPECT_EQ(indexstats::refreshStale(db.con()), stale);
    EXPECT_NEAR(selectivity(db.con(), "IX_DSHS_LOP"), 0.5, 1e-6); // two classes
    EXPECT_NEAR(selectivity(db.con(), "PK_DSHS"), 1.0 / 6, 1e-6);
    EXPECT_FALSE(indexstats::tablesWithStaleStatistics(db.con()).contains("DSHS"));
    EXPECT_EQ(selectivity(db.con(), "PK_DS_THU"), 0.0);
}
