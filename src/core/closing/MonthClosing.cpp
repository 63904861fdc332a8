/*
 * Serves the closing window. monthStatus reads the month's KHOA_SO rows, reviewMonth sums the
 * students' balances and adds the open matters, closeMonth records fresh totals and reopenMonth
 * writes the reason for re-opening. reviewMonth and closeMonth share the private review, so the
 * totals shown before closing are worked out the same way as the ones the closing records. Months
 * are passed as "MM/yyyy" text.
 */
#include "MonthClosing.h"

#include "core/Connection.h"
#include "core/DbError.h"
#include "core/SqlText.h"
#include "core/overview/MonthOverview.h"
#include "core/payments/Balances.h"

namespace closing {

namespace {
constexpr char kClosings[] =
    "select LAN, NGAY_KHOA, NGUOI_KHOA, MAY_KHOA, SO_HOC_SINH, NO_TRUOC, PHAI_THU, HOAN_TRA, DA_THU, CON_NO, "
    "SO_PHIEU, SO_PHIEU_HUY, NGAY_MO, NGUOI_MO, MAY_MO, LY_DO_MO from KHOA_SO where THANG = :pthang order by "
    "LAN";
// Over no receipts both sums are null, and toInt reads them as 0.
constexpr char kReceipts[] = "select count(*), sum(iif(DA_HUY = 'C', 1, 0)), "
                             "sum(iif(DA_HUY is distinct from 'C' and coalesce(SO_LAN_IN, 0) = 0, 1, 0)) "
                             "from PHIEU_THU where THANG = :pthang";
constexpr char kClose[] =
    "insert into KHOA_SO (THANG, LAN, SO_HOC_SINH, NO_TRUOC, PHAI_THU, HOAN_TRA, DA_THU, CON_NO, SO_PHIEU, "
    "SO_PHIEU_HUY) values (:pthang, 0, :n, :truoc, :phai, :hoan, :da, :con, :phieu, :huy)";
constexpr char kReopen[] = "update KHOA_SO set LY_DO_MO = :lydo where THANG = :pthang and NGAY_MO is null";
// Credit lines of the month's days read in from the bank and recorded nowhere: neither this line nor the same
// transfer read in with another statement (same reference, day and amount) carries a live transfer.
constexpr char kTransfersUnmatched[] =
    "select count(distinct coalesce(d.THAM_CHIEU, d.NOI_DUNG) || '|' || d.NGAY || '|' || d.SO_TIEN) "
    "from SAO_KE_DONG d where d.NGAY between :pfirst and :plast and d.SO_TIEN > 0 and not exists("
    "select 1 from SAO_KE_DONG e join PHIEU_THU p on p.ID_SAO_KE_DONG = e.ID "
    "where p.DA_HUY is distinct from 'C' and (e.ID = d.ID or (e.THAM_CHIEU = d.THAM_CHIEU "
    "and e.NGAY = d.NGAY and e.SO_TIEN = d.SO_TIEN)))";
// The closing reads the figures' sources under a lock that lets nobody write them until it has committed:
// a change made meanwhile either is in the totals or waits and then meets the closed month.
constexpr char kHoldSources[] = "set transaction wait lock timeout 10 "
                                "reserving DS_THU, DSHS, DSKT, DMKT, PHIEU_THU for protected read";

// Only the date part is shown, as dd/MM/yyyy.
QString dayText(const QDateTime& at) {
    return at.date().toString(QStringLiteral("dd/MM/yyyy"));
}

MonthReview review(Connection& con, int nam, const QString& thang) {
    MonthReview r;
    const QVector<StudentBalance> balances =
        loadBalances(con, nam, thang, 0, BalanceItems::Left, MonthFigures::FromLines);
    for (const StudentBalance& b : balances) {
        ++r.totals.students;
        r.totals.broughtForward += b.broughtForward;
        r.totals.due += b.due;
        r.totals.givenBack += b.givenBack;
        r.totals.paid += b.paid;
        // owed() is summed with its sign, so credits lower the total: one student owing 50 000 and
        // one in credit by 20 000 give 30 000.
        r.totals.owed += b.owed();
        // A zero balance counts neither as owing nor as in credit.
        if (b.owed() > 0)
            ++r.studentsOwing;
        else if (b.owed() < 0)
            ++r.studentsInCredit;
    }
    const QueryResult q = con.query(QLatin1String(kReceipts), {{"pthang", thang}});
    if (!q.rows.isEmpty()) {
        const Row& row = q.rows.first();
        r.totals.receipts = row[0].toInt();
        r.totals.cancelled = row[1].toInt();
        r.receiptsNotPrinted = row[2].toInt();
    }
    return r;
}
} // namespace

std::optional<Closing> MonthStatus::previous() const {
    if (closings.isEmpty())
        return std::nullopt;
    // The last closing is returned whether or not it still holds; isClosed and wasReopened tell
    // the two cases apart.
    return closings.last();
}

QString MonthStatus::stateText() const {
    if (closings.isEmpty())
        return QStringLiteral("Tháng %1 chưa khóa sổ.").arg(thang);
    const Closing& c = closings.last();
    // Only the last closing decides the text; earlier closings and re-openings are not mentioned.
    if (c.holds())
        return QStringLiteral("Tháng %1 đã khóa sổ ngày %2 bởi %3.")
            .arg(thang, dayText(c.closedAt), c.closedBy);
    return QStringLiteral("Tháng %1 đã được mở lại ngày %2 bởi %3. Lý do: %4")
        .arg(thang, dayText(c.reopenedAt), c.reopenedBy, c.reason);
}

MonthStatus monthStatus(Connection& con, const QString& thang) {
    MonthStatus s;
    s.thang = thang;
    for (const Row& r : con.query(QLatin1String(kClosings), {{"pthang", thang}}).rows) {
        Closing c;
        c.number = r[0].toInt();
        c.closedAt = r[1].toDateTime();
        c.closedBy = r[2].toString();
        c.closedFrom = r[3].toString();
        c.totals.students = r[4].toInt();
        c.totals.broughtForward = r[5].toLongLong();
        c.totals.due = r[6].toLongLong();
        c.totals.givenBack = r[7].toLongLong();
        c.totals.paid = r[8].toLongLong();
        c.totals.owed = r[9].toLongLong();
        c.totals.receipts = r[10].toInt();
        c.totals.cancelled = r[11].toInt();
        // A null NGAY_MO gives an invalid QDateTime, which is exactly what holds() tests.
        c.reopenedAt = r[12].isNull() ? QDateTime() : r[12].toDateTime();
        c.reopenedBy = r[13].toString();
        c.reopenedFrom = r[14].toString();
        c.reason = r[15].toString();
        s.closings << c;
    }
    return s;
}

QStringList MonthReview::openMatters() const {
    QStringList out;
    if (sheetOutOfDate)
        out << QStringLiteral("Danh sách thu tiền chưa được lập lại sau lần thay đổi gần nhất.");
    if (receiptsNotPrinted > 0)
        out << QStringLiteral("%1 phiếu thu chưa in.").arg(receiptsNotPrinted);
    if (studentsOwing > 0)
        out << QStringLiteral("%1 học sinh còn nợ.").arg(studentsOwing);
    if (studentsInCredit > 0)
        out << QStringLiteral("%1 học sinh nộp thừa (số dư âm).").arg(studentsInCredit);
    if (transfersUnmatched > 0)
        out << QStringLiteral("%1 dòng chuyển khoản trong sao kê ngân hàng chưa được ghi nhận.")
                   .arg(transfersUnmatched);
    return out;
}

MonthReview reviewMonth(Connection& con, int nam, const QString& thang) {
    MonthReview r = review(con, nam, thang);
    // The sheet check is made outside review, so closeMonth does not repeat it.
    r.sheetOutOfDate = overview::collectionSheetOutOfDate(con, nam, thang);
    // For "09/2026", mid(3) gives year 2026 and left(2) gives month 9; text in any other form
    // makes an invalid date, and the count stays 0.
    const QDate first(thang.mid(3).toInt(), thang.left(2).toInt(), 1);
    if (first.isValid())
        r.transfersUnmatched = con.scalar(sqlText(kTransfersUnmatched),
                                          {{"pfirst", first}, {"plast", first.addMonths(1).addDays(-1)}})
                                   .toInt();
    return r;
}

Closing closeMonth(Connection& con, int nam, const QString& thang) {
    // Earlier months summed beforehand spare the closing reading every earlier line under its lock.
    sumMonthsThrough(con, thang);
    {
        Transaction transaction(con, kHoldSources);
        // review runs inside the reserving transaction, so the totals come from the held tables;
        // the sheet and transfer checks are not made.
        const Totals t = review(con, nam, thang).totals;
        // LAN is sent as 0; the closing returned is the one read back after the commit, not built
        // from these values.
        con.execute(QLatin1String(kClose), {{"pthang", thang},
                                            {"n", t.students},
                                            {"truoc", t.broughtForward},
                                            {"phai", t.due},
                                            {"hoan", t.givenBack},
                                            {"da", t.paid},
                                            {"con", t.owed},
                                            {"phieu", t.receipts},
                                            {"huy", t.cancelled}});
        transaction.commit();
    }
    // Status is read once the transaction is committed, and the row last by LAN is returned.
    const MonthStatus s = monthStatus(con, thang);
    if (s.closings.isEmpty())
        throw AppError(QStringLiteral("Chưa khóa sổ được tháng %1.").arg(thang));
    return s.closings.last();
}

void reopenMonth(Connection& con, const QString& thang, const QString& reason) {
    // Only a closing with no NGAY_MO is updated, so zero rows means nothing holds; the reason is
    // stored trimmed.
    if (con.execute(QLatin1String(kReopen), {{"pthang", thang}, {"lydo", reason.trimmed()}}) == 0)
        throw AppError(QStringLiteral("Tháng %1 chưa khóa sổ, không có gì để mở lại.").arg(thang));
}

} // namespace closing
