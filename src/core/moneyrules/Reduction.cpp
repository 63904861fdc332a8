#include "Reduction.h"

#include "core/DbError.h"
#include "core/Flags.h"
#include "core/SqlText.h"

#include <cmath>

namespace {

// Halves go to the even neighbour; round() is left the other values, which are never halves.
constexpr char kPercentOf[] =
    "cast(iif(abs(%1 - trunc(%1)) = 0.5, trunc(%1) + iif(mod(cast(trunc(%1) as bigint), 2) = 0, 0, "
    "sign(%1)), round(%1)) as bigint)";
constexpr char kHundredthOf[] = "(%1) / 100";
// The remainder of the product over its hundredth decides, on the magnitude, so halves go to the even
// neighbour whatever the sign.
constexpr char kRoundedHundredth[] =
    "%2 + iif(%1 - %2 * 100 > 50 or (%1 - %2 * 100 = 50 and mod(%2, 2) <> 0), 1, iif(%1 - %2 * 100 < -50 "
    "or (%1 - %2 * 100 = -50 and mod(%2, 2) <> 0), -1, 0))";

// An unsigned 128-bit number in four 32-bit limbs, most significant first: enough for p x a x b, written
// out so that every compiler takes it.
struct Wide {
    quint32 limb[4] = {0, 0, 0, 0};

    explicit Wide(quint64 v) {
        limb[2] = quint32(v >> 32);
        limb[3] = quint32(v);
    }
    // Multiplies in place; false when the product needs more than 128 bits.
    bool multiplyBy(quint64 m) {
        const quint64 parts[2] = {m >> 32, m & 0xffffffffu};
        quint32 out[6] = {0, 0, 0, 0, 0, 0}; // 192 bits, most significant first
        for (int j = 1; j >= 0; --j) {
            quint64 carry = 0;
            for (int i = 3; i >= 0; --i) {
                const int at = i + j + 1;
                const quint64 t = quint64(limb[i]) * parts[j] + out[at] + carry;
                out[at] = quint32(t);
                carry = t >> 32;
            }
            out[j] = quint32(out[j] + carry);
        }
        if (out[0] != 0 || out[1] != 0)
            return false;
        for (int i = 0; i < 4; ++i)
            limb[i] = out[i + 2];
        return true;
    }
    // Divides in place; returns the remainder.
    quint32 divideBy(quint32 d) {
        quint64 rest = 0;
        for (quint32& l : limb) {
            const quint64 cur = (rest << 32) | l;
            l = quint32(cur / d);
            rest = cur % d;
        }
        return quint32(rest);
    }
    // Only when the two upper limbs are empty.
    bool fitsIn64() const { return limb[0] == 0 && limb[1] == 0; }
    quint64 low64() const { return (quint64(limb[2]) << 32) | limb[3]; }
    bool isOdd() const { return (limb[3] & 1u) != 0; }
    void increment() {
        for (int i = 3; i >= 0; --i)
            if (++limb[i] != 0)
                break;
    }
};

quint64 magnitude(qint64 v) {
    return v < 0 ? quint64(0) - quint64(v) : quint64(v);
}

} // namespace

namespace moneyrules {

qint64 reductionPercent(const QVariant& mienGiam) {
    if (mienGiam.isNull() || !mienGiam.isValid())
        return 0;
    bool ok = false;
    const double v = mienGiam.toDouble(&ok);
    if (!ok || !std::isfinite(v) || std::fabs(v) > 2147483647.0)
        throw ConversionError(QStringLiteral("Tỷ lệ miễn giảm không hợp lệ: %1").arg(mienGiam.toString()));
    return qint64(std::nearbyint(v)); // the default rounding mode sends halves to the even neighbour
}

qint64 percentOfRoundedHalfEven(qint64 percent, qint64 a, qint64 b) {
    const auto tooLarge = [] {
        return ConversionError(QStringLiteral("Số tiền giảm trừ vượt quá giới hạn."));
    };
    const bool negative = ((percent < 0) != (a < 0)) != (b < 0);
    // Rounding works on the magnitude: halves go to the even neighbour whatever the sign.
    Wide q(magnitude(percent));
    if (!q.multiplyBy(magnitude(a)) || !q.multiplyBy(magnitude(b)))
        throw tooLarge();
    const quint32 r = q.divideBy(100);
    if (r * 2 > 100 || (r * 2 == 100 && q.isOdd()))
        q.increment(); // q is at most (2^128 - 1) / 100 here: no carry out of 128 bits
    const quint64 limit = negative ? quint64(1) << 63 : (quint64(1) << 63) - 1;
    if (!q.fitsIn64() || q.low64() > limit)
        throw tooLarge();
    const quint64 m = q.low64();
    return negative ? qint64(quint64(0) - m) : qint64(m);
}

QVariant computeDeduction(qint64 percent, const QVariant& soTien, const QVariant& soBuoi,
                          const QString& flag) {
    const qint64 tien = soTien.isNull() ? 0 : soTien.toLongLong();
    const qint64 buoi = soBuoi.isNull() ? 0 : soBuoi.toLongLong();
    if (flag == QLatin1String(kYes))
        return percentOfRoundedHalfEven(percent, tien, buoi);
    if (flag == QLatin1String(kNo))
        return percentOfRoundedHalfEven(percent, tien, 1);
    return QVariant();
}

QString reductionPercentSql(const QString& reduction) {
    return sqlText(kPercentOf).arg(reduction);
}

QString hundredthSql(const QString& product) {
    return sqlText(kHundredthOf).arg(product);
}

QString roundedHundredthSql(const QString& product, const QString& hundredth) {
    return sqlText(kRoundedHundredth).arg(product, hundredth);
}

} // namespace moneyrules
