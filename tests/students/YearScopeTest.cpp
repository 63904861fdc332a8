// Two school years in one file: what a user's action writes, deletes or looks at is the year or month it
// concerns, never the other year's rows.
#include "../support/TestApp.h"
#include "../support/TestData.h"
#include "core/DataSet.h"
#include "core/catalogues/CatalogueSql.h"
#include "core/feeitems/MonthFeeItems.h"
#include "core/period/MonthlyChecks.h"
#include "core/students/StudentList.h"
#include "ui/framework/DbWidgets.h"
#include "ui/monthly/students/StudentListDialog.h"

#include <QSet>
#include <functional>

using namespace studentlist;

namespace {
class TwoYears : public ::testing::Test {
protected:
    void SetUp() override {
        app = std::make_unique<TestApp>(false);
        data = std::make_unique<TestData>(app->con());
        data->add(TestData::SchoolYear{.nam = 2016});
        data->add(TestData::SchoolYear{.nam = 2017});
        khoi = data->add(TestData::GradeLevel{.stt = 1, .khoi = "Mầm"});
        lop16 = data->add(TestData::SchoolClass{.nam = 2016, .lop = "Mầm A"});
        lop17a = data->add(TestData::SchoolClass{.nam = 2017, .lop = "Mầm A"});
        lop17b = data->add(TestData::SchoolClass{.nam = 2017, .lop = "Mầm B"});
    }
    // A student row tagged by its MSHS.
    qint64 student(qint64 lop, const QString& thang, const QString& tag, const QVariant& hoTen) {
        return data->add(TestData::Student{.schoolClass = lop, .thang = thang, .hoTen = hoTen, .mshs = tag});
    }
    QSet<qint64> ids(const QString& table) {
        QSet<qint64> out;
        for (const Row& r : app->query("select ID from " + table).rows)
            out.insert(r[0].toLongLong());
        return out;
    }
    std::unique_ptr<TestApp> app;
    std::unique_ptr<TestData> data;
    qint64 khoi = 0, lop16 = 0, lop17a = 0, lop17b = 0;
};
} // namespace

