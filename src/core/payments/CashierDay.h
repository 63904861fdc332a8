#pragma once

#include "core/payments/Receipts.h"

#include <QDate>
#include <QString>
#include <QVector>

class Connection;

// The money taken between two dates, receipt by receipt, as the cashier hands it over.
struct CollectorTotal {
    QString collector; // empty: receipts made before the collector was kept
    int receipts = 0;
    qint64 amount = 0;
};

// Cash is what the cashier hands over; transfers reached the bank account and are listed apart.
struct CashierDayReport {
    QDate first, last;
    QVector<Receipt> receipts;           // cash, counted, in book and number order
    QVector<Receipt> cancelled;          // listed apart, counted for nothing
    qint64 total = 0;                    // cash
    QVector<CollectorTotal> byCollector; // cash by name, the unnamed last
    QVector<Receipt> transfers;          // by bank transfer, counted, in number order
    qint64 transferTotal = 0;
};

CashierDayReport loadCashierDay(Connection& con, const QDate& first, const QDate& last);
