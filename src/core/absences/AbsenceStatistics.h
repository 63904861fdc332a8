#pragma once

#include "core/absences/Absences.h"
#include "core/reports/ReportData.h"

// Report "Thống kê số buổi nghỉ của học sinh": per student and per-session item the standard, charged and
// missed sessions and the money given back, a total per class and a summary of the classes.
namespace absences {

struct AbsenceLine {
    QString code; // MSHS
    QString name; // HO_TEN
    int item = 0; // position in the report's items
    int standard = 0;
    int charged = 0;
    int missed = 0;
    qint64 rate = 0;
    qint64 reductionPercent = 0;
    qint64 givenBack = 0;
};

struct AbsenceTotals {
    int students = 0;       // students with a per-session line
    int absentStudents = 0; // of them, those who missed a session
    qint64 charged = 0;
    qint64 missed = 0;
    qint64 givenBack = 0;
    void add(const AbsenceTotals& other);
};

struct ClassAbsences {
    ClassInfo schoolClass;
    QVector<AbsenceLine> lines; // by student code, then in item order
    AbsenceTotals totals;
};

struct AbsenceStatisticsReport {
    ReportPeriod period;
    ReportScope scope;
    QString scopeName; // the class or the grade by name; empty for the whole school
    MonthState state = MonthState::Ready;
    QVector<SessionItem> items;     // per-session items billed in the month
    QVector<ClassAbsences> classes; // in grade order, then by class name
    AbsenceTotals totals;
};

// Reads the month in a few statements whatever the number of students. NothingBilled when the month bills
// no per-session item.
AbsenceStatisticsReport loadAbsenceStatistics(Connection& con, const ReportPeriod& period,
                                              const ReportScope& scope);

} // namespace absences