// Each clean-up removes exactly the rows of the month, class or year it was run for.
TEST_F(TwoYears, CleanUpsTouchOnlyTheirMonthClassOrYear) {
    const QVariant noName;
    const QString blank = "";
    // Nameless student rows, inserted directly: the windows never leave one behind.
    const qint64 a09 = student(lop17a, "09/2017", "a09", noName);
    const qint64 b09 = student(lop17b, "09/2017", "b09", blank);
    const qint64 a10 = student(lop17a, "10/2017", "a10", noName);
    const qint64 b10 = student(lop17b, "10/2017", "b10", blank);
    student(lop16, "09/2017", "old class", noName);
    student(lop16, "03/2017", "last year", blank);
    student(lop17a, "09/2017", "named", "Nguyễn Văn An");
    // Month fee items without a flag, in three months of two years.
    const qint64 item16 = data->add(TestData::FeeItem{.nam = 2016});
    const qint64 item17 = data->add(TestData::FeeItem{.nam = 2017});
    const qint64 k09 = data->add(
        TestData::MonthFeeItem{.feeItem = item17, .nam = 2017, .thang = "09/2017", .danhDau = noName});
    data->add(TestData::MonthFeeItem{.feeItem = item17, .nam = 2017, .thang = "10/2017", .danhDau = noName});
    data->add(TestData::MonthFeeItem{.feeItem = item16, .nam = 2016, .thang = "03/2017", .danhDau = noName});
    const qint64 flagged17 = data->add(TestData::FeeItem{.nam = 2017});
    data->add(TestData::MonthFeeItem{.feeItem = flagged17, .nam = 2017, .thang = "09/2017", .danhDau = "K"});
    // Classes with neither name nor classroom in both years.
    const qint64 empty17 = data->add(TestData::SchoolClass{.nam = 2017, .lop = blank});
    data->add(TestData::SchoolClass{.nam = 2016, .lop = noName});

    struct Case {
        const char* what;
        QString table;
        std::function<void()> run;
        QSet<qint64> removed;
    };
    const std::vector<Case> cases = {
        {"a saved row of class A in September",
         "DSHS",
         [&] { deleteNameless(app->con(), lop17a, "09/2017"); },
         {a09}},
        {"pasting into class B in October",
         "DSHS",
         [&] {
             QVector<NewStudent> rows(1);
             rows[0].hoTen = "Trần Thị Bình";
             insertStudents(app->con(), lop17b, "10/2017", rows);
         },
         {b10}},
        {"closing September's fee items",
         "DSKT",
         [&] { MonthFeeItems::removeUnflagged(app->con(), 2017, "09/2017"); },
         {k09}},
        {"saving in the class catalogue of 2017",
         "LOP_HOC",
         [&] { catalogues::removeEmptyClasses(app->con(), 2017); },
         {empty17}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QSet<qint64> before = ids(c.table);
        c.run();
        const QSet<qint64> after = ids(c.table);
        EXPECT_EQ(before - after, c.removed);
    }
    // Still there: the nameless rows of the other class, month and year.
    EXPECT_TRUE(ids("DSHS").contains(b09));
    EXPECT_TRUE(ids("DSHS").contains(a10));
    EXPECT_EQ(app->count("DSHS", "HO_TEN is null or HO_TEN = ''"), 4);
}

// The checks that a year has students look at that year's classes only.
TEST_F(TwoYears, YearChecksSeeOnlyTheirYearsStudents) {
    data->add(TestData::FeeItem{.nam = 2017});
    student(lop16, "05/2017", "last year", "Lê Văn Cũ");

    // Only last year has students: this year is not started, nothing is copied into its October.
    EXPECT_EQ(missingForMonthly(app->con(), MonthlyScreen::Collection, 2017), MonthlyNeed::Students);
    MonthStart s = startMonthFromPrevious(app->con(), 2017, "10/2017");
    EXPECT_FALSE(s.yearHasRows);
    EXPECT_EQ(s.copied, 0);
    EXPECT_EQ(app->count("DSHS", "THANG = '10/2017'"), 0);

    // A student in this year's last class is found.
    student(lop17b, "09/2017", "this year", "Phạm Thị Mới");
    EXPECT_EQ(missingForMonthly(app->con(), MonthlyScreen::Collection, 2017), MonthlyNeed::Nothing);
    s = startMonthFromPrevious(app->con(), 2017, "10/2017");
    EXPECT_TRUE(s.yearHasRows);
    EXPECT_EQ(s.copied, 1);
    EXPECT_EQ(app->count("DSHS", "THANG = '10/2017'"), 1);

    // A year with no class of its own is told so, whatever the other years hold.
    EXPECT_EQ(missingForMonthly(app->con(), MonthlyScreen::Students, 2018), MonthlyNeed::Classes);
    EXPECT_EQ(missingForMonthly(app->con(), MonthlyScreen::Students, 2017), MonthlyNeed::Nothing);
}

namespace {
class TwoYearsWindow : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        data = std::make_unique<TestData>(app->con());
        data->add(TestData::GradeLevel{.stt = 1, .khoi = "Khối Mầm"});
        // Stored out of name order, and last year's classes first, as an office's file has them.
        data->add(TestData::SchoolClass{.nam = 2016, .lop = "Mầm A"});
        data->add(TestData::SchoolClass{.nam = 2016, .lop = "Mầm Ánh Dương"});
        data->add(TestData::SchoolClass{.nam = 2017, .lop = "Mầm Đ"});
        lopA = data->add(TestData::SchoolClass{.nam = 2017, .lop = "Mầm A"});
        data->add(TestData::SchoolClass{.nam = 2017, .lop = "Mầm B"});
        app->context().setSchoolYear(2017);
        app->context().setMonth("09/2017");
    }
    void TearDown() override {
        w.reset();
        data.reset();
        AppTest::TearDown();
    }
    std::unique_ptr<TestData> data;
    std::unique_ptr<StudentListDialog> w;
    qint64 lopA = 0;
};
} // namespace

TEST_F(TwoYearsWindow, StudentListOffersThisYearsClassesByNameAndOpensOnTheFirst) {
    w = std::make_unique<StudentListDialog>(app->context());
    showActive(w.get());
    auto* combo = w->findChild<DbLookupCombo*>("cbLOP_HOC");
    ASSERT_NE(combo, nullptr);
    QStringList shown;
    for (int i = 0; i < combo->count(); ++i)
        shown << combo->itemText(i);
    EXPECT_EQ(shown, QStringList({"Mầm A", "Mầm B", "Mầm Đ"}));
    EXPECT_EQ(combo->currentText(), QString("Mầm A"));
    // What is entered now belongs to this year's class.
    EXPECT_EQ(w->findChild<DataSet*>("qLOP_HOC")->value("ID").toLongLong(), lopA);
}
