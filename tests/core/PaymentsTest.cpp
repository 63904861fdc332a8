#include "../support/TestData.h"
#include "../support/TestDatabase.h"
#include "core/FieldLimits.h"
#include "core/collection/CollectionPrep.h"
#include "core/payments/Balances.h"
#include "core/payments/Receipts.h"

#include <QHash>
#include <QMap>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

namespace {

// One class, two items (meals per session with reduction, a flat fee without) and students followed by
// their codes over the months asked for.
class MoneyFixture : public ::testing::Test {
protected:
    void SetUp() override {
        data.add(TestData::SchoolYear{});
        data.add(TestData::SchoolYear{.nam = 2018});
        data.add(TestData::GradeLevel{});
        schoolClass = data.add(TestData::SchoolClass{.lop = "Lá 1"});
        data.inYear(2018);
        nextClass = data.add(TestData::SchoolClass{.lop = "Lá 2"});
        for (int nam : {2017, 2018}) {
            data.inYear(nam);
            meals[nam] =
                data.add(TestData::FeeItem{.maKt = "01", .tenKt = "Tiền ăn", .soBuoi = "C", .mienGiam = "C"});
            fees[nam] = data.add(TestData::FeeItem{.maKt = "02", .tenKt = "Học phí", .soBuoi = "K"});
        }
    }

    // The month's items, student rows and lines as the month's windows would make them.
    QHash<QString, qint64> prepareMonth(int nam, const QString& thang,
                                        const QVector<std::pair<QString, QVariant>>& students,
                                        const QStringList& leavers = {}) {
        data.inYear(nam).inMonth(thang);
        data.add(TestData::MonthFeeItem{.feeItem = meals[nam], .soBuoi = 20, .soTien = 20000});
        data.add(TestData::MonthFeeItem{.feeItem = fees[nam], .soTien = 300000});
        QHash<QString, qint64> rows;
        for (const auto& [code, percent] : students)
            rows[code] = data.add(TestData::Student{.schoolClass = nam == 2017 ? schoolClass : nextClass,
                                                    .hoTen = "Em " + code,
                                                    .mshs = code,
                                                    .mienGiam = percent,
                                                    .thoiHoc = leavers.contains(code) ? "C" : "K"});
        CollectionPrep(db.con(), nam, thang).runAll();
        return rows;
    }

    void miss(const QString& code, const QString& thang, int sessions) {
        db.exec("update DS_THU t set t.SO_BUOI_NGHI = :n where t.MSHS = :c and t.THANG = :m and t.ID_DSKT in "
                "(select d.ID from DSKT d join DMKT k on k.ID = d.ID_DMKT where k.SO_BUOI = 'C')",
                {{"n", sessions}, {"c", code}, {"m", thang}});
    }

    QVector<Receipt> pay(int nam, qint64 studentRow, qint64 amount, QDate date = {}) {
        return collectPayments(db.con(), nam,
                               {{.studentRowId = studentRow,
                                 .amount = amount,
                                 .date = date.isValid() ? date : QDate(nam, 10, 5),
                                 .payer = QStringLiteral("Phụ huynh"),
                                 .content = QStringLiteral("Nộp tiền")}});
    }

    StudentBalance balanceOf(int nam, const QString& thang, const QString& code, qint64 classId = 0) {
        for (const StudentBalance& b : loadBalances(db.con(), nam, thang, classId))
            if (b.code == code)
                return b;
        ADD_FAILURE() << "no balance of " << code.toStdString() << " in " << thang.toStdString();
        return {};
    }

    TestDatabase db;
    TestData data{db.con()};
    qint64 schoolClass = 0, nextClass = 0;
    QHash<int, qint64> meals, fees;
};

} // namespace

