#include "core/DbError.h"
#include "core/feeitems/MonthFeeItems.h"
#include "core/moneyrules/Reduction.h"

#include <gtest/gtest.h>
#include <limits>
#include <optional>

namespace {
constexpr qint64 kMax = std::numeric_limits<qint64>::max();
constexpr qint64 kMin = std::numeric_limits<qint64>::min();
} // namespace

// Near the ends of the 64-bit range the product p x a x b needs more than 64 bits; the rounding must stay
// exact there and a result that does not fit must be refused, never wrapped.
TEST(ExactArithmetic, DeductionRoundsExactlyUpToTheLimitsOf64Bits) {
    struct Case {
        qint64 percent, a, b;
        std::optional<qint64> expected; // none: refused
    };
    const Case cases[] = {
        {100, kMax, 1, kMax},
        {100, kMin, 1, kMin},
        {-100, kMin, 1, std::nullopt},                   // 2^63 is one too many
        {50, kMax, 1, Q_INT64_C(4611686018427387904)},   // ...903.5 goes to the even neighbour
        {50, kMax, -1, Q_INT64_C(-4611686018427387904)}, // likewise below zero
        {-50, kMin, 1, Q_INT64_C(4611686018427387904)},
        {101, kMax, 1, std::nullopt},
        {150, Q_INT64_C(6148914691236517204), 1, Q_INT64_C(9223372036854775806)},
        {150, Q_INT64_C(6148914691236517205), 1, std::nullopt}, // ...807.5 rounds up to 2^63
        {1, Q_INT64_C(922337203685477580), 1, Q_INT64_C(9223372036854776)},
        {7, Q_INT64_C(3037000499), Q_INT64_C(3037000499), Q_INT64_C(645636042164837430)},
        {1, kMax, kMax, std::nullopt},
        {kMax, kMax, kMax, std::nullopt}, // far beyond 128 bits as well
        {kMin, kMin, kMin, std::nullopt},
        {0, kMax, kMax, 0},
    };
    for (const Case& c : cases) {
        const std::string what =
            std::to_string(c.percent) + " x " + std::to_string(c.a) + " x " + std::to_string(c.b);
        if (c.expected)
            EXPECT_EQ(moneyrules::percentOfRoundedHalfEven(c.percent, c.a, c.b), *c.expected) << what;
        else
            EXPECT_THROW(moneyrules::percentOfRoundedHalfEven(c.percent, c.a, c.b), ConversionError) << what;
    }
}

TEST(ExactArithmetic, FeeAmountRefusesAProductThatDoesNotFit) {
    struct Case {
        qint64 amount, sessions;
        std::optional<qint64> expected;
    };
    const Case cases[] = {
        {kMax, 1, kMax},
        {kMax, 0, 0},
        {Q_INT64_C(-4611686018427387904), 2, kMin},
        {Q_INT64_C(4611686018427387904), -2, kMin},
        {Q_INT64_C(4611686018427387904), 2, std::nullopt},
        {kMin, -1, std::nullopt},
        {Q_INT64_C(3037000499), Q_INT64_C(2147483647), Q_INT64_C(6521908907533339853)},
        {Q_INT64_C(4294967298), Q_INT64_C(2147483647), Q_INT64_C(9223372036854775806)}, // 2^63 - 2
        {Q_INT64_C(4294967299), Q_INT64_C(2147483647), std::nullopt},                   // just over
        {Q_INT64_C(4294967296), Q_INT64_C(2147483647), Q_INT64_C(9223372032559808512)},
    };
    for (const Case& c : cases) {
        const std::string what = std::to_string(c.amount) + " x " + std::to_string(c.sessions);
        if (c.expected)
            EXPECT_EQ(MonthFeeItems::feeAmount(c.amount, c.sessions, true), *c.expected) << what;
        else
            EXPECT_THROW(MonthFeeItems::feeAmount(c.amount, c.sessions, true), ConversionError) << what;
    }
    // A flat item is its amount, whatever the sessions say.
    EXPECT_EQ(MonthFeeItems::feeAmount(kMax, 5, false), kMax);
}
