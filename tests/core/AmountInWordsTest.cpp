#include "core/payments/AmountInWords.h"

#include <gtest/gtest.h>
#include <limits>

TEST(AmountInWords, ReadsAmountsAsReceiptsWriteThem) {
    const struct {
        qint64 amount;
        const char* text;
    } cases[] = {
        {0, "Không đồng"},
        {5, "Năm đồng"},
        {10, "Mười đồng"},
        {11, "Mười một đồng"},
        {15, "Mười lăm đồng"},
        {21, "Hai mươi mốt đồng"},
        {24, "Hai mươi bốn đồng"},
        {25, "Hai mươi lăm đồng"},
        {55, "Năm mươi lăm đồng"},
        {101, "Một trăm linh một đồng"},
        {105, "Một trăm linh năm đồng"},
        {110, "Một trăm mười đồng"},
        {115, "Một trăm mười lăm đồng"},
        {1005, "Một nghìn không trăm linh năm đồng"},
        {21000, "Hai mươi mốt nghìn đồng"},
        {210000, "Hai trăm mười nghìn đồng"},
        {378000, "Ba trăm bảy mươi tám nghìn đồng"},
        {1000001, "Một triệu không trăm linh một đồng"},
        {1050000, "Một triệu không trăm năm mươi nghìn đồng"},
        {2015000, "Hai triệu không trăm mười lăm nghìn đồng"},
        {5500000, "Năm triệu năm trăm nghìn đồng"},
        {1000000000, "Một tỷ đồng"},
        {1000010000, "Một tỷ không trăm mười nghìn đồng"},
        {Q_INT64_C(999999999999), "Chín trăm chín mươi chín tỷ chín trăm chín mươi chín triệu chín trăm chín "
                                  "mươi chín nghìn chín trăm chín mươi chín đồng"},
        {Q_INT64_C(1000000000000), "Một nghìn tỷ đồng"},
        // Beyond the table: tens of one after a hundred, and a unit one after "mười".
        {111, "Một trăm mười một đồng"},
        {1001000, "Một triệu không trăm linh một nghìn đồng"},
        {-1050000, "Âm một triệu không trăm năm mươi nghìn đồng"},
        {std::numeric_limits<qint64>::min(),
         "Âm chín tỷ tỷ hai trăm hai mươi ba triệu tỷ ba trăm bảy mươi hai "
         "nghìn tỷ không trăm ba mươi sáu tỷ tám trăm năm mươi bốn triệu bảy "
         "trăm bảy mươi lăm nghìn tám trăm linh tám đồng"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(amountInWords(c.amount), QString::fromUtf8(c.text)) << c.amount;
}
