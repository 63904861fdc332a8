#include "BankReport.h"

#include "core/Connection.h"
#include "core/SqlText.h"
#include "core/bank/Matching.h"

#include <QSet>

namespace bank {
namespace {
constexpr char kStatements[] =
    "select ID, NGAY_NHAP, TEN_TEP, NGAN_HANG, TAI_KHOAN, TU_NGAY, DEN_NGAY, TONG_CO "
    "from SAO_KE ";
constexpr char kAllStatements[] = "order by NGAY_NHAP desc, ID desc";
constexpr char kOneStatement[] = "where ID = :pid";
constexpr char kTransfers[] =
    "select p.NGAY_THU, p.SO_PHIEU, p.SO_THAM_CHIEU, coalesce(d.NGUOI_CHUYEN, p.NGUOI_NOP), p.MSHS, "
    "s.HO_TEN, "
    "l.LOP, p.THANG, p.SO_TIEN from PHIEU_THU p left join SAO_KE_DONG d on d.ID = p.ID_SAO_KE_DONG "
    "left join DSHS s on s.ID = p.ID_DSHS left join LOP_HOC l on l.ID = s.ID_LOP "
    "where p.HINH_THUC = :pck and p.DA_HUY is distinct from 'C' ";
constexpr char kTransfersOfDays[] =
    "and p.NGAY_THU between :pfirst and :plast order by p.NGAY_THU, p.SO_PHIEU";
constexpr char kTransfersOfStatement[] = "and d.ID_SAO_KE = :pid order by p.NGAY_THU, p.SO_PHIEU";
constexpr char kLinesLeft[] =
    "select d.DONG, d.NGAY, d.SO_TIEN, d.THAM_CHIEU, d.NGUOI_CHUYEN, d.NOI_DUNG, d.LY_DO from SAO_KE_DONG d "
    "where not exists (select 1 from PHIEU_THU p where p.ID_SAO_KE_DONG = d.ID and p.DA_HUY is distinct "
    "from 'C') ";
constexpr char kLinesLeftOfDays[] = "and d.NGAY between :pfirst and :plast order by d.NGAY, d.ID";
constexpr char kLinesLeftOfStatement[] = "and d.ID_SAO_KE = :pid order by d.NGAY, d.DONG, d.ID";

ImportedStatement statementOf(const Row& r) {
    return {r[0].toLongLong(), r[1].toDateTime(), r[2].toString(), r[3].toString(),
            r[4].toString(),   r[5].toDate(),     r[6].toDate(),   r[7].toLongLong()};
}

void readTransfers(Connection& con, BankReport& report, const char* filter, const Params& params) {
    Params p = params;
    p.set(QStringLiteral("pck"), QStringLiteral("CK"));
    for (const Row& r : con.query(sqlText(kTransfers) + QLatin1String(filter), p).rows) {
        report.transfers << BankTransferRow{r[0].toDate(),   r[1].toInt(),    r[2].toString(),
                                            r[3].toString(), r[4].toString(), r[5].toString(),
                                            r[6].toString(), r[7].toString(), r[8].toLongLong()};
        report.transferTotal += r[8].toLongLong();
    }
}

// Lines without a transfer counting: recorded through another statement (kept apart on a statement, left
// out over days, where their transfers are listed), else unmatched, each line once.
void readLinesLeft(Connection& con, BankReport& report, const char* filter, const Params& params,
                   bool ofStatement) {
    const QVector<Row> rows = con.query(sqlText(kLinesLeft) + QLatin1String(filter), params).rows;
    QDate first, last;
    for (const Row& r : rows)
        if (r[1].toDate().isValid()) {
            first = first.isValid() ? std::min(first, r[1].toDate()) : r[1].toDate();
            last = last.isValid() ? std::max(last, r[1].toDate()) : r[1].toDate();
        }
    const QSet<QString> recorded = first.isValid() ? recordedLineKeys(con, first, last) : QSet<QString>();
    QSet<QString> listed;
    for (const Row& r : rows) {
        const QString key = lineKey(r[1].toDate(), r[2].toLongLong(), r[3].toString(), r[5].toString());
        BankLineRow line{r[0].toInt(),    r[1].toDate(),   r[3].toString(),  r[4].toString(),
                         r[5].toString(), r[6].toString(), r[2].toLongLong()};
        if (recorded.contains(key)) {
            if (ofStatement) {
                line.reason = QStringLiteral("Đã ghi nhận khi nhập sao kê khác.");
                report.earlier << line;
                report.earlierTotal += line.amount;
            }
            continue;
        }
        if (!ofStatement && listed.contains(key))
            continue;
        listed.insert(key);
        if (line.reason.isEmpty())
            line.reason = QStringLiteral("Khoản chuyển khoản đã ghi nhận rồi bị hủy.");
        report.unmatched << line;
        report.unmatchedTotal += line.amount;
    }
}
} // namespace

QVector<ImportedStatement> importedStatements(Connection& con) {
    QVector<ImportedStatement> out;
    for (const Row& r : con.query(sqlText(kStatements) + QLatin1String(kAllStatements)).rows)
        out << statementOf(r);
    return out;
}

BankReport bankReportOfDays(Connection& con, const QDate& first, const QDate& last) {
    BankReport report;
    report.first = first;
    report.last = last;
    const Params days = {{"pfirst", first}, {"plast", last}};
    readTransfers(con, report, kTransfersOfDays, days);
    readLinesLeft(con, report, kLinesLeftOfDays, days, false);
    return report;
}

BankReport bankReportOfStatement(Connection& con, qint64 statementId) {
    BankReport report;
    const QVector<Row> rows =
        con.query(sqlText(kStatements) + QLatin1String(kOneStatement), {{"pid", statementId}}).rows;
    if (rows.isEmpty())
        return report;
    report.statement = statementOf(rows.first());
    report.first = report.statement->first;
    report.last = report.statement->last;
    readTransfers(con, report, kTransfersOfStatement, {{"pid", statementId}});
    readLinesLeft(con, report, kLinesLeftOfStatement, {{"pid", statementId}}, true);
    return report;
}

} // namespace bank
