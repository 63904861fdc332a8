#include "SheetChecks.h"

#include "core/Calendar.h"
#include "core/DbError.h"
#include "core/FieldLimits.h"
#include "core/SqlText.h"
#include "core/collection/CollectionSheet.h"

#include <QLocale>
#include <QtNumeric>

namespace collectionsheet {

namespace {

constexpr char kItemSessionsSql[] =
    "select d.SO_BUOI, c.SO_BUOI from DSKT d, DMKT c where c.ID = d.ID_DMKT and d.ID = :pID and d.THANG = "
    ":pthang and c.NAM = :pnam";

qint64 number(const QVariant& v) {
    return v.isNull() || !v.isValid() ? 0 : v.toLongLong();
}

QString amountText(qint64 v) {
    return QLocale(QLocale::Vietnamese).toString(v);
}

} // namespace

LineLimits lineLimits(Connection& con, int nam, const QString& thang, const QVariant& monthItemId) {
    LineLimits limits;
    limits.maxSessions = daysInMonth(quint16(parseInt(thang.mid(3, 4))), quint16(parseInt(thang.mid(0, 2))));
    const QueryResult r =
        con.query(sqlText(kItemSessionsSql), {{"pID", monthItemId}, {"pthang", thang}, {"pnam", nam}});
    if (r.rows.isEmpty())
        return limits;
    limits.maxSessions = qMax(limits.maxSessions, number(r.rows[0].value(0)));
    limits.perSession = r.rows[0].value(1).toString() != QLatin1String(kNo);
    return limits;
}

void checkLine(const LineLimits& limits, const QVariant& soTien, const QVariant& soBuoi,
               const QVariant& giamTru) {
    const qint64 tien = number(soTien);
    const qint64 buoi = number(soBuoi);
    const qint64 giam = number(giamTru);
    if (limits.perSession && (buoi < 0 || buoi > limits.maxSessions))
        throw ConversionError(QStringLiteral("Số buổi %1 không hợp lệ: số buổi phải từ 0 đến %2.")
                                  .arg(buoi)
                                  .arg(limits.maxSessions));
    if (giam < 0)
        throw ConversionError(QStringLiteral("Giảm trừ %1 không được âm.").arg(amountText(giam)));
    fieldlimits::checkAmount(giam, QStringLiteral("Giảm trừ"));
    qint64 base = tien;
    if (limits.perSession && qMulOverflow(tien, buoi, &base))
        throw ConversionError(
            QStringLiteral("Số tiền %1 × %2 buổi quá lớn.").arg(amountText(tien)).arg(buoi));
    if (base - giam >= 0)
        return;
    if (base >= 0)
        throw ConversionError(QStringLiteral("Giảm trừ %1 vượt quá số tiền %2 của khoản thu.")
                                  .arg(amountText(giam), amountText(base)));
    throw ConversionError(QStringLiteral("Số tiền phải thu %1 không được âm.").arg(amountText(base - giam)));
}

} // namespace collectionsheet
