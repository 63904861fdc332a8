#include "MonthlyChecks.h"

#include "core/Connection.h"

namespace {
constexpr char kAnyGradeLevel[] = "select ID from KHOI_LOP";
constexpr char kAnyClassOfYear[] = "select ID from LOP_HOC where nam = :pnam";
constexpr char kAnyFeeItemOfYear[] = "select * from DMKT where nam = :pnam";
constexpr char kAnyStudentOfYear[] =
    "select * from DSHS where ID_LOP in (select ID from lop_hoc where nam = :pnam)";

bool hasRows(Connection& con, const char* sql, const Params& params = {}) {
    return !con.query(QString::fromUtf8(sql), params).rows.isEmpty();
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
    if (screen == MonthlyScreen::Collection && !hasRows(con, kAnyStudentOfYear, year))
        return MonthlyNeed::Students;
    return MonthlyNeed::Nothing;
}
