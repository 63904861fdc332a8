#pragma once

#include "core/AppContext.h"

#include "core/DataSet.h"

// What a monthly screen needs declared for the school year before it can open.
enum class MonthlyNeed {
    Nothing, // all there
    KhoiLop, // no grade level at all
    LopHoc,  // no class in the school year
    DMKT,    // no fee item in the school year's catalogue
    DSHS     // no student row in any month of the school year
};

// Runs the checks for a monthly screen
// through qCheck, in their order; returns the first thing missing.
MonthlyNeed missingForMonthly(DataSet& qCheck, MonthlyScreen screen, int nam);