// Over a run of months: partial payments carry the rest, overpayments carry a credit, a month with
// nothing paid carries everything, absences come back the month after (the month itself for a leaver),
// cancelled receipts count for nothing, and the sums over the run equal the last balance.
TEST_F(MoneyFixture, BalancesCarryFromMonthToMonthAcrossSchoolYears) {
    // A: 50 % reduction, due 200.000 meals + 300.000 fee = 500.000. B: none, due 700.000.
    struct Month {
        int nam;
        const char* thang;
        int missedA, missedB;
        qint64 payA, payB, cancelledA;
        bool bLeaves;
        // expected for A, then B: brought forward, given back, paid, status
        qint64 bfA, backA, paidA;
        PaymentStatus stA;
        qint64 bfB, backB, paidB;
        PaymentStatus stB;
    };
    const Month run[] = {
        {2017, "09/2017", 3, 0, 300000, 700000, 0, false, 0, 0, 300000, PaymentStatus::PartlyPaid, 0, 0,
         700000, PaymentStatus::Paid},
        // A's 3 missed meals of September: 60.000 less 50 %.
        {2017, "10/2017", 0, 0, 800000, 0, 0, false, 200000, 30000, 800000, PaymentStatus::Overpaid, 0, 0, 0,
         PaymentStatus::NotPaid},
        {2017, "11/2017", 0, 2, 0, 1400000, 0, false, -130000, 0, 0, PaymentStatus::NotPaid, 700000, 0,
         1400000, PaymentStatus::Paid},
        // A cancelled receipt of 100.000 counts for nothing.
        {2017, "12/2017", 0, 0, 870000, 660000, 100000, false, 370000, 0, 870000, PaymentStatus::Paid, 0,
         40000, 660000, PaymentStatus::Paid},
        // B leaves in January: the month's 2 missed meals come back at once.
        {2017, "01/2018", 0, 2, 0, 0, 0, true, 0, 0, 0, PaymentStatus::NotPaid, 0, 40000, 0,
         PaymentStatus::NotPaid},
        // The next school year, another class: January's debt is brought forward.
        {2018, "09/2018", 0, 0, 250000, 0, 0, false, 500000, 0, 250000, PaymentStatus::PartlyPaid, 0, 0, 0,
         PaymentStatus::NotPaid},
    };
    qint64 sumDue[2] = {}, sumBack[2] = {}, sumPaid[2] = {};
    qint64 lastOwed[2] = {};
    for (const Month& m : run) {
        SCOPED_TRACE(m.thang);
        const QString thang = QString::fromLatin1(m.thang);
        QVector<std::pair<QString, QVariant>> students{{"A", 50}};
        const bool withB = m.nam == 2017;
        if (withB)
            students.append({"B", 0});
        const auto rows = prepareMonth(m.nam, thang, students, m.bLeaves ? QStringList{"B"} : QStringList{});
        if (m.missedA)
            miss("A", thang, m.missedA);
        if (m.missedB)
            miss("B", thang, m.missedB);
        const QDate date(thang.mid(3).toInt(), thang.left(2).toInt(), 10);
        if (m.payA)
            pay(m.nam, rows["A"], m.payA, date);
        if (m.payB)
            pay(m.nam, rows["B"], m.payB, date);
        if (m.cancelledA)
            cancelReceipt(db.con(), pay(m.nam, rows["A"], m.cancelledA, date).first().id,
                          QStringLiteral("Ghi nhầm"));

        const StudentBalance a = balanceOf(m.nam, thang, "A");
        EXPECT_EQ(a.broughtForward, m.bfA);
        EXPECT_EQ(a.due, 500000);
        EXPECT_EQ(a.givenBack, m.backA);
        EXPECT_EQ(a.paid, m.paidA);
        EXPECT_EQ(a.status(), m.stA);
        EXPECT_EQ(a.broughtForward, lastOwed[0]) << "brought forward = last month's carried forward";
        sumDue[0] += a.due, sumBack[0] += a.givenBack, sumPaid[0] += a.paid, lastOwed[0] = a.owed();
        if (withB) {
            const StudentBalance b = balanceOf(m.nam, thang, "B");
            EXPECT_EQ(b.broughtForward, m.bfB);
            EXPECT_EQ(b.due, 700000);
            EXPECT_EQ(b.givenBack, m.backB);
            EXPECT_EQ(b.paid, m.paidB);
            EXPECT_EQ(b.status(), m.stB);
            EXPECT_EQ(b.left, m.bLeaves);
            EXPECT_EQ(b.broughtForward, lastOwed[1]);
            sumDue[1] += b.due, sumBack[1] += b.givenBack, sumPaid[1] += b.paid, lastOwed[1] = b.owed();
        }
    }
    for (int s = 0; s < 2; ++s)
        EXPECT_EQ(sumDue[s] - sumBack[s] - sumPaid[s], lastOwed[s]) << "student " << s;
    EXPECT_EQ(lastOwed[0], 750000);
    EXPECT_EQ(lastOwed[1], 660000);

    // A past month's lines change: every later balance follows, nothing stored to bring up to date.
    db.exec("update DS_THU set SO_TIEN = 350000 where MSHS = 'A' and THANG = '11/2017' and ID_DSKT in "
            "(select d.ID from DSKT d join DMKT k on k.ID = d.ID_DMKT where k.SO_BUOI = 'K')");
    EXPECT_EQ(balanceOf(2017, "11/2017", "A").due, 550000);
    EXPECT_EQ(balanceOf(2017, "12/2017", "A").broughtForward, 420000);
    EXPECT_EQ(balanceOf(2018, "09/2018", "A").owed(), 800000);
}

