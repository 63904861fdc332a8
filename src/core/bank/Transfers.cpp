/*
 * Records a matched bank statement. recordTransfers first checks the chosen lines in memory, then
 * calls write. In one transaction, write takes the receipt-book counters, reserves a run of
 * transfer numbers and checks again that no chosen line was recorded meanwhile and that every
 * student row still exists. It then inserts the statement (SAO_KE), each of its lines
 * (SAO_KE_DONG) and one receipt per share (PHIEU_THU). A try that fails with a concurrent update
 * or duplicate key starts over, so each retry renumbers and rechecks against fresh data; the
 * receipts written are then read back by the statement's ID.
 */
#include "Transfers.h"

#include "core/Connection.h"
#include "core/Flags.h"
#include "core/SqlText.h"

#include <QSet>

namespace bank {
namespace {
// Writes every row of QUYEN_PHIEU without changing it; write runs it first, so the counter rows
// are written by this transaction before any number is read.
constexpr char kHoldCounters[] = "update QUYEN_PHIEU set SO_CUOI = SO_CUOI";
constexpr char kLastNumber[] = "select SO_CUOI from QUYEN_PHIEU where QUYEN_SO = :pquyen";
constexpr char kNewBook[] = "insert into QUYEN_PHIEU (QUYEN_SO, SO_CUOI) values (:pquyen, :pso)";
constexpr char kRaiseCounter[] = "update QUYEN_PHIEU set SO_CUOI = SO_CUOI + :pn where QUYEN_SO = :pquyen";
constexpr char kStudentRowsOfMonth[] = "select s.ID from DSHS s where s.THANG = :pthang";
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
// Total tries of write, the first included; only concurrent-update and duplicate-key failures lead
// to another try.
constexpr int kRecordTries = 5;

// Column lengths of SAO_KE and SAO_KE_DONG.
constexpr int kFileNameLength = 260, kBankLength = 50, kAccountLength = 40, kMemoLength = 1000,
              kReferenceLength = 100, kRemitterLength = 200, kReasonLength = 300;

// Trims, then gives NULL for blank text and otherwise at most length characters: "  ACB " with 50
// gives "ACB", and "   " gives NULL.
QVariant text(const QString& s, int length) {
    const QString t = s.trimmed();
    return t.isEmpty() ? QVariant() : QVariant(t.left(length));
}

QString lineName(const MatchedLine& m) {
    return QStringLiteral("dòng %1").arg(m.line.row);
}

// One try at writing the statement and its transfers in a transaction of their own; returns the statement's
// ID.
qint64 write(Connection& con, const StatementMatch& match) {
    const QVector<MatchedLine>& lines = match.lines();
    Transaction tr(con, kWritesBalanceSources);
    // Every book's counter: cash collections and transfers take their turn, so a line cannot be recorded
    // twice by two workstations at once.
    con.execute(sqlText(kHoldCounters));
    const QString book = QLatin1String(kTransferBook);
    // One receipt per share of each chosen line: two chosen lines paying for 1 and 2 students need
    // 3 numbers.
    int transfers = 0;
    for (const MatchedLine& m : lines)
        if (m.chosen)
            transfers += int(m.shares.size());
    const QVariant lastNumber = con.scalar(sqlText(kLastNumber), {{"pquyen", book}});
    // Numbers continue the book: with SO_CUOI 120 and 3 transfers they are 121 to 123 and the
    // counter becomes 123; a book not yet in the table starts at 1 and is created with SO_CUOI 3.
    const int firstNumber = lastNumber.isValid() ? lastNumber.toInt() + 1 : 1;
    if (lastNumber.isValid())
        con.execute(sqlText(kRaiseCounter), {{"pn", transfers}, {"pquyen", book}});
    else
        con.execute(sqlText(kNewBook), {{"pquyen", book}, {"pso", transfers}});

    // What was checked when the lines were matched, checked again as this transaction sees it.
    QDate from, to;
    QSet<QString> months;
    for (const MatchedLine& m : lines)
        if (m.chosen) {
            // The range covers the chosen lines only and bounds the keys recordedLineKeys fetches;
            // recordTransfers has already refused any chosen line with an invalid date.
            from = from.isValid() ? std::min(from, m.line.date) : m.line.date;
            to = to.isValid() ? std::max(to, m.line.date) : m.line.date;
            for (const Share& s : m.shares)
                months.insert(s.student.month);
        }
    const QSet<QString> recorded = recordedLineKeys(con, from, to);
    QSet<qint64> studentRows;
    for (const QString& month : std::as_const(months))
        for (const Row& r : con.query(sqlText(kStudentRowsOfMonth), {{"pthang", month}}).rows)
            studentRows.insert(r[0].toLongLong());
    for (const MatchedLine& m : lines) {
        if (!m.chosen)
            continue;
        // Either throw leaves before tr.commit(); PaymentError is not a DbError, so
        // recordTransfers does not try again.
        if (recorded.contains(lineKey(m.line)))
            throw PaymentError(
                QStringLiteral("Chưa ghi nhận dòng nào: %1 (%2 đồng, ngày %3) vừa được ghi nhận ở máy khác.")
                    .arg(lineName(m))
                    .arg(m.line.amount)
                    .arg(m.line.date.toString(QStringLiteral("dd/MM/yyyy"))));
        for (const Share& s : m.shares)
            if (!studentRows.contains(s.student.studentRowId))
                throw PaymentError(QStringLiteral("Chưa ghi nhận dòng nào: không tìm thấy học sinh %1 (%2).")
                                       .arg(s.student.name, lineName(m)));
    }

    const Statement& st = match.statement();
    // Unlike from and to, the statement's period spans every line of the statement, chosen or not,
    // skipping unreadable dates; with no valid date both stay invalid.
    QDate first, last;
    for (const StatementLine& l : st.lines)
        if (l.date.isValid()) {
            first = first.isValid() ? std::min(first, l.date) : l.date;
            last = last.isValid() ? std::max(last, l.date) : l.date;
        }
    const QString collector = receiptCollector(con);
    const qint64 statementId = con.drawIds(1);
    con.execute(sqlText(kInsertStatement), {{"ID", statementId},
                                            {"NGUOI_NHAP", text(collector, 63)},
                                            {"TEN_TEP", text(st.fileName, kFileNameLength)},
                                            {"NGAN_HANG", text(st.bankShortName, kBankLength)},
                                            {"TAI_KHOAN", text(st.account, kAccountLength)},
                                            {"TU_NGAY", first},
                                            {"DEN_NGAY", last},
                                            {"TONG_CO", st.totalCredit}});
    int number = firstNumber;
    // Each line and each transfer takes the next value after the one drawIds returns, one call per
    // kind; no block is drawn when there are zero transfers.
    qint64 nextLineId = con.drawIds(qint64(lines.size()));
    qint64 nextTransferId = transfers > 0 ? con.drawIds(transfers) : 0;
    // Prepared once and run once per row; every parameter is set on each pass, so no value carries
    // over from the row before.
    PreparedStatement insertLine(con, sqlText(kInsertLine));
    PreparedStatement insertTransfer(con, sqlText(kInsertTransfer));
    for (const MatchedLine& m : lines) {
        const qint64 lineId = nextLineId++;
        // Every line of the match gets a row, chosen or not; only those left out carry a reason, a
        // fixed sentence when the match gave none.
        QString reason = m.reason;
        if (!m.chosen && reason.isEmpty())
            reason = QStringLiteral("Không chọn ghi nhận.");
        Params& q = insertLine.params();
        q.set(QStringLiteral("ID"), lineId);
        q.set(QStringLiteral("ID_SAO_KE"), statementId);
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
            const qint64 id = nextTransferId++;
            Params& p = insertTransfer.params();
            p.set(QStringLiteral("ID"), id);
            p.set(QStringLiteral("QUYEN_SO"), book);
            // Numbers run in line order, then in the order of a line's shares, from firstNumber up
            // to the counter set above.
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
            // Ties each receipt to the statement line row it came from.
            p.set(QStringLiteral("ID_SAO_KE_DONG"), lineId);
            insertTransfer.execute();
        }
    }
    insertLine.free();
    insertTransfer.free();
    tr.commit();
    return statementId;
}
} // namespace

