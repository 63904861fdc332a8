#include "IndexStatistics.h"

#include "Connection.h"
#include "core/SqlText.h"

namespace {
constexpr char kIndexesOfTable[] =
    "select trim(RDB$INDEX_NAME) from RDB$INDICES where RDB$RELATION_NAME = :t "
    "and coalesce(RDB$SYSTEM_FLAG, 0) = 0 and coalesce(RDB$INDEX_INACTIVE, 0) = 0";
// Tables with an index that has no selectivity. A measured index never has 0: an index on rows has at
// least one distinct key.
constexpr char kUnmeasuredTables[] =
    "select distinct trim(RDB$RELATION_NAME) from RDB$INDICES where coalesce(RDB$SYSTEM_FLAG, 0) = 0 "
    "and coalesce(RDB$INDEX_INACTIVE, 0) = 0 and coalesce(RDB$STATISTICS, 0) = 0";
} // namespace

namespace indexstats {

void recompute(Connection& con, const QStringList& tables) {
    Transaction tr(con);
    for (const QString& table : tables)
        for (const Row& row : con.query(sqlText(kIndexesOfTable), {{"t", table}}).rows)
            con.executeRaw(QStringLiteral("SET STATISTICS INDEX %1").arg(row[0].toString()));
    tr.commit();
}

QStringList tablesWithStaleStatistics(Connection& con) {
    QStringList out;
    for (const Row& row : con.query(sqlText(kUnmeasuredTables)).rows) {
        const QString table = row[0].toString();
        // the names come from the engine's own catalogue, never from the user
        if (!con.query(QStringLiteral("select first 1 1 from \"%1\"").arg(table)).rows.isEmpty())
            out << table;
    }
    return out;
}

QStringList refreshStale(Connection& con) {
    const QStringList tables = tablesWithStaleStatistics(con);
    if (!tables.isEmpty())
        recompute(con, tables);
    return tables;
}

} // namespace indexstats
