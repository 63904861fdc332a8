/*
 * Reads the NHAT_KY journal for the journal window. kinds holds the fixed code-to-name table that
 * kindName searches. entries builds its query by appending one condition and one parameter for
 * each filled filter field, then maps each row's columns by position into an Entry. users lists
 * the distinct names for the user filter.
 */
#include "Journal.h"

#include "core/Connection.h"
#include "core/SqlText.h"

namespace journal {

namespace {
constexpr char kEntries[] =
    "select ID, THOI_DIEM, NGUOI, MAY, LOAI, THANG, MSHS, SO_TIEN, NOI_DUNG, GIA_TRI_CU, "
    "GIA_TRI_MOI from NHAT_KY where 1 = 1";
constexpr char kUsers[] = "select distinct NGUOI from NHAT_KY where NGUOI is not null order by 1";
} // namespace

const QVector<Kind>& kinds() {
    // The table is built once, on the first call, and shared by reference afterwards.
    static const QVector<Kind> all = {
        {"THU", QStringLiteral("Thu tiền")},
        {"CK", QStringLiteral("Ghi nhận chuyển khoản")},
        {"HUY", QStringLiteral("Hủy phiếu thu")},
        {"SUA_PT", QStringLiteral("Sửa phiếu thu")},
        {"XOA_PT", QStringLiteral("Xóa phiếu thu")},
        {"KHOA", QStringLiteral("Khóa sổ tháng")},
        {"MO", QStringLiteral("Mở lại sổ tháng")},
        {"SUA", QStringLiteral("Sửa tháng đã mở lại")},
        {"DOI_MSHS", QStringLiteral("Đổi mã học sinh")},
        {"DOI_TIEN", QStringLiteral("Đổi số tiền khoản thu")},
        {"TU_CHOI", QStringLiteral("Bị từ chối")},
    };
    return all;
}

QString kindName(const QString& code) {
    for (const Kind& k : kinds())
        if (code == QLatin1String(k.code))
            return k.name;
    // An unknown code falls through and is shown as it is.
    return code;
}

QVector<Entry> entries(Connection& con, const Filter& filter) {
    QString sql = sqlText(kEntries);
    Params p;
    // Whole days of the server's clock: from the first day's midnight to the next day's after the last.
    if (filter.from.isValid()) {
        sql += QStringLiteral(" and THOI_DIEM >= :pfrom");
        p.set(QStringLiteral("pfrom"), QDateTime(filter.from, QTime(0, 0)));
    }
    if (filter.to.isValid()) {
        sql += QStringLiteral(" and THOI_DIEM < :pto");
        // The upper end is exclusive: to 15/10 gives THOI_DIEM < 16/10 00:00, so all of the 15th
        // is kept.
        p.set(QStringLiteral("pto"), QDateTime(filter.to.addDays(1), QTime(0, 0)));
    }
    if (!filter.user.trimmed().isEmpty()) {
        sql += QStringLiteral(" and NGUOI = :puser");
        p.set(QStringLiteral("puser"), filter.user.trimmed());
    }
    // The user and the code are trimmed before matching; the kind is used as given.
    if (!filter.kind.isEmpty()) {
        sql += QStringLiteral(" and LOAI = :pkind");
        p.set(QStringLiteral("pkind"), filter.kind);
    }
    if (!filter.code.trimmed().isEmpty()) {
        sql += QStringLiteral(" and MSHS = :pcode");
        p.set(QStringLiteral("pcode"), filter.code.trimmed());
    }
    // Numbers are drawn as rows are written, so they keep the order of time; walking the key's index spares
    // sorting a year of wide rows.
    sql += QStringLiteral(" order by ID");
    QVector<Entry> out;
    const QueryResult r = con.query(sql, p);
    out.reserve(r.rows.size());
    for (const Row& row : r.rows) {
        Entry e;
        // Columns are read by their position in kEntries, so the two lists must change together.
        e.id = row[0].toLongLong();
        e.at = row[1].toDateTime();
        e.user = row[2].toString();
        e.computer = row[3].toString();
        e.kind = row[4].toString();
        e.thang = row[5].toString();
        e.code = row[6].toString();
        // A null amount leaves the optional empty rather than zero.
        if (!row[7].isNull())
            e.amount = row[7].toLongLong();
        e.text = row[8].toString();
        e.oldValue = row[9].toString();
        e.newValue = row[10].toString();
        out << e;
    }
    return out;
}

QStringList users(Connection& con) {
    QStringList out;
    for (const Row& r : con.query(QLatin1String(kUsers)).rows)
        out << r[0].toString().trimmed();
    return out;
}

} // namespace journal
