#include "core/period/SchoolYearData.h"
#include "../support/TestData.h"
#include "../support/TestDatabase.h"
#include "core/DbError.h"
#include "core/period/MonthlyChecks.h"

#include <gtest/gtest.h>

namespace {
class SchoolYearDataTest : public ::testing::Test {
protected:
    TestDatabase db;

    QStringList months(int nam) {
        QStringList out;
        for (const Row& r :
             db.query("select STT, THANG from THANG where nam = :n order by STT", {{"n", nam}}).rows)
            out << r[0].toString() + ":" + r[1].toString();
        return out;
    }
    // Any insert of the fifth month of a year fails inside the engine.
    void refuseFifthMonth() {
        db.exec("create exception E_REFUSED 'fifth month refused'");
        db.exec("create trigger T_REFUSE for THANG before insert as begin "
                "if (new.STT = 5) then exception E_REFUSED; end");
    }
};
} // namespace

TEST_F(SchoolYearDataTest, FailureWhileWritingMonthsLeavesNewYearUnwritten) {
    refuseFifthMonth();
    SchoolYearData data(db.con());
    try {
        data.create("2017", "2018", "09", "05");
        FAIL() << "the refused month did not fail";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains("fifth month refused")) << e.message().toStdString();
    }
    EXPECT_EQ(db.count("NAM_HOC"), 0);
    EXPECT_EQ(db.count("THANG"), 0);
    EXPECT_FALSE(db.con().inTransaction());
}

TEST_F(SchoolYearDataTest, FailureWhileReplacingMonthsKeepsOldYearAndMonths) {
    SchoolYearData data(db.con());
    data.create("2017", "2017", "09", "12");
    const QStringList before = months(2017);
    const QVariant idsBefore = db.scalar("select list(ID) from THANG");
    refuseFifthMonth();

    EXPECT_THROW(data.create("2017", "2018", "09", "06"), DbError);

    EXPECT_EQ(months(2017), before);
    EXPECT_EQ(db.scalar("select list(ID) from THANG"), idsBefore);
    const QueryResult r = db.query("select NAM2, THANG1, THANG2 from NAM_HOC");
    ASSERT_EQ(r.rows.size(), 1);
    EXPECT_EQ(r.rows[0][0].toInt(), 2017);
    EXPECT_EQ(r.rows[0][2].toString(), "12");

    // The connection is usable again afterwards.
    db.exec("drop trigger T_REFUSE");
    data.create("2017", "2018", "09", "06");
    EXPECT_EQ(months(2017).size(), 10);
}

TEST_F(SchoolYearDataTest, OtherYearsKeepTheirMonths) {
    SchoolYearData data(db.con());
    data.create("2016", "2017", "09", "05");
    data.create("2017", "2018", "09", "05");
    data.create("2017", "2017", "09", "12");
    EXPECT_EQ(months(2016).size(), 9);
    EXPECT_EQ(months(2017), QStringList({"1:09/2017", "2:10/2017", "3:11/2017", "4:12/2017"}));
    EXPECT_EQ(db.count("NAM_HOC"), 2);
}

TEST_F(SchoolYearDataTest, UnreadableNumberWritesNothing) {
    SchoolYearData data(db.con());
    EXPECT_THROW(data.create("2017", "2018", " 9", "05"), ConversionError);
    EXPECT_EQ(db.count("NAM_HOC"), 0);
    EXPECT_FALSE(db.con().inTransaction());
}

TEST_F(SchoolYearDataTest, MonthlyChecksRunInOrderAndConcernTheWholeSchoolYear) {
    TestData data(db.con());
    qint64 otherYearsClass = 0;
    // Declared data is added step by step; each row gives the first need of every screen.
    struct Step {
        const char* what;
        std::function<void()> add;
        MonthlyNeed students, feeItems, sheet;
    };
    const Step steps[] = {
        {"(empty)", {}, MonthlyNeed::GradeLevels, MonthlyNeed::FeeItems, MonthlyNeed::FeeItems},
        {"a grade level", [&] { data.add(TestData::GradeLevel{}); }, MonthlyNeed::Classes,
         MonthlyNeed::FeeItems, MonthlyNeed::FeeItems},
        // a class and a catalogue of another school year do not count
        {"a class of 2016", [&] { otherYearsClass = data.add(TestData::SchoolClass{.nam = 2016}); },
         MonthlyNeed::Classes, MonthlyNeed::FeeItems, MonthlyNeed::FeeItems},
        {"a fee item of 2016", [&] { data.add(TestData::FeeItem{.nam = 2016}); }, MonthlyNeed::Classes,
         MonthlyNeed::FeeItems, MonthlyNeed::FeeItems},
        {"a fee item of 2017", [&] { data.add(TestData::FeeItem{}); }, MonthlyNeed::Classes,
         MonthlyNeed::Nothing, MonthlyNeed::Students},
        {"a class of 2017", [&] { data.add(TestData::SchoolClass{}); }, MonthlyNeed::Nothing,
         MonthlyNeed::Nothing, MonthlyNeed::Students},
        // a student of the other year's class
        {"a student of 2016",
         [&] { data.add(TestData::Student{.schoolClass = otherYearsClass, .thang = "09/2016"}); },
         MonthlyNeed::Nothing, MonthlyNeed::Nothing, MonthlyNeed::Students},
        // any month of the school year will do
        {"a student of 03/2018", [&] { data.add(TestData::Student{.thang = "03/2018"}); },
         MonthlyNeed::Nothing, MonthlyNeed::Nothing, MonthlyNeed::Nothing},
    };
    for (const Step& s : steps) {
        if (s.add)
            s.add();
        EXPECT_EQ(missingForMonthly(db.con(), MonthlyScreen::Students, 2017), s.students) << s.what;
        EXPECT_EQ(missingForMonthly(db.con(), MonthlyScreen::FeeItems, 2017), s.feeItems) << s.what;
        EXPECT_EQ(missingForMonthly(db.con(), MonthlyScreen::Collection, 2017), s.sheet) << s.what;
    }
}