TEST_F(MoneyFixture, SchoolBalancesAgreeWithEachClass) {
    const auto rows = prepareMonth(2017, "09/2017", {{"A", 50}, {"B", 0}, {"C", 100}});
    pay(2017, rows["B"], 100000);
    const QVector<StudentBalance> school = loadBalances(db.con(), 2017, "09/2017", 0);
    const QVector<StudentBalance> cls = loadBalances(db.con(), 2017, "09/2017", schoolClass);
    ASSERT_EQ(school.size(), 3);
    ASSERT_EQ(cls.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(school[i].code, cls[i].code);
        EXPECT_EQ(school[i].owed(), cls[i].owed());
    }
    const StudentBalance total = totalOf(school);
    EXPECT_EQ(total.due, 500000 + 700000 + 300000);
    EXPECT_EQ(total.paid, 100000);
    EXPECT_EQ(total.owed(), 1400000);
    EXPECT_EQ(school[1].items, (QStringList{"Tiền ăn", "Học phí"}));
    EXPECT_EQ(school[2].items, (QStringList{"Học phí"})) << "a fully reduced item has nothing to pay";

    // After collecting, re-reading only the month's receipts gives what a full load gives.
    QVector<StudentBalance> shown = cls;
    pay(2017, rows["C"], 50000);
    cancelReceipt(db.con(), pay(2017, rows["A"], 70000).first().id, QStringLiteral("Nhầm"));
    reloadPaidThisMonth(db.con(), 2017, "09/2017", schoolClass, shown);
    const QVector<StudentBalance> fresh = loadBalances(db.con(), 2017, "09/2017", schoolClass);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(shown[i].paid, fresh[i].paid) << i;
        EXPECT_EQ(shown[i].owed(), fresh[i].owed()) << i;
    }
    EXPECT_EQ(shown[2].paid, 50000);
    EXPECT_EQ(shown[0].paid, 0);
}

