#pragma once

#include "core/payments/Balances.h"

#include <QString>
#include <QStringList>
#include <QVector>

class Connection;

// The month at a glance: where the collection of a month stands for the whole school, per grade and per
// class, and what is still to be done before it can be collected. Every amount is a sum of the balances
// the payments window shows (loadBalances), so the two never disagree.
namespace overview {

// The sums of the balances of some students (a class, a grade, the school).
struct Figures {
    int students = 0;
    int settled = 0;      // students who owe nothing any more (owed() <= 0)
    int paying = 0;       // students who paid something this month
    int notPaidOwing = 0; // students who paid nothing this month and still owe
    qint64 broughtForward = 0;
    qint64 due = 0;
    qint64 givenBack = 0;
    qint64 paid = 0;

    qint64 toPay() const { return broughtForward + due - givenBack; }
    qint64 owed() const { return toPay() - paid; }
    void add(const StudentBalance& b);
    void add(const Figures& f);
    // "Chưa thu" while nobody paid and someone owes, "Đã thu đủ" once nobody owes, "Chưa thu đủ" between;
    // a net sum would call a class paid when one student's credit covers another's debt.
    PaymentStatus status() const;
    // Whether there is anything to collect or collected: students, and one who owes or who paid.
    bool collecting() const { return students > 0 && (settled < students || paying > 0); }
    // The status in words; empty when nothing is to collect (no students, or nobody owes nor paid).
    QString statusText() const;
    // Paid over what is to pay, from 0 to 1 (1 when nothing is to pay).
    double shareCollected() const;
    // The share in whole percent, rounded down so that 100 means collected in full.
    int percentCollected() const;
};

struct ClassRow {
    ClassOfYear schoolClass;
    Figures figures;
};

struct GradeGroup {
    qint64 gradeId = 0;
    QString gradeName;
    QVector<ClassRow> classes; // by class name
    Figures figures;
};

// A step still to be done for the month, in the order the office does them.
enum class Step {
    SchoolYear,       // no school year at all
    ChooseSchoolYear, // school years exist, none is chosen
    Months,           // the school year has no month
    GradeLevels,      // no grade level declared
    Classes,          // no class in the school year
    FeeCatalogue,     // no fee item in the school year's catalogue
    Students,         // no student listed in the month
    FeeItems,         // nothing billed in the month
    CollectionSheet,  // the month's lines are not what preparing the collection sheet leaves
    Payments          // students who paid nothing this month and owe
};

struct PendingStep {
    Step step = Step::SchoolYear;
    int students = 0;   // Payments: how many students
    qint64 classId = 0; // Payments: the first class (grade order) with such a student
};

struct MonthOverview {
    int nam = 0;
    QString thang;
    QStringList months; // of the school year, in order
    Figures school;
    QVector<GradeGroup> grades; // in grade order; a class without grade comes last
    QVector<PendingStep> steps;
    bool hasStep(Step s) const;
};

// The month of the school year with data (a student listed or an item billed) that comes last; empty
// when no month has any.
QString latestMonthWithData(Connection& con, int nam);

// Whether the month's lines differ from what preparing the collection sheet would leave: a (student,
// billed item) pair without its line, or a line of a student no longer listed, of an item no longer
// billed, or whose amount is not its item's any more.
bool collectionSheetOutOfDate(Connection& con, int nam, const QString& thang);

// The overview of a month (thang empty: only what the school year lacks). A fixed number of statements
// whatever the number of classes and students.
MonthOverview loadMonthOverview(Connection& con, int nam, const QString& thang);
// The same from the school's balances of the month (loadBalances(con, nam, thang, 0)) read already.
MonthOverview loadMonthOverview(Connection& con, int nam, const QString& thang,
                                const QVector<StudentBalance>& balances);

} // namespace overview
