#include "../support/MonthCorrections.h"
#include "../support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace monthcorrections;

namespace {

class MonthFiguresKept : public ::testing::Test {
protected:
    void SetUp() override {
        buildSchool(db.con(), 6);
        while (sumFiguresStep(db.con())) {
        }
    }
    // Students marked out of date, each with the month it is from.
    QStringList marked() {
        QStringList out;
        for (const Row& r :
             db.query("select MSHS, min(KY) from TONG_THANG_CU group by MSHS order by MSHS").rows)
            out << r[0].toString() + QLatin1Char(' ') + r[1].toString();
        return out;
    }
    // The transaction that last wrote each student's figures, by code.
    QStringList writers() {
        QStringList out;
        for (const Row& r :
             db.query("select MSHS, max(RDB$RECORD_VERSION) from TONG_THANG group by MSHS order by MSHS")
                 .rows)
            out << r[0].toString() + QLatin1Char(' ') + r[1].toString();
        return out;
    }
    qint64 lineOf(const QString& code, const QString& thang, const QString& item) {
        return db
            .scalar(
                "select t.ID from DS_THU t join DSHS s on s.ID = t.ID_DSHS join DSKT d on d.ID = t.ID_DSKT "
                "join DMKT m on m.ID = d.ID_DMKT where s.MSHS = :c and s.THANG = :t and m.MA_KT = :i",
                {{"c", code}, {"t", thang}, {"i", item}})
            .toLongLong();
    }
    TestDatabase db;
};

} // namespace

// A change marks only the students whose figures it changes, from its month on; one that changes no value
// marks nobody.
TEST_F(MonthFiguresKept, AChangeMarksOnlyTheStudentsItConcerns) {
    const struct {
        const char* name;
        QString sql;
        QStringList expected;
    } cases[] = {
        {"a line set to the values it has",
         "update DS_THU set GIAM_TRU = GIAM_TRU, SO_BUOI_NGHI = SO_BUOI_NGHI",
         {}},
        {"a student row's name", "update DSHS set HO_TEN = HO_TEN || 'x' where MSHS = 'HS02'", {}},
        {"a line's deduction",
         QStringLiteral("update DS_THU set GIAM_TRU = 7000 where ID = %1")
             .arg(lineOf("HS02", "10/2017", "01")),
         {"HS02 201710"}},
        {"a student's reduction",
         "update DSHS set MIEN_GIAM = 100 where MSHS = 'HS03' and THANG = '11/2017'",
         {"HS03 201711"}},
        {"a student's code corrected",
         "update DSHS set MSHS = 'HS33' where MSHS = 'HS03' and THANG = '10/2018'",
         {"HS03 201709", "HS33 201709"}},
        {"a receipt",
         "insert into PHIEU_THU (ID, QUYEN_SO, SO_PHIEU, MSHS, THANG, SO_TIEN) values (-1, 'R', 1, "
         "'HS04', '10/2018', 5000)",
         {"HS04 201810"}},
        {"a receipt printed again", "update PHIEU_THU set SO_LAN_IN = 2", {}},
        {"a month's fee amount",
         "update DSKT set SO_TIEN = 99000 where THANG = '10/2017' and ID_DMKT in (select ID from DMKT where "
         "MA_KT = '02' and NAM = 2017)",
         {"HS01 201710", "HS02 201710", "HS04 201710", "HS05 201710", "HS06 201710", "HS33 201710"}},
        {"a month's fee amount unchanged", "update DSKT set SO_TIEN = SO_TIEN", {}},
        {"a catalogue item's reduction",
         "update DMKT set MIEN_GIAM = 'K' where MA_KT = '01' and NAM = 2018",
         {"HS01 201809", "HS02 201809", "HS04 201809", "HS05 201809", "HS06 201809", "HS33 201809"}},
        {"a catalogue item's name", "update DMKT set TEN_KT = 'Ăn'", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        db.exec(c.sql);
        EXPECT_EQ(marked(), c.expected);
        db.exec("delete from TONG_THANG_CU");
    }
}

// Only the students marked are worked out again, and their figures are then those of the lines.
TEST_F(MonthFiguresKept, OnlyTheStudentsMarkedAreWorkedOutAgain) {
    const QStringList before = writers();
    db.exec("update DS_THU set SO_BUOI_NGHI = 3 where ID = :id", {{"id", lineOf("HS02", "09/2017", "01")}});
    db.exec(
        "insert into PHIEU_THU (ID, QUYEN_SO, SO_PHIEU, MSHS, THANG, SO_TIEN) values (-1, 'R', 1, 'HS05', "
        "'11/2018', 5000)");

    const QStringList summed = balancesOf(db.con(), MonthFigures::Summed);

    EXPECT_EQ(marked(), QStringList());
    QStringList rewritten;
    const QStringList after = writers();
    for (int i = 0; i < after.size(); ++i)
        if (after[i] != before.value(i))
            rewritten << after[i].section(QLatin1Char(' '), 0, 0);
    EXPECT_EQ(rewritten, (QStringList{"HS02", "HS05"}));
    EXPECT_EQ(summed, balancesFromScratch(db.con()));
    EXPECT_EQ(storedFigures(db.con()), figuresFromScratch(db.con()));
}

// Random corrections in any month of two school years: after each few, every balance read from the figures
// kept is the one worked out from scratch, and so are the figures themselves at the end.
TEST_F(MonthFiguresKept, RandomCorrectionsKeepTheFiguresOfTheRule) {
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u}) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        TestDatabase fresh;
        buildSchool(fresh.con(), 6);
        Corrector corrector(fresh.con(), seed);
        QStringList done;
        for (int round = 0; round < 12; ++round) {
            for (int i = 0; i < 4; ++i)
                done << corrector.correctOnce();
            // Half the time the figures are brought up to date as a reader does, half as the background does.
            if (round % 2)
                while (sumFiguresStep(fresh.con())) {
                }
            const QStringList kept = balancesOf(fresh.con(), MonthFigures::Summed);
            ASSERT_TRUE(figuresBacklog(fresh.con()).empty());
            ASSERT_EQ(kept, balancesFromScratch(fresh.con())) << done.join(QLatin1Char('\n')).toStdString();
        }
        EXPECT_EQ(storedFigures(fresh.con()), figuresFromScratch(fresh.con()))
            << done.join(QLatin1Char('\n')).toStdString();
    }
}
