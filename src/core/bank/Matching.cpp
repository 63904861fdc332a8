/*
 * Matches the credit lines of a bank statement to students who owe money for a month of a school
 * year. loadMatchingData reads everything once: the months that have student lists, each needed
 * month's students with what they owe, every student of the year by folded code, and the keys of
 * lines already recorded. StatementMatch then indexes students by folded code and name for each
 * month and runs matchLine over the lines in file order. It carries running debts and the keys
 * already seen, so later lines see what earlier lines took. After construction, assign, unassign
 * and setChosen let the user change single lines.
 */
#include "Matching.h"

#include "core/Connection.h"
#include "core/SqlText.h"
#include "core/StudentSearch.h"
#include "core/payments/Balances.h"
#include "core/payments/Receipts.h"

#include <QLocale>
#include <algorithm>
#include <utility>

namespace bank {
namespace {
// Every student row of the year with a non-blank code, one row for each month the student is
// listed; loadMatchingData keeps the latest month for each code.
constexpr char kStudentsOfYear[] =
    "select s.MSHS, s.HO_TEN, s.THANG from DSHS s join LOP_HOC l on l.ID = s.ID_LOP "
    "where l.NAM = :pnam and trim(coalesce(s.MSHS, '')) <> ''";
// Months with at least one student row in the year; DISTINCT gives no order, so the caller sorts
// them.
constexpr char kMonthsListed[] =
    "select distinct s.THANG from DSHS s join LOP_HOC l on l.ID = s.ID_LOP where l.NAM = :pnam";
// Lines whose transfers still count; a line whose transfers were all cancelled may be recorded again.
constexpr char kRecordedLines[] =
    "select d.NGAY, d.SO_TIEN, d.THAM_CHIEU, d.NOI_DUNG from SAO_KE_DONG d where d.NGAY between :pfirst and "
    ":plast and exists (select 1 from PHIEU_THU p where p.ID_SAO_KE_DONG = d.ID and p.DA_HUY is distinct "
    "from 'C')";

// The longest a student's full name runs, in words.
constexpr int kLongestName = 7;

// Formats a sum with Vietnamese digit grouping, for the reasons shown to the user.
QString money(qint64 amount) {
    return QLocale(QLocale::Vietnamese).toString(amount);
}

// Turns a month written as MM/yyyy into a number that sorts in calendar order: "09/2024" gives
// 2024 * 100 + 9 = 202409. It relies on exactly that layout.
int monthOrder(const QString& thang) {
    return thang.mid(3, 4).toInt() * 100 + thang.left(2).toInt();
}

// Upper case, no diacritics, every run of other characters one space: names compared word by word.
QString foldWords(const QString& text) {
    const QString folded = foldForSearch(text).toUpper();
    QString out;
    out.reserve(folded.size());
    // Any character that is not a letter or digit becomes a space, so "NGUYEN-VAN.AN" becomes
    // "NGUYEN VAN AN" once simplified() merges the runs.
    for (QChar ch : folded)
        out += ch.isLetterOrNumber() ? ch : QLatin1Char(' ');
    return out.simplified();
}

// The name with the code in brackets, used inside the reasons.
QString studentNamed(const PayingStudent& s) {
    return QStringLiteral("%1 (%2)").arg(s.name, s.code);
}
} // namespace

// Like foldWords, but it drops other characters instead of turning them into spaces, so "hs-01 23"
// and "HS0123" fold to the same code.
QString foldCode(const QString& text) {
    const QString folded = foldForSearch(text).toUpper();
    QString out;
    out.reserve(folded.size());
    for (QChar ch : folded)
        if (ch.isLetterOrNumber())
            out += ch;
    return out;
}

// The key is the ISO date, the amount, then R: and the folded reference, or M: and the folded memo
// when the reference folds to nothing. For example "2024-09-05|1500000|R:ABC123". The prefixes
// keep a reference key from equalling a memo key with the same text.
QString lineKey(const QDate& date, qint64 amount, const QString& reference, const QString& memo) {
    const QString ref = foldCode(reference);
    return date.toString(Qt::ISODate) + QLatin1Char('|') + QString::number(amount) + QLatin1Char('|') +
           (ref.isEmpty() ? QStringLiteral("M:") + foldCode(memo) : QStringLiteral("R:") + ref);
}

// The fallback return only covers values outside the four enumerators.
QString matchGroupText(MatchGroup group) {
    switch (group) {
    case MatchGroup::Full:
        return QStringLiteral("Khớp đủ");
    case MatchGroup::Different:
        return QStringLiteral("Khớp, số tiền khác");
    case MatchGroup::Unmatched:
        return QStringLiteral("Chưa khớp");
    case MatchGroup::Recorded:
        return QStringLiteral("Đã nhập trước");
    }
    return {};
}

// Picks the latest listed month whose number is not above the date's year and month. With 09/2024
// and 10/2024 listed, a date in 11/2024 counts in 10/2024. An invalid date, a date outside
// firstDay..lastDay, or a date before every listed month gives an empty string.
QString monthOfPayment(const MatchingData& data, const QDate& date) {
    if (!date.isValid() || date < data.firstDay || date > data.lastDay)
        return {};
    const int key = date.year() * 100 + date.month();
    QString best;
    for (const QString& m : data.months)
        if (monthOrder(m) <= key && (best.isEmpty() || monthOrder(m) > monthOrder(best)))
            best = m;
    return best;
}

MatchingData loadMatchingData(Connection& con, int nam, const Statement& statement) {
    MatchingData data;
    data.nam = nam;
    data.firstDay = firstDayOfSchoolYear(con, nam);
    data.lastDay = lastDayOfSchoolYear(con, nam);
    for (const Row& r : con.query(sqlText(kMonthsListed), {{"pnam", nam}}).rows)
        data.months << r[0].toString();
    // Sorted with monthOrder so the list runs in calendar order across the year change.
    std::sort(data.months.begin(), data.months.end(),
              [](const QString& a, const QString& b) { return monthOrder(a) < monthOrder(b); });

    QHash<qint64, QString> classNames;
    for (const ClassOfYear& c : classesOfSchoolYear(con, nam))
        classNames.insert(c.id, c.name);
    QSet<QString> needed;
    QDate first, last;
    // Gathers the months the lines need and the earliest and latest valid line dates; lines with
    // invalid dates add to neither.
    for (const StatementLine& line : statement.lines) {
        if (const QString m = monthOfPayment(data, line.date); !m.isEmpty())
            needed.insert(m);
        if (line.date.isValid()) {
            first = first.isValid() ? std::min(first, line.date) : line.date;
            last = last.isValid() ? std::max(last, line.date) : line.date;
        }
    }
    for (const QString& month : std::as_const(needed)) {
        QVector<PayingStudent>& students = data.studentsOfMonth[month];
        // Balances are loaded only for months some line falls in. Each student is copied with the
        // class name looked up by id, and a class missing from the year gives an empty name.
        for (const StudentBalance& b : loadBalances(con, nam, month, 0, BalanceItems::Left))
            students << PayingStudent{b.studentRowId, b.code,  b.name, b.classId, classNames.value(b.classId),
                                      month,          b.owed()};
    }
    for (const Row& r : con.query(sqlText(kStudentsOfYear), {{"pnam", nam}}).rows) {
        const QString code = foldCode(r[0].toString());
        if (code.isEmpty())
            continue;
        // A student listed in several months keeps the row of the latest month, so the name and
        // lastMonth are the most recent ones.
        MatchingData::Listed& l = data.listed[code];
        if (l.lastMonth.isEmpty() || monthOrder(r[2].toString()) > monthOrder(l.lastMonth))
            l = {r[0].toString().trimmed(), r[1].toString(), r[2].toString()};
    }
    // With no valid date on any line there is nothing to look up, and recorded stays empty.
    if (first.isValid())
        data.recorded = recordedLineKeys(con, first, last);
    return data;
}

// The stored date, amount, reference and memo go through the same lineKey as new lines, so a
// stored line and a new line match only when their values fold alike.
QSet<QString> recordedLineKeys(Connection& con, const QDate& first, const QDate& last) {
    QSet<QString> keys;
    for (const Row& r : con.query(sqlText(kRecordedLines), {{"pfirst", first}, {"plast", last}}).rows)
        keys.insert(lineKey(r[0].toDate(), r[1].toLongLong(), r[2].toString(), r[3].toString()));
    return keys;
}

// Builds m_byCode and m_byName for each month as indexes into studentsOfMonth, and m_codeLengths
// from every length of code in listed for the memo scan. owed maps a student row id to what is
// left after earlier lines, and keysSeen maps a line key to the row it first appeared on; both
// live only for this loop.
StatementMatch::StatementMatch(const Statement& statement, MatchingData data)
    : m_statement(statement), m_data(std::move(data)) {
    for (auto it = m_data.studentsOfMonth.cbegin(); it != m_data.studentsOfMonth.cend(); ++it) {
        QHash<QString, int>& byCode = m_byCode[it.key()];
        QHash<QString, QVector<int>>& byName = m_byName[it.key()];
        for (int i = 0; i < it.value().size(); ++i) {
            const PayingStudent& s = it.value()[i];
            // If two students of one month fold to the same code, the later index replaces the
            // earlier one.
            if (const QString code = foldCode(s.code); !code.isEmpty())
                byCode.insert(code, i);
            // Names need not be unique, so each folded name keeps every index that has it.
            byName[foldWords(s.name)] << i;
        }
    }
    for (auto it = m_data.listed.cbegin(); it != m_data.listed.cend(); ++it)
        m_codeLengths.insert(int(it.key().size()));
    QHash<qint64, qint64> owed;
    QHash<QString, int> keysSeen;
    for (const StatementLine& line : m_statement.lines) {
        MatchedLine m;
        m.line = line;
        matchLine(m, owed, keysSeen);
        // Only matched lines start out chosen for recording.
        m.chosen = m.group == MatchGroup::Full || m.group == MatchGroup::Different;
        m_lines << m;
    }
}

// Tries these checks in order: recorded before, duplicate within the file, no month, codes in the
// memo, codes of students not in the month, and lastly names. The first check that settles the
// line returns.
void StatementMatch::matchLine(MatchedLine& m, QHash<qint64, qint64>& owed, QHash<QString, int>& keysSeen) {
    const StatementLine& line = m.line;
    const QString key = lineKey(line);
    // The key is not added to keysSeen here, so a second copy of an already recorded line in this
    // file is caught by this check too.
    if (m_data.recorded.contains(key)) {
        m.group = MatchGroup::Recorded;
        m.reason = QStringLiteral("Đã ghi nhận khi nhập sao kê lần trước.");
        return;
    }
    if (const auto seen = keysSeen.constFind(key); seen != keysSeen.cend()) {
        m.group = MatchGroup::Recorded;
        m.reason = QStringLiteral("Trùng với dòng %1 của tệp.").arg(seen.value());
        return;
    }
    // Only the first line with a given key is remembered, so a later duplicate names that first
    // row.
    keysSeen.insert(key, line.row);

    m.group = MatchGroup::Unmatched;
    m.month = monthOfPayment(m_data, line.date);
    if (m.month.isEmpty()) {
        // Tells apart two cases: a date inside the year but before any listed month, and a date
        // outside the year. The end year falls back to nam + 1 when lastDay is invalid.
        m.reason = line.date >= m_data.firstDay && line.date <= m_data.lastDay
                       ? QStringLiteral("Chưa có danh sách học sinh của tháng %1.")
                             .arg(line.date.toString("MM/yyyy"))
                       : QStringLiteral("Ngày chuyển %1 không thuộc năm học %2 - %3.")
                             .arg(line.date.toString(QStringLiteral("dd/MM/yyyy")))
                             .arg(m_data.nam)
                             .arg(m_data.lastDay.isValid() ? m_data.lastDay.year() : m_data.nam + 1);
        return;
    }
    const QVector<PayingStudent>& students = m_data.studentsOfMonth.value(m.month);
    const QHash<QString, int>& byCode = m_byCode[m.month];
    // A student no earlier line has touched owes the amount loaded from the balances.
    auto owedNow = [&](const PayingStudent& s) { return owed.value(s.studentRowId, s.owed); };

    // Codes named in the memo, in the order written: first word by word, then with spaces, dots and dashes
    // between a code's parts ignored.
    QVector<int> named;
    QStringList leavers;
    // A code of a student in this month's list is added once, in the order found. A code known for
    // the year but missing from the month's list records a leaver instead.
    auto take = [&](const QString& code) {
        if (const auto at = byCode.constFind(code); at != byCode.cend()) {
            if (!named.contains(at.value()))
                named << at.value();
        } else if (const auto l = m_data.listed.constFind(code); l != m_data.listed.cend()) {
            const QString who = QStringLiteral("%1 (%2)").arg(l->name, l->code);
            if (!leavers.contains(who))
                leavers << who;
        }
    };
    // First pass: whole memo words that equal a listed code.
    const QString words = foldWords(line.memo);
    for (const QString& word : words.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        if (m_data.listed.contains(word))
            take(word);
    // Second pass, run only when the first found nothing. It scans the memo folded without
    // separators and tries the longest code lengths first at each position, jumping past a match.
    // So "hs 0001-02" folds to "HS000102" and is taken whole if that code is listed, before any
    // shorter code is tried.
    if (named.isEmpty() && leavers.isEmpty()) {
        const QString joined = foldCode(line.memo);
        QList<int> lengths(m_codeLengths.cbegin(), m_codeLengths.cend());
        std::sort(lengths.begin(), lengths.end(), std::greater<>());
        for (int at = 0; at < joined.size();) {
            int matched = 0;
            for (int n : lengths)
                if (at + n <= joined.size() && m_data.listed.contains(joined.mid(at, n))) {
                    matched = n;
                    break;
                }
            if (matched > 0) {
                take(joined.mid(at, matched));
                at += matched;
            } else {
                ++at;
            }
        }
    }

    // Example: 3,000,000 names A, who owes 2,000,000, then B, who owes 1,500,000. A gets 2,000,000
    // and B gets 1,000,000. owedAll is 3,500,000, so the line is Different. At 4,000,000, B gets
    // 1,500,000 and the 500,000 left goes to A, whose share becomes 2,500,000.
    if (!named.isEmpty()) {
        // Siblings: each is given what they owe, in the order named, and the rest goes to the first.
        qint64 left = line.amount;
        qint64 owedAll = 0;
        for (int i : std::as_const(named)) {
            // A student already overpaid by earlier lines counts as owing zero.
            const qint64 o = std::max<qint64>(0, owedNow(students[i]));
            owedAll += o;
            const qint64 give = std::min(o, left);
            left -= give;
            m.shares << Share{students[i], give};
        }
        m.shares[0].amount += left;
        // Named students after the first who got nothing are dropped; the first student stays even
        // with a zero share.
        m.shares.erase(std::remove_if(m.shares.begin() + 1, m.shares.end(),
                                      [](const Share& s) { return s.amount == 0; }),
                       m.shares.end());
        // The line is Full only when its amount equals the sum of all named students' debts.
        m.group = owedAll == line.amount ? MatchGroup::Full : MatchGroup::Different;
        for (const Share& s : std::as_const(m.shares))
            owed[s.student.studentRowId] = owedNow(s.student) - s.amount;
        return;
    }
    // Only students missing from the month were named, so the line stays unmatched and the reason
    // lists them.
    if (!leavers.isEmpty()) {
        m.reason = QStringLiteral("Học sinh %1 đã thôi học, không có trong danh sách tháng %2.")
                       .arg(leavers.join(QStringLiteral(", ")), m.month);
        return;
    }

    // No code: a name written in the memo or as the remitter, of exactly one student who owes the amount.
    const QHash<QString, QVector<int>>& byName = m_byName[m.month];
    // Looks for runs of 2 to kLongestName words, first in the memo and then in the remitter, that
    // equal a folded full name of the month; a single word never matches.
    QVector<int> candidates;
    for (const QString& text : {words, foldWords(line.remitter)}) {
        const QStringList w = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (int from = 0; from < w.size(); ++from)
            for (int n = 2; n <= kLongestName && from + n <= w.size(); ++n)
                if (const auto found = byName.constFind(w.mid(from, n).join(QLatin1Char(' ')));
                    found != byName.cend())
                    for (int i : found.value())
                        if (!candidates.contains(i))
                            candidates << i;
    }
    // A name alone settles the line only when exactly one candidate still owes exactly the line's
    // amount.
    QVector<int> owingTheAmount;
    for (int i : std::as_const(candidates))
        if (owedNow(students[i]) == line.amount)
            owingTheAmount << i;
    if (owingTheAmount.size() == 1) {
        const PayingStudent& s = students[owingTheAmount.first()];
        m.shares << Share{s, line.amount};
        m.group = MatchGroup::Full;
        owed[s.studentRowId] = owedNow(s) - line.amount;
        return;
    }
    // The reason says which case stopped the match: no name found, names found with a different
    // debt, or several namesakes owing the amount.
    if (candidates.isEmpty())
        m.reason = QStringLiteral("Nội dung không có mã học sinh hay họ tên học sinh nào của tháng %1.")
                       .arg(m.month);
    else if (owingTheAmount.isEmpty())
        m.reason = QStringLiteral("Nội dung có tên %1 nhưng số tiền %2 đồng khác số còn nợ.")
                       .arg(studentNamed(students[candidates.first()]), money(line.amount));
    else
        m.reason = QStringLiteral("Có %1 học sinh trùng tên cùng còn nợ %2 đồng.")
                       .arg(owingTheAmount.size())
                       .arg(money(line.amount));
}

// Counts and sums the lines whose current group is the given one; user changes through assign and
// unassign show up here.
GroupTotal StatementMatch::total(MatchGroup group) const {
    GroupTotal t;
    for (const MatchedLine& m : m_lines)
        if (m.group == group) {
            ++t.lines;
            t.amount += m.line.amount;
        }
    return t;
}

// Starts from the loaded debt of the student's row, or zero when that row is in no month. It then
// subtracts the shares of every other matched line, chosen or not, including lines after
// exceptLine, unlike the running debt used during matching.
qint64 StatementMatch::owedBeyondOtherLines(qint64 studentRowId, int exceptLine) const {
    qint64 owed = 0;
    bool found = false;
    for (auto it = m_data.studentsOfMonth.cbegin(); it != m_data.studentsOfMonth.cend() && !found; ++it)
        for (const PayingStudent& s : it.value())
            if (s.studentRowId == studentRowId) {
                owed = s.owed;
                found = true;
                break;
            }
    for (int i = 0; i < m_lines.size(); ++i)
        if (i != exceptLine && m_lines[i].group != MatchGroup::Unmatched &&
            m_lines[i].group != MatchGroup::Recorded)
            for (const Share& s : m_lines[i].shares)
                if (s.student.studentRowId == studentRowId)
                    owed -= s.amount;
    return owed;
}

// A linear scan of the month's students; the pointer points into m_data.
const PayingStudent* StatementMatch::studentOfMonth(const QString& month, qint64 studentRowId) const {
    const auto it = m_data.studentsOfMonth.constFind(month);
    if (it == m_data.studentsOfMonth.cend())
        return nullptr;
    for (const PayingStudent& s : it.value())
        if (s.studentRowId == studentRowId)
            return &s;
    return nullptr;
}

// Recorded lines and lines with no month are refused with their own reason. The group is Full only
// when the amount equals what is left after all other lines. For example, a debt of 2,000,000 with
// 500,000 already taken by another line makes a 1,500,000 line Full.
QString StatementMatch::assign(int line, qint64 studentRowId) {
    MatchedLine& m = m_lines[line];
    if (m.group == MatchGroup::Recorded)
        return m.reason;
    if (m.month.isEmpty())
        return m.reason;
    const PayingStudent* s = studentOfMonth(m.month, studentRowId);
    if (!s)
        return QStringLiteral("Học sinh này không có trong danh sách tháng %1.").arg(m.month);
    const qint64 owed = owedBeyondOtherLines(studentRowId, line);
    m.shares = {Share{*s, m.line.amount}};
    m.group = owed == m.line.amount ? MatchGroup::Full : MatchGroup::Different;
    m.reason.clear();
    m.chosen = true;
    return {};
}

// A recorded line keeps its group and reason.
void StatementMatch::unassign(int line, const QString& reason) {
    MatchedLine& m = m_lines[line];
    if (m.group == MatchGroup::Recorded)
        return;
    m.shares.clear();
    m.group = MatchGroup::Unmatched;
    m.reason = reason;
    m.chosen = false;
}

// Asking to choose an unmatched or recorded line leaves it unchosen.
void StatementMatch::setChosen(int line, bool chosen) {
    MatchedLine& m = m_lines[line];
    m.chosen = chosen && (m.group == MatchGroup::Full || m.group == MatchGroup::Different);
}

} // namespace bank
