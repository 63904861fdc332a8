#include "MonthOverview.h"

#include "core/Connection.h"
#include "core/Flags.h"

#include <QHash>
#include <algorithm>
#include <cmath>

namespace {
constexpr char kSchoolYearExists[] = "select count(*) from NAM_HOC where NAM = :pnam";
constexpr char kAnySchoolYear[] = "select first 1 NAM from NAM_HOC";
constexpr char kAnyGradeLevel[] = "select first 1 ID from KHOI_LOP";
constexpr char kAnyFeeItemOfYear[] = "select first 1 ID from DMKT where NAM = :pnam";
constexpr char kBilledItems[] = "select count(*) from DSKT k join DMKT m on m.ID = k.ID_DMKT "
                                "where k.THANG = :pthang and k.DANH_DAU = :C and m.NAM = :pnam";

// Months of the year holding a student row in a class of the year or a billed item, last first.
constexpr char kMonthsWithData[] =
    "select t.THANG from THANG t where t.NAM = :pnam and (exists (select 1 from DSHS s join LOP_HOC l on "
    "l.ID = s.ID_LOP where s.THANG = t.THANG and l.NAM = :pnam) or exists (select 1 from DSKT k join DMKT m "
    "on m.ID = k.ID_DMKT where k.THANG = t.THANG and k.DANH_DAU = :C and m.NAM = :pnam)) order by t.STT desc";

// The (student row, billed item) pairs of the month that have a line, each counted once, as preparing the
// sheet sees them: student rows of the month in classes of the year, items billed in the month from the
// year's catalogue, lines of the month.
constexpr char kPairsWithLine[] =
    "select count(*) from (select distinct t.ID_DSHS, t.ID_DSKT from DS_THU t join DSHS s on s.ID = "
    "t.ID_DSHS join LOP_HOC l on l.ID = s.ID_LOP join DSKT k on k.ID = t.ID_DSKT join DMKT m on m.ID = "
    "k.ID_DMKT where t.THANG = :pthang and s.THANG = :pthang and l.NAM = :pnam and k.THANG = :pthang and "
    "k.DANH_DAU = :C and m.NAM = :pnam)";
// A line that preparing the sheet would remove or change: its student row is not one of the month in a
// class of the year, its item is not billed in the month from the year's catalogue, or its amount is not
// the item's. A line naming no item is left alone by the sheet, and so here.
constexpr char kLineToMend[] =
    "select first 1 1 from DS_THU t left join DSHS s on s.ID = t.ID_DSHS left join LOP_HOC l on l.ID = "
    "s.ID_LOP left join DSKT k on k.ID = t.ID_DSKT left join DMKT m on m.ID = k.ID_DMKT where t.THANG = "
    ":pthang and (s.ID is null or s.THANG is distinct from :pthang or l.NAM is distinct from :pnam or "
    "(t.ID_DSKT is not null and (k.ID is null or k.THANG is distinct from :pthang or m.NAM is distinct from "
    ":pnam or k.DANH_DAU is distinct from :C or t.SO_TIEN is distinct from coalesce(k.SO_TIEN, 0))))";

bool hasRows(Connection& con, const char* sql, const Params& p = {}) {
    return !con.query(QLatin1String(sql), p).rows.isEmpty();
}

Params monthParams(int nam, const QString& thang) {
    return {{"pnam", nam}, {"pthang", thang}, {"C", QLatin1String(kYes)}};
}
} // namespace

