#pragma once

#include "DbError.h"

// Two workstations running the same bulk step at once: the engine lets the first one through and makes the
// other one collide with its rows (a key it has just written, a row it changed). The step runs again in a
// new transaction, which sees what the first one wrote and finds nothing or less left to do.
namespace collisions {

// Tries enough for a handful of workstations starting the same step at the same moment.
inline constexpr int kAttempts = 8;

// The keys two workstations writing the same month's rows meet on (schema version 5). Any other key refused
// is a fault of its own, not a race, and is not tried again.
inline bool isCollision(const DbError& e) {
    if (e.isConcurrentUpdate())
        return true;
    if (!e.isDuplicateKey())
        return false;
    for (const char* key : {"UNQ_DSKT_DMKT_THANG", "UNQ_DS_THU_DSHS_DSKT"})
        if (e.message().contains(QLatin1String(key)) || e.details().contains(QLatin1String(key)))
            return true;
    return false;
}

// Runs step, which opens and commits its own transaction, again after each collision.
template <class Step> auto runAgainAfterCollision(Step step) -> decltype(step()) {
    for (int attempt = 1;; ++attempt) {
        try {
            return step();
        } catch (const DbError& e) {
            if (!isCollision(e) || attempt >= kAttempts)
                throw;
        }
    }
}

} // namespace collisions
