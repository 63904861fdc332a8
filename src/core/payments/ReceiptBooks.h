#pragma once

#include <QString>
#include <QVector>

class Connection;

// A receipt book (QUYEN_PHIEU) as the book chooser lists it.
struct ReceiptBook {
    QString book;       // QUYEN_SO
    int lastNumber = 0; // SO_CUOI: the last number issued in it
    bool inUse = false; // DANG_DUNG: new receipts take their numbers from it
};

// Every book by name, the one in use marked. A database that never issued a receipt lists the book it
// will start with ("01"), in use and empty.
QVector<ReceiptBook> receiptBooks(Connection& con);