namespace overview {

void Figures::add(const StudentBalance& b) {
    ++students;
    if (b.owed() <= 0)
        ++settled;
    if (b.paid != 0)
        ++paying;
    else if (b.owed() > 0)
        ++notPaidOwing;
    broughtForward += b.broughtForward;
    due += b.due;
    givenBack += b.givenBack;
    paid += b.paid;
}

void Figures::add(const Figures& f) {
    students += f.students;
    settled += f.settled;
    paying += f.paying;
    notPaidOwing += f.notPaidOwing;
    broughtForward += f.broughtForward;
    due += f.due;
    givenBack += f.givenBack;
    paid += f.paid;
}

PaymentStatus Figures::status() const {
    if (settled == students)
        return PaymentStatus::Paid;
    return paying == 0 ? PaymentStatus::NotPaid : PaymentStatus::PartlyPaid;
}

QString Figures::statusText() const {
    return collecting() ? paymentStatusText(status()) : QString();
}

double Figures::shareCollected() const {
    if (toPay() <= 0)
        return 1.0;
    return std::clamp(double(paid) / double(toPay()), 0.0, 1.0);
}

int Figures::percentCollected() const {
    const int percent = int(std::floor(shareCollected() * 100.0));
    return paid < toPay() ? std::min(percent, 99) : percent;
}

bool MonthOverview::hasStep(Step s) const {
    return std::any_of(steps.begin(), steps.end(), [s](const PendingStep& p) { return p.step == s; });
}

QString latestMonthWithData(Connection& con, int nam) {
    const QueryResult r = con.query(QLatin1String(kMonthsWithData), monthParams(nam, {}));
    return r.rows.isEmpty() ? QString() : r.rows.first().value(0).toString();
}

bool collectionSheetOutOfDate(Connection& con, int nam, const QString& thang, int students) {
    const Params p = monthParams(nam, thang);
    const qint64 billed = con.scalar(QLatin1String(kBilledItems), p).toLongLong();
    if (con.scalar(QLatin1String(kPairsWithLine), p).toLongLong() < qint64(students) * billed)
        return true;
    return hasRows(con, kLineToMend, p);
}

MonthOverview loadMonthOverview(Connection& con, int nam, const QString& thang) {
    MonthOverview o;
    o.nam = nam;
    o.thang = thang;
    if (nam == 0 || con.scalar(QLatin1String(kSchoolYearExists), {{"pnam", nam}}).toLongLong() == 0) {
        o.steps << PendingStep{hasRows(con, kAnySchoolYear) ? Step::ChooseSchoolYear : Step::SchoolYear};
        return o;
    }
    o.months = monthsOfSchoolYear(con, nam);
    if (o.months.isEmpty()) {
        o.steps << PendingStep{Step::Months};
        return o;
    }
    const QVector<ClassOfYear> classes = classesOfSchoolYear(con, nam);
    if (!hasRows(con, kAnyGradeLevel))
        o.steps << PendingStep{Step::GradeLevels};
    if (classes.isEmpty())
        o.steps << PendingStep{Step::Classes};
    const bool catalogue = hasRows(con, kAnyFeeItemOfYear, {{"pnam", nam}});
    if (!catalogue)
        o.steps << PendingStep{Step::FeeCatalogue};
    if (thang.isEmpty())
        return o;

    // The classes in grade order, each with the sums of its students' balances.
    QHash<qint64, std::pair<int, int>> at; // class → (grade, row)
    for (const ClassOfYear& c : classes) {
        if (o.grades.isEmpty() || o.grades.last().gradeId != c.gradeId)
            o.grades << GradeGroup{c.gradeId, c.gradeName, {}, {}};
        at.insert(c.id, {int(o.grades.size()) - 1, int(o.grades.last().classes.size())});
        o.grades.last().classes << ClassRow{c, {}};
    }
    const QVector<StudentBalance> balances = loadBalances(con, nam, thang, 0);
    for (const StudentBalance& b : balances) {
        const auto it = at.constFind(b.classId);
        if (it == at.constEnd())
            continue; // the balances' scope is the year's classes: cannot happen
        o.grades[it->first].classes[it->second].figures.add(b);
    }
    qint64 firstUnpaidClass = 0;
    for (GradeGroup& g : o.grades) {
        for (const ClassRow& c : std::as_const(g.classes)) {
            g.figures.add(c.figures);
            if (!firstUnpaidClass && c.figures.notPaidOwing > 0)
                firstUnpaidClass = c.schoolClass.id;
        }
        o.school.add(g.figures);
    }

    const Params p = monthParams(nam, thang);
    const bool billed = con.scalar(QLatin1String(kBilledItems), p).toLongLong() > 0;
    if (o.school.students == 0)
        o.steps << PendingStep{Step::Students};
    if (!billed)
        o.steps << PendingStep{Step::FeeItems};
    if (o.school.students > 0 && collectionSheetOutOfDate(con, nam, thang, o.school.students))
        o.steps << PendingStep{Step::CollectionSheet};
    if (o.school.notPaidOwing > 0)
        o.steps << PendingStep{Step::Payments, o.school.notPaidOwing, firstUnpaidClass};
    return o;
}

} // namespace overview
