#include "AbsenceStatistics.h"

#include "core/Flags.h"
#include "core/SqlText.h"
#include "core/moneyrules/Reduction.h"

#include <QHash>
#include <algorithm>

namespace absences {

namespace {

// Lines flagged "C" of the month's students in classes of the year; the scope clause is appended.
constexpr char kLines[] =
    "select s.ID, s.ID_LOP, s.MSHS, s.HO_TEN, s.MIEN_GIAM, t.ID_DSKT, t.SO_BUOI, t.SO_BUOI_NGHI, t.SO_TIEN "
    "from DS_THU t join DSHS s on s.ID = t.ID_DSHS join LOP_HOC l on l.ID = s.ID_LOP "
    "where t.THANG = :pthang and s.THANG = :pthang and l.NAM = :pnam and t.DANH_DAU = :C";
constexpr char kLineOrder[] = " order by s.MSHS, s.ID, t.ID";
constexpr char kAnyLine[] = "select first 1 1 from DS_THU t join DSHS s on s.ID = t.ID_DSHS "
                            "join LOP_HOC l on l.ID = s.ID_LOP where t.THANG = :pthang and s.THANG = :pthang "
                            "and l.NAM = :pnam";

bool inScope(const ClassInfo& c, const ReportScope& scope) {
    switch (scope.kind) {
    case ScopeKind::Class:
        return c.id == scope.id;
    case ScopeKind::Grade:
        return c.gradeId == scope.id;
    case ScopeKind::School:
        break;
    }
    return true;
}

} // namespace

void AbsenceTotals::add(const AbsenceTotals& other) {
    students += other.students;
    absentStudents += other.absentStudents;
    charged += other.charged;
    missed += other.missed;
    givenBack += other.givenBack;
}

AbsenceStatisticsReport loadAbsenceStatistics(Connection& con, const ReportPeriod& period,
                                              const ReportScope& scope) {
    AbsenceStatisticsReport report;
    report.period = period;
    report.scope = scope;
    const QVector<ClassInfo> all = classesOfYear(con, period.nam);
    for (const ClassInfo& c : all)
        if (inScope(c, scope))
            report.classes.append({c, {}, {}});
    if (scope.kind == ScopeKind::Class && !report.classes.isEmpty())
        report.scopeName = report.classes.first().schoolClass.name;
    if (scope.kind == ScopeKind::Grade)
        for (const NamedId& g : gradesOfYear(con))
            if (g.id == scope.id)
                report.scopeName = g.name;

    report.items = sessionItemsOfMonth(con, period.nam, period.thang);
    if (report.items.isEmpty()) {
        report.state = MonthState::NothingBilled;
        return report;
    }
    const Params p{{QStringLiteral("pthang"), period.thang},
                   {QStringLiteral("pnam"), period.nam},
                   {QStringLiteral("C"), QLatin1String(kYes)},
                   {QStringLiteral("pscope"), scope.id}};
    if (con.query(sqlText(kAnyLine), p).rows.isEmpty()) {
        report.state = MonthState::NotPrepared;
        return report;
    }

    QHash<qint64, int> classAt;
    for (int i = 0; i < report.classes.size(); ++i)
        classAt.insert(report.classes[i].schoolClass.id, i);
    QHash<qint64, int> itemAt;
    for (int k = 0; k < report.items.size(); ++k)
        itemAt.insert(report.items[k].dsktId, k);

    // Per class, the student rows in the order read, each with its lines.
    struct StudentLinesRead {
        qint64 id = 0;
        QVector<AbsenceLine> lines;
    };
    QVector<QVector<StudentLinesRead>> students(report.classes.size());
    const QueryResult r = con.query(sqlText(kLines) + scopeClause(scope) + sqlText(kLineOrder), p);
    for (const Row& row : r.rows) {
        const auto c = classAt.constFind(row[1].toLongLong());
        const auto k = itemAt.constFind(row[5].toLongLong());
        if (c == classAt.constEnd() || k == itemAt.constEnd())
            continue;
        QVector<StudentLinesRead>& ofClass = students[*c];
        const qint64 studentId = row[0].toLongLong();
        if (ofClass.isEmpty() || ofClass.last().id != studentId)
            ofClass.append(StudentLinesRead{studentId, {}});
        const SessionItem& item = report.items[*k];
        AbsenceLine line;
        line.code = row[2].toString();
        line.name = row[3].toString();
        line.item = *k;
        line.standard = item.standardSessions;
        line.charged = row[6].isNull() ? 0 : row[6].toInt();
        line.missed = row[7].isNull() ? 0 : row[7].toInt();
        line.rate = row[8].isNull() ? 0 : row[8].toLongLong();
        line.reductionPercent = moneyrules::reductionPercent(row[4]);
        line.givenBack = mealMoneyGivenBack(line.missed, line.rate, line.reductionPercent, item.reducible);
        ofClass.last().lines.append(line);
    }
    for (int c = 0; c < report.classes.size(); ++c) {
        ClassAbsences& block = report.classes[c];
        for (StudentLinesRead& s : students[c]) {
            std::stable_sort(s.lines.begin(), s.lines.end(),
                             [](const AbsenceLine& a, const AbsenceLine& b) { return a.item < b.item; });
            ++block.totals.students;
            bool absent = false;
            for (const AbsenceLine& line : s.lines) {
                block.totals.charged += line.charged;
                block.totals.missed += line.missed;
                block.totals.givenBack += line.givenBack;
                absent = absent || line.missed > 0;
                block.lines.append(line);
            }
            if (absent)
                ++block.totals.absentStudents;
        }
        report.totals.add(block.totals);
    }
    return report;
}

} // namespace absences
