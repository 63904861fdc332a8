#pragma once

#include "core/Connection.h"
#include "core/Flags.h"

#include <QString>
#include <QVariant>

// The fee items of one month (DSKT) as the month's fee item window reads and writes them.
namespace MonthFeeItems {

// DSKT.DANH_DAU: whether the month bills the item.
inline constexpr const char* kBilled = kYes;
inline constexpr const char* kNotBilled = kNo;
// DMKT.SO_BUOI of a flat item; any other value counts as charged per session.
inline constexpr const char* kFlat = kNo;

// The month's list (:pthang, :pnam), in catalogue code order; ID2 is the catalogue item.
inline constexpr char kMonthList[] =
    "select b.id, a.ten_kt, b.so_buoi, b.so_tien, b.tien_kt, b.danh_dau, b.id_dmkt id2 from dmkt a, dskt b "
    "where (b.thang = :pthang) and (b.nam = :pnam) and (a.id = b.id_dmkt) order by a.ma_kt";

// Standard sessions of a calendar month: its Mondays to Fridays (no holidays are taken off).
quint16 weekdaysOfMonth(quint16 nam, quint16 thang);

// Brings the month's rows in line with the catalogue of the year, as one transaction:
// a row, not billed, for every catalogue item of the year that has none in the month; the weekday
// count as sessions of per-session items that have none (or 0); no sessions for flat items; the
// previous month's amount of the same item where the amount is empty or 0 (0 when there is none); then
// every row's fee amount (TIEN_KT) from its amount and sessions, as feeAmount() works it out.
// A failure leaves the month as it was.
void prepare(Connection& con, int nam, const QString& thang);

// Rows of the month left without a flag (the window's clean-up on closing).
void removeUnflagged(Connection& con, int nam, const QString& thang);

// Whether the catalogue item is charged per session: true unless it is marked flat (a missing item
// included).
bool chargedPerSession(Connection& con, const QVariant& feeItemId);

// Reads a sessions value as the list holds it: empty counts as 0; refuses what the column cannot hold.
qint64 sessionsOf(const QVariant& v);
// Reads an amount: empty counts as 0; refuses what is not a whole number of đồng.
qint64 amountOf(const QVariant& v);
// The month's fee amount of an item: amount × sessions per session, or the amount of a flat item.
// Throws instead of storing a product that does not fit.
qint64 feeAmount(const QVariant& soTien, const QVariant& soBuoi, bool perSession);
void writeFeeAmount(Connection& con, const QVariant& id, qint64 tien);
// Days of month `thang` ("MM/yyyy").
int daysOfMonth(const QString& thang);
// A billed row of month `thang`: a negative amount, or sessions of a per-session item below 0 or above the
// days of the month, are refused with a message naming the value.
void checkBilledRow(const QVariant& soTien, const QVariant& soBuoi, bool perSession, const QString& thang);

} // namespace MonthFeeItems
