#include "AbsenceFixture.h"
#include "core/absences/AbsenceStatistics.h"
#include "core/absences/Absences.h"
#include "core/moneyrules/AmountDue.h"
#include "core/moneyrules/Reduction.h"

using namespace absences;

namespace {

TEST(MealMoneyGivenBack, IsMissedTimesRateLessTheReductionRoundedAsTheDeduction) {
    const struct {
        qint64 missed, rate, percent;
        bool reducible;
        qint64 expected;
    } cases[] = {
        {3, 20000, 0, true, 60000},   {3, 20000, 50, true, 30000}, {3, 20000, 100, true, 0},
        {3, 20000, 50, false, 60000},                             // the reduction does not apply to the item
        {0, 20000, 50, true, 0},      {1, 15001, 50, true, 7501}, // reduction 7 500.5 goes to the even 7 500
        {1, 15003, 50, true, 7501},                               // reduction 7 501.5 goes to the even 7 502
        {3, 15001, 33, true, 30152},                              // 45 003 - round(14 850.99)
        {2, 25000, -10, true, 55000}, // a negative reduction counts as the deduction counts it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.missed << " x " << c.rate << " at " << c.percent << "%");
        EXPECT_EQ(mealMoneyGivenBack(c.missed, c.rate, c.percent, c.reducible), c.expected);
    }
}

TEST(MealMoneyGivenBack, EveryChargedSessionMissedGivesBackExactlyTheAmountDue) {
    for (qint64 percent : {0, 33, 50, 67, 100})
        for (qint64 rate : {15001, 20000, 33333}) {
            const qint64 sessions = 21;
            const QVariant deduction =
                moneyrules::computeDeduction(percent, rate, sessions, QStringLiteral("C"));
            EXPECT_EQ(mealMoneyGivenBack(sessions, rate, percent, true),
                      moneyrules::amountDue(rate, sessions, deduction, false))
                << percent << "% of " << rate;
        }
}

TEST_F(AbsenceFixture, GivenBackPerStudentOfAClassOrTheSchoolCountsOnlyPaidPerSessionLines) {
    enterAbsences();
    const auto amounts = [](const QVector<StudentGivenBack>& rows) {
        QMap<QString, std::pair<int, qint64>> out;
        for (const StudentGivenBack& r : rows)
            out[r.code] = {r.missed, r.amount};
        return out;
    };
    const QMap<QString, std::pair<int, qint64>> expected{
        {"HS01", {3, 60000}}, {"HS02", {3, 30000}}, {"HS03", {5, 0}}};
    EXPECT_EQ(amounts(mealMoneyGivenBackOfMonth(app->con(), 2017, "09/2017", class1A)), expected);
    EXPECT_EQ(amounts(mealMoneyGivenBackOfMonth(app->con(), 2017, "09/2017")), expected);
    EXPECT_TRUE(mealMoneyGivenBackOfMonth(app->con(), 2017, "09/2017", class2A).isEmpty());
    EXPECT_TRUE(mealMoneyGivenBackOfMonth(app->con(), 2017, "10/2017").isEmpty());
    for (const StudentGivenBack& r : mealMoneyGivenBackOfMonth(app->con(), 2017, "09/2017"))
        EXPECT_EQ(r.classId, class1A);
}

TEST_F(AbsenceFixture, StatisticsGiveRowsAndTotalsPerClassAndForTheSchool) {
    enterAbsences();
    const AbsenceStatisticsReport r =
        loadAbsenceStatistics(app->con(), reportPeriod(app->con(), 2017, "09/2017"), {ScopeKind::School, 0});
    ASSERT_EQ(r.state, MonthState::Ready);
    ASSERT_EQ(r.items.size(), 2); // the flat tuition has no column
    EXPECT_EQ(r.items[0].name, QString("Tiền ăn"));
    EXPECT_EQ(r.items[1].name, QString("Bán trú"));
    ASSERT_EQ(r.classes.size(), 3);
    const ClassAbsences& a = r.classes[0];
    EXPECT_EQ(a.schoolClass.name, QString("1A"));
    QStringList got;
    for (const AbsenceLine& l : a.lines)
        got << QStringLiteral("%1 %2 %3/%4/%5 %6")
                   .arg(l.code, r.items[l.item].caption())
                   .arg(l.standard)
                   .arg(l.charged)
                   .arg(l.missed)
                   .arg(l.givenBack);
    EXPECT_EQ(got, QStringList({"HS01 Ăn 21/21/3 60000", "HS01 BT 20/20/0 0", "HS02 Ăn 21/21/2 20000",
                                "HS02 BT 20/20/1 10000", "HS03 Ăn 21/21/5 0"}));
    EXPECT_EQ(a.totals.students, 3);
    EXPECT_EQ(a.totals.absentStudents, 3);
    EXPECT_EQ(a.totals.charged, 103);
    EXPECT_EQ(a.totals.missed, 11);
    EXPECT_EQ(a.totals.givenBack, 90000);
    EXPECT_TRUE(r.classes[1].lines.isEmpty());
    EXPECT_EQ(r.classes[2].totals.charged, 41);
    EXPECT_EQ(r.classes[2].totals.absentStudents, 0);
    EXPECT_EQ(r.totals.students, 4);
    EXPECT_EQ(r.totals.charged, 144);
    EXPECT_EQ(r.totals.missed, 11);
    // The report and the per-student amounts the balances use agree.
    qint64 perStudent = 0;
    for (const StudentGivenBack& s : mealMoneyGivenBackOfMonth(app->con(), 2017, "09/2017"))
        perStudent += s.amount;
    EXPECT_EQ(r.totals.givenBack, perStudent);

    const AbsenceStatisticsReport grade2 = loadAbsenceStatistics(
        app->con(), reportPeriod(app->con(), 2017, "09/2017"),
        {ScopeKind::Grade,
         app->scalar("select ID_KHOI_LOP from LOP_HOC where ID = :c", {{"c", class2A}}).toLongLong()});
    ASSERT_EQ(grade2.classes.size(), 1);
    EXPECT_EQ(grade2.totals.students, 1);
    EXPECT_EQ(loadAbsenceStatistics(app->con(), reportPeriod(app->con(), 2017, "10/2017"), {}).state,
              MonthState::NothingBilled);
}

TEST(PastedAbsences, EveryLineIsReadAndEachRefusalNamesItsLineAndValue) {
    const QVector<SessionItem> items{{1, "01", "Tiền ăn", "Ăn", 20000, 21, true},
                                     {2, "03", "Bán trú", "BT", 10000, 20, false}};
    const QVector<StudentLines> students{{"HS01", {11, 12}, {21, 20}}, {"HS03", {31, 0}, {21, 0}}};
    const PastedAbsences good =
        readPastedAbsences({{"HS01", "3", ""}, {"", ""}, {"HS03 ", " 5"}}, items, students, "1A");
    ASSERT_TRUE(good.ok()) << good.problems.join('\n').toStdString();
    ASSERT_EQ(good.updates.size(), 3);
    EXPECT_EQ(good.updates[0].lineId, 11);
    EXPECT_EQ(good.updates[0].missed.toInt(), 3);
    EXPECT_EQ(good.updates[1].lineId, 12);
    EXPECT_TRUE(good.updates[1].missed.isNull()); // an empty cell clears
    EXPECT_EQ(good.updates[2].lineId, 31);

    // Each case: what was pasted, and what the refusal says, line by line.
    const struct {
        QList<QStringList> lines;
        QStringList problems;
    } refusals[] = {
        {{{"HS01", "x"}, {"HS09", "1"}, {"HS03", "-1"}, {"HS03", "1"}},
         {"Dòng 1: số buổi nghỉ \"x\" của học sinh HS01 (khoản Tiền ăn) không phải là số nguyên.",
          "Dòng 2: mã học sinh \"HS09\" không có trong lớp 1A.",
          "Dòng 3: Số buổi nghỉ -1 của học sinh HS03 (khoản Tiền ăn) không được âm.",
          "Dòng 4: mã học sinh \"HS03\" đã có ở dòng 3."}},
        {{{"HS03", "0", "2"}, {"HS01", "22"}},
         {"Dòng 1: Học sinh HS03 không nộp khoản Bán trú trong tháng: không nhập được số buổi nghỉ 2.",
          "Dòng 2: Số buổi nghỉ 22 của học sinh HS01 (khoản Tiền ăn) vượt quá số buổi thu 21."}},
        {{{"HS01", "1", "2", "3"}, {"", "4"}},
         {"Dòng 1: có 3 số buổi nghỉ nhưng tháng này chỉ có 2 khoản thu theo buổi.",
          "Dòng 2: thiếu mã học sinh."}},
    };
    for (const auto& r : refusals) {
        const PastedAbsences read = readPastedAbsences(r.lines, items, students, "1A");
        EXPECT_EQ(read.problems.join('\n').toStdString(), r.problems.join('\n').toStdString());
    }
}

} // namespace
