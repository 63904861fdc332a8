#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

class Connection;

enum class PaymentStatus { NotPaid, PartlyPaid, Paid, Overpaid };
// "Chưa thu", "Chưa thu đủ", "Đã thu đủ", "Thu thừa".
QString paymentStatusText(PaymentStatus status);

// Where a student stands in a month, worked out from the stored lines, receipts and absences (nothing of
// it is stored). A student is followed from month to month by the student code, across school years.
struct StudentBalance {
    qint64 studentRowId = 0; // DSHS.ID of the month
    QString code;            // MSHS
    QString name;            // HO_TEN
    qint64 classId = 0;
    bool left = false;         // THOI_HOC "C": leaves this month and is settled in it
    qint64 broughtForward = 0; // owed from earlier months (negative: credit)
    qint64 due = 0;            // this month's lines by the amount-due rule
    qint64 givenBack = 0;      // meal money given back for the previous month's absences
    qint64 paid = 0;           // this month's receipts, cancelled ones left out
    QStringList items;         // short names of this month's items with something due, fee-code order

    qint64 toPay() const { return broughtForward + due - givenBack; }
    qint64 owed() const { return toPay() - paid; } // carried forward; negative: credit
    PaymentStatus status() const;
};

// Money given back for missed sessions of a line: missed x rate, less the student's reduction
// (percent, rounded as deductions are) when the item is reducible.
qint64 absenceRefund(int missed, qint64 rate, qint64 reductionPercent, bool reducible);

// Balances of the month's students of one class (classId 0: every class of the school year nam), by
// class then student code. A fixed number of statements whatever the number of students or months.
//
// Money given back for a month's absences falls in the next month of the calendar of school years
// (THANG), or in the same month for a student who leaves in it.
// Without items the StudentBalance::items lists stay empty (one pass over the month's lines less).
enum class BalanceItems { Listed, Left };
// Summed: the month itself is read from the month figures (TONG_THANG) too: two rows per student, for a
// view of the whole school shown again and again. FromLines reads the month's own lines each time: for a
// window that changes the month. Either way the earlier months come from the figures when those of the
// scope's students are up to date, after working out a small backlog (a month just started, a correction);
// with a large one (see MonthFiguresWorker) they are read from every earlier line and receipt instead.
enum class MonthFigures { FromLines, Summed };
QVector<StudentBalance> loadBalances(Connection& con, int nam, const QString& thang, qint64 classId,
                                     BalanceItems items = BalanceItems::Listed,
                                     MonthFigures figures = MonthFigures::FromLines);

// Whether balances of thang will be read from every earlier line for lack of figures (missing months, or
// many students out of date), which takes a while on a large school.
bool earlierMonthsToSum(Connection& con, const QString& thang);

// What is left of the month figures to work out: months not summed yet, students out of date.
struct FiguresBacklog {
    int months = 0;
    int students = 0;
    bool empty() const;
    int steps() const; // of sumFiguresStep()
};
FiguresBacklog figuresBacklog(Connection& con);

// Works out one part of what is missing or out of date (the months of a few hundred students since their
// change, else a school year's worth of months for everyone) in a transaction of its own; false when nothing
// was left (or con is inside a transaction). A DbError when another workstation was doing the same part: it
// wrote nothing, and can be tried again.
bool sumFiguresStep(Connection& con);

// Works out every figure missing; true when those through thang are all there afterwards (false: another
// workstation is at it).
bool sumMonthsThrough(Connection& con, const QString& thang);

// Reads again what was paid this month by the students of balances (loaded for the same month, school
// year and class). Recording a payment for the month changes nothing else of a balance, and this reads
// only the month's receipts, however many months are stored.
void reloadPaidThisMonth(Connection& con, int nam, const QString& thang, qint64 classId,
                         QVector<StudentBalance>& balances);

// The sums of a list of balances (the window's total row).
StudentBalance totalOf(const QVector<StudentBalance>& balances);

// What the payments window chooses from.
struct ClassOfYear {
    qint64 id = 0;
    QString name; // LOP_HOC.LOP
    qint64 gradeId = 0;
    QString gradeName; // KHOI_LOP.KHOI
};
// The months of a school year in order (THANG by STT).
QStringList monthsOfSchoolYear(Connection& con, int nam);
// The classes of a school year in grade order, then by name.
QVector<ClassOfYear> classesOfSchoolYear(Connection& con, int nam);
