#pragma once

#include "core/Connection.h"

#include <QString>
#include <QVariant>

// Standard sessions of a calendar month: its Mondays to Fridays (no holidays are taken off).
quint16 tinhsobuoi(quint16 nam, quint16 thang);

// The fee items of one month (DSKT) as the month's fee item window reads and writes them.
namespace MonthFeeItems {

// The month's list, in catalogue code order; ID2 is the catalogue item.
inline constexpr char qDSKT_SQL[] =
    "select b.id, a.ten_kt, b.so_buoi, b.so_tien, b.tien_kt, b.danh_dau, b.id_dmkt id2 from dmkt a, dskt b "
    "where (b.thang = :pthang) and (b.nam = :pnam) and (a.id = b.id_dmkt) order by a.ma_kt";
// The catalogue flag of one item (:pID).
inline constexpr char qCheck_SQL[] = "select SO_BUOI from DMKT where ID = :pID";

// Brings the month's rows in line with the catalogue of the year, as one transaction:
// a row, not billed, for every catalogue item of the year that has none in the month; the weekday
// count as sessions of per-session items that have none (or 0); no sessions for flat items; the
// previous month's amount of the same item where the amount is empty or 0 (0 when there is none).
// A failure leaves the month as it was.
void prepare(Connection& con, int nam, const QString& thang);

// Rows left without a flag, in every month (the window's clean-up on closing).
void removeUnflagged(Connection& con);

// Reads a sessions value as the list holds it: empty counts as 0; refuses what the column cannot hold.
qint64 sessionsOf(const QVariant& v);
// Reads an amount: empty counts as 0; refuses what is not a whole number of đồng.
qint64 amountOf(const QVariant& v);
// The month's fee amount of an item: amount × sessions per session, or the amount of a flat item.
// Throws instead of storing a product that does not fit.
qint64 feeAmount(const QVariant& soTien, const QVariant& soBuoi, bool perSession);
void writeFeeAmount(Connection& con, const QVariant& id, qint64 tien);

} // namespace MonthFeeItems
