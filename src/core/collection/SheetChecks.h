#pragma once

#include "core/Connection.h"

#include <QString>
#include <QVariant>

// Checks of what the collection sheet writes: the values of a line.
namespace collectionsheet {

// What a line of a month's item may hold.
struct LineLimits {
    bool perSession = true; // the catalogue item is not marked flat
    qint64 maxSessions = 0; // the larger of the days of the month and the item's standard sessions
};

// The limits of lines of month item `monthItemId` (DSKT row of month `thang`, catalogue of year `nam`).
LineLimits lineLimits(Connection& con, int nam, const QString& thang, const QVariant& monthItemId);

// Refuses, naming the value: sessions of a per-session line outside 0 … maxSessions, a negative deduction,
// a deduction above the line's base amount (amount, or amount × sessions), a negative amount due.
// Empty values count as 0.
void checkLine(const LineLimits& limits, const QVariant& soTien, const QVariant& soBuoi,
               const QVariant& giamTru);

} // namespace collectionsheet
