#pragma once

#include <QString>
#include <QVariant>

// What a family pays for one line: its charge (the amount, times the sessions for an item charged by the
// session) less its deduction, never below nothing. Lines held by the program use the C++ form, statements
// that sum many lines the SQL form; both live here so that they cannot drift apart.
namespace moneyrules {

// The charge of a line before its deduction: the amount (flat item) or amount x sessions.
qint64 lineCharge(qint64 amount, qint64 sessions, bool flat);
// What is due on a charge less a deduction. A deduction left above an amount that was lowered afterwards
// takes the line to nothing, never to money owed to the family.
qint64 dueOf(qint64 charge, qint64 deduction);

// Amount due of a line from its stored amount, sessions and deduction; empty counts as 0.
qint64 amountDue(const QVariant& soTien, const QVariant& soBuoi, const QVariant& giamTru, bool flat);
// The same, empty when the amount cannot be held in a whole number of 64 bits.
QVariant amountDueOrEmpty(const QVariant& soTien, const QVariant& soBuoi, const QVariant& giamTru, bool flat);

// amountDue() as an SQL expression over SQL expressions (columns, parameters, variables, literals), any of
// them possibly null; perSession is a condition that holds for an item charged by the session.
QString amountDueSql(const QString& amount, const QString& sessions, const QString& deduction,
                     const QString& perSession);
// The same for a statement written for one item, whose kind the program knows.
QString amountDueSql(const QString& amount, const QString& sessions, const QString& deduction, bool flat);

} // namespace moneyrules
