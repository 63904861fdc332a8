#include "core/feeitems/MonthFeeItems.h"
#include "../support/TestApp.h"
#include "core/DbError.h"

namespace {

// Day of week by Sakamoto's method (0 = Sunday), with no calendar library involved.
int dayOfWeek(int y, int m, int d) {
    static const int t[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    if (m < 3)
        y -= 1;
    return (y + y / 4 - y / 100 + y / 400 + t[m - 1] + d) % 7;
}

int monthLength(int y, int m) {
    static const int len[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : len[m - 1];
}

// Weekdays counted from the weekday of the 1st: four full weeks plus the extra days that are not weekend.
int weekdaysIndependent(int y, int m) {
    const int first = dayOfWeek(y, m, 1);
    int n = 20;
    for (int extra = 0; extra < monthLength(y, m) - 28; ++extra) {
        const int dow = (first + 28 + extra) % 7;
        if (dow != 0 && dow != 6)
            ++n;
    }
    return n;
}

class MonthFeeItemsTest : public ::testing::Test {
protected:
    void SetUp() override { app = std::make_unique<TestApp>(false); }

    void item(qint64 id, int nam, const QString& ma, const QVariant& soBuoi) {
        Params p;
        p.set("ID", id);
        p.set("NAM", nam);
        p.set("MA", ma);
        p.set("TEN", QStringLiteral("Khoản ") + ma);
        p.set("SB", soBuoi);
        app->exec(
            "insert into DMKT (ID, NAM, MA_KT, TEN_KT, SO_BUOI, MIEN_GIAM) values (:ID, :NAM, :MA, :TEN, "
            ":SB, 'K')",
            p);
    }
    void row(qint64 id, qint64 idDmkt, int nam, const QString& thang, const QVariant& danhDau,
             const QVariant& soBuoi, const QVariant& soTien) {
        Params p;
        p.set("ID", id);
        p.set("IDD", idDmkt);
        p.set("NAM", nam);
        p.set("TH", thang);
        p.set("DD", danhDau);
        p.set("SB", soBuoi);
        p.set("ST", soTien);
        app->exec("insert into DSKT (ID, ID_DMKT, NAM, THANG, DANH_DAU, SO_BUOI, SO_TIEN) values (:ID, :IDD, "
                  ":NAM, :TH, :DD, :SB, :ST)",
                  p);
    }
    QVariant col(const QString& column, qint64 idDmkt, const QString& thang) {
        Params p;
        p.set("IDD", idDmkt);
        p.set("TH", thang);
        return app->scalar("select " + column + " from DSKT where ID_DMKT = :IDD and THANG = :TH", p);
    }
    void prepare(const QString& thang, int nam = 2017) { MonthFeeItems::prepare(app->con(), nam, thang); }

    std::unique_ptr<TestApp> app;
};

} // namespace

TEST(FeeItemsWeekdays, CountsMondaysToFridays) {
    struct Case {
        int year, month, sessions;
    };
    const Case cases[] = {{2017, 9, 21}, {2017, 10, 22}, {2020, 2, 20}, {2018, 1, 23}, {2021, 2, 20},
                          {2024, 2, 21}, {2017, 12, 21}, {2018, 5, 23}, {2000, 2, 21}, {2100, 2, 20}};
    for (const Case& c : cases) {
        EXPECT_EQ(weekdaysIndependent(c.year, c.month), c.sessions) << c.year << "-" << c.month;
        EXPECT_EQ(tinhsobuoi(quint16(c.year), quint16(c.month)), c.sessions) << c.year << "-" << c.month;
    }
    // Every month of a long stretch agrees with the independent count.
    for (int y = 1999; y <= 2040; ++y)
        for (int m = 1; m <= 12; ++m)
            ASSERT_EQ(tinhsobuoi(quint16(y), quint16(m)), weekdaysIndependent(y, m)) << y << "-" << m;
}

TEST_F(MonthFeeItemsTest, AddsOneUnbilledRowPerMissingItemAndNoSecondRow) {
    item(1001, 2017, "B", "K");
    item(1002, 2017, "A", "C");
    item(1003, 2016, "C", "K"); // another school year
    row(50, 1001, 2017, "09/2017", "C", QVariant(), 200000);

    prepare("09/2017");
    EXPECT_EQ(app->count("DSKT", "THANG = '09/2017'"), 2);
    EXPECT_EQ(col("DANH_DAU", 1002, "09/2017").toString(), QString("K"));
    EXPECT_EQ(col("NAM", 1002, "09/2017").toInt(), 2017);
    EXPECT_TRUE(col("TIEN_KT", 1002, "09/2017").isNull());
    EXPECT_EQ(col("DANH_DAU", 1001, "09/2017").toString(), QString("C")); // existing row untouched
    EXPECT_EQ(app->count("DSKT", "ID_DMKT = 1003"), 0);

    // An item added to the catalogue later shows up unbilled; opening again adds nothing more.
    item(1004, 2017, "0", "K");
    item(1005, 2017, "Z", "K");
    const qint64 before = app->scalar("select gen_id(GEN_ID, 0) from rdb$database").toLongLong();
    prepare("09/2017");
    prepare("09/2017");
    EXPECT_EQ(app->count("DSKT", "THANG = '09/2017'"), 4);
    EXPECT_EQ(app->count("DSKT", "THANG = '09/2017' and ID_DMKT = 1004 and DANH_DAU = 'K'"), 1);
    // The identifiers come from GEN_ID, handed out from the last item by code to the first.
    const qint64 idFirstCode = col("ID", 1004, "09/2017").toLongLong();
    const qint64 idLastCode = col("ID", 1005, "09/2017").toLongLong();
    EXPECT_EQ(idLastCode, before + 1);
    EXPECT_EQ(idFirstCode, before + 2);

    // Another month of the same year is prepared on its own.
    prepare("10/2017");
    EXPECT_EQ(app->count("DSKT", "THANG = '10/2017'"), 4);
    EXPECT_EQ(app->count("DSKT", "THANG = '10/2017' and DANH_DAU = 'K'"), 4);
}

TEST_F(MonthFeeItemsTest, SessionsFollowTheCatalogueFlag) {
    item(1, 2017, "A", "C");        // sessions empty
    item(2, 2017, "B", "C");        // sessions 0
    item(3, 2017, "C", "C");        // sessions 18
    item(4, 2017, "D", "K");        // flat with a stored number
    item(5, 2017, "E", QVariant()); // flag neither C nor K
    item(6, 2017, "F", "C");        // no row yet
    row(11, 1, 2017, "10/2017", "C", QVariant(), 1);
    row(12, 2, 2017, "10/2017", "K", 0, 1);
    row(13, 3, 2017, "10/2017", "C", 18, 1);
    row(14, 4, 2017, "10/2017", "C", 7, 1);
    row(15, 5, 2017, "10/2017", "C", 0, 1);
    row(16, 1, 2017, "11/2017", "C", QVariant(), 1); // another month

    prepare("10/2017");
    EXPECT_EQ(col("SO_BUOI", 1, "10/2017").toInt(), 22);
    EXPECT_EQ(col("SO_BUOI", 2, "10/2017").toInt(), 22);
    EXPECT_EQ(col("SO_BUOI", 3, "10/2017").toInt(), 18);
    EXPECT_TRUE(col("SO_BUOI", 4, "10/2017").isNull());
    EXPECT_EQ(col("SO_BUOI", 5, "10/2017").toInt(), 0);
    EXPECT_EQ(col("SO_BUOI", 6, "10/2017").toInt(), 22);
    EXPECT_TRUE(col("SO_BUOI", 1, "11/2017").isNull());

    // February 2020 counts 20.
    prepare("02/2020", 2017);
    EXPECT_EQ(col("SO_BUOI", 1, "02/2020").toInt(), 20);
    EXPECT_TRUE(col("SO_BUOI", 4, "02/2020").isNull());
}

TEST_F(MonthFeeItemsTest, AmountsCarryFromThePreviousMonth) {
    item(1, 2017, "A", "K");
    item(2, 2017, "B", "K");
    item(3, 2017, "C", "K");
    item(4, 2017, "D", "K");
    item(5, 2017, "E", "K");
    item(9, 2016, "A", "K"); // same code, last school year
    // December 2017, the month before.
    row(21, 1, 2017, "12/2017", "C", QVariant(), 150000);
    row(22, 2, 2017, "12/2017", "C", QVariant(), 90000);
    row(23, 3, 2017, "12/2017", "C", QVariant(), 70000);
    row(24, 3, 2017, "12/2017", "C", QVariant(), 75000); // greatest ID wins
    row(25, 4, 2017, "12/2017", "C", QVariant(), QVariant());
    // January 2018.
    row(31, 1, 2017, "01/2018", "C", QVariant(), QVariant());
    row(32, 2, 2017, "01/2018", "C", QVariant(), 0);
    row(33, 3, 2017, "01/2018", "C", QVariant(), QVariant());
    row(34, 5, 2017, "01/2018", "C", QVariant(), 120000); // kept

    prepare("01/2018");
    EXPECT_EQ(col("SO_TIEN", 1, "01/2018").toLongLong(), 150000);
    EXPECT_EQ(col("SO_TIEN", 2, "01/2018").toLongLong(), 90000);
    EXPECT_EQ(col("SO_TIEN", 3, "01/2018").toLongLong(), 75000);
    EXPECT_EQ(col("SO_TIEN", 4, "01/2018").toLongLong(), 0); // previous amount empty
    EXPECT_EQ(col("SO_TIEN", 5, "01/2018").toLongLong(), 120000);
    EXPECT_EQ(col("SO_TIEN", 1, "12/2017").toLongLong(), 150000);

    // The first month of the school year: last year's item is another item, so 0.
    row(41, 9, 2016, "08/2017", "C", QVariant(), 500000);
    prepare("09/2017");
    EXPECT_EQ(app->count("DSKT", "THANG = '09/2017'"), 5);
    EXPECT_EQ(app->count("DSKT", "THANG = '09/2017' and SO_TIEN = 0"), 5);
}

TEST_F(MonthFeeItemsTest, AFailureLeavesTheMonthAsItWas) {
    item(1, 2017, "A", "C");
    item(2, 2017, "B", "K");
    row(11, 1, 2017, "09/2017", "C", QVariant(), QVariant());
    app->exec("create exception E_TEST 'bị chặn'");
    app->exec("create trigger T_TEST for DSKT before update as begin if (new.SO_TIEN is distinct from "
              "old.SO_TIEN) then exception E_TEST; end");

    EXPECT_THROW(prepare("09/2017"), DbError);
    EXPECT_EQ(app->count("DSKT"), 1);
    EXPECT_TRUE(col("SO_BUOI", 1, "09/2017").isNull());
    // The connection is usable afterwards, outside any transaction.
    EXPECT_FALSE(app->con().inTransaction());

    // A label that cannot be read changes nothing either.
    app->exec("drop trigger T_TEST");
    EXPECT_THROW(prepare("ab/2017"), ConversionError);
    EXPECT_EQ(app->count("DSKT"), 1);
}

TEST_F(MonthFeeItemsTest, ClosingRemovesRowsWithoutFlagInEveryMonth) {
    item(1, 2017, "A", "K");
    row(11, 1, 2017, "09/2017", QVariant(), QVariant(), 1);
    row(12, 1, 2017, "10/2017", QVariant(), QVariant(), 1);
    row(13, 1, 2017, "11/2017", "K", QVariant(), 1);
    row(14, 1, 2017, "12/2017", "C", QVariant(), 1);
    MonthFeeItems::removeUnflagged(app->con());
    EXPECT_EQ(app->count("DSKT"), 2);
    EXPECT_EQ(app->count("DSKT", "DANH_DAU is null"), 0);
}

TEST(FeeItemsAmount, PerSessionFlatAndRefusals) {
    using MonthFeeItems::feeAmount;
    EXPECT_EQ(feeAmount(qint64(50000), 21, true), 1050000);
    EXPECT_EQ(feeAmount(qint64(50000), QVariant(), true), 0);
    EXPECT_EQ(feeAmount(qint64(200000), QVariant(), false), 200000);
    EXPECT_EQ(feeAmount(qint64(200000), 22, false), 200000);
    EXPECT_EQ(feeAmount(QString("3000000000"), 3, true), 9000000000LL);
    EXPECT_EQ(feeAmount(3000000000.0, 3, true), 9000000000LL);

    EXPECT_THROW(feeAmount(qint64(4000000000000000000LL), 3, true), ConversionError);
    EXPECT_THROW(feeAmount(qint64(1), 3000000000LL, true), ConversionError);
    EXPECT_THROW(feeAmount(QString("abc"), 3, true), ConversionError);
    EXPECT_THROW(feeAmount(qint64(1), QString("x"), true), ConversionError);
    EXPECT_THROW(feeAmount(12.5, 1, false), ConversionError);
    EXPECT_THROW(feeAmount(1e19, 1, false), ConversionError);
}
