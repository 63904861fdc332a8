/*
 * Builds the SheetJob that the receipt window hands to preview, printing and PDF export: a title,
 * a suggested file name, a paint function and, for receipts, a callback run after printing. The
 * receipt job's two lambdas share one ReceiptSheets through a shared_ptr. When the callback
 * rebuilds the sheets, the next paint draws what it rebuilt.
 */
#include "ReceiptJobs.h"

#include "core/Clock.h"
#include "core/Connection.h"
#include "ui/receipts/PaymentNoticeSheets.h"
#include "ui/receipts/ReceiptSheets.h"

#include <memory>

namespace {
// Each '/' of the month becomes '-', since a slash in the suggested file name would split it into
// directories.
QString fileMonth(const QString& month) {
    return QString(month).replace(u'/', u'-');
}
} // namespace

SheetJob receiptJob(Connection& con, const QVector<Receipt>& shown, bool twoParts) {
    // Read again: a list on screen may be older than the last printing or cancellation.
    QVector<Receipt> receipts;
    for (const Receipt& r : shown)
        receipts << loadReceipt(con, r.id);
    auto sheets = std::make_shared<ReceiptSheets>(
        ReceiptSheets::of(receipts, twoParts, SchoolIdentity::load(con), ReceiptForm::load()));
    SheetJob job;
    if (receipts.size() == 1) {
        const Receipt& r = receipts.first();
        job.title = QStringLiteral("Phiếu thu số %1 (quyển %2)").arg(r.number).arg(r.book);
        job.suggestedFile = QStringLiteral("Phieu thu %1-%2.pdf").arg(r.book).arg(r.number);
    } else {
        job.title = QStringLiteral("Phiếu thu tiền (%1 phiếu)").arg(receipts.size());
        // An empty list gets a plain name. Otherwise the name runs from the first receipt's book
        // and number to the last receipt's number, in the order the receipts were given.
        job.suggestedFile = receipts.isEmpty() ? QStringLiteral("Phieu thu.pdf")
                                               : QStringLiteral("Phieu thu %1-%2 den %3.pdf")
                                                     .arg(receipts.first().book)
                                                     .arg(receipts.first().number)
                                                     .arg(receipts.last().number);
    }
    job.paint = [sheets](QPagedPaintDevice* device) { return printReceiptSheets(*sheets, device); };
    // Runs after a successful print or export. With twoParts each receipt sits in two copies, so
    // done keeps it to one markReceiptPrinted per receipt id. The fresh reads then rebuild the
    // shared sheets, keeping identity and form, so a further paint from the same preview shows the
    // receipts as copies.
    job.printed = [sheets, twoParts, &con] {
        QVector<Receipt> again;
        QVector<qint64> done;
        for (const ReceiptCopy& c : std::as_const(sheets->copies)) {
            if (done.contains(c.receipt.id))
                continue;
            done << c.receipt.id;
            markReceiptPrinted(con, c.receipt.id);
            again << loadReceipt(con, c.receipt.id);
        }
        *sheets = ReceiptSheets::of(again, twoParts, sheets->identity, sheets->form);
    };
    return job;
}

SheetJob noticeJob(Connection& con, const QString& month, const QString& className,
                   const QVector<PaymentNotice>& notices) {
    auto sheets = std::make_shared<NoticeSheets>(
        NoticeSheets{SchoolIdentity::load(con), month, Clock::today(), notices});
    SheetJob job;
    job.title = QStringLiteral("Giấy báo nộp tiền tháng %1 — lớp %2").arg(month, className);
    job.suggestedFile = QStringLiteral("Giay bao nop tien %1 %2.pdf").arg(fileMonth(month), className);
    // No printed callback is set, so painting notices changes nothing in the database.
    job.paint = [sheets](QPagedPaintDevice* device) { return printPaymentNotices(*sheets, device); };
    return job;
}
