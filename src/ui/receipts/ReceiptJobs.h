#pragma once

#include "core/payments/PaymentNotices.h"
#include "core/payments/Receipts.h"
#include "ui/receipts/PrintOutput.h"

class Connection;

// Receipts to preview, print or export, read from the database afresh and again after each printing: printing
// or exporting notes each receipt printed once (markReceiptPrinted), so that the next print of it shows "BẢN
// SAO". twoParts prints both parts ("liên") of each receipt on one sheet.
SheetJob receiptJob(Connection& con, const QVector<Receipt>& receipts, bool twoParts);

// The payment notices of a class for a month, dated today.
SheetJob noticeJob(Connection& con, const QString& month, const QString& className,
                   const QVector<PaymentNotice>& notices);
