#pragma once

#include <QString>
#include <QVariant>

// A student's reduction (MIEN_GIAM, a percentage kept as a floating-point number) and what it takes off a
// line: the percentage rounded to a whole number, then p % of the charge rounded to a whole amount, both
// with halves going to the even neighbour. The C++ form serves lines the program holds, the SQL form
// statements and blocks that work many lines out in the engine.
namespace moneyrules {

// Whole-number percentage of a student's reduction; empty is 0. Throws ConversionError for a value that is
// not a number or is beyond 32 bits.
qint64 reductionPercent(const QVariant& mienGiam);
// p * a * b / 100 rounded half to even, exactly; ConversionError when the result needs more than 64 bits.
qint64 percentOfRoundedHalfEven(qint64 percent, qint64 a, qint64 b);
// Deduction of a line: p % of the amount (flat item, flag "K") or of amount x sessions (per-session item,
// "C"). Any other flag gives no deduction (an invalid value).
QVariant computeDeduction(qint64 percent, const QVariant& soTien, const QVariant& soBuoi,
                          const QString& flag);

// reductionPercent() in SQL: a bigint expression of a double precision expression that is not null. Values
// beyond the C++ form's range are the caller's to keep out.
QString reductionPercentSql(const QString& reduction);
// p % of a charge in SQL, in two steps so that a statement works the product p x charge out once: the
// product's whole hundredth as the engine divides (towards 0), then that hundredth rounded given the
// product.
QString hundredthSql(const QString& product);
QString roundedHundredthSql(const QString& product, const QString& hundredth);

} // namespace moneyrules
