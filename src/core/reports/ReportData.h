#pragma once

#include <QString>
#include <QVector>
#include <optional>

class Connection;

// The month a report is drawn for.
struct ReportPeriod {
    int nam = 0;   // the school year by its first calendar year
    QString thang; // "mm/yyyy"
    int nam2 = 0;  // the calendar year the school year ends in (0: the next one)
    int lastYear() const { return nam2 ? nam2 : nam + 1; }
};

// Which classes a report covers.
enum class ScopeKind { Class, Grade, School };
struct ReportScope {
    ScopeKind kind = ScopeKind::School;
    qint64 id = 0; // the class (LOP_HOC.ID) or the grade (KHOI_LOP.ID); unused for the whole school
};

// Why a month has nothing to print; the page says so in words.
enum class MonthState { Ready, NothingBilled, NotPrepared };

// A fee item billed in the month (DSKT with DANH_DAU "C"), in fee-code order.
struct BilledItem {
    qint64 dsktId = 0;
    QString code;      // DMKT.MA_KT
    QString name;      // DMKT.TEN_KT
    QString shortName; // DMKT.VIET_TAT, the caption of the item's column
    bool perSession = false;
    bool reduction = false;
    qint64 rate = 0;             // DSKT.SO_TIEN: per session or for the month
    std::optional<int> sessions; // standard sessions of the month (per-session items)
    qint64 monthAmount() const;  // rate x sessions, or the rate
};

// Report "Danh sách các khoản thu".
struct FeeItemListRow {
    BilledItem item;
    int payingStudents = 0; // lines flagged "C" in classes of the year
};
struct FeeItemListReport {
    ReportPeriod period;
    MonthState state = MonthState::Ready;
    QVector<FeeItemListRow> rows;
    qint64 totalMonthAmount = 0;
};

// Report "Danh sách thu theo lớp".
struct StudentDueRow {
    QString code;                       // MSHS
    QString name;                       // HO_TEN
    QVector<std::optional<qint64>> due; // per billed item; empty when the student does not pay it
    qint64 total = 0;
};
struct ClassInfo {
    qint64 id = 0;
    QString name; // LOP_HOC.LOP
    qint64 gradeId = 0;
    QString gradeName; // KHOI_LOP.KHOI; empty for a class whose grade is missing
};
struct ClassDueBlock {
    ClassInfo schoolClass;
    QVector<StudentDueRow> students;
    QVector<qint64> itemTotals;
    qint64 total = 0;
};
struct ClassCollectionReport {
    ReportPeriod period;
    ReportScope scope;
    QString scopeName; // the class or the grade by name; empty for the whole school
    MonthState state = MonthState::Ready;
    QVector<BilledItem> items;
    QVector<ClassDueBlock> classes; // in grade order, then by class name
    QVector<qint64> itemTotals;
    qint64 total = 0;
    int studentCount = 0;
};

// Report "Thống kê các khoản thu".
struct ItemStatistics {
    BilledItem item;
    int payingStudents = 0;
    std::optional<qint64> sessions; // sum of charged sessions (per-session items)
    qint64 base = 0;                // amount before deductions
    qint64 deductions = 0;
    int studentsWithDeduction = 0;
    qint64 due = 0; // base - deductions
};
struct ClassStatistics {
    QString name; // the class, the grade subtotal caption or the school caption
    enum Kind { Class, GradeSubtotal, School } kind = Class;
    int students = 0;
    QVector<qint64> itemDue;
    qint64 due = 0;
    qint64 deductions = 0;
};
struct FeeStatisticsReport {
    ReportPeriod period;
    MonthState state = MonthState::Ready;
    QVector<ItemStatistics> byItem;
    ItemStatistics itemTotal;         // the "Cộng" row of the items table (its item is empty)
    QVector<ClassStatistics> byClass; // classes, a subtotal after each grade, the school row last
};

// Each loader reads the month in a few statements whatever the number of students.
FeeItemListReport loadFeeItemList(Connection& con, const ReportPeriod& period);
ClassCollectionReport loadClassCollection(Connection& con, const ReportPeriod& period,
                                          const ReportScope& scope);
FeeStatisticsReport loadFeeStatistics(Connection& con, const ReportPeriod& period);

// The months of a school year in order, and the first of them that holds a billed item (empty when none).
// The period of a month, with the school year's last calendar year from NAM_HOC.
ReportPeriod reportPeriod(Connection& con, int nam, const QString& thang);
QStringList monthsOfYear(Connection& con, int nam);
QString firstMonthWithData(Connection& con, int nam);

struct NamedId {
    qint64 id = 0;
    QString name;
};
// Grades in STT order, and the classes of the school year in grade order then by name.
QVector<NamedId> gradesOfYear(Connection& con);
QVector<ClassInfo> classesOfYear(Connection& con, int nam);
