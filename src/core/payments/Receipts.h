#pragma once

#include "core/DbError.h"

#include <QDate>
#include <QString>
#include <QVector>
#include <optional>

class Connection;

// A refused payment or cancellation; the text names the value and says why, for the error box.
class PaymentError : public AppError {
public:
    using AppError::AppError;
};

// How a payment reached the school (PHIEU_THU.HINH_THUC): cash at the office ('TM', or empty on receipts
// made before it was kept) or a bank transfer ('CK'), read from the school account's statement.
enum class PaymentMethod { Cash, Transfer };
inline constexpr char kCashMethod[] = "TM";
inline constexpr char kTransferMethod[] = "CK";
// "Tiền mặt", "Chuyển khoản".
QString paymentMethodText(PaymentMethod method);
// Transfers take no number of a cash receipt book (the cash voucher is for cash): they are numbered on in
// a book of their own, which no cash book can be named (cash books are digits).
inline constexpr char kTransferBook[] = "CK";

// One receipt (PHIEU_THU): the payment itself, and everything a printed receipt shows of it.
struct Receipt {
    qint64 id = 0;
    QString book;            // QUYEN_SO, "Quyển số"
    int number = 0;          // SO_PHIEU, "Số"
    qint64 studentRowId = 0; // the student's row of the month paid for (DSHS.ID)
    QString studentCode;     // MSHS: a student is followed from month to month by it
    QString studentName;     // DSHS.HO_TEN
    QString className;       // LOP_HOC.LOP: the address printed when there is none
    QString month;           // THANG paid for, "mm/yyyy"
    QDate date;              // NGAY_THU
    qint64 amount = 0;       // SO_TIEN, whole đồng
    QString payer;           // NGUOI_NOP, "Họ và tên người nộp tiền"
    QString address;         // DIA_CHI
    QString content;         // NOI_DUNG, "Nội dung"
    bool cancelled = false;  // DA_HUY: the receipt stays, its number stays used, it counts for nothing
    QString cancelReason;    // LY_DO_HUY
    int printCount = 0;      // SO_LAN_IN: a receipt printed before prints as a copy
    QString collector;       // NGUOI_THU: who took the money; empty on receipts made before it was kept
    PaymentMethod method = PaymentMethod::Cash; // HINH_THUC
    QString bankReference;                      // SO_THAM_CHIEU: the bank's reference of a transfer

    bool isTransfer() const { return method == PaymentMethod::Transfer; }

    // The address line of the printed receipt: the address, or the class when there is none.
    QString addressLine() const { return address.isEmpty() ? className : address; }
    // The next print is a reprint.
    bool printsAsCopy() const { return printCount > 0; }
};

// A payment about to be recorded.
struct NewPayment {
    qint64 studentRowId = 0; // DSHS.ID of the month paid for
    qint64 amount = 0;
    QDate date = {};
    QString payer = {};
    QString content = {};
    QString address = {};
    // The month the payment counts in when it is not the student row's: a student who left, settled in
    // a later month. A refund (money given back to such a student) has a negative amount.
    QString countedIn = {};
    bool refund = false;
    // What the window showed the student still owes, when the payment was proposed from it: another
    // workstation may have collected since, and the payment is then refused.
    std::optional<qint64> owedShown = std::nullopt;
};

// A student whose balance is no longer what the window showed.
struct ChangedBalance {
    QString name;
    qint64 owedShown = 0;
    qint64 owedNow = 0;
};

// Payments refused because balances changed since they were shown; nothing was written.
class BalanceChangedError : public PaymentError {
public:
    explicit BalanceChangedError(const QVector<ChangedBalance>& changes);
    const QVector<ChangedBalance>& changes() const { return m_changes; }

private:
    QVector<ChangedBalance> m_changes;
};

// Lengths of the receipt's text columns, in characters.
inline constexpr int kPayerLength = 100;
inline constexpr int kAddressLength = 200;
inline constexpr int kContentLength = 500;
inline constexpr int kCancelReasonLength = 200;
inline constexpr int kBookLength = 20;

// Who takes the money on this computer: the user signed in to the server, else the computer's user name.
QString receiptCollector(const Connection& con);

// Reads a typed amount of đồng ("1.050.000" or "1050000"): a whole number above 0 that fits in 64 bits;
// anything else is refused with PaymentError naming the text.
qint64 readPaymentAmount(const QString& text);

// Receipt books: the one in use, and the number its next receipt will take. A database that never
// issued a receipt uses book "01".
QString currentReceiptBook(Connection& con);
void setCurrentReceiptBook(Connection& con, const QString& book);
// A new book's number is digits ("01", "2024"); throws PaymentError saying so when it is not. Books
// already in the database keep whatever name they have.
void checkNewReceiptBook(const QString& book);
int nextReceiptNumber(Connection& con, const QString& book);

// The dates a payment of school year nam may carry: from the first day of its first month to the last
// day of its last month.
QDate firstDayOfSchoolYear(Connection& con, int nam);
QDate lastDayOfSchoolYear(Connection& con, int nam);

// Records the payments of school year nam, one receipt each, numbered on in the book in use, in one
// transaction: all of them or, on any failure, none (and no number used). Refuses, before writing
// anything, an amount that is not positive or too large, an empty payer and a date outside the school
// year (PaymentError naming the value and the line), and, inside the transaction, payments whose
// student no longer owes owedShown (BalanceChangedError naming every such student). Collections from
// several workstations take their turn, so two of them cannot both collect the same debt. Returns the
// receipts in the order given.
QVector<Receipt> collectPayments(Connection& con, int nam, const QVector<NewPayment>& payments);

// Cancels a receipt: it stays with its number, marked cancelled with the reason, and counts for nothing.
// Cancelling a cancelled receipt, or without a reason, is refused with PaymentError.
void cancelReceipt(Connection& con, qint64 receiptId, const QString& reason);

// Notes one more printing of the receipt (the next one prints as a copy).
void markReceiptPrinted(Connection& con, qint64 receiptId);

Receipt loadReceipt(Connection& con, qint64 receiptId);
// A student's receipts, by code, every month, newest first; cancelled ones included.
QVector<Receipt> receiptsOfStudent(Connection& con, const QString& studentCode);
// The receipts of a class for a month (a class of 0: the whole school), in book and number order.
QVector<Receipt> receiptsOfMonth(Connection& con, const QString& thang, qint64 classId);
// The receipts dated from first to last (both included), in book and number order; cancelled ones included.
QVector<Receipt> receiptsOfDays(Connection& con, const QDate& first, const QDate& last);
// The transfers recorded from a bank statement read in (SAO_KE.ID), in number order.
QVector<Receipt> transfersOfStatement(Connection& con, qint64 statementId);
