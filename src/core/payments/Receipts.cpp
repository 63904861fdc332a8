#include "Receipts.h"

#include "core/Calendar.h"
#include "core/Connection.h"
#include "core/DatabaseLocation.h"
#include "core/FieldLimits.h"
#include "core/Flags.h"
#include "core/Platform.h"
#include "core/SqlText.h"
#include "core/payments/Balances.h"

#include <QHash>
#include <QLocale>
#include <QSet>
#include <algorithm>
#include <optional>
#include <utility>

namespace {
constexpr char kDefaultBook[] = "01";

constexpr char kBookInUse[] = "select first 1 QUYEN_SO from QUYEN_PHIEU where DANG_DUNG = :C";
constexpr char kLastNumber[] = "select SO_CUOI from QUYEN_PHIEU where QUYEN_SO = :pquyen";
constexpr char kNewBook[] =
    "insert into QUYEN_PHIEU (QUYEN_SO, SO_CUOI, DANG_DUNG) values (:pquyen, :pso, :pdung)";
constexpr char kRaiseCounter[] = "update QUYEN_PHIEU set SO_CUOI = SO_CUOI + :pn where QUYEN_SO = :pquyen";
constexpr char kUseNoBook[] = "update QUYEN_PHIEU set DANG_DUNG = null where DANG_DUNG is not null";
constexpr char kUseBook[] = "update QUYEN_PHIEU set DANG_DUNG = :C where QUYEN_SO = :pquyen";
constexpr char kSchoolYear[] = "select NAM, NAM2, THANG1, THANG2 from NAM_HOC where NAM = :pnam";
constexpr char kStudentRow[] = "select s.MSHS, s.THANG, s.ID_LOP from DSHS s where s.ID = :pid";
// Every book's counter, so that collections take their turn whatever book they number in: one that began
// while another was writing fails here once that one commits, and starts again seeing its receipts.
constexpr char kHoldCounters[] = "update QUYEN_PHIEU set SO_CUOI = SO_CUOI";
constexpr int kCollectTries = 5;
constexpr char kInsertReceipt[] =
    "insert into PHIEU_THU (ID, QUYEN_SO, SO_PHIEU, ID_DSHS, MSHS, THANG, NGAY_THU, SO_TIEN, NGUOI_NOP, "
    "DIA_CHI, "
    "NOI_DUNG, DA_HUY, SO_LAN_IN, NGUOI_THU) values (:ID, :QUYEN_SO, :SO_PHIEU, :ID_DSHS, :MSHS, :THANG, "
    ":NGAY_THU, :SO_TIEN, :NGUOI_NOP, :DIA_CHI, :NOI_DUNG, :K, 0, :NGUOI_THU)";
constexpr char kCancelled[] = "select DA_HUY, QUYEN_SO, SO_PHIEU from PHIEU_THU where ID = :pid";
constexpr char kCancel[] = "update PHIEU_THU set DA_HUY = :C, LY_DO_HUY = :preason where ID = :pid";
constexpr char kPrinted[] = "update PHIEU_THU set SO_LAN_IN = coalesce(SO_LAN_IN, 0) + 1 where ID = :pid";

// Receipts with the student's name and class from the row of the month paid for; the filter is appended.
constexpr char kReceipts[] =
    "select p.ID, p.QUYEN_SO, p.SO_PHIEU, p.ID_DSHS, p.MSHS, s.HO_TEN, l.LOP, p.THANG, p.NGAY_THU, "
    "p.SO_TIEN, "
    "p.NGUOI_NOP, p.DIA_CHI, p.NOI_DUNG, p.DA_HUY, p.LY_DO_HUY, p.SO_LAN_IN, p.NGUOI_THU, p.HINH_THUC, "
    "p.SO_THAM_CHIEU from PHIEU_THU p "
    "left join DSHS s on s.ID = p.ID_DSHS left join LOP_HOC l on l.ID = s.ID_LOP ";
constexpr char kById[] = "where p.ID = :pid";
constexpr char kByStudent[] =
    "where p.MSHS = :pmshs order by p.NGAY_THU desc, p.QUYEN_SO desc, p.SO_PHIEU desc";
constexpr char kByMonth[] = "where p.THANG = :pthang order by p.QUYEN_SO, p.SO_PHIEU";
constexpr char kByDays[] = "where p.NGAY_THU between :pfirst and :plast order by p.QUYEN_SO, p.SO_PHIEU";
constexpr char kByStatement[] =
    "join SAO_KE_DONG k on k.ID = p.ID_SAO_KE_DONG where k.ID_SAO_KE = :pid order by "
    "p.QUYEN_SO, p.SO_PHIEU";
constexpr char kByMonthAndClass[] =
    "where p.THANG = :pthang and s.ID_LOP = :plop order by p.QUYEN_SO, p.SO_PHIEU";

QString money(qint64 amount) {
    return QLocale(QLocale::Vietnamese).toString(amount);
}

Receipt receiptOf(const Row& r) {
    Receipt x;
    x.id = r[0].toLongLong();
    x.book = r[1].toString();
    x.number = r[2].toInt();
    x.studentRowId = r[3].toLongLong();
    x.studentCode = r[4].toString();
    x.studentName = r[5].toString();
    x.className = r[6].toString();
    x.month = r[7].toString();
    x.date = r[8].toDate();
    x.amount = r[9].toLongLong();
    x.payer = r[10].toString();
    x.address = r[11].toString();
    x.content = r[12].toString();
    x.cancelled = r[13].toString() == QLatin1String(kYes);
    x.cancelReason = r[14].toString();
    x.printCount = r[15].toInt();
    x.collector = r[16].toString();
    x.method = r[17].toString().trimmed() == QLatin1String(kTransferMethod) ? PaymentMethod::Transfer
                                                                            : PaymentMethod::Cash;
    x.bankReference = r[18].toString();
    return x;
}

QVector<Receipt> receiptsWhere(Connection& con, const char* filter, const Params& params) {
    QVector<Receipt> out;
    for (const Row& r : con.query(sqlText(kReceipts) + sqlText(filter), params).rows)
        out << receiptOf(r);
    return out;
}

// First and last month of a school year as (year, month); none when the year is not there.
std::optional<std::pair<QDate, QDate>> schoolYearSpan(Connection& con, int nam) {
    const QueryResult r = con.query(sqlText(kSchoolYear), {{"pnam", nam}});
    if (r.rows.isEmpty())
        return std::nullopt;
    const Row& y = r.rows.first();
    const int nam2 = y[1].isNull() ? nam + 1 : y[1].toInt();
    const int first = y[2].toString().toInt(), last = y[3].toString().toInt();
    if (first < 1 || first > 12 || last < 1 || last > 12)
        return std::nullopt;
    return std::make_pair(QDate(nam, first, 1), QDate(nam2, last, daysInMonth(quint16(nam2), quint16(last))));
}
} // namespace

