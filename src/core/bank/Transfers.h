#pragma once

#include "core/bank/Matching.h"
#include "core/payments/Receipts.h"

#include <QVector>

class Connection;

namespace bank {

struct RecordedTransfers {
    qint64 statementId = 0;     // SAO_KE.ID
    QVector<Receipt> transfers; // in the order of the lines, a line's students in the order named
};

// Records the statement with every line not recorded before (SAO_KE, SAO_KE_DONG, with the reason of the
// lines left) and, for each chosen line, one transfer per student it pays for: a receipt of the student's
// row of the line's month, method 'CK', numbered on in the transfers' book, dated the day the money came,
// the remitter as payer and the bank's reference. One transaction: all of it or, on any failure, nothing.
// Refused with PaymentError before anything is written when no line is chosen, or a chosen line has no
// student or a date outside the school year; refused inside the transaction when a chosen line was
// recorded meanwhile (on another workstation).
RecordedTransfers recordTransfers(Connection& con, const StatementMatch& match);

// The payer printed for a transfer: the remitter as the bank names them, else the student's family.
QString transferPayer(const QString& remitter, const QString& studentName);

} // namespace bank