// Earlier months are added up into TONG_THANG, and a student's months are worked out again after any change
// of theirs. For every kind of change to a past month, the balances after it equal those read from the
// lines themselves (what the program reads while the figures are out of date and not worked out yet).
TEST_F(MoneyFixture, SummedMonthsFollowEveryChangeAndEqualTheLines) {
    prepareMonth(2017, "09/2017", {{"A", 50}, {"B", 0}, {"C", 25}});
    miss("A", "09/2017", 3);
    miss("C", "09/2017", 2);
    auto rows = prepareMonth(2017, "10/2017", {{"A", 50}, {"B", 0}, {"C", 25}}, {"C"});
    miss("C", "10/2017", 1);
    miss("B", "10/2017", 2);
    pay(2017, rows["A"], 400000, QDate(2017, 10, 3));
    rows = prepareMonth(2017, "11/2017", {{"A", 50}, {"B", 0}});
    pay(2017, rows["B"], 900000, QDate(2017, 11, 3));

    auto owedIn = [&](Connection& con) {
        QMap<QString, QList<qint64>> out;
        for (const StudentBalance& b : loadBalances(con, 2017, "11/2017", 0))
            out[b.code] = {b.broughtForward, b.due, b.givenBack, b.paid};
        return out;
    };
    auto fromTheLines = [&] {
        // Inside a transaction nothing is summed: with none marked summed, every line is read.
        Transaction aside(db.con());
        db.exec("delete from TONG_THANG_DA_TINH");
        return owedIn(db.con());
    };
    auto summedMonths = [&] { return db.scalar("select count(*) from TONG_THANG_DA_TINH").toInt(); };
    auto upToDate = [&] { return figuresBacklog(db.con()).empty(); };
    const int allMonths = db.scalar("select count(*) from THANG").toInt();

    EXPECT_FALSE(upToDate());
    const auto before = owedIn(db.con());
    EXPECT_EQ(summedMonths(), allMonths) << "a small school's months are added up by the reader";
    EXPECT_TRUE(upToDate());
    EXPECT_EQ(before, fromTheLines());
    EXPECT_EQ(before["A"][0], 500000 - 30000 + 500000 - 400000);

    const struct {
        const char* what;
        const char* change;
    } changes[] = {
        {"a line's amount", "update DS_THU set SO_TIEN = 350000 where MSHS = 'B' and THANG = '09/2017' and "
                            "SO_BUOI is null"},
        {"missed sessions", "update DS_THU set SO_BUOI_NGHI = 5 where MSHS = 'A' and THANG = '10/2017' and "
                            "SO_BUOI is not null"},
        {"a line unticked", "update DS_THU set DANH_DAU = 'K' where MSHS = 'A' and THANG = '09/2017' and "
                            "SO_BUOI is null"},
        {"a student's reduction", "update DSHS set MIEN_GIAM = 0 where MSHS = 'A' and THANG = '09/2017'"},
        {"a leaver", "update DSHS set THOI_HOC = 'C' where MSHS = 'B' and THANG = '10/2017'"},
        {"a month's item unticked",
         "update DSKT set DANH_DAU = 'K' where THANG = '10/2017' and SO_BUOI is null"},
        {"the catalogue item no longer reduced",
         "update DMKT set MIEN_GIAM = 'K' where NAM = 2017 and MA_KT = '01'"},
        {"a student's lines deleted", "delete from DS_THU where MSHS = 'B' and THANG = '10/2017'"},
        {"a receipt's amount",
         "update PHIEU_THU set SO_TIEN = 100000 where MSHS = 'A' and THANG = '10/2017'"},
        {"a receipt cancelled", "update PHIEU_THU set DA_HUY = 'C' where MSHS = 'A' and THANG = '10/2017'"},
    };
    auto last = before;
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        db.exec(QString::fromLatin1(c.change));
        EXPECT_FALSE(upToDate());
        const auto now = owedIn(db.con());
        EXPECT_NE(now, last) << "the change shows";
        EXPECT_TRUE(upToDate()) << "worked out again";
        EXPECT_EQ(summedMonths(), allMonths) << "no month dropped";
        EXPECT_EQ(now, fromTheLines());
        last = now;
    }
    // A receipt moved to a past month is brought into the figures; printing one changes nothing.
    pay(2017, rows["A"], 10000, QDate(2017, 11, 20));
    db.exec("update PHIEU_THU set THANG = '09/2017' where SO_TIEN = 10000");
    const auto paidLate = owedIn(db.con());
    EXPECT_EQ(paidLate["A"][0], last["A"][0] - 10000);
    EXPECT_EQ(paidLate, fromTheLines());
    markReceiptPrinted(db.con(), db.scalar("select ID from PHIEU_THU where SO_TIEN = 10000").toLongLong());
    EXPECT_TRUE(upToDate()) << "nothing to work out again";

    // November itself read from the figures (the month at a glance reads it so): the same balances after
    // receipts taken, cancelled or moved, and one for a student not listed in its month.
    auto summedIn = [&] {
        QMap<QString, QList<qint64>> out;
        for (const StudentBalance& b :
             loadBalances(db.con(), 2017, "11/2017", 0, BalanceItems::Left, MonthFigures::Summed))
            out[b.code] = {b.broughtForward, b.due, b.givenBack, b.paid};
        return out;
    };
    EXPECT_EQ(summedIn(), owedIn(db.con()));
    const struct {
        const char* what;
        std::function<void()> change;
    } receipts[] = {
        {"paid this month", [&] { pay(2017, rows["B"], 123000, QDate(2017, 11, 21)); }},
        {"a past receipt cancelled",
         [&] { db.exec("update PHIEU_THU set DA_HUY = 'C' where SO_TIEN = 10000"); }},
        {"moved to this month",
         [&] { db.exec("update PHIEU_THU set THANG = '11/2017' where SO_TIEN = 123000"); }},
        {"for a student not listed this month",
         [&] {
             db.exec("insert into PHIEU_THU (ID, QUYEN_SO, SO_PHIEU, MSHS, THANG, SO_TIEN) values "
                     "(900, '09', 1, 'C', '11/2017', 5000)");
         }},
    };
    for (const auto& r : receipts) {
        SCOPED_TRACE(r.what);
        r.change();
        const auto now = summedIn();
        EXPECT_TRUE(upToDate());
        EXPECT_EQ(now, owedIn(db.con()));
        EXPECT_EQ(now, fromTheLines());
    }

    // A change another workstation has not committed while the figures are worked out is not in them, and
    // its student is worked out again once it is.
    Connection other;
    other.setDatabase(db.path());
    {
        Transaction late(other, kWritesBalanceSources);
        other.execute("update DS_THU set GIAM_TRU = 77000 where MSHS = 'A' and THANG = '09/2017' and "
                      "SO_BUOI is not null");
        db.exec("update DS_THU set SO_BUOI_NGHI = 4 where MSHS = 'B' and THANG = '09/2017' and "
                "SO_BUOI is not null");
        owedIn(db.con());
        EXPECT_TRUE(upToDate());
        late.commit();
    }
    EXPECT_FALSE(upToDate());
    EXPECT_EQ(owedIn(db.con()), fromTheLines());
    EXPECT_TRUE(upToDate());
}

