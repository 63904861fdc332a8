#include "SchoolYears.h"

#include "core/Connection.h"

namespace schoolyears {

int latest(Connection& con) {
    const QueryResult r = con.query(QStringLiteral("select max(NAM) from NAM_HOC"));
    return r.rows.isEmpty() ? 0 : r.rows.first().value(0).toInt();
}

Span span(Connection& con, int year) {
    Params params;
    params.set(QStringLiteral("pnam"), year);
    const QueryResult r =
        con.query(QStringLiteral("select NAM, NAM2 from NAM_HOC where NAM = :pnam"), params);
    if (r.rows.isEmpty())
        return {};
    return {r.rows.first().value(0).toString(), r.rows.first().value(1).toString()};
}

QStringList labelsNewestFirst(Connection& con) {
    const QueryResult r =
        con.query(QStringLiteral("select nam||' - '||nam2 NAM_HOC from nam_hoc order by nam desc"));
    QStringList labels;
    for (const Row& row : r.rows)
        labels << row.value(0).toString();
    return labels;
}

} // namespace schoolyears
