#include "core/period/SchoolYearData.h"
#include "../support/TestApp.h"
#include "core/DbError.h"
#include "core/period/MonthlyChecks.h"

namespace {
class SchoolYearDataTest : public ::testing::Test {
protected:
    void SetUp() override { app = std::make_unique<TestApp>(false); }
    std::unique_ptr<TestApp> app;

    QStringList months(int nam) {
        Params p;
        p.set("n", nam);
        QStringList out;
        for (const Row& r : app->query("select STT, THANG from THANG where nam = :n order by STT", p).rows)
            out << r[0].toString() + ":" + r[1].toString();
        return out;
    }
    // Any insert of the fifth month of a year fails inside the engine.
    void refuseFifthMonth() {
        app->exec("create exception E_REFUSED 'fifth month refused'");
        app->exec("create trigger T_REFUSE for THANG before insert as begin "
                  "if (new.STT = 5) then exception E_REFUSED; end");
    }
};
} // namespace

TEST_F(SchoolYearDataTest, FailureWhileWritingMonthsLeavesNewYearUnwritten) {
    refuseFifthMonth();
    SchoolYearData data(app->con());
    try {
        data.create("2017", "2018", "09", "05");
        FAIL() << "the refused month did not fail";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains("fifth month refused")) << e.message().toStdString();
    }
    EXPECT_EQ(app->count("NAM_HOC"), 0);
    EXPECT_EQ(app->count("THANG"), 0);
    EXPECT_FALSE(app->con().inTransaction());
}

TEST_F(SchoolYearDataTest, FailureWhileReplacingMonthsKeepsOldYearAndMonths) {
    SchoolYearData data(app->con());
    data.create("2017", "2017", "09", "12");
    const QStringList before = months(2017);
    const QVariant idsBefore = app->scalar("select list(ID) from THANG");
    refuseFifthMonth();

    EXPECT_THROW(data.create("2017", "2018", "09", "06"), DbError);

    EXPECT_EQ(months(2017), before);
    EXPECT_EQ(app->scalar("select list(ID) from THANG"), idsBefore);
    const QueryResult r = app->query("select NAM2, THANG1, THANG2 from NAM_HOC");
    ASSERT_EQ(r.rows.size(), 1);
    EXPECT_EQ(r.rows[0][0].toInt(), 2017);
    EXPECT_EQ(r.rows[0][2].toString(), "12");

    // The connection is usable again afterwards.
    app->exec("drop trigger T_REFUSE");
    data.create("2017", "2018", "09", "06");
    EXPECT_EQ(months(2017).size(), 10);
}

TEST_F(SchoolYearDataTest, OtherYearsKeepTheirMonths) {
    SchoolYearData data(app->con());
    data.create("2016", "2017", "09", "05");
    data.create("2017", "2018", "09", "05");
    data.create("2017", "2017", "09", "12");
    EXPECT_EQ(months(2016).size(), 9);
    EXPECT_EQ(months(2017), QStringList({"1:09/2017", "2:10/2017", "3:11/2017", "4:12/2017"}));
    EXPECT_EQ(app->count("NAM_HOC"), 2);
}

TEST_F(SchoolYearDataTest, UnreadableNumberWritesNothing) {
    SchoolYearData data(app->con());
    EXPECT_THROW(data.create("2017", "2018", " 9", "05"), ConversionError);
    EXPECT_EQ(app->count("NAM_HOC"), 0);
    EXPECT_FALSE(app->con().inTransaction());
}

TEST_F(SchoolYearDataTest, MonthlyChecksRunInOrderAndConcernTheWholeSchoolYear) {
    // Declared data is added step by step; each row gives the first need of every screen.
    struct Step {
        const char* add; // statement run before the checks
        MonthlyNeed students, feeItems, sheet;
    };
    const Step steps[] = {
        {nullptr, MonthlyNeed::KhoiLop, MonthlyNeed::DMKT, MonthlyNeed::DMKT},
        {"insert into KHOI_LOP(ID, STT, KHOI) values (1, 1, 'Khối 1')", MonthlyNeed::LopHoc,
         MonthlyNeed::DMKT, MonthlyNeed::DMKT},
        // a class and a catalogue of another school year do not count
        {"insert into LOP_HOC(ID, NAM, ID_KHOI_LOP, LOP) values (2, 2016, 1, '1A')", MonthlyNeed::LopHoc,
         MonthlyNeed::DMKT, MonthlyNeed::DMKT},
        {"insert into DMKT(ID, NAM, MA_KT, TEN_KT) values (3, 2016, 'HP', 'Học phí')", MonthlyNeed::LopHoc,
         MonthlyNeed::DMKT, MonthlyNeed::DMKT},
        {"insert into DMKT(ID, NAM, MA_KT, TEN_KT) values (4, 2017, 'HP', 'Học phí')", MonthlyNeed::LopHoc,
         MonthlyNeed::Nothing, MonthlyNeed::DSHS},
        {"insert into LOP_HOC(ID, NAM, ID_KHOI_LOP, LOP) values (5, 2017, 1, '1A')", MonthlyNeed::Nothing,
         MonthlyNeed::Nothing, MonthlyNeed::DSHS},
        // a student of the other year's class
        {"insert into DSHS(ID, ID_LOP, THANG, HO_TEN) values (6, 2, '09/2016', 'An')", MonthlyNeed::Nothing,
         MonthlyNeed::Nothing, MonthlyNeed::DSHS},
        // any month of the school year will do
        {"insert into DSHS(ID, ID_LOP, THANG, HO_TEN) values (7, 5, '03/2018', 'Bình')", MonthlyNeed::Nothing,
         MonthlyNeed::Nothing, MonthlyNeed::Nothing},
    };
    DataSet qCheck(&app->con());
    for (const Step& s : steps) {
        if (s.add)
            app->exec(QString::fromUtf8(s.add));
        const std::string at = s.add ? s.add : "(empty)";
        EXPECT_EQ(missingForMonthly(qCheck, MonthlyScreen::Students, 2017), s.students) << at;
        EXPECT_EQ(missingForMonthly(qCheck, MonthlyScreen::FeeItems, 2017), s.feeItems) << at;
        EXPECT_EQ(missingForMonthly(qCheck, MonthlyScreen::Collection, 2017), s.sheet) << at;
    }
}
