#include "LeaverDebts.h"

#include "core/Connection.h"
#include "core/Flags.h"
#include "core/SqlText.h"
#include "core/payments/Balances.h"

#include <QHash>
#include <QLocale>
#include <QMap>
#include <algorithm>

namespace {
// The codes of students marked as leaving in some month; each statement below starts from them.
constexpr char kLeaverCodes[] = "(select distinct MSHS from DSHS where THOI_HOC = :C and MSHS is not null) s";

// Every row of those codes, with the class and grade of the row.
constexpr char kRowsOfLeavers[] =
    "select n.ID, n.MSHS, n.HO_TEN, n.THANG, n.THOI_HOC, l.ID, l.LOP, l.NAM, coalesce(k.ID, 0), k.KHOI, "
    "coalesce(k.STT, 2147483647) from %1 join DSHS n on n.MSHS = s.MSHS join LOP_HOC l on l.ID = n.ID_LOP "
    "left join KHOI_LOP k on k.ID = l.ID_KHOI_LOP";

// Their receipts per month, cancelled ones left out.
constexpr char kReceiptsOfLeavers[] =
    "select p.MSHS, p.THANG, sum(p.SO_TIEN) from %1 join PHIEU_THU p on p.MSHS = s.MSHS "
    "where coalesce(p.DA_HUY, :K) <> :C group by p.MSHS, p.THANG";

int monthKey(const QString& label) {
    return label.mid(3, 4).toInt() * 100 + label.left(2).toInt();
}

QString money(qint64 amount) {
    return QLocale(QLocale::Vietnamese).toString(amount);
}

struct Placed {
    LeaverDebt debt;
    int gradeOrder = 0;
};
} // namespace

QVector<LeaverDebt> leaverDebts(Connection& con, const QString& thang) {
    const int key = monthKey(thang);
    const Params p{{"C", QLatin1String(kYes)}, {"K", QLatin1String(kNo)}};
    // The latest row of each code up to thang; a leaver when it is marked as leaving.
    QHash<QString, Placed> latest;
    QHash<QString, int> latestKey;
    for (const Row& r : con.query(sqlText(kRowsOfLeavers).arg(sqlText(kLeaverCodes)), p).rows) {
        const QString month = r[3].toString();
        const int k = monthKey(month);
        const QString code = r[1].toString();
        if (k > key || (latestKey.contains(code) && latestKey.value(code) >= k))
            continue;
        latestKey.insert(code, k);
        Placed x;
        x.debt.studentRowId = r[0].toLongLong();
        x.debt.code = code;
        x.debt.name = r[2].toString();
        x.debt.monthLeft = r[4].toString() == QLatin1String(kYes) ? month : QString();
        x.debt.classId = r[5].toLongLong();
        x.debt.className = r[6].toString();
        x.debt.schoolYear = r[7].toInt();
        x.debt.gradeId = r[8].toLongLong();
        x.debt.gradeName = r[9].toString();
        x.gradeOrder = r[10].toInt();
        latest.insert(code, x);
    }
    // What each owed after the month left, read with that month's class as the payments window reads it.
    QMap<std::pair<QString, qint64>, QVector<QString>> byClassMonth;
    for (auto it = latest.begin(); it != latest.end();) {
        if (it->debt.monthLeft.isEmpty()) {
            it = latest.erase(it);
            continue;
        }
        byClassMonth[{it->debt.monthLeft, it->debt.classId}] << it.key();
        ++it;
    }
    for (auto group = byClassMonth.cbegin(); group != byClassMonth.cend(); ++group) {
        const Placed& first = latest[group.value().first()];
        QHash<qint64, qint64> owed;
        for (const StudentBalance& b :
             loadBalances(con, first.debt.schoolYear, group.key().first, group.key().second,
                          BalanceItems::Left, MonthFigures::Summed))
            owed.insert(b.studentRowId, b.owed());
        for (const QString& code : group.value()) {
            LeaverDebt& d = latest[code].debt;
            d.owedWhenLeft = owed.value(d.studentRowId);
        }
    }
    for (const Row& r : con.query(sqlText(kReceiptsOfLeavers).arg(sqlText(kLeaverCodes)), p).rows) {
        const auto it = latest.find(r[0].toString());
        const int k = monthKey(r[1].toString());
        if (it != latest.end() && k > monthKey(it->debt.monthLeft) && k <= key)
            it->debt.settledSince += r[2].toLongLong();
    }
    QVector<Placed> placed;
    for (const Placed& x : std::as_const(latest))
        if (x.debt.owed() != 0)
            placed << x;
    std::sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
        return std::tie(a.gradeOrder, a.debt.gradeName, a.debt.className, a.debt.code) <
               std::tie(b.gradeOrder, b.debt.gradeName, b.debt.className, b.debt.code);
    });
    QVector<LeaverDebt> out;
    for (const Placed& x : placed)
        out << x.debt;
    return out;
}

Receipt settleLeaver(Connection& con, int nam, const QString& thang, const LeaverDebt& leaver, qint64 amount,
                     const QDate& date, const QString& payer, const QString& content) {
    if (monthKey(thang) < monthKey(leaver.monthLeft))
        throw PaymentError(
            QStringLiteral("Học sinh %1 thôi học từ tháng %2: không thu cho tháng %3 trước đó.")
                .arg(leaver.name, leaver.monthLeft, thang));
    if (amount == 0)
        throw PaymentError(QStringLiteral("Số tiền phải khác 0."));
    if (amount < 0 && -amount > -leaver.owed())
        throw PaymentError(QStringLiteral("Số tiền trả lại %1 lớn hơn số tiền thừa của học sinh %2 (%3).")
                               .arg(money(-amount), leaver.name, money(std::max<qint64>(0, -leaver.owed()))));
    NewPayment p;
    p.studentRowId = leaver.studentRowId;
    p.amount = amount;
    p.date = date;
    p.payer = payer;
    p.content = content;
    p.countedIn = thang;
    p.refund = amount < 0;
    return collectPayments(con, nam, {p}).first();
}
