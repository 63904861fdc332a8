#pragma once

#include <QStringList>

class Connection;

// The selectivity the engine keeps for each index and chooses plans by. It is computed when an index is
// created and never again on its own: an index made on an empty file says nothing about the rows that come
// later, and a plan may then read a whole table where an index would find a few rows.
namespace indexstats {

// Recomputes the statistics of every index of the tables named (DSHS, DS_THU, …); one transaction.
void recompute(Connection& con, const QStringList& tables);

// The tables whose indexes were never measured on rows: an index with no selectivity on a table that has
// rows now.
QStringList tablesWithStaleStatistics(Connection& con);

// At start-up: recomputes the indexes of the tables above; returns those tables.
QStringList refreshStale(Connection& con);

} // namespace indexstats
