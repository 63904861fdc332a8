#include "PaymentNotices.h"

#include "core/Connection.h"
#include "core/Flags.h"
#include "core/SqlText.h"
#include "core/moneyrules/AmountDue.h"

#include <QHash>

namespace {
// The billed lines of the class's month, by the flags the balances read (line and month item both "C").
constexpr char kLines[] =
    "select c.ID, m.TEN_KT, m.SO_BUOI, t.SO_BUOI, t.SO_TIEN, t.GIAM_TRU from DSHS c "
    "join LOP_HOC lc on lc.ID = c.ID_LOP join DS_THU t on t.ID_DSHS = c.ID join DSKT d on d.ID = t.ID_DSKT "
    "join DMKT m on m.ID = d.ID_DMKT where c.THANG = :pthang and lc.NAM = :pnam and c.ID_LOP = :plop "
    "and t.DANH_DAU = :C and d.DANH_DAU = :C order by c.ID, m.MA_KT, d.ID";
constexpr char kClassName[] = "select LOP from LOP_HOC where ID = :plop";

qint64 amountOf(const QVariant& v) {
    return v.isNull() ? 0 : v.toLongLong();
}
} // namespace

QVector<PaymentNotice> loadPaymentNotices(Connection& con, int nam, const QString& thang, qint64 classId) {
    QVector<PaymentNotice> out;
    QHash<qint64, int> at;
    for (const StudentBalance& b : loadBalances(con, nam, thang, classId, BalanceItems::Left)) {
        at.insert(b.studentRowId, int(out.size()));
        out << PaymentNotice{b, {}, {}};
    }
    if (out.isEmpty())
        return out;
    const QString className = con.scalar(sqlText(kClassName), {{"plop", classId}}).toString();
    for (PaymentNotice& n : out)
        n.className = className;
    const Params p{{"pthang", thang}, {"pnam", nam}, {"plop", classId}, {"C", QLatin1String(kYes)}};
    for (const Row& r : con.query(sqlText(kLines), p).rows) {
        const auto i = at.constFind(r[0].toLongLong());
        if (i == at.constEnd())
            continue;
        NoticeLine line;
        line.item = r[1].toString();
        line.perSession = r[2].toString() == QLatin1String(kYes);
        line.sessions = int(amountOf(r[3]));
        line.rate = amountOf(r[4]);
        line.amount = moneyrules::lineCharge(line.rate, line.sessions, !line.perSession);
        line.deduction = amountOf(r[5]);
        out[*i].lines << line;
    }
    return out;
}
