// Bank transfers on a large school: 2,000 students in 50 classes, 15 items, October's lines prepared.
// Times matching a statement of 2,000 credit lines (1,500 with a student code in the bank's own wording,
// 300 with only the student's name, 200 with nothing to go by), from reading the students and balances it
// needs to the four groups; and recording 1,500 matched lines as transfers in one transaction. Five runs
// each, the median.
//   bench_bank_matching
#include "BenchSupport.h"
#include "PaidSchool.h"
#include "core/Connection.h"
#include "core/bank/Matching.h"
#include "core/bank/Transfers.h"
#include "core/payments/Balances.h"

#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <cstdio>
#include <vector>

namespace {
using bench::median;
using bench::seconds;
using namespace paidschool;

// Of the 2,000 lines, indexes 0 to 1499 carry a student code, 1500 to 1799 only a number after
// words, and 1800 to 1999 neither.
constexpr int kLines = 2000, kCoded = 1500, kNamed = 300;

bank::Statement statement(Connection& con, int run) {
    const QString thang = monthOf(kFirstYear, 1);
    // Balances are read before any line is built; an amount is looked up by student code.
    QHash<QString, qint64> owed;
    for (const StudentBalance& b : loadBalances(con, kFirstYear, thang, 0, BalanceItems::Left))
        owed.insert(b.code, b.owed());
    bank::Statement s;
    s.fileName = QStringLiteral("SaoKe.xlsx");
    const QDate day(kFirstYear, 10, 15);
    for (int i = 0; i < kLines; ++i) {
        // The code is the index padded to five digits: i = 42 gives HS00042.
        const QString code = QStringLiteral("HS%1").arg(i, 5, 10, QChar('0'));
        bank::StatementLine l;
        l.row = i + 1;
        l.date = day;
        l.reference = QStringLiteral("FT%1-%2").arg(run).arg(i);
        // The amount is what the student owes, but at least 10,000. A code missing from the
        // balances gives 0, and so 10,000.
        l.amount = std::max<qint64>(owed.value(code), 10000);
        if (i < kCoded)
            l.memo = QStringLiteral("MBVCB.%1.HP %2 T1017.CT tu 0011004%3 PHU HUYNH toi 0071000")
                         .arg(4525077405LL + i)
                         .arg(code)
                         .arg(i);
        else if (i < kCoded + kNamed)
            l.memo = QStringLiteral("IBVCB nop tien cho Hoc sinh so %1 lop").arg(i + 1);
        else
            l.memo = QStringLiteral("CHUYEN TIEN %1").arg(i);
        s.lines.push_back(l);
        s.totalCredit += l.amount;
    }
    return s;
}
} // namespace

int main() {
    // The school is built once in the benchmark cache and copied into a temporary folder, so the
    // transfers recorded below never reach the cache.
    const QString cached = bench::cachedDatabase(QStringLiteral("bank"), QStringLiteral("1"), 1,
                                                 [](Connection& con) { addSchoolYear(con, kFirstYear, 2); });
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("TAVO.FDB"));
    if (!QFile::copy(cached, file)) {
        std::fprintf(stderr, "cannot copy the database\n");
        return 1;
    }
    Connection con;
    con.setDatabase(file);
    con.open();
    bench::printLoad("before");
    std::vector<double> match, read, matchOnly, record;
    int matched = 0, recorded = 0;
    for (int run = 0; run < 5; ++run) {
        const bank::Statement s = statement(con, run);
        bank::StatementMatch m;
        bank::MatchingData data;
        // Reading and matching are timed apart; their sum is the matching figure.
        read.push_back(seconds([&] { data = bank::loadMatchingData(con, kFirstYear, s); }));
        matchOnly.push_back(seconds([&] { m = bank::StatementMatch(s, data); }));
        match.push_back(read.back() + matchOnly.back());
        // Only the Full and Different groups are counted as matched to a student.
        matched = m.total(bank::MatchGroup::Full).lines + m.total(bank::MatchGroup::Different).lines;
        // Lines from kCoded on are unchosen, so at most the 1,500 coded lines are recorded.
        for (int i = kCoded; i < kLines; ++i)
            m.setChosen(i, false);
        bank::RecordedTransfers r;
        // Every run records into the same copy, and earlier runs' transfers stay in it.
        record.push_back(seconds([&] { r = bank::recordTransfers(con, m); }));
        recorded = int(r.transfers.size());
    }
    std::printf(
        "2,000 lines matched (%d of them to students): median %.3f s (students and balances read %.3f s, "
        "lines matched %.3f s)\n",
        matched, median(match), median(read), median(matchOnly));
    std::printf("%d matched lines recorded as transfers: median %.3f s\n", recorded, median(record));
    bench::printLoad("after");
    con.close();
    return 0;
}
