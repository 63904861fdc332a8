#pragma once

#include "core/payments/ReceiptForm.h"
#include "core/payments/Receipts.h"
#include "core/school/SchoolIdentity.h"

#include <QVector>

class QPagedPaintDevice;

// One half-sheet: a receipt, and which part ("liên") of it this is when it is printed twice.
struct ReceiptCopy {
    Receipt receipt;
    QString part; // "Liên 1: Lưu", "Liên 2: Giao người nộp tiền", or empty
};

// Receipts laid out two to an A4 sheet (upper and lower half, a cut line between), each half an A5
// landscape receipt on form C40-BB. A receipt printed before prints as a copy, a cancelled one with
// "ĐÃ HỦY" across it.
struct ReceiptSheets {
    SchoolIdentity identity;
    ReceiptForm form;
    QVector<ReceiptCopy> copies; // in order, upper half first

    // Both parts of each receipt on one sheet, or one half each (a whole class on half the paper).
    static ReceiptSheets of(const QVector<Receipt>& receipts, bool twoParts, const SchoolIdentity& identity,
                            const ReceiptForm& form);
    int sheetCount() const { return int((copies.size() + 1) / 2); }
};

// Paints every sheet on a device set up with sheetPageLayout(); false when nothing could be painted.
bool printReceiptSheets(const ReceiptSheets& sheets, QPagedPaintDevice* device);

// "Ngày 05 tháng 3 năm 2023": the day with two digits, the month with two only for 01 and 02.
QString receiptDateText(const QDate& date);
