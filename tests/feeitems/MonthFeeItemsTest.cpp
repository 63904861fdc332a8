/*
 * Tests MonthFeeItems against a Firebird test database. Preparing a month adds one DSKT row for
 * each catalogue item of the school year that lacks one, fills SO_BUOI from the weekday count for
 * items flagged C, carries SO_TIEN forward from the previous month, and rolls everything back on
 * any error. Closing a month removes that month's rows whose DANH_DAU is NULL. Weekday counts are
 * checked against an independent count built on Sakamoto's day-of-week formula. feeAmount is
 * checked on per-session and flat amounts and on input it must refuse. Each fixture test gets a
 * fresh TestApp and TestData from SetUp.
 */
#include "core/feeitems/MonthFeeItems.h"
#include "../support/TestApp.h"
#include "../support/TestData.h"
#include "core/DbError.h"

namespace {

// Day of week by Sakamoto's method (0 = Sunday), with no calendar library involved.
int dayOfWeek(int y, int m, int d) {
    // Month offsets for the formula; January and February count as months of the previous year,
    // hence the year decrement below. Example, 2017-09-01: 2017 + 504 - 20 + 5 + t[8] (4) + 1 =
    // 2511, and 2511 % 7 = 5, a Friday.
    static const int t[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    if (m < 3)
        y -= 1;
    return (y + y / 4 - y / 100 + y / 400 + t[m - 1] + d) % 7;
}

int monthLength(int y, int m) {
    static const int len[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Gregorian rule: 2000 is leap because it divides by 400, and 2100 is not because it divides
    // by 100 only. The cases 2000-02 and 2100-02 exercise both.
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : len[m - 1];
}

// Weekdays counted from the weekday of the 1st: four full weeks plus the extra days that are not weekend.
int weekdaysIndependent(int y, int m) {
    const int first = dayOfWeek(y, m, 1);
    // Days 1 to 28 are four whole weeks, so they always hold 20 weekdays; only days 29 onward
    // depend on the weekday of the 1st.
    int n = 20;
    for (int extra = 0; extra < monthLength(y, m) - 28; ++extra) {
        // Day 29 + extra lies 28 + extra days after the 1st. For September 2017 the 1st is a
        // Friday (5): day 29 gives 5 and is counted, day 30 gives 6, a Saturday, and is not, so n
        // = 21.
        const int dow = (first + 28 + extra) % 7;
        if (dow != 0 && dow != 6)
            ++n;
    }
    return n;
}

using Item = TestData::FeeItem;
using MonthItem = TestData::MonthFeeItem;

class MonthFeeItemsTest : public ::testing::Test {
protected:
    void SetUp() override {
        app = std::make_unique<TestApp>(false);
        data = std::make_unique<TestData>(app->con());
    }

    // Reads one column of the DSKT row for an item and month; the column name is pasted into the
    // SQL text, while the keys are bound.
    QVariant col(const QString& column, qint64 idDmkt, const QString& thang) {
        return app->scalar("select " + column + " from DSKT where ID_DMKT = :IDD and THANG = :TH",
                           {{"IDD", idDmkt}, {"TH", thang}});
    }
    // The school year defaults to 2017, the NAM that prepared rows are expected to carry.
    void prepare(const QString& thang, int nam = 2017) { MonthFeeItems::prepare(app->con(), nam, thang); }

    std::unique_ptr<TestApp> app;
    std::unique_ptr<TestData> data;
};

} // namespace

TEST(FeeItemsWeekdays, CountsMondaysToFridays) {
    struct Case {
        int year, month, sessions;
    };
    // Expected counts cover 30- and 31-day months and February in leap and common years, including
    // the century years 2000 and 2100.
    const Case cases[] = {{2017, 9, 21}, {2017, 10, 22}, {2020, 2, 20}, {2018, 1, 23}, {2021, 2, 20},
                          {2024, 2, 21}, {2017, 12, 21}, {2018, 5, 23}, {2000, 2, 21}, {2100, 2, 20}};
    // Each case is checked against both counts, so an error in the independent count cannot hide
    // one in weekdaysOfMonth.
    for (const Case& c : cases) {
        EXPECT_EQ(weekdaysIndependent(c.year, c.month), c.sessions) << c.year << "-" << c.month;
        EXPECT_EQ(MonthFeeItems::weekdaysOfMonth(quint16(c.year), quint16(c.month)), c.sessions)
            << c.year << "-" << c.month;
    }
    // Every month of a long stretch agrees with the independent count.
    for (int y = 1999; y <= 2040; ++y)
        for (int m = 1; m <= 12; ++m)
            ASSERT_EQ(MonthFeeItems::weekdaysOfMonth(quint16(y), quint16(m)), weekdaysIndependent(y, m))
                << y << "-" << m;
}

TEST_F(MonthFeeItemsTest, AddsOneUnbilledRowPerMissingItemAndNoSecondRow) {
    const qint64 itemB = data->add(Item{.maKt = "B", .soBuoi = "K"});
    const qint64 itemA = data->add(Item{.maKt = "A", .soBuoi = "C"});
    const qint64 lastYear = data->add(Item{.nam = 2016, .maKt = "C", .soBuoi = "K"}); // another school year
    data->add(MonthItem{.feeItem = itemB, .danhDau = "C", .soTien = 200000});

    // itemA has no row and gets one, itemB keeps its existing row, so the month ends with 2 rows;
    // the 2016 item gets none.
    prepare("09/2017");
    EXPECT_EQ(app->count("DSKT", "THANG = '09/2017'"), 2);
    EXPECT_EQ(col("DANH_DAU", itemA, "09/2017").toString(), QString("K"));
    EXPECT_EQ(col("NAM", itemA, "09/2017").toInt(), 2017);
    // The new row's amount is stored as 0 rather than NULL, which the next check tells apart.
    EXPECT_EQ(col("TIEN_KT", itemA, "09/2017").toLongLong(), 0); // amount 0, in line with it
    EXPECT_FALSE(col("TIEN_KT", itemA, "09/2017").isNull());
    EXPECT_EQ(col("DANH_DAU", itemB, "09/2017").toString(), QString("C")); // existing row untouched
    EXPECT_EQ(app->count("DSKT", "ID_DMKT = " + QString::number(lastYear)), 0);

    // An item added to the catalogue later shows up unbilled; opening again adds nothing more.
    const qint64 firstCode = data->add(Item{.maKt = "0", .soBuoi = "K"});
    const qint64 lastCode = data->add(Item{.maKt = "Z", .soBuoi = "K"});
    // gen_id with an increment of 0 reads the generator's current value without advancing it.
    const qint64 before = app->scalar("select gen_id(GEN_ID, 0) from rdb$database").toLongLong();
    prepare("09/2017");
    // The second call finds a row for every item and inserts nothing, so the count stays 4.
    prepare("09/2017");
    EXPECT_EQ(app->count("DSKT", "THANG = '09/2017'"), 4);
    EXPECT_EQ(app->count("DSKT",
                         "THANG = '09/2017' and DANH_DAU = 'K' and ID_DMKT = " + QString::number(firstCode)),
              1);
    // The identifiers come from GEN_ID, handed out from the last item by code to the first.
    const qint64 idFirstCode = col("ID", firstCode, "09/2017").toLongLong();
    const qint64 idLastCode = col("ID", lastCode, "09/2017").toLongLong();
    // Only two rows were added in this round, so code Z took before + 1 and code 0 took before +
    // 2.
    EXPECT_EQ(idLastCode, before + 1);
    EXPECT_EQ(idFirstCode, before + 2);

    // Another month of the same year is prepared on its own.
    prepare("10/2017");
    // October has no rows yet, so all four 2017 items get a new row flagged K, including itemB,
    // whose September row is C.
    EXPECT_EQ(app->count("DSKT", "THANG = '10/2017'"), 4);
    EXPECT_EQ(app->count("DSKT", "THANG = '10/2017' and DANH_DAU = 'K'"), 4);
}

TEST_F(MonthFeeItemsTest, SessionsFollowTheCatalogueFlag) {
    const qint64 item1 = data->add(Item{.maKt = "A", .soBuoi = "C"});        // sessions empty
    const qint64 item2 = data->add(Item{.maKt = "B", .soBuoi = "C"});        // sessions 0
    const qint64 item3 = data->add(Item{.maKt = "C", .soBuoi = "C"});        // sessions 18
    const qint64 item4 = data->add(Item{.maKt = "D", .soBuoi = "K"});        // flat with a stored number
    const qint64 item5 = data->add(Item{.maKt = "E", .soBuoi = QVariant()}); // flag neither C nor K
    const qint64 item6 = data->add(Item{.maKt = "F", .soBuoi = "C"});        // no row yet
    data->add(MonthItem{.feeItem = item1, .thang = "10/2017", .danhDau = "C", .soTien = 1});
    data->add(MonthItem{.feeItem = item2, .thang = "10/2017", .danhDau = "K", .soBuoi = 0, .soTien = 1});
    data->add(MonthItem{.feeItem = item3, .thang = "10/2017", .danhDau = "C", .soBuoi = 18, .soTien = 1});
    data->add(MonthItem{.feeItem = item4, .thang = "10/2017", .danhDau = "C", .soBuoi = 7, .soTien = 1});
    data->add(MonthItem{.feeItem = item5, .thang = "10/2017", .danhDau = "C", .soBuoi = 0, .soTien = 1});
    data->add(MonthItem{.feeItem = item1, .thang = "11/2017", .danhDau = "C", .soTien = 1}); // another month

    prepare("10/2017");
    // October 2017 has 22 weekdays. Items flagged C get that count when SO_BUOI is NULL (item1) or
    // 0 (item2); a nonzero count (item3, 18) is kept.
    EXPECT_EQ(col("SO_BUOI", item1, "10/2017").toInt(), 22);
    EXPECT_EQ(col("SO_BUOI", item2, "10/2017").toInt(), 22);
    EXPECT_EQ(col("SO_BUOI", item3, "10/2017").toInt(), 18);
    // Flag K clears the stored 7 to NULL, even though the row's DANH_DAU is C.
    EXPECT_TRUE(col("SO_BUOI", item4, "10/2017").isNull());
    // A NULL flag on the catalogue item leaves the row's SO_BUOI as it was.
    EXPECT_EQ(col("SO_BUOI", item5, "10/2017").toInt(), 0);
    // item6's row is created by this call and is filled like an empty one.
    EXPECT_EQ(col("SO_BUOI", item6, "10/2017").toInt(), 22);
    // Only the prepared month is touched: item1's November row keeps its NULL.
    EXPECT_TRUE(col("SO_BUOI", item1, "11/2017").isNull());

    // February 2020 counts 20.
    prepare("02/2020", 2017);
    EXPECT_EQ(col("SO_BUOI", item1, "02/2020").toInt(), 20);
    EXPECT_TRUE(col("SO_BUOI", item4, "02/2020").isNull());
}

TEST_F(MonthFeeItemsTest, AmountsCarryFromThePreviousMonth) {
    const qint64 item1 = data->add(Item{.maKt = "A", .soBuoi = "K"});
    const qint64 item2 = data->add(Item{.maKt = "B", .soBuoi = "K"});
    const qint64 item3 = data->add(Item{.maKt = "C", .soBuoi = "K"});
    const qint64 item4 = data->add(Item{.maKt = "D", .soBuoi = "K"});
    const qint64 item5 = data->add(Item{.maKt = "E", .soBuoi = "K"});
    const qint64 item9 =
        data->add(Item{.nam = 2016, .maKt = "A", .soBuoi = "K"}); // same code, last school year
    // Two rows of one item in a month, as a file of before schema version 5 could hold: the carry takes the
    // later one.
    app->exec("ALTER TABLE DSKT DROP CONSTRAINT UNQ_DSKT_DMKT_THANG");
    // December 2017, the month before.
    data->add(MonthItem{.feeItem = item1, .thang = "12/2017", .danhDau = "C", .soTien = 150000});
    data->add(MonthItem{.feeItem = item2, .thang = "12/2017", .danhDau = "C", .soTien = 90000});
    data->add(MonthItem{.feeItem = item3, .thang = "12/2017", .danhDau = "C", .soTien = 70000});
    data->add(
        MonthItem{.feeItem = item3, .thang = "12/2017", .danhDau = "C", .soTien = 75000}); // greatest ID wins
    data->add(MonthItem{.feeItem = item4, .thang = "12/2017", .danhDau = "C", .soTien = QVariant()});
    // January 2018.
    data->add(MonthItem{.feeItem = item1, .thang = "01/2018", .danhDau = "C", .soTien = QVariant()});
    data->add(MonthItem{.feeItem = item2, .thang = "01/2018", .danhDau = "C", .soTien = 0});
    data->add(MonthItem{.feeItem = item3, .thang = "01/2018", .danhDau = "C", .soTien = QVariant()});
    data->add(MonthItem{.feeItem = item5, .thang = "01/2018", .danhDau = "C", .soTien = 120000}); // kept

    // Preparing January looks back to December of the previous calendar year.
    prepare("01/2018");
    // A NULL amount (item1) or a 0 amount (item2) takes the previous month's amount; item3 takes
    // 75000 from the later of its two December rows.
    EXPECT_EQ(col("SO_TIEN", item1, "01/2018").toLongLong(), 150000);
    EXPECT_EQ(col("SO_TIEN", item2, "01/2018").toLongLong(), 90000);
    EXPECT_EQ(col("SO_TIEN", item3, "01/2018").toLongLong(), 75000);
    // item4 had no January row; its new row gets 0 because its December amount is NULL.
    EXPECT_EQ(col("SO_TIEN", item4, "01/2018").toLongLong(), 0); // previous amount empty
    EXPECT_EQ(col("SO_TIEN", item5, "01/2018").toLongLong(), 120000);
    // The previous month is only read: its amounts stay as they were.
    EXPECT_EQ(col("SO_TIEN", item1, "12/2017").toLongLong(), 150000);

    // The first month of the school year: last year's item is another item, so 0.
    data->add(MonthItem{.feeItem = item9, .nam = 2016, .thang = "08/2017", .danhDau = "C", .soTien = 500000});
    // The 2017 items have no August rows, and the 2016 item's August row belongs to a different
    // catalogue item, so nothing carries over.
    prepare("09/2017");
    // Five rows, one for each 2017 item; item9 belongs to 2016 and gets none.
    EXPECT_EQ(app->count("DSKT", "THANG = '09/2017'"), 5);
    EXPECT_EQ(app->count("DSKT", "THANG = '09/2017' and SO_TIEN = 0"), 5);
}

TEST_F(MonthFeeItemsTest, AFailureLeavesTheMonthAsItWas) {
    const qint64 item1 = data->add(Item{.maKt = "A", .soBuoi = "C"});
    data->add(Item{.maKt = "B", .soBuoi = "K"}); // would get a row
    data->add(MonthItem{.feeItem = item1, .danhDau = "C", .soTien = QVariant()});
    app->exec("create exception E_TEST 'bị chặn'");
    // The trigger raises as soon as an update changes SO_TIEN. Preparing must change item1's NULL
    // amount, and "is distinct from" treats NULL and 0 as different.
    app->exec("create trigger T_TEST for DSKT before update as begin if (new.SO_TIEN is distinct from "
              "old.SO_TIEN) then exception E_TEST; end");

    // Whatever was written before the trigger fired is rolled back with it: one row remains and
    // item1's SO_BUOI is still NULL.
    EXPECT_THROW(prepare("09/2017"), DbError);
    EXPECT_EQ(app->count("DSKT"), 1);
    EXPECT_TRUE(col("SO_BUOI", item1, "09/2017").isNull());
    // The connection is usable afterwards, outside any transaction.
    EXPECT_FALSE(app->con().inTransaction());

    // A label that cannot be read changes nothing either.
    app->exec("drop trigger T_TEST");
    // A month that is not a number throws ConversionError, and no row is added.
    EXPECT_THROW(prepare("ab/2017"), ConversionError);
    EXPECT_EQ(app->count("DSKT"), 1);
}

TEST_F(MonthFeeItemsTest, ClosingRemovesTheMonthsRowsWithoutFlagOnly) {
    const qint64 item1 = data->add(Item{.maKt = "A", .soBuoi = "K"});
    const qint64 item2 = data->add(Item{.maKt = "B", .soBuoi = "K"});
    data->add(MonthItem{.feeItem = item1, .danhDau = QVariant(), .soTien = 1});
    data->add(MonthItem{.feeItem = item1, .thang = "10/2017", .danhDau = QVariant(), .soTien = 1});
    data->add(MonthItem{.feeItem = item1, .thang = "11/2017", .danhDau = "K", .soTien = 1});
    data->add(MonthItem{.feeItem = item1, .thang = "12/2017", .danhDau = "C", .soTien = 1});
    data->add(MonthItem{.feeItem = item2, .danhDau = "C", .soTien = 1});
    // Removes only 09/2017 rows whose DANH_DAU is NULL. Of five rows, the one NULL row in
    // September goes; the K and C rows and October's NULL row stay, leaving 4.
    MonthFeeItems::removeUnflagged(app->con(), 2017, "09/2017");
    EXPECT_EQ(app->count("DSKT"), 4);
    EXPECT_EQ(app->count("DSKT", "DANH_DAU is null and THANG = '09/2017'"), 0);
    // another month's row without a flag is that month's window's business
    EXPECT_EQ(app->count("DSKT", "DANH_DAU is null and THANG = '10/2017'"), 1);
}

TEST(FeeItemsAmount, PerSessionFlatAndRefusals) {
    using MonthFeeItems::feeAmount;
    // Per session (third argument true): 50000 × 21 = 1050000; with NULL sessions the amount is 0.
    EXPECT_EQ(feeAmount(qint64(50000), 21, true), 1050000);
    EXPECT_EQ(feeAmount(qint64(50000), QVariant(), true), 0);
    // Flat (false): the amount is returned as is, whether sessions are NULL or 22.
    EXPECT_EQ(feeAmount(qint64(200000), QVariant(), false), 200000);
    EXPECT_EQ(feeAmount(qint64(200000), 22, false), 200000);
    // Text and floating amounts are accepted when they hold a whole number; 3000000000 × 3 needs
    // 64 bits.
    EXPECT_EQ(feeAmount(QString("3000000000"), 3, true), 9000000000LL);
    EXPECT_EQ(feeAmount(3000000000.0, 3, true), 9000000000LL);

    // 4e18 × 3 is beyond the qint64 range, so the product is refused instead of wrapping.
    EXPECT_THROW(feeAmount(qint64(4000000000000000000LL), 3, true), ConversionError);
    // The product 3000000000 fits in 64 bits, so this refusal comes from the session count itself
    // being out of its allowed range.
    EXPECT_THROW(feeAmount(qint64(1), 3000000000LL, true), ConversionError);
    EXPECT_THROW(feeAmount(QString("abc"), 3, true), ConversionError);
    EXPECT_THROW(feeAmount(qint64(1), QString("x"), true), ConversionError);
    // A fractional amount, and an amount beyond qint64 (1e19), are refused even when nothing is
    // multiplied.
    EXPECT_THROW(feeAmount(12.5, 1, false), ConversionError);
    EXPECT_THROW(feeAmount(1e19, 1, false), ConversionError);
}
