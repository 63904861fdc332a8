#include "MonthFeeItems.h"

#include "core/Calendar.h"
#include "core/Collisions.h"
#include "core/DbError.h"
#include "core/FieldLimits.h"
#include "core/SqlText.h"

#include <QDate>
#include <QLocale>
#include <QtNumeric>
#include <limits>
#include <memory>

namespace MonthFeeItems {

namespace {

// Catalogue items of the year without a row in the month.
constexpr char kMissingCatalogueItems[] =
    "select * from dmkt where (nam = :pnam) and ID not in (select ID_DMKT from DSKT where nam = :pnam and "
    "thang = :pthang) order by MA_KT";

constexpr char kInsertRow[] =
    "insert into DSKT(ID,ID_DMKT,NAM,THANG,DANH_DAU) values (:ID,:ID_DMKT,:NAM,:THANG,:DANH_DAU)";

// Per-session items of the year: sessions where the month has none.
constexpr char kSetSessions[] =
    "update DSKT set SO_BUOI = :pSO_BUOI where NAM = :pNam and thang = :pthang and (SO_BUOI is null or "
    "SO_BUOI = 0) and ID_DMKT in (select ID from DMKT where NAM = :pNam and SO_BUOI = 'C')";

// Flat items of the year never carry sessions. Rows without any are left alone: rewriting them would
// only collide with another workstation working on the month.
constexpr char kClearSessions[] =
    "update DSKT set SO_BUOI = null where NAM = :pNam and thang = :pthang and SO_BUOI is not null and "
    "ID_DMKT in (select ID from DMKT where NAM = :pNam and SO_BUOI = 'K')";

// Rows of the month left without a flag.
constexpr char kDeleteUnflagged[] =
    "delete from dskt where THANG = :pthang and NAM = :pnam and DANH_DAU is null";

constexpr char kWriteFeeAmount[] = "update DSKT set TIEN_KT = :pTien where ID = :pID";

constexpr char kCatalogueFlag[] = "select SO_BUOI from DMKT where ID = :pID";

// The amount of the item's previous-month row with the greatest ID; 0 without one. Only rows that the
// month's list shows (their catalogue item exists) are touched.
constexpr char kCarryAmounts[] =
    "update DSKT d set SO_TIEN = coalesce((select first 1 p.SO_TIEN from DSKT p where p.THANG = :pthangtruoc "
    "and p.ID_DMKT = d.ID_DMKT order by p.ID desc), 0) where d.THANG = :pthang and d.NAM = :pnam and "
    "(d.SO_TIEN is null or d.SO_TIEN = 0) and exists (select 1 from DMKT a where a.ID = d.ID_DMKT)";

// What the month's fee amounts are worked out from; a row without a catalogue item counts per session.
constexpr char kFeeAmountInputs[] = "select d.ID, d.SO_TIEN, d.SO_BUOI, d.TIEN_KT, a.SO_BUOI from DSKT d "
                                    "left join DMKT a on a.ID = d.ID_DMKT "
                                    "where d.THANG = :pthang and d.NAM = :pnam";

} // namespace

quint16 weekdaysOfMonth(quint16 nam, quint16 thang) {
    quint16 n = 0;
    const quint16 days = daysInMonth(nam, thang);
    for (int day = 1; day <= days; ++day) {
        const int dow = QDate(nam, thang, day).dayOfWeek();
        if (dow != Qt::Saturday && dow != Qt::Sunday)
            ++n;
    }
    return n;
}

namespace {
// Sessions recounted and amounts carried change what every row's fee amount must be, not only the row the
// window is on. A row whose amount cannot be worked out keeps what it has.
void alignFeeAmounts(Connection& con, const Params& p) {
    const QueryResult rows = con.query(sqlText(kFeeAmountInputs), p);
    std::unique_ptr<PreparedStatement> write;
    for (const Row& r : rows.rows) {
        qint64 tien = 0;
        try {
            tien = feeAmount(r.value(1), r.value(2), r.value(4).toString() != QLatin1String(kFlat));
        } catch (const ConversionError&) {
            continue;
        }
        if (!r.value(3).isNull() && r.value(3).toLongLong() == tien)
            continue;
        if (!write)
            write = std::make_unique<PreparedStatement>(con, sqlText(kWriteFeeAmount));
        write->params() = {{"pTien", tien}, {"pID", r.value(0)}};
        write->execute();
    }
}

// One try at preparing the month, in one transaction.
void prepareOnce(Connection& con, int nam, const QString& thang, quint16 sessions, const QString& truoc) {
    Transaction tr(con, kWritesBalanceSources);
    const Params p{{"pnam", nam}, {"pthang", thang}};

    const QueryResult missing = con.query(sqlText(kMissingCatalogueItems), p);
    const int n = int(missing.rows.size());
    if (n > 0) {
        int idCol = -1;
        for (int i = 0; i < missing.fields.size() && idCol < 0; ++i)
            if (missing.fields[i].name.compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0)
                idCol = i;
        // Items get their identifiers from the last one to the first, one block for all.
        const qint64 first = con.drawIds(n);
        PreparedStatement ins(con, sqlText(kInsertRow));
        for (int i = n - 1; i >= 0; --i) {
            ins.params() = {{"ID", first + (n - 1 - i)},
                            {"ID_DMKT", missing.rows[i].value(idCol)},
                            {"NAM", nam},
                            {"THANG", thang},
                            {"DANH_DAU", QString::fromLatin1(kNotBilled)}};
            ins.execute();
        }
    }

    con.execute(sqlText(kSetSessions), {{"pnam", nam}, {"pthang", thang}, {"pSO_BUOI", int(sessions)}});
    con.execute(sqlText(kClearSessions), p);
    con.execute(sqlText(kCarryAmounts), {{"pnam", nam}, {"pthang", thang}, {"pthangtruoc", truoc}});
    alignFeeAmounts(con, p);

    tr.commit();
}
} // namespace

void prepare(Connection& con, int nam, const QString& thang) {
    // Read the label before anything is written: a bad one changes nothing.
    const quint16 sessions =
        weekdaysOfMonth(quint16(parseInt(thang.mid(3, 4))), quint16(parseInt(thang.mid(0, 2))));
    const QString truoc = previousMonth(thang);
    // Another workstation preparing the month at the same moment writes the same rows: the one month row
    // per item lets one of them through, the other runs again on what it wrote.
    collisions::runAgainAfterCollision([&] { prepareOnce(con, nam, thang, sessions, truoc); });
}

void removeUnflagged(Connection& con, int nam, const QString& thang) {
    con.execute(sqlText(kDeleteUnflagged), {{"pnam", nam}, {"pthang", thang}});
}

bool chargedPerSession(Connection& con, const QVariant& feeItemId) {
    return con.scalar(sqlText(kCatalogueFlag), {{"pID", feeItemId}}).toString() != QLatin1String(kFlat);
}

namespace {
qint64 wholeNumber(const QVariant& v) {
    if (v.isNull() || !v.isValid())
        return 0;
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::UShort:
        return v.toLongLong();
    case QMetaType::ULongLong:
        if (v.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
            break;
        return v.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        // 2^63 is the first double that does not fit.
        if (d == double(qint64(d)) && d > -9.2233720368547758e18 && d < 9.2233720368547758e18)
            return qint64(d);
        break;
    }
    default: {
        const QString text = v.toString().trimmed();
        if (text.isEmpty())
            return 0;
        bool ok = false;
        const qint64 x = text.toLongLong(&ok);
        if (ok)
            return x;
        break;
    }
    }
    throw ConversionError(QStringLiteral("'%1' is not a valid integer value").arg(v.toString()));
}
} // namespace