QString paymentMethodText(PaymentMethod method) {
    return method == PaymentMethod::Transfer ? QStringLiteral("Chuyển khoản") : QStringLiteral("Tiền mặt");
}

QString receiptCollector(const Connection& con) {
    if (DatabaseLocation::isServerString(con.database()))
        return con.userName().left(63);
    return platform::computerUserName().left(63);
}

qint64 readPaymentAmount(const QString& text) {
    QString digits = text.trimmed();
    digits.remove(QLatin1Char('.'));
    digits.remove(QLatin1Char(' '));
    bool ok = !digits.isEmpty();
    for (QChar ch : digits)
        ok = ok && ch >= QLatin1Char('0') && ch <= QLatin1Char('9');
    if (!ok)
        throw PaymentError(QStringLiteral("Số tiền \"%1\" không hợp lệ: hãy gõ một số nguyên đồng lớn hơn 0.")
                               .arg(text.trimmed()));
    const qint64 value = digits.toLongLong(&ok);
    if (!ok) // more digits than any number holds
        throw PaymentError(fieldlimits::tooLargeAmount(text.trimmed()));
    if (value <= 0)
        throw PaymentError(QStringLiteral("Số tiền thu phải lớn hơn 0: %1.").arg(text.trimmed()));
    if (const QString why = fieldlimits::amountProblem(value); !why.isEmpty())
        throw PaymentError(why);
    return value;
}

