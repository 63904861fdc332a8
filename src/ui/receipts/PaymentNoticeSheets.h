#pragma once

#include "core/payments/PaymentNotices.h"
#include "core/school/SchoolIdentity.h"

#include <QDate>
#include <QVector>

class QPagedPaintDevice;

// Payment notices ("Giấy báo nộp tiền") of a class, as many to an A4 sheet as fit whole, a cut line
// between them: what the parents receive before paying.
struct NoticeSheets {
    SchoolIdentity identity;
    QString month; // "09/2017"
    QDate date;    // of the date line
    QVector<PaymentNotice> notices;
};

// Paints every sheet on a device set up with sheetPageLayout(); false when nothing could be painted.
bool printPaymentNotices(const NoticeSheets& sheets, QPagedPaintDevice* device);
