#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

namespace bank {

// One credit line of the school account's statement, as the bank wrote it.
struct StatementLine {
    int row = 0;       // the line's row in the file (1-based), to name it to the user
    QDate date;        // the day the money reached the account
    qint64 amount = 0; // credited, whole đồng
    QString memo;      // the transfer's description as the bank shows it
    QString reference; // the bank's own reference of the transaction; may be empty
    QString remitter;  // who sent it, where the bank says so
};

// A statement file read back: its credit lines and what was left out of them.
struct Statement {
    QString fileName;
    QString bankShortName; // from the layout recognised, or chosen by the user; may be empty
    QString account;       // the account the statement is of, where the file says so
    std::vector<StatementLine> lines;
    qint64 totalCredit = 0; // the sum of lines' amounts
    // Lines not taken, one sentence each for the user (a debit, another account, a date or amount that
    // cannot be read), with the row number.
    QStringList skipped;
};

} // namespace bank
