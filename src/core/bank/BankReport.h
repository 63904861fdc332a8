#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVector>
#include <optional>

class Connection;

namespace bank {

// A statement read in and recorded ("Ghi nhận").
struct ImportedStatement {
    qint64 id = 0; // SAO_KE.ID
    QDateTime importedAt;
    QString fileName, bank, account;
    QDate first, last;      // the dates of its lines
    qint64 totalCredit = 0; // as the file said
};

// A transfer recorded and not cancelled, one per student paid for.
struct BankTransferRow {
    QDate date;
    int number = 0; // in the transfers' book
    QString reference, remitter, code, name, className, month;
    qint64 amount = 0;
};

// A statement line with no transfer counting: left unmatched (or its transfers cancelled), or, on one
// statement, recorded when another statement was read in.
struct BankLineRow {
    int row = 0; // in its file
    QDate date;
    QString reference, remitter, memo, reason;
    qint64 amount = 0;
};

// "Bảng kê thu qua ngân hàng": what came in through the bank over some days or on one statement. On a
// statement, transferTotal + unmatchedTotal + earlierTotal is the statement's credit.
struct BankReport {
    QDate first, last;
    std::optional<ImportedStatement> statement;
    QVector<BankTransferRow> transfers; // by date, then number
    qint64 transferTotal = 0;
    QVector<BankLineRow> unmatched; // by date, then row
    qint64 unmatchedTotal = 0;
    QVector<BankLineRow> earlier; // on a statement: lines recorded from another statement
    qint64 earlierTotal = 0;
};

// The statements recorded, newest first.
QVector<ImportedStatement> importedStatements(Connection& con);
// The transfers dated from first to last and the lines of those days left unmatched (a line read in twice
// and never recorded is listed once).
BankReport bankReportOfDays(Connection& con, const QDate& first, const QDate& last);
BankReport bankReportOfStatement(Connection& con, qint64 statementId);

} // namespace bank