QString currentReceiptBook(Connection& con) {
    const QVariant book = con.scalar(sqlText(kBookInUse), {{"C", QLatin1String(kYes)}});
    return book.isValid() && !book.toString().isEmpty() ? book.toString() : QLatin1String(kDefaultBook);
}

void setCurrentReceiptBook(Connection& con, const QString& book) {
    const QString name = book.trimmed();
    if (name.isEmpty() || name.size() > kBookLength)
        throw PaymentError(
            QStringLiteral("Quyển số \"%1\" không hợp lệ (1 đến %2 ký tự).").arg(book).arg(kBookLength));
    if (name == QLatin1String(kTransferBook))
        throw PaymentError(
            QStringLiteral(
                "Quyển số \"%1\" dành cho các khoản chuyển khoản, không dùng cho phiếu thu tiền mặt.")
                .arg(name));
    const bool known = con.scalar(sqlText(kLastNumber), {{"pquyen", name}}).isValid();
    if (!known)
        checkNewReceiptBook(name);
    Transaction tr(con, kWritesBalanceSources);
    con.execute(sqlText(kUseNoBook));
    if (known)
        con.execute(sqlText(kUseBook), {{"C", QLatin1String(kYes)}, {"pquyen", name}});
    else
        con.execute(sqlText(kNewBook), {{"pquyen", name}, {"pso", 0}, {"pdung", QLatin1String(kYes)}});
    tr.commit();
}

void checkNewReceiptBook(const QString& book) {
    const QString name = book.trimmed();
    const bool digits = !name.isEmpty() && std::all_of(name.begin(), name.end(), [](QChar c) {
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    });
    if (!digits)
        throw PaymentError(
            QStringLiteral("Quyển số \"%1\" không hợp lệ: quyển số chỉ gồm các chữ số, ví dụ 01.").arg(name));
}

int nextReceiptNumber(Connection& con, const QString& book) {
    const QVariant last = con.scalar(sqlText(kLastNumber), {{"pquyen", book}});
    return last.isValid() ? last.toInt() + 1 : 1;
}

QDate firstDayOfSchoolYear(Connection& con, int nam) {
    const auto span = schoolYearSpan(con, nam);
    return span ? span->first : QDate();
}

QDate lastDayOfSchoolYear(Connection& con, int nam) {
    const auto span = schoolYearSpan(con, nam);
    return span ? span->second : QDate();
}

BalanceChangedError::BalanceChangedError(const QVector<ChangedBalance>& changes)
    : PaymentError([&changes] {
          QString text =
              QStringLiteral("Chưa ghi phiếu thu nào: số tiền còn nợ đã thay đổi từ khi danh sách được "
                             "đọc (có thể vừa được thu ở máy khác).");
          for (const ChangedBalance& c : changes)
              text += QStringLiteral("\n- %1: trên danh sách còn nợ %2 đồng, nay còn nợ %3 đồng.")
                          .arg(c.name, money(c.owedShown), money(c.owedNow));
          return text;
      }()),
      m_changes(changes) {}