qint64 sessionsOf(const QVariant& v) {
    const qint64 n = wholeNumber(v);
    if (n > std::numeric_limits<qint32>::max() || n < std::numeric_limits<qint32>::min())
        throw ConversionError(QStringLiteral("Số buổi %1 quá lớn.").arg(n));
    return n;
}

qint64 amountOf(const QVariant& v) {
    return wholeNumber(v);
}

qint64 feeAmount(const QVariant& soTien, const QVariant& soBuoi, bool perSession) {
    const qint64 tien = amountOf(soTien);
    if (!perSession)
        return tien;
    const qint64 buoi = sessionsOf(soBuoi);
    qint64 result = 0;
    if (qMulOverflow(tien, buoi, &result))
        throw ConversionError(QStringLiteral("Tiền của khoản thu quá lớn: %1 × %2 buổi.")
                                  .arg(QLocale(QLocale::Vietnamese).toString(tien))
                                  .arg(buoi));
    return result;
}

void writeFeeAmount(Connection& con, const QVariant& id, qint64 tien) {
    con.execute(sqlText(kWriteFeeAmount), {{"pTien", tien}, {"pID", id}});
}

int daysOfMonth(const QString& thang) {
    return daysInMonth(quint16(parseInt(thang.mid(3, 4))), quint16(parseInt(thang.mid(0, 2))));
}

void checkBilledRow(const QVariant& soTien, const QVariant& soBuoi, bool perSession, const QString& thang) {
    const qint64 tien = amountOf(soTien);
    if (tien < 0)
        throw ConversionError(
            QStringLiteral("Số tiền %1 không được âm.").arg(QLocale(QLocale::Vietnamese).toString(tien)));
    fieldlimits::checkAmount(tien);
    if (!perSession)
        return;
    const qint64 buoi = sessionsOf(soBuoi);
    const int days = daysOfMonth(thang);
    if (buoi < 0 || buoi > days)
        throw ConversionError(
            QStringLiteral("Số buổi %1 không hợp lệ: số buổi phải từ 0 đến %2.").arg(buoi).arg(days));
}

} // namespace MonthFeeItems
