#pragma once

#include "core/bank/StatementLine.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

class Connection;

namespace bank {

// A student a transfer can be for: the student's row of the month the payment counts in.
struct PayingStudent {
    qint64 studentRowId = 0; // DSHS.ID
    QString code;            // MSHS
    QString name;            // HO_TEN
    qint64 classId = 0;
    QString className;
    QString month;   // THANG of the row
    qint64 owed = 0; // what the payments window shows as still owed at the end of the month
};

// What matching needs of the database, read once for a statement.
struct MatchingData {
    int nam = 0;
    QDate firstDay, lastDay; // the dates a payment of the school year may carry
    // The months of the school year that have their list of students, in order, and those students.
    QStringList months;
    QHash<QString, QVector<PayingStudent>> studentsOfMonth;
    // Every student of the school year by folded code: name and the last month listed, so that a memo
    // naming a student who left can say so.
    struct Listed {
        QString code, name, lastMonth;
    };
    QHash<QString, Listed> listed;
    // Keys (lineKey) of the lines whose transfers are recorded and not cancelled.
    QSet<QString> recorded;
};

// Reads what matching the statement's lines needs: the months their dates fall in, with balances.
MatchingData loadMatchingData(Connection& con, int nam, const Statement& statement);

// How a line is known again on a later statement: its date, amount and the bank's reference (its memo
// when the bank gives none).
QString lineKey(const QDate& date, qint64 amount, const QString& reference, const QString& memo);
inline QString lineKey(const StatementLine& line) {
    return lineKey(line.date, line.amount, line.reference, line.memo);
}

// Keys of the lines dated from first to last whose transfers are recorded and not cancelled.
QSet<QString> recordedLineKeys(Connection& con, const QDate& first, const QDate& last);

// The month a payment dated date counts in: the month of the date, or the last month before it with a list
// of students when that one has none yet; empty before the first.
QString monthOfPayment(const MatchingData& data, const QDate& date);

enum class MatchGroup { Full, Different, Unmatched, Recorded };
inline constexpr int kMatchGroups = 4;
// "Khớp đủ", "Khớp, số tiền khác", "Chưa khớp", "Đã nhập trước".
QString matchGroupText(MatchGroup group);

// A student's part of a line.
struct Share {
    PayingStudent student;
    qint64 amount = 0;
};

struct MatchedLine {
    StatementLine line;
    MatchGroup group = MatchGroup::Unmatched;
    QVector<Share> shares; // matched: the students paid for, adding up to the line's amount
    QString month;         // the month the payment counts in; empty when the date allows none
    QString reason;        // unmatched or recorded before: why, for the user
    bool chosen = false;   // to be recorded by "Ghi nhận"
};

struct GroupTotal {
    int lines = 0;
    qint64 amount = 0;
};

// A statement's lines matched to students. Each line's shares lower what its students still owe for the
// lines after it, so two transfers for one student are not both taken as paying the whole debt.
class StatementMatch {
public:
    StatementMatch() = default;
    StatementMatch(const Statement& statement, MatchingData data);

    const Statement& statement() const { return m_statement; }
    const MatchingData& data() const { return m_data; }
    const QVector<MatchedLine>& lines() const { return m_lines; }
    GroupTotal total(MatchGroup group) const;

    // What the student still owes for the month once the other lines' shares are taken off.
    qint64 owedBeyondOtherLines(qint64 studentRowId, int exceptLine) const;

    // The user's choice of a student for an unmatched line (or one matched to someone else): the whole
    // amount goes to that student of the line's month, and the line is chosen. An empty string, or why
    // the student cannot be taken.
    QString assign(int line, qint64 studentRowId);
    // Back to unmatched, with the reason.
    void unassign(int line, const QString& reason);
    // Lines unmatched or recorded before cannot be chosen.
    void setChosen(int line, bool chosen);

private:
    void matchLine(MatchedLine& m, QHash<qint64, qint64>& owed, QHash<QString, int>& keysSeen);
    const PayingStudent* studentOfMonth(const QString& month, qint64 studentRowId) const;

    Statement m_statement;
    MatchingData m_data;
    QVector<MatchedLine> m_lines;
    // By month: folded code → index into studentsOfMonth, folded full name → indexes.
    QHash<QString, QHash<QString, int>> m_byCode;
    QHash<QString, QHash<QString, QVector<int>>> m_byName;
    QSet<int> m_codeLengths;
};

// Text as codes are compared: upper case, no diacritics, nothing but letters and digits.
QString foldCode(const QString& text);

} // namespace bank