namespace {
// Refuses the payments whose student no longer owes what was shown, reading the balances as the
// transaction sees them, once per month and class. students: MSHS, THANG, ID_LOP of each payment.
void checkOwedAsShown(Connection& con, int nam, const QVector<NewPayment>& payments,
                      const QVector<Row>& students) {
    QHash<qint64, StudentBalance> now; // by DSHS.ID
    QSet<QString> read;
    QVector<ChangedBalance> changed;
    for (int i = 0; i < payments.size(); ++i) {
        if (!payments[i].owedShown)
            continue;
        const QString month = students[i][1].toString();
        const qint64 classId = students[i][2].toLongLong();
        const QString scope = month + QLatin1Char('/') + QString::number(classId);
        if (!read.contains(scope)) {
            read.insert(scope);
            for (const StudentBalance& b : loadBalances(con, nam, month, classId, BalanceItems::Left))
                now.insert(b.studentRowId, b);
        }
        const StudentBalance b = now.value(payments[i].studentRowId);
        if (b.owed() != *payments[i].owedShown)
            changed << ChangedBalance{b.name, *payments[i].owedShown, b.owed()};
    }
    if (!changed.isEmpty())
        throw BalanceChangedError(changed);
}

// One try at writing the receipts in a transaction of their own; returns their IDs.
QVector<qint64> writeReceipts(Connection& con, int nam, const QVector<NewPayment>& payments) {
    Transaction tr(con, kWritesBalanceSources);
    con.execute(sqlText(kHoldCounters));
    // The counter first: its row stays locked until the end, so a second collection waits or fails
    // rather than take the same numbers.
    const QString book = currentReceiptBook(con);
    const int n = int(payments.size());
    const QVariant last = con.scalar(sqlText(kLastNumber), {{"pquyen", book}});
    int first = 1;
    if (last.isValid()) {
        con.execute(sqlText(kRaiseCounter), {{"pn", n}, {"pquyen", book}});
        first = last.toInt() + 1;
    } else {
        con.execute(sqlText(kNewBook), {{"pquyen", book}, {"pso", n}, {"pdung", QLatin1String(kYes)}});
    }
    QVector<Row> students;
    {
        PreparedStatement student(con, sqlText(kStudentRow));
        for (int i = 0; i < n; ++i) {
            student.setParam(QStringLiteral("pid"), payments[i].studentRowId);
            const QueryResult s = student.execute();
            if (s.rows.isEmpty())
                throw PaymentError(QStringLiteral("Không tìm thấy học sinh (dòng %1).").arg(i + 1));
            students << s.rows[0];
        }
    }
    checkOwedAsShown(con, nam, payments, students);
    const qint64 firstId = con.drawIds(n);
    const QString collector = receiptCollector(con);
    PreparedStatement insert(con, sqlText(kInsertReceipt));
    QVector<qint64> ids;
    for (int i = 0; i < n; ++i) {
        const NewPayment& p = payments[i];
        Params& q = insert.params();
        q.set(QStringLiteral("ID"), firstId + i);
        q.set(QStringLiteral("QUYEN_SO"), book);
        q.set(QStringLiteral("SO_PHIEU"), first + i);
        q.set(QStringLiteral("ID_DSHS"), p.studentRowId);
        q.set(QStringLiteral("MSHS"), students[i][0]);
        q.set(QStringLiteral("THANG"), p.countedIn.isEmpty() ? students[i][1] : QVariant(p.countedIn));
        q.set(QStringLiteral("NGAY_THU"), p.date);
        q.set(QStringLiteral("SO_TIEN"), p.amount);
        q.set(QStringLiteral("NGUOI_NOP"), p.payer);
        q.set(QStringLiteral("DIA_CHI"), p.address.isEmpty() ? QVariant() : QVariant(p.address));
        q.set(QStringLiteral("NOI_DUNG"), p.content);
        q.set(QStringLiteral("K"), QLatin1String(kNo));
        q.set(QStringLiteral("NGUOI_THU"), collector.isEmpty() ? QVariant() : QVariant(collector));
        insert.execute();
        ids << firstId + i;
    }
    insert.free();
    tr.commit();
    return ids;
}
} // namespace

