/*
 * Counts and lists the rows that still refer to a catalogue entry: fee-item lines, a class's
 * student rows and a grade level's classes. Each function runs one fixed query bound to :pID, and
 * month lists pass through labels, which reads the first column and sorts it with sortMonthLabels.
 */
#include "CatalogueUse.h"

#include "core/Connection.h"
#include "core/SqlText.h"

#include <algorithm>

namespace {
constexpr char kMonthsOfFeeItem[] = "select distinct THANG from DSKT where ID_DMKT = :pID";
// A row whose code is null or empty counts as its own student, keyed by "ID " and its ID: codes A,
// A, '' and null give 3.
constexpr char kStudentsOfClass[] =
    "select count(distinct coalesce(nullif(MSHS, ''), 'ID ' || ID)) from DSHS where ID_LOP = :pID";
constexpr char kMonthsOfClass[] = "select distinct THANG from DSHS where ID_LOP = :pID";
constexpr char kClassesOfGradeLevel[] = "select count(*) from LOP_HOC where ID_KHOI_LOP = :pID";

QStringList labels(const QueryResult& r) {
    QStringList out;
    for (const Row& row : r.rows)
        out << row.value(0).toString();
    catalogues::sortMonthLabels(out);
    return out;
}
} // namespace

namespace catalogues {

void sortMonthLabels(QStringList& months) {
    // "MM/yyyy": the year first, then the month.
    std::sort(months.begin(), months.end(), [](const QString& a, const QString& b) {
        // The parts are compared as text, so "09/2026" against "01/2027" compares ("2026","09")
        // with ("2027","01"), and September 2026 comes first.
        return std::pair(a.mid(3), a.left(2)) < std::pair(b.mid(3), b.left(2));
    });
}

QStringList monthsOfFeeItem(Connection& con, qint64 feeItemId) {
    return labels(con.query(sqlText(kMonthsOfFeeItem), {{"pID", feeItemId}}));
}

ClassStudents studentsOfClass(Connection& con, qint64 classId) {
    ClassStudents out;
    out.students = con.scalar(sqlText(kStudentsOfClass), {{"pID", classId}}).toInt();
    // The count takes every row of the class, so zero means there are no rows and the month query
    // is skipped.
    if (out.students > 0)
        out.months = labels(con.query(sqlText(kMonthsOfClass), {{"pID", classId}}));
    return out;
}

int classesOfGradeLevel(Connection& con, qint64 gradeLevelId) {
    return con.scalar(sqlText(kClassesOfGradeLevel), {{"pID", gradeLevelId}}).toInt();
}

} // namespace catalogues
