#pragma once

#include <QStringList>
#include <QtGlobal>

class Connection;

// What still refers to a catalogue entry, so that an entry in use is never deleted from under its months.
namespace catalogues {

// Months (labels, in calendar order) whose fee items (DSKT) include catalogue item feeItemId.
QStringList monthsOfFeeItem(Connection& con, qint64 feeItemId);

// The student rows (DSHS) of one class: how many students (by code; a row without code counts alone)
// and in which months, in calendar order.
struct ClassStudents {
    int students = 0;
    QStringList months;
};
ClassStudents studentsOfClass(Connection& con, qint64 classId);

// The number of classes (LOP_HOC, every school year) of one grade level.
int classesOfGradeLevel(Connection& con, qint64 gradeLevelId);

// Sorts month labels "MM/yyyy" into calendar order.
void sortMonthLabels(QStringList& months);

} // namespace catalogues