QVector<Receipt> collectPayments(Connection& con, int nam, const QVector<NewPayment>& payments) {
    if (payments.isEmpty())
        return {};
    const auto span = schoolYearSpan(con, nam);
    const QString format = QStringLiteral("dd/MM/yyyy");
    for (int i = 0; i < payments.size(); ++i) {
        const NewPayment& p = payments[i];
        const QString line = payments.size() > 1 ? QStringLiteral(" (dòng %1)").arg(i + 1) : QString();
        if (p.refund ? p.amount >= 0 : p.amount <= 0)
            throw PaymentError((p.refund ? QStringLiteral("Số tiền trả lại phải lớn hơn 0: %1%2.")
                                         : QStringLiteral("Số tiền thu phải lớn hơn 0: %1%2."))
                                   .arg(money(p.refund ? -p.amount : p.amount), line));
        if (const QString why = fieldlimits::amountProblem(p.refund ? -p.amount : p.amount); !why.isEmpty())
            throw PaymentError(why.chopped(1) + line + QLatin1Char('.'));
        if (p.payer.trimmed().isEmpty())
            throw PaymentError(QStringLiteral("Hãy ghi họ và tên người nộp tiền%1.").arg(line));
        if (!p.date.isValid() || !span || p.date < span->first || p.date > span->second)
            throw PaymentError(QStringLiteral("Ngày thu %1 không thuộc năm học %2 - %3%4.")
                                   .arg(p.date.toString(format))
                                   .arg(nam)
                                   .arg(span ? span->second.year() : nam + 1)
                                   .arg(line));
    }
    QVector<qint64> ids;
    for (int attempt = 1;; ++attempt) {
        try {
            ids = writeReceipts(con, nam, payments);
            break;
        } catch (const DbError& e) {
            // Another workstation wrote receipts since this try began (or made the book's first one).
            if (attempt >= kCollectTries || !(e.isConcurrentUpdate() || e.isDuplicateKey()))
                throw;
        }
    }
    QVector<Receipt> out;
    for (qint64 id : ids)
        out << loadReceipt(con, id);
    return out;
}

void cancelReceipt(Connection& con, qint64 receiptId, const QString& reason) {
    Transaction tr(con, kWritesBalanceSources);
    const QueryResult r = con.query(sqlText(kCancelled), {{"pid", receiptId}});
    if (r.rows.isEmpty())
        throw PaymentError(QStringLiteral("Không tìm thấy phiếu thu."));
    const QString name = QStringLiteral("%1/%2").arg(r.rows[0][1].toString()).arg(r.rows[0][2].toInt());
    if (r.rows[0][0].toString() == QLatin1String(kYes))
        throw PaymentError(QStringLiteral("Phiếu thu số %1 đã bị hủy trước đó.").arg(name));
    if (reason.trimmed().isEmpty())
        throw PaymentError(QStringLiteral("Hãy ghi lý do hủy phiếu thu số %1.").arg(name));
    con.execute(sqlText(kCancel),
                {{"C", QLatin1String(kYes)}, {"preason", reason.trimmed()}, {"pid", receiptId}});
    tr.commit();
}

void markReceiptPrinted(Connection& con, qint64 receiptId) {
    con.execute(sqlText(kPrinted), {{"pid", receiptId}});
}

Receipt loadReceipt(Connection& con, qint64 receiptId) {
    const QVector<Receipt> r = receiptsWhere(con, kById, {{"pid", receiptId}});
    if (r.isEmpty())
        throw PaymentError(QStringLiteral("Không tìm thấy phiếu thu."));
    return r.first();
}

QVector<Receipt> receiptsOfStudent(Connection& con, const QString& studentCode) {
    return receiptsWhere(con, kByStudent, {{"pmshs", studentCode}});
}

QVector<Receipt> receiptsOfMonth(Connection& con, const QString& thang, qint64 classId) {
    if (classId == 0)
        return receiptsWhere(con, kByMonth, {{"pthang", thang}});
    return receiptsWhere(con, kByMonthAndClass, {{"pthang", thang}, {"plop", classId}});
}

QVector<Receipt> receiptsOfDays(Connection& con, const QDate& first, const QDate& last) {
    return receiptsWhere(con, kByDays, {{"pfirst", first}, {"plast", last}});
}

QVector<Receipt> transfersOfStatement(Connection& con, qint64 statementId) {
    return receiptsWhere(con, kByStatement, {{"pid", statementId}});
}
