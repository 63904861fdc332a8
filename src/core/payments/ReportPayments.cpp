#include "ReportPayments.h"

#include "core/Connection.h"
#include "core/Flags.h"
#include "core/SqlText.h"
#include "core/payments/Balances.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace {
constexpr char kAnyReceipt[] = "select first 1 ID from PHIEU_THU";
constexpr char kReceiptsOfMonth[] = "select MSHS, QUYEN_SO, SO_PHIEU from PHIEU_THU where THANG = :pthang "
                                    "and coalesce(DA_HUY, :K) <> :C order by QUYEN_SO, SO_PHIEU, ID";

PaymentFigures figuresOf(const StudentBalance& b) {
    PaymentFigures f;
    f.broughtForward = b.broughtForward;
    f.givenBack = b.givenBack;
    f.toPay = b.toPay();
    f.paid = b.paid;
    f.owed = b.owed();
    return f;
}

QHash<qint64, StudentBalance> balancesByRow(Connection& con, const ReportPeriod& period, qint64 classId) {
    QHash<qint64, StudentBalance> byRow;
    for (const StudentBalance& b : loadBalances(con, period.nam, period.thang, classId, BalanceItems::Left))
        byRow.insert(b.studentRowId, b);
    return byRow;
}

// The month's receipt numbers by student code; with the book in front when the month used more than one.
QHash<QString, QStringList> receiptNumbers(Connection& con, const QString& thang) {
    const QueryResult r =
        con.query(sqlText(kReceiptsOfMonth),
                  {{"pthang", thang}, {"C", QLatin1String(kYes)}, {"K", QLatin1String(kNo)}});
    QSet<QString> books;
    for (const Row& row : r.rows)
        books.insert(row[1].toString());
    QHash<QString, QStringList> numbers;
    for (const Row& row : r.rows) {
        const QString number = row[2].toString();
        numbers[row[0].toString()] << (books.size() > 1 ? row[1].toString() + QLatin1Char('/') + number
                                                        : number);
    }
    return numbers;
}

PaymentStatus classStatus(const ClassStatistics& c) {
    if (c.owing == 0)
        return PaymentStatus::Paid;
    return c.money.paid == 0 ? PaymentStatus::NotPaid : PaymentStatus::PartlyPaid;
}
} // namespace

bool paymentsRecorded(Connection& con) {
    return !con.query(sqlText(kAnyReceipt)).rows.isEmpty();
}

void addPayments(Connection& con, ClassCollectionReport& report) {
    if (report.state != MonthState::Ready || !paymentsRecorded(con))
        return;
    report.payments = true;
    const QHash<qint64, StudentBalance> balances =
        balancesByRow(con, report.period, report.scope.kind == ScopeKind::Class ? report.scope.id : 0);
    const QHash<QString, QStringList> receipts = receiptNumbers(con, report.period.thang);
    report.money = {};
    for (ClassDueBlock& block : report.classes) {
        block.money = {};
        for (StudentDueRow& student : block.students) {
            const auto b = balances.constFind(student.rowId);
            student.money = b == balances.constEnd() ? PaymentFigures{} : figuresOf(*b);
            student.receipts = receipts.value(student.code);
            block.money += student.money;
        }
        report.money += block.money;
    }
}

// A student's money settles what they owe oldest first: the balance brought forward, then this month's
// items in fee-code order. The money is this month's receipts together with what the school already holds
// for the student (a credit brought forward, the meal money given back); what is left once everything is
// settled is carried to next month. So an item's paid and still due add up to its amount due, and over
// the items, the old debt, the credits and the money carried they add up to the payments window's totals.
void addPayments(Connection& con, FeeStatisticsReport& report) {
    if (report.state != MonthState::Ready || !paymentsRecorded(con))
        return;
    report.payments = true;
    const QHash<qint64, StudentBalance> balances = balancesByRow(con, report.period, 0);
    PaymentReconciliation& rec = report.reconciliation;
    rec = {};
    for (ItemStatistics& item : report.byItem)
        item.paid = 0;
    for (ClassStatistics& c : report.byClass) {
        c.money = {};
        c.owing = 0;
    }
    for (const StudentItemDue& student : report.students) {
        const auto b = balances.constFind(student.rowId);
        if (b == balances.constEnd())
            continue;
        const qint64 credits = b->givenBack + std::max<qint64>(0, -b->broughtForward);
        qint64 money = b->paid + credits;
        const qint64 oldDebt = std::max<qint64>(0, b->broughtForward);
        const qint64 oldDebtPaid = std::min(money, oldDebt);
        money -= oldDebtPaid;
        for (int i = 0; i < student.due.size(); ++i) {
            const qint64 settled = std::min(money, student.due[i]);
            report.byItem[i].paid += settled;
            money -= settled;
        }
        rec.oldDebt += oldDebt;
        rec.oldDebtPaid += oldDebtPaid;
        rec.credits += credits;
        rec.carried += money;
        if (student.classRow >= 0) {
            ClassStatistics& c = report.byClass[student.classRow];
            c.money += figuresOf(*b);
            if (b->owed() > 0)
                ++c.owing;
        }
    }

    ItemStatistics& total = report.itemTotal;
    total.paid = 0;
    for (ItemStatistics& item : report.byItem) {
        item.stillDue = item.due - item.paid;
        total.paid += item.paid;
    }
    total.stillDue = total.due - total.paid;

    // The grade subtotals and the school row sum the class rows before them.
    PaymentFigures grade, school;
    int gradeOwing = 0, schoolOwing = 0;
    for (ClassStatistics& c : report.byClass) {
        if (c.kind == ClassStatistics::Class) {
            grade += c.money;
            gradeOwing += c.owing;
        } else if (c.kind == ClassStatistics::GradeSubtotal) {
            c.money = grade;
            c.owing = gradeOwing;
            school += grade;
            schoolOwing += gradeOwing;
            grade = {};
            gradeOwing = 0;
        } else {
            c.money = school;
            c.owing = schoolOwing;
        }
        c.status = c.students > 0 ? paymentStatusText(classStatus(c)) : QString();
    }
    rec.total = school;
}
