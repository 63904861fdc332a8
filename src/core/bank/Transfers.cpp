#include "Transfers.h"

#include "core/Connection.h"
#include "core/Flags.h"

#include <QSet>

namespace bank {
namespace {
constexpr char kHoldCounters[] = "update QUYEN_PHIEU set SO_CUOI = SO_CUOI";
constexpr char kLastNumber[] = "select SO_CUOI from QUYEN_PHIEU where QUYEN_SO = :pquyen";
constexpr char kNewBook[] = "insert into QUYEN_PHIEU (QUYEN_SO, SO_CUOI) values (:pquyen, :pso)";
constexpr char kRaiseCounter[] = "update QUYEN_PHIEU set SO_CUOI = SO_CUOI + :pn where QUYEN_SO = :pquyen";
constexpr char kStudentRow[] = "select s.MSHS from DSHS s where s.ID = :pid";
constexpr char kRecordedLine[] =
    "select d.NGAY, d.SO_TIEN, d.THAM_CHIEU, d.NOI_DUNG from SAO_KE_DONG d where d.NGAY = :pngay and "
    "d.SO_TIEN = :ptien and exists (select 1 from PHIEU_THU p where p.ID_SAO_KE_DONG = d.ID and p.DA_HUY "
    "is distinct from 'C')";
constexpr char kInsertStatement[] =
    "insert into SAO_KE (ID, NGAY_NHAP, NGUOI_NHAP, TEN_TEP, NGAN_HANG, TAI_KHOAN, TU_NGAY, DEN_NGAY, "
    "TONG_CO) "
    "values (:ID, current_timestamp, :NGUOI_NHAP, :TEN_TEP, :NGAN_HANG, :TAI_KHOAN, :TU_NGAY, :DEN_NGAY, "
    ":TONG_CO)";
constexpr char kInsertLine[] =
    "insert into SAO_KE_DONG (ID, ID_SAO_KE, DONG, NGAY, SO_TIEN, NOI_DUNG, THAM_CHIEU, NGUOI_CHUYEN, LY_DO) "
    "values (:ID, :ID_SAO_KE, :DONG, :NGAY, :SO_TIEN, :NOI_DUNG, :THAM_CHIEU, :NGUOI_CHUYEN, :LY_DO)";
constexpr char kInsertTransfer[] =
    "insert into PHIEU_THU (ID, QUYEN_SO, SO_PHIEU, ID_DSHS, MSHS, THANG, NGAY_THU, SO_TIEN, NGUOI_NOP, "
    "NOI_DUNG, DA_HUY, SO_LAN_IN, NGUOI_THU, HINH_THUC, SO_THAM_CHIEU, ID_SAO_KE_DONG) values (:ID, "
    ":QUYEN_SO, :SO_PHIEU, :ID_DSHS, :MSHS, :THANG, :NGAY_THU, :SO_TIEN, :NGUOI_NOP, :NOI_DUNG, :K, 0, "
    ":NGUOI_THU, :HINH_THUC, :SO_THAM_CHIEU, :ID_SAO_KE_DONG)";
constexpr int kRecordTries = 5;

// Column lengths of SAO_KE and SAO_KE_DONG.
constexpr int kFileNameLength = 260, kBankLength = 50, kAccountLength = 40, kMemoLength = 1000,
              kReferenceLength = 100, kRemitterLength = 200, kReasonLength = 300;

QVariant text(const QString& s, int length) {
    const QString t = s.trimmed();
    return t.isEmpty() ? QVariant() : QVariant(t.left(length));
}

QString lineName(const MatchedLine& m) {
    return QStringLiteral("dòng %1").arg(m.line.row);
}

struct Written {
    qint64 statementId = 0;
    QVector<qint64> ids;
};

Written write(Connection& con, const StatementMatch& match) {
    const QVector<MatchedLine>& lines = match.lines();
    Transaction tr(con, kWritesBalanceSources);
    // Every book's counter: cash collections and transfers take their turn, so a line cannot be recorded
    // twice by two workstations at once.
    con.execute(QLatin1String(kHoldCounters));
    const QString book = QLatin1String(kTransferBook);
    int transfers = 0;
    for (const MatchedLine& m : lines)
        if (m.chosen)
            transfers += int(m.shares.size());
    const QVariant last = con.scalar(QLatin1String(kLastNumber), {{"pquyen", book}});
    const int first = last.isValid() ? last.toInt() + 1 : 1;
    if (last.isValid())
        con.execute(QLatin1String(kRaiseCounter), {{"pn", transfers}, {"pquyen", book}});
    else
        con.execute(QLatin1String(kNewBook), {{"pquyen", book}, {"pso", transfers}});

    for (const MatchedLine& m : lines) {
        if (!m.chosen)
            continue;
        const QString key = lineKey(m.line);
        for (const Row& r :
             con.query(QLatin1String(kRecordedLine), {{"pngay", m.line.date}, {"ptien", m.line.amount}}).rows)
            if (lineKey(r[0].toDate(), r[1].toLongLong(), r[2].toString(), r[3].toString()) == key)
                throw PaymentError(
                    QStringLiteral(
                        "Chưa ghi nhận dòng nào: %1 (%2 đồng, ngày %3) vừa được ghi nhận ở máy khác.")
                        .arg(lineName(m))
                        .arg(m.line.amount)
                        .arg(m.line.date.toString(QStringLiteral("dd/MM/yyyy"))));
        for (const Share& s : m.shares)
            if (con.query(QLatin1String(kStudentRow), {{"pid", s.student.studentRowId}}).rows.isEmpty())
                throw PaymentError(QStringLiteral("Chưa ghi nhận dòng nào: không tìm thấy học sinh %1 (%2).")
                                       .arg(s.student.name, lineName(m)));
    }

    const Statement& st = match.statement();
    QDate from, to;
    for (const StatementLine& l : st.lines)
        if (l.date.isValid()) {
            from = from.isValid() ? std::min(from, l.date) : l.date;
            to = to.isValid() ? std::max(to, l.date) : l.date;
        }
    Written out;
    const QString collector = receiptCollector(con);
    out.statementId = con.drawIds(1);
    con.execute(QLatin1String(kInsertStatement), {{"ID", out.statementId},
                                                  {"NGUOI_NHAP", text(collector, 63)},
                                                  {"TEN_TEP", text(st.fileName, kFileNameLength)},
                                                  {"NGAN_HANG", text(st.bankShortName, kBankLength)},
                                                  {"TAI_KHOAN", text(st.account, kAccountLength)},
                                                  {"TU_NGAY", from},
                                                  {"DEN_NGAY", to},
                                                  {"TONG_CO", st.totalCredit}});
    int number = first;
    PreparedStatement insertLine(con, QLatin1String(kInsertLine));
    PreparedStatement insertTransfer(con, QLatin1String(kInsertTransfer));
    for (const MatchedLine& m : lines) {
        const qint64 lineId = con.drawIds(1);
        QString reason = m.reason;
        if (!m.chosen && reason.isEmpty())
            reason = QStringLiteral("Không chọn ghi nhận.");
        Params& q = insertLine.params();
        q.set(QStringLiteral("ID"), lineId);
        q.set(QStringLiteral("ID_SAO_KE"), out.statementId);
        q.set(QStringLiteral("DONG"), m.line.row);
        q.set(QStringLiteral("NGAY"), m.line.date.isValid() ? QVariant(m.line.date) : QVariant());
        q.set(QStringLiteral("SO_TIEN"), m.line.amount);
        q.set(QStringLiteral("NOI_DUNG"), text(m.line.memo, kMemoLength));
        q.set(QStringLiteral("THAM_CHIEU"), text(m.line.reference, kReferenceLength));
        q.set(QStringLiteral("NGUOI_CHUYEN"), text(m.line.remitter, kRemitterLength));
        q.set(QStringLiteral("LY_DO"), m.chosen ? QVariant() : text(reason, kReasonLength));
        insertLine.execute();
        if (!m.chosen)
            continue;
        for (const Share& s : m.shares) {
            const qint64 id = con.drawIds(1);
            Params& p = insertTransfer.params();
            p.set(QStringLiteral("ID"), id);
            p.set(QStringLiteral("QUYEN_SO"), book);
            p.set(QStringLiteral("SO_PHIEU"), number++);
            p.set(QStringLiteral("ID_DSHS"), s.student.studentRowId);
            p.set(QStringLiteral("MSHS"), s.student.code);
            p.set(QStringLiteral("THANG"), s.student.month);
            p.set(QStringLiteral("NGAY_THU"), m.line.date);
            p.set(QStringLiteral("SO_TIEN"), s.amount);
            p.set(QStringLiteral("NGUOI_NOP"),
                  transferPayer(m.line.remitter, s.student.name).left(kPayerLength));
            p.set(QStringLiteral("NOI_DUNG"),
                  (QStringLiteral("Chuyển khoản: ") + m.line.memo.simplified()).left(kContentLength));
            p.set(QStringLiteral("K"), QLatin1String(kNo));
            p.set(QStringLiteral("NGUOI_THU"), text(collector, 63));
            p.set(QStringLiteral("HINH_THUC"), QLatin1String(kTransferMethod));
            p.set(QStringLiteral("SO_THAM_CHIEU"), text(m.line.reference, kReferenceLength));
            p.set(QStringLiteral("ID_SAO_KE_DONG"), lineId);
            insertTransfer.execute();
            out.ids << id;
        }
    }
    insertLine.free();
    insertTransfer.free();
    tr.commit();
    return out;
}
} // namespace

QString transferPayer(const QString& remitter, const QString& studentName) {
    const QString r = remitter.simplified();
    return r.isEmpty() ? QStringLiteral("Phụ huynh em ") + studentName : r;
}

RecordedTransfers recordTransfers(Connection& con, const StatementMatch& match) {
    const MatchingData& data = match.data();
    bool any = false;
    for (const MatchedLine& m : match.lines()) {
        if (!m.chosen)
            continue;
        any = true;
        if (m.group != MatchGroup::Full && m.group != MatchGroup::Different)
            throw PaymentError(QStringLiteral("Dòng %1 chưa khớp với học sinh nào.").arg(m.line.row));
        if (!m.line.date.isValid() || m.line.date < data.firstDay || m.line.date > data.lastDay)
            throw PaymentError(QStringLiteral("Ngày chuyển %1 của dòng %2 không thuộc năm học %3 - %4.")
                                   .arg(m.line.date.toString(QStringLiteral("dd/MM/yyyy")))
                                   .arg(m.line.row)
                                   .arg(data.nam)
                                   .arg(data.nam + 1));
        qint64 sum = 0;
        for (const Share& s : m.shares) {
            if (s.amount <= 0)
                throw PaymentError(QStringLiteral("Dòng %1: số tiền của học sinh %2 phải lớn hơn 0.")
                                       .arg(m.line.row)
                                       .arg(s.student.name));
            sum += s.amount;
        }
        if (m.shares.isEmpty() || sum != m.line.amount)
            throw PaymentError(
                QStringLiteral("Dòng %1: số tiền chia cho các học sinh không bằng số tiền chuyển.")
                    .arg(m.line.row));
    }
    if (!any)
        throw PaymentError(QStringLiteral("Chưa chọn dòng nào để ghi nhận."));
    Written written;
    for (int attempt = 1;; ++attempt) {
        try {
            written = write(con, match);
            break;
        } catch (const DbError& e) {
            // Another workstation numbered receipts or transfers since this try began.
            if (attempt >= kRecordTries || !(e.isConcurrentUpdate() || e.isDuplicateKey()))
                throw;
        }
    }
    RecordedTransfers out;
    out.statementId = written.statementId;
    for (qint64 id : std::as_const(written.ids))
        out.transfers << loadReceipt(con, id);
    return out;
}

} // namespace bank
