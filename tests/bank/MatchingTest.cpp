#include "BankFixture.h"

#include <QStringList>

namespace {

using bank::MatchGroup;

class MatchingTest : public BankFixture {};

// Each memo as a family or a bank writes it, in one statement read top to bottom: a line's shares lower
// what its students owe for the lines after it.
TEST_F(MatchingTest, MemosLandInTheirGroups) {
    struct Case {
        bank::StatementLine line;
        MatchGroup group;
        QStringList shares; // "code=amount"
        QString reasonHas = {};
    };
    const QVector<Case> cases = {
        // The QR's memo inside the bank's own prefixes.
        {line(1, 300000, "MBVCB.4525077405.HP HS00123 T1017.CT tu 0011 NGUYEN VAN X", "5243.65937"),
         MatchGroup::Full,
         {"HS00123=300000"}},
        // Case, dashes and diacritics ignored; less than owed.
        {line(2, 100000, "hp hs-00200 tháng 10", "FT001"), MatchGroup::Different, {"HS00200=100000"}},
        // Two siblings: each their due, the rest to the first named.
        {line(3, 700000, "HP HS 00124 va HS.00201", "FT002"),
         MatchGroup::Different,
         {"HS00124=400000", "HS00201=300000"}},
        // No code: the name of one student owing exactly the amount (after line 2).
        {line(4, 200000, "Nop tien cho be Tran Minh Chau", "FT003"), MatchGroup::Full, {"HS00200=200000"}},
        // The name again, now that nothing is owed: the amount differs.
        {line(5, 200000, "Nop tien cho be Tran Minh Chau", "FT004"),
         MatchGroup::Unmatched,
         {},
         "khác số còn nợ"},
        // A code of no student.
        {line(6, 300000, "HP HS99999", "FT005"), MatchGroup::Unmatched, {}, "không có mã học sinh"},
        // Nothing at all to go by.
        {line(7, 300000, "CHUYEN TIEN", "FT006"), MatchGroup::Unmatched, {}, "không có mã học sinh"},
        // The same transfer twice in the file.
        {line(8, 300000, "HP HS00123", "5243.65937"), MatchGroup::Recorded, {}, "dòng 1"},
        // A student who left in September.
        {line(9, 300000, "HP HS00300 T1017", "FT007"), MatchGroup::Unmatched, {}, "thôi học"},
        // Outside the school year.
        {line(10, 300000, "HP HS00123", "FT008", QDate(2018, 7, 2)),
         MatchGroup::Unmatched,
         {},
         "không thuộc năm học"},
    };
    std::vector<bank::StatementLine> lines;
    for (const Case& c : cases)
        lines.push_back(c.line);
    const bank::Statement statement = statementOf(lines);
    const bank::StatementMatch m = match(statement);

    ASSERT_EQ(m.lines().size(), cases.size());
    for (int i = 0; i < cases.size(); ++i) {
        const bank::MatchedLine& got = m.lines()[i];
        SCOPED_TRACE(cases[i].line.memo.toStdString());
        EXPECT_EQ(got.group, cases[i].group) << got.reason.toStdString();
        QStringList shares;
        for (const bank::Share& s : got.shares)
            shares << QStringLiteral("%1=%2").arg(s.student.code).arg(s.amount);
        EXPECT_EQ(shares, cases[i].shares);
        if (!cases[i].reasonHas.isEmpty()) {
            EXPECT_TRUE(got.reason.contains(cases[i].reasonHas)) << got.reason.toStdString();
        }
        for (const bank::Share& s : got.shares)
            EXPECT_EQ(s.student.studentRowId, rows.value(s.student.code));
        // Only matched lines are proposed for recording.
        EXPECT_EQ(got.chosen, got.group == MatchGroup::Full || got.group == MatchGroup::Different);
    }
    qint64 sum = 0;
    for (int g = 0; g < bank::kMatchGroups; ++g)
        sum += m.total(MatchGroup(g)).amount;
    EXPECT_EQ(sum, statement.totalCredit);
}

// The month of a payment is the month of its date, or the last month before it with a list of students.
TEST_F(MatchingTest, MonthOfAPayment) {
    const bank::MatchingData d = bank::loadMatchingData(db.con(), 2017, statementOf({}));
    EXPECT_EQ(bank::monthOfPayment(d, QDate(2017, 9, 30)), "09/2017");
    EXPECT_EQ(bank::monthOfPayment(d, QDate(2017, 10, 1)), "10/2017");
    EXPECT_EQ(bank::monthOfPayment(d, QDate(2018, 2, 14)), "10/2017");
    EXPECT_EQ(bank::monthOfPayment(d, QDate(2017, 8, 31)), "");
}

// A student chosen by hand for an unmatched line takes the whole amount; a student of another month or an
// unmatched line left alone is never recorded.
TEST_F(MatchingTest, StudentChosenForAnUnmatchedLine) {
    bank::StatementMatch m =
        match(statementOf({line(1, 300000, "CHUYEN TIEN"), line(2, 250000, "HP HS00123")}));
    ASSERT_EQ(m.lines()[0].group, MatchGroup::Unmatched);
    EXPECT_FALSE(m.lines()[0].chosen);
    EXPECT_TRUE(m.assign(0, rows["HS00300"]).contains("không có trong danh sách"));
    EXPECT_EQ(m.lines()[0].group, MatchGroup::Unmatched);
    // HS00123 owes 300.000, 250.000 of it paid on line 2.
    EXPECT_EQ(m.assign(0, rows["HS00123"]), QString());
    EXPECT_EQ(m.lines()[0].group, MatchGroup::Different);
    EXPECT_TRUE(m.lines()[0].chosen);
    EXPECT_EQ(m.owedBeyondOtherLines(rows["HS00123"], 0), 50000);
    EXPECT_EQ(m.assign(0, rows["HS00124"]), QString());
    EXPECT_EQ(m.lines()[0].group, MatchGroup::Full);
    EXPECT_EQ(m.total(MatchGroup::Full).amount + m.total(MatchGroup::Different).amount, 550000);
}

} // namespace
