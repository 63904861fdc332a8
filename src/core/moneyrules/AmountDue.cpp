#include "AmountDue.h"

#include "core/SqlText.h"

#include <algorithm>
#include <limits>

namespace {

constexpr char kDueOfCharge[] = "maxvalue(0, %1 - coalesce(%2, 0))";
constexpr char kChargeBySessions[] = "coalesce(%1, 0) * coalesce(%2, 0)";
constexpr char kChargeFlat[] = "coalesce(%1, 0)";
constexpr char kChargeOfKind[] = "iif(%1, %2, %3)";

qint64 orZero(const QVariant& v) {
    return v.isNull() ? 0 : v.toLongLong();
}

quint64 magnitude(qint64 v) {
    return v < 0 ? quint64(0) - quint64(v) : quint64(v);
}

} // namespace

namespace moneyrules {

qint64 lineCharge(qint64 amount, qint64 sessions, bool flat) {
    return flat ? amount : amount * sessions;
}

qint64 dueOf(qint64 charge, qint64 deduction) {
    return std::max<qint64>(0, charge - deduction);
}

qint64 amountDue(const QVariant& soTien, const QVariant& soBuoi, const QVariant& giamTru, bool flat) {
    return dueOf(lineCharge(orZero(soTien), orZero(soBuoi), flat), orZero(giamTru));
}

QVariant amountDueOrEmpty(const QVariant& soTien, const QVariant& soBuoi, const QVariant& giamTru,
                          bool flat) {
    const qint64 tien = orZero(soTien), buoi = orZero(soBuoi), giam = orZero(giamTru);
    // Both terms kept within half the range, so that neither the product nor the difference overflows.
    constexpr quint64 kHalf = quint64(std::numeric_limits<qint64>::max() / 2);
    if (magnitude(tien) > kHalf || magnitude(giam) > kHalf)
        return {};
    if (!flat && buoi != 0 && magnitude(tien) > kHalf / magnitude(buoi))
        return {};
    return dueOf(lineCharge(tien, buoi, flat), giam);
}

QString amountDueSql(const QString& amount, const QString& sessions, const QString& deduction,
                     const QString& perSession) {
    const QString charge = sqlText(kChargeOfKind)
                               .arg(perSession, sqlText(kChargeBySessions).arg(amount, sessions),
                                    sqlText(kChargeFlat).arg(amount));
    return sqlText(kDueOfCharge).arg(charge, deduction);
}

QString amountDueSql(const QString& amount, const QString& sessions, const QString& deduction, bool flat) {
    const QString charge =
        flat ? sqlText(kChargeFlat).arg(amount) : sqlText(kChargeBySessions).arg(amount, sessions);
    return sqlText(kDueOfCharge).arg(charge, deduction);
}

} // namespace moneyrules
