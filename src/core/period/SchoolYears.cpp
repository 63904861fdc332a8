#include "SchoolYears.h"

#include "core/Connection.h"
#include "core/SqlText.h"

namespace {
constexpr char kLatestYear[] = "select max(NAM) from NAM_HOC";
constexpr char kCountYear[] = "select count(*) from NAM_HOC where NAM = :pnam";
constexpr char kSpanOfYear[] = "select NAM, NAM2 from NAM_HOC where NAM = :pnam";
constexpr char kYearLabels[] = "select nam||' - '||nam2 NAM_HOC from nam_hoc order by nam desc";
constexpr char kMonthsOfYear[] = "select THANG from THANG where nam = :pnam order by STT";

QStringList firstColumn(const QueryResult& r) {
    QStringList out;
    for (const Row& row : r.rows)
        out << row.value(0).toString();
    return out;
}
} // namespace

namespace schoolyears {

int latest(Connection& con) {
    const QueryResult r = con.query(sqlText(kLatestYear));
    return r.rows.isEmpty() ? 0 : r.rows.first().value(0).toInt();
}

int proposedNext(Connection& con, const QDate& today) {
    if (const int newest = latest(con); newest > 0)
        return newest + 1;
    return today.month() >= 8 ? today.year() : today.year() - 1;
}

bool exists(Connection& con, int year) {
    return con.scalar(sqlText(kCountYear), {{"pnam", year}}).toLongLong() > 0;
}

Span span(Connection& con, int year) {
    const QueryResult r = con.query(sqlText(kSpanOfYear), {{"pnam", year}});
    if (r.rows.isEmpty())
        return {};
    return {r.rows.first().value(0).toString(), r.rows.first().value(1).toString()};
}

QStringList labelsNewestFirst(Connection& con) {
    return firstColumn(con.query(sqlText(kYearLabels)));
}

QStringList monthsOf(Connection& con, int year) {
    return firstColumn(con.query(sqlText(kMonthsOfYear), {{"pnam", year}}));
}

} // namespace schoolyears
