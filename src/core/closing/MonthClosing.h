#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

class Connection;

// Closing a month ("khóa sổ"): once its collection is reported, a month's figures are recorded and nothing
// that makes them can change until the head re-opens it with a reason. The database enforces all of it
// (table KHOA_SO and its triggers); this is what the closing window reads and asks for.
namespace closing {

// What a closing records of the whole school's month, summed from the balances the payments window shows.
struct Totals {
    int students = 0;
    qint64 broughtForward = 0;
    qint64 due = 0;
    qint64 givenBack = 0;
    qint64 paid = 0;
    qint64 owed = 0;
    int receipts = 0;  // receipts of the month, cancelled ones included
    int cancelled = 0; // of those, cancelled

    bool operator==(const Totals&) const = default;
};

// One closing of a month, and its re-opening when there was one.
struct Closing {
    int number = 0; // LAN: 1 for the first closing of the month
    QDateTime closedAt;
    QString closedBy, closedFrom;
    Totals totals;
    QDateTime reopenedAt; // invalid while the closing holds
    QString reopenedBy, reopenedFrom, reason;

    bool holds() const { return !reopenedAt.isValid(); }
};

struct MonthStatus {
    QString thang;
    QVector<Closing> closings; // oldest first

    bool isClosed() const { return !closings.isEmpty() && closings.last().holds(); }
    bool wasReopened() const { return !closings.isEmpty() && !closings.last().holds(); }
    // The closing a re-closing is compared with: the last one, re-opened since.
    std::optional<Closing> previous() const;
    // "Tháng 09/2026 đã khóa sổ ngày 12/10/2026 bởi ketoan." and the like, one line.
    QString stateText() const;
};

MonthStatus monthStatus(Connection& con, const QString& thang);

// What is still open in a month before it is closed, and its totals as they stand.
struct MonthReview {
    Totals totals;
    bool sheetOutOfDate = false; // the collection sheet not prepared since the last change
    int receiptsNotPrinted = 0;  // receipts never printed, cancelled ones left out
    int studentsOwing = 0;       // owe something after the month
    int studentsInCredit = 0;    // paid more than they owe: a negative balance
    int transfersUnmatched = 0;  // credit lines of the statements read in, of the month's days, not recorded
    // One line per open matter, in the office's words; empty when nothing is open.
    QStringList openMatters() const;
};

MonthReview reviewMonth(Connection& con, int nam, const QString& thang);

// Closes the month with its totals worked out again in the closing's own transaction, which holds the
// tables the figures come from so that no change slips in between; the database refuses (with its reason
// in words) a month already closed or one whose earlier months are not closed. Returns what was recorded.
Closing closeMonth(Connection& con, int nam, const QString& thang);

// Re-opens the month's closing with the reason given; the database refuses an empty reason, a user without
// the head's role and a month with a later month closed.
void reopenMonth(Connection& con, const QString& thang, const QString& reason);

} // namespace closing
