#pragma once

#include "core/AppContext.h"

class Connection;

// What a monthly screen needs declared for the school year before it can open.
enum class MonthlyNeed {
    Nothing,     // all there
    GradeLevels, // no grade level at all (KHOI_LOP)
    Classes,     // no class in the school year (LOP_HOC)
    FeeItems,    // no fee item in the school year's catalogue (DMKT)
    Students     // no student row in any month of the school year (DSHS)
};

// Runs the checks for a monthly screen in their order; returns the first thing missing.
MonthlyNeed missingForMonthly(Connection& con, MonthlyScreen screen, int nam);
