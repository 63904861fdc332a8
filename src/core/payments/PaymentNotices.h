#pragma once

#include "core/moneyrules/AmountDue.h"
#include "core/payments/Balances.h"

#include <QString>
#include <QVector>

class Connection;

// One billed line of a student's month, as the payment notice lists it.
struct NoticeLine {
    QString item;            // DMKT.TEN_KT
    bool perSession = false; // charged per session: sessions x rate
    int sessions = 0;        // DS_THU.SO_BUOI
    qint64 rate = 0;         // DS_THU.SO_TIEN
    qint64 amount = 0;       // rate, or sessions x rate
    qint64 deduction = 0;    // GIAM_TRU
    qint64 due() const { return moneyrules::dueOf(amount, deduction); }
};

// "Giấy báo nộp tiền": what the parents of one student are asked to pay for a month.
struct PaymentNotice {
    StudentBalance balance; // brought forward, due, given back, paid, to pay
    QString className;
    QVector<NoticeLine> lines; // the month's billed lines, in fee-code order
};

// The notices of the month's students of one class, in the order of loadBalances. Two statements for the
// lines and the class whatever the number of students, besides the balances themselves.
QVector<PaymentNotice> loadPaymentNotices(Connection& con, int nam, const QString& thang, qint64 classId);