// The remitter with its whitespace collapsed; when the bank gave none, "Phụ huynh em " and the
// student's name, so an empty remitter for An gives "Phụ huynh em An".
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
        // Only lines in group Full or Different may be recorded; any other group is refused as not
        // matched to a student.
        if (m.group != MatchGroup::Full && m.group != MatchGroup::Different)
            throw PaymentError(QStringLiteral("Dòng %1 chưa khớp với học sinh nào.").arg(m.line.row));
        if (!m.line.date.isValid() || m.line.date < data.firstDay || m.line.date > data.lastDay)
            throw PaymentError(QStringLiteral("Ngày chuyển %1 của dòng %2 không thuộc năm học %3 - %4.")
                                   .arg(m.line.date.toString(QStringLiteral("dd/MM/yyyy")))
                                   .arg(m.line.row)
                                   .arg(data.nam)
                                   .arg(data.nam + 1));
        // Shares must be positive and add up to the line exactly: 500000 split as 300000 and
        // 200000 passes, 300000 and 150000 is refused. A line without shares is refused too, so
        // each chosen line needs at least one number.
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
    qint64 statementId = 0;
    // Each attempt is a new transaction that runs every check again; the fifth failure, or any
    // other error, propagates.
    for (int attempt = 1;; ++attempt) {
        try {
            statementId = write(con, match);
            break;
        } catch (const DbError& e) {
            // Another workstation numbered receipts or transfers since this try began.
            if (attempt >= kRecordTries || !(e.isConcurrentUpdate() || e.isDuplicateKey()))
                throw;
        }
    }
    // The receipts are read back after the commit, found by the statement ID alone.
    return {statementId, transfersOfStatement(con, statementId)};
}

} // namespace bank
