// Closing months and the journal on the large school (2,000 students in 50 classes, 15 items, a school year
// of months with lines and receipts). Times what the journal's triggers add to "Thu đủ cả lớp" for a class of
// 40 and to the first opening of a month's collection sheet (its lines prepared), each side by side with
// those triggers inactive, taking turns, seven rounds each; then closing every month in order; then listing
// a year's journal of 50,000 rows. Medians.
#include "BenchSupport.h"
#include "PaidSchool.h"
#include "core/AppContext.h"
#include "core/Connection.h"
#include "core/closing/Journal.h"
#include "core/closing/MonthClosing.h"
#include "core/collection/CollectionPrep.h"
#include "core/payments/Balances.h"
#include "ui/closing/JournalWindow.h"
#include "ui/monthly/payments/PaymentsDialog.h"

#include <QApplication>
#include <QTableView>
#include <QTemporaryDir>
#include <cstdio>
#include <vector>

namespace {
using bench::median;
using bench::seconds;
using namespace paidschool;

// The triggers that refuse changes to closed months and write the journal.
const char* const kJournalTriggers[] = {"DS_THU_KHOA_SO", "DSHS_KHOA_SO", "DSKT_KHOA_SO", "PHIEU_THU_KHOA_SO",
                                        "DMKT_KHOA_SO"};

void setJournalTriggers(Connection& con, bool active) {
    for (const char* name : kJournalTriggers)
        con.executeRaw(
            QStringLiteral("alter trigger %1 %2").arg(QLatin1String(name), active ? "active" : "inactive"));
}

// "Thu đủ cả lớp" for the first class of 40 in the month: what each student owes, one receipt each.
double collectClass(AppContext& context, const QString& thang, const QDate& day) {
    PaymentsDialog w(context);
    w.show();
    QApplication::processEvents();
    QVector<NewPayment> payments;
    for (const StudentBalance& b : w.balances())
        payments << NewPayment{.studentRowId = b.studentRowId,
                               .amount = std::max<qint64>(b.owed(), 1000),
                               .date = day,
                               .payer = PaymentsDialog::proposedPayer(b),
                               .content = PaymentsDialog::proposedContent(thang, b),
                               .owedShown = b.owed()};
    if (payments.size() != kStudents / (kGrades * kClassesPerGrade)) {
        std::fprintf(stderr, "the class shows %d students\n", int(payments.size()));
        std::exit(1);
    }
    const double t = seconds([&] { w.recordPayments(payments); });
    w.close();
    return t;
}

// The month's lines removed and prepared again, as the first opening of its collection sheet does.
double prepareSheet(Connection& con, int nam, const QString& thang) {
    con.execute(QStringLiteral("delete from DS_THU where THANG = :t"), {{"t", thang}});
    return seconds([&] { CollectionPrep(con, nam, thang).runAll(); });
}
} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/DATA/TAVO.FDB");
    Connection::createDatabase(path);
    Connection con;
    con.setDatabase(path);
    con.open();
    AppContext context(con);
    const int nam = kFirstYear;
    const double built = seconds([&] { addSchoolYear(con, nam); });
    std::printf("built 1 school year in %.1f s (%lld lines, %lld receipts)\n", built,
                con.scalar(QStringLiteral("select count(*) from DS_THU")).toLongLong(),
                con.scalar(QStringLiteral("select count(*) from PHIEU_THU")).toLongLong());
    bench::printLoad("before");

    // The journal's cost, with and without its triggers, in turns.
    const QString last = monthOf(nam, kMonthsPerYear - 1);
    context.setSchoolYear(nam);
    context.setMonth(last);
    std::vector<double> collect[2], prepare[2];
    for (int round = 0; round < 7; ++round)
        for (int active = 0; active < 2; ++active) {
            setJournalTriggers(con, active == 1);
            collect[active].push_back(collectClass(context, last, QDate(nam + 1, 5, 20)));
            prepare[active].push_back(prepareSheet(con, nam, last));
        }
    setJournalTriggers(con, true);
    std::printf("journal triggers inactive / active (medians of 7):\n");
    std::printf("  Thu đủ cả lớp (40 students)    %7.3f s / %7.3f s   %+5.1f %%\n", median(collect[0]),
                median(collect[1]), 100.0 * (median(collect[1]) / median(collect[0]) - 1));
    std::printf("  first opening of the sheet     %7.3f s / %7.3f s   %+5.1f %%\n", median(prepare[0]),
                median(prepare[1]), 100.0 * (median(prepare[1]) / median(prepare[0]) - 1));

    // Closing every month of the year in order, 2,000 students each.
    std::vector<double> closings;
    for (int i = 0; i < kMonthsPerYear; ++i) {
        const QString thang = monthOf(nam, i);
        closings.push_back(seconds([&] { closing::closeMonth(con, nam, thang); }));
        if (closing::monthStatus(con, thang).closings.value(0).totals.students != kStudents) {
            std::fprintf(stderr, "the closing of %s counted another number of students\n", qPrintable(thang));
            return 1;
        }
    }
    std::printf("closing a month of %d students: median %.3f s, slowest %.3f s (%d months)\n", kStudents,
                median(closings), *std::max_element(closings.begin(), closings.end()), kMonthsPerYear);

    // A year's journal: 50,000 rows, listed by the year's days.
    con.executeRaw(
        QStringLiteral("execute block as declare i integer = 0; begin while (i < 50000) do begin "
                       "insert into NHAT_KY (LOAI, THANG, MSHS, SO_TIEN, NOI_DUNG) values ('THU', "
                       "'05/2018', 'HS' || mod(:i, 2000), 250000, 'Phiếu 01/' || :i || ', người nộp "
                       "Phụ huynh em Nguyễn Văn An'); i = i + 1; end end"));
    const qint64 rows = con.scalar(QStringLiteral("select count(*) from NHAT_KY")).toLongLong();
    const QDate today = QDate::currentDate();
    journal::Filter year;
    year.from = today.addYears(-1);
    year.to = today;
    std::vector<double> listed, window;
    for (int run = 0; run < 5; ++run) {
        listed.push_back(seconds([&] {
            if (journal::entries(con, year).size() != rows)
                std::exit(1);
        }));
        window.push_back(seconds([&] {
            JournalWindow w(context);
            w.show();
            QApplication::processEvents();
            if (w.findChild<QTableView*>(QStringLiteral("tbNhatKy"))->model()->rowCount() != rows)
                std::exit(1);
        }));
    }
    std::printf(
        "a year's journal (%lld rows): read %.3f s, the window open with them %.3f s (medians of 5)\n", rows,
        median(listed), median(window));
    bench::printLoad("after");
    con.close();
    return 0;
}