// A deduction typed above a line's amount leaves the line at nothing due, as on the collection sheet and
// the reports, in the month itself and in what it brings forward.
TEST_F(MoneyFixture, ADeductionAboveTheAmountLeavesNothingDue) {
    prepareMonth(2017, "09/2017", {{"A", 0}});
    db.exec("update DS_THU set GIAM_TRU = 999999 where MSHS = 'A' and SO_BUOI is null");
    EXPECT_EQ(balanceOf(2017, "09/2017", "A").due, 400000) << "meals only";
    prepareMonth(2017, "10/2017", {{"A", 0}});
    EXPECT_EQ(balanceOf(2017, "10/2017", "A").broughtForward, 400000);
}

TEST(AbsenceRefund, MissedSessionsTimesRateLessTheReduction) {
    const struct {
        int missed;
        qint64 rate, percent;
        bool reducible;
        qint64 refund;
    } cases[] = {
        {3, 20000, 0, true, 60000}, {3, 20000, 50, true, 30000}, {3, 20000, 50, false, 60000},
        {0, 20000, 0, false, 0},    {1, 25001, 50, true, 12501}, // 12.500,5 halves to even: 12.500 off
        {2, 20000, 100, true, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(absenceRefund(c.missed, c.rate, c.percent, c.reducible), c.refund)
            << c.missed << " x " << c.rate << " less " << c.percent << "%";
}

// Numbers run on in the book without gaps: collections one after the other, a collection that fails
// half-way (nothing of it stays, its numbers are not used), a cancelled receipt (its number stays used).
TEST_F(MoneyFixture, ReceiptNumbersRunOnWithoutGaps) {
    const auto rows = prepareMonth(2017, "09/2017", {{"A", 0}, {"B", 0}, {"C", 0}});
    auto payment = [&](const QString& code, qint64 amount,
                       const QString& payer = QStringLiteral("Phụ huynh")) {
        return NewPayment{.studentRowId = rows[code],
                          .amount = amount,
                          .date = QDate(2017, 9, 20),
                          .payer = payer,
                          .content = QStringLiteral("Nộp tiền tháng 09/2017")};
    };
    EXPECT_EQ(currentReceiptBook(db.con()), "01");
    EXPECT_EQ(nextReceiptNumber(db.con(), "01"), 1);
    const QVector<Receipt> first =
        collectPayments(db.con(), 2017, {payment("A", 1), payment("B", 2), payment("C", 3)});
    const QVector<Receipt> second = collectPayments(db.con(), 2017, {payment("A", 4)});
    ASSERT_EQ(first.size(), 3);
    EXPECT_EQ(first[0].number, 1);
    EXPECT_EQ(first[2].number, 3);
    EXPECT_EQ(first[1].studentCode, "B");
    EXPECT_EQ(first[1].className, "Lá 1");
    EXPECT_EQ(first[1].addressLine(), "Lá 1");
    EXPECT_EQ(second[0].number, 4);

    // The third payer's name is too long for its column: the engine refuses it after two receipts went in.
    EXPECT_THROW(
        collectPayments(db.con(), 2017,
                        {payment("A", 5), payment("B", 6), payment("C", 7, QString(kPayerLength + 1, 'x'))}),
        DbError);
    EXPECT_FALSE(db.con().inTransaction());
    EXPECT_EQ(db.count("PHIEU_THU"), 4);
    EXPECT_EQ(nextReceiptNumber(db.con(), "01"), 5);

    cancelReceipt(db.con(), second[0].id, QStringLiteral("Thu nhầm học sinh"));
    const Receipt cancelled = loadReceipt(db.con(), second[0].id);
    EXPECT_TRUE(cancelled.cancelled);
    EXPECT_EQ(cancelled.cancelReason, "Thu nhầm học sinh");
    EXPECT_EQ(balanceOf(2017, "09/2017", "A").paid, 1);
    EXPECT_EQ(collectPayments(db.con(), 2017, {payment("B", 8)})[0].number, 5);

    // A new book starts at 1; the old one keeps its count.
    setCurrentReceiptBook(db.con(), "02");
    EXPECT_EQ(collectPayments(db.con(), 2017, {payment("C", 9)})[0].number, 1);
    setCurrentReceiptBook(db.con(), "01");
    EXPECT_EQ(nextReceiptNumber(db.con(), "01"), 6);

    QStringList numbers;
    for (const Row& r :
         db.query("select QUYEN_SO || '/' || SO_PHIEU from PHIEU_THU order by QUYEN_SO, SO_PHIEU").rows)
        numbers << r[0].toString();
    EXPECT_EQ(numbers, (QStringList{"01/1", "01/2", "01/3", "01/4", "01/5", "02/1"}));
    // The engine itself refuses a number used twice in a book.
    EXPECT_THROW(db.exec("insert into PHIEU_THU (ID, QUYEN_SO, SO_PHIEU) values (-1, '01', 3)"), DbError);

    EXPECT_EQ(receiptsOfStudent(db.con(), "A").size(), 2);
    EXPECT_EQ(receiptsOfMonth(db.con(), "09/2017", schoolClass).size(), 6);
    markReceiptPrinted(db.con(), first[0].id);
    EXPECT_TRUE(loadReceipt(db.con(), first[0].id).printsAsCopy());
    EXPECT_FALSE(loadReceipt(db.con(), first[1].id).printsAsCopy());
}

TEST_F(MoneyFixture, BadPaymentsAreRefusedAndNothingWritten) {
    const auto rows = prepareMonth(2017, "09/2017", {{"A", 0}, {"B", 0}});
    const QDate fine(2017, 9, 20);
    const struct {
        qint64 amount;
        QDate date;
        const char* payer;
        const char* message;
    } cases[] = {
        {0, fine, "P", "Số tiền thu phải lớn hơn 0: 0 (dòng 2)."},
        {-50000, fine, "P", "Số tiền thu phải lớn hơn 0: -50.000 (dòng 2)."},
        {100, QDate(2017, 8, 31), "P", "Ngày thu 31/08/2017 không thuộc năm học 2017 - 2018 (dòng 2)."},
        {100, QDate(2018, 6, 1), "P", "Ngày thu 01/06/2018 không thuộc năm học 2017 - 2018 (dòng 2)."},
        {Q_INT64_C(9223372036854775807), fine, "P",
         "Số tiền 9.223.372.036.854.775.807 đồng quá lớn: tối đa 999.999.999.999 đồng (dòng 2)."},
        {Q_INT64_C(1000000000000), fine, "P",
         "Số tiền 1.000.000.000.000 đồng quá lớn: tối đa 999.999.999.999 đồng (dòng 2)."},
        {100, fine, "  ", "Hãy ghi họ và tên người nộp tiền (dòng 2)."},
    };
    for (const auto& c : cases) {
        try {
            collectPayments(db.con(), 2017,
                            {{.studentRowId = rows["A"], .amount = 100, .date = fine, .payer = "P"},
                             {.studentRowId = rows["B"],
                              .amount = c.amount,
                              .date = c.date,
                              .payer = QString::fromUtf8(c.payer)}});
            ADD_FAILURE() << c.message;
        } catch (const PaymentError& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
        }
    }
    EXPECT_EQ(db.count("PHIEU_THU"), 0);
    EXPECT_EQ(nextReceiptNumber(db.con(), currentReceiptBook(db.con())), 1);

    const struct {
        const char* text;
        qint64 value; // 0: refused
    } typed[] = {
        {"1.050.000", 1050000},
        {"378000", 378000},
        {" 5 ", 5},
        {"0", 0},
        {"-5", 0},
        {"abc", 0},
        {"12a", 0},
        {"", 0},
        {"999.999.999.999", Q_INT64_C(999999999999)},
        {"1.000.000.000.000", 0},
        {"9.223.372.036.854.775.807", 0},
        {"9223372036854775808", 0},
        {"1,5", 0},
    };
    for (const auto& t : typed) {
        if (t.value) {
            EXPECT_EQ(readPaymentAmount(QString::fromUtf8(t.text)), t.value) << t.text;
        } else {
            EXPECT_THROW(readPaymentAmount(QString::fromUtf8(t.text)), PaymentError) << t.text;
        }
    }
    const struct {
        const char* text;
        const char* message;
    } refusals[] = {
        {"12a", "Số tiền \"12a\" không hợp lệ: hãy gõ một số nguyên đồng lớn hơn 0."},
        {"9.223.372.036.854.775.807",
         "Số tiền 9.223.372.036.854.775.807 đồng quá lớn: tối đa 999.999.999.999 đồng."},
        {"99999999999999999999", "Số tiền 99999999999999999999 đồng quá lớn: tối đa 999.999.999.999 đồng."},
    };
    for (const auto& r : refusals) {
        try {
            readPaymentAmount(QString::fromUtf8(r.text));
            ADD_FAILURE() << r.text;
        } catch (const PaymentError& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(r.message));
        }
    }

    const qint64 id =
        collectPayments(db.con(), 2017,
                        {{.studentRowId = rows["A"], .amount = 100, .date = fine, .payer = "P"}})[0]
            .id;
    EXPECT_THROW(cancelReceipt(db.con(), id, "  "), PaymentError);
    EXPECT_FALSE(loadReceipt(db.con(), id).cancelled);
    cancelReceipt(db.con(), id, "Sai số tiền");
    try {
        cancelReceipt(db.con(), id, "Lần nữa");
        ADD_FAILURE() << "a cancelled receipt was cancelled again";
    } catch (const PaymentError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Phiếu thu số 01/1 đã bị hủy trước đó."));
    }
    EXPECT_EQ(loadReceipt(db.con(), id).cancelReason, "Sai số tiền");
}

// Every amount at the largest a user may type, month after month: the balances read from the lines and
// from the summed months, and the class's total, still add up to the đồng.
TEST_F(MoneyFixture, AmountsAtTheLimitAddUpWithoutOverflowing) {
    const qint64 most = fieldlimits::kMaxAmount;
    const QStringList months{"09/2017", "10/2017", "11/2017", "12/2017"};
    for (const QString& thang : months) {
        const auto rows = prepareMonth(2017, thang, {{"A", 0}, {"B", 0}});
        db.exec("update DS_THU set SO_TIEN = :m, GIAM_TRU = 0 where THANG = :t", {{"m", most}, {"t", thang}});
        db.exec("update DSKT set SO_TIEN = :m where THANG = :t", {{"m", most}, {"t", thang}});
        for (const char* code : {"A", "B"})
            pay(2017, rows[code], most, QDate(thang.mid(3).toInt(), thang.left(2).toInt(), 10));
    }
    const qint64 due = most * 20 + most; // meals for 20 sessions and the flat fee
    for (MonthFigures figures : {MonthFigures::FromLines, MonthFigures::Summed}) {
        const QVector<StudentBalance> balances =
            loadBalances(db.con(), 2017, "12/2017", schoolClass, BalanceItems::Left, figures);
        ASSERT_EQ(balances.size(), 2);
        for (const StudentBalance& b : balances) {
            EXPECT_EQ(b.broughtForward, 3 * (due - most)) << b.code.toStdString();
            EXPECT_EQ(b.due, due);
            EXPECT_EQ(b.paid, most);
        }
        EXPECT_EQ(totalOf(balances).owed(), 2 * 4 * (due - most));
    }
    EXPECT_EQ(fieldlimits::addAmounts(most, most), 2 * most);
    EXPECT_THROW(fieldlimits::addAmounts(std::numeric_limits<qint64>::max(), 1), AppError);
    EXPECT_THROW(fieldlimits::addAmounts(std::numeric_limits<qint64>::min(), -1), AppError);
}

// The balances work the refund out in the database; it must agree with absenceRefund() to the đồng,
// halves included, for the percentage and for the deduction.
TEST_F(MoneyFixture, MealMoneyGivenBackAgreesWithTheRefundRule) {
    const struct {
        const char* code;
        double percent;
        qint64 rate;
        int missed;
        qint64 refund; // by hand
    } cases[] = {
        {"H1", 50, 25001, 1, 12501},   // 12.500,5 off: halves to 12.500
        {"H2", 50, 20001, 3, 30001},   // 30.001,5 off: halves to 30.002
        {"H3", 12.5, 20000, 2, 35200}, // 12,5 % reads as 12 %
        {"H4", 13.5, 20000, 2, 34400}, // 13,5 % reads as 14 %
        {"H5", 0, 20000, 25, 400000},  // never more than the 20 sessions charged
        {"H6", 100, 20000, 4, 0},      // nothing paid, nothing given back
        {"H7", 33, 10001, 7, 46905},   // 23.102,31 off
    };
    QVector<std::pair<QString, QVariant>> students;
    for (const auto& c : cases)
        students.append({c.code, c.percent});
    prepareMonth(2017, "09/2017", students);
    for (const auto& c : cases) {
        db.exec("update DS_THU t set t.SO_TIEN = :r, t.SO_BUOI_NGHI = :n where t.MSHS = :c and t.ID_DSKT in "
                "(select d.ID from DSKT d join DMKT k on k.ID = d.ID_DMKT where k.SO_BUOI = 'C')",
                {{"r", c.rate}, {"n", c.missed}, {"c", c.code}});
    }
    prepareMonth(2017, "10/2017", students);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const qint64 percent = qint64(std::nearbyint(c.percent));
        EXPECT_EQ(absenceRefund(std::min(c.missed, 20), c.rate, percent, true), c.refund);
        EXPECT_EQ(balanceOf(2017, "10/2017", c.code).givenBack, c.refund);
        EXPECT_EQ(balanceOf(2017, "09/2017", c.code).givenBack, 0);
    }
}
