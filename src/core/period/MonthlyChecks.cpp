#include "MonthlyChecks.h"

#include "core/Connection.h"
#include "core/SqlText.h"

namespace {
// Each check asks for one row at most.
constexpr char kAnyGradeLevel[] = "select first 1 ID from KHOI_LOP";
constexpr char kAnyClassOfYear[] = "select first 1 ID from LOP_HOC where nam = :pnam";
constexpr char kAnyFeeItemOfYear[] = "select first 1 ID from DMKT where nam = :pnam";
// The year's classes, each probed for one student row: never a read of the other years' students.
constexpr char kAnyStudentOfYear[] = "select first 1 1 from LOP_HOC l where l.NAM = :pnam and "
                                     "exists (select 1 from DSHS s where s.ID_LOP = l.ID)";

bool hasRows(Connection& con, const char* sql, const Params& params = {}) {
    return !con.query(sqlText(sql), params).rows.isEmpty();
}
} // namespace

MonthlyNeed missingForMonthly(Connection& con, MonthlyScreen screen, int nam) {
    const Params year{{"pnam", nam}};
    if (screen == MonthlyScreen::Students) {
        if (!hasRows(con, kAnyGradeLevel))
            return MonthlyNeed::GradeLevels;
        if (!hasRows(con, kAnyClassOfYear, year))
            return MonthlyNeed::Classes;
        return MonthlyNeed::Nothing;
    }
    if (!hasRows(con, kAnyFeeItemOfYear, year))
        return MonthlyNeed::FeeItems;
    if ((screen == MonthlyScreen::Collection || screen == MonthlyScreen::Absences) &&
        !hasRows(con, kAnyStudentOfYear, year))
        return MonthlyNeed::Students;
    return MonthlyNeed::Nothing;
}
