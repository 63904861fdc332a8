/*
 * Builds the month overview: loadMonthOverview checks the school year, its months, grade levels,
 * classes and fee catalogue, and returns early with one pending step when the year or its months
 * are missing. For a named month it groups the year's classes by grade and sums each student's
 * balance into class, grade and school Figures. It then adds steps for no students, nothing
 * billed, an out-of-date collection sheet and students owing without having paid. Balances come
 * from loadBalances with summed figures unless the caller passes them in.
 */
#include "MonthOverview.h"

#include "core/Connection.h"
#include "core/Flags.h"
#include "core/SqlText.h"

#include <QHash>
#include <QSet>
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

// What preparing the collection sheet works from: the month's student rows in classes of the year, the
// items billed in the month from the year's catalogue, and the month's lines.
constexpr char kStudentsOfMonth[] =
    "select s.ID from DSHS s join LOP_HOC l on l.ID = s.ID_LOP where s.THANG = :pthang and l.NAM = :pnam";
constexpr char kBilledAmounts[] = "select k.ID, coalesce(k.SO_TIEN, 0) from DSKT k join DMKT m on m.ID = "
                                  "k.ID_DMKT where k.THANG = :pthang and k.DANH_DAU = :C and m.NAM = :pnam";
constexpr char kLinesOfMonth[] = "select ID_DSHS, ID_DSKT, SO_TIEN from DS_THU where THANG = :pthang";

// Reads every row the statement returns, so the statements passed here use "first 1" to keep the
// read to one row.
bool hasRows(Connection& con, const char* sql, const Params& p = {}) {
    return !con.query(sqlText(sql), p).rows.isEmpty();
}

// latestMonthWithData passes an empty month, and its statement uses only :pnam and :C.
Params monthParams(int nam, const QString& thang) {
    return {{"pnam", nam}, {"pthang", thang}, {"C", QLatin1String(kYes)}};
}
} // namespace

namespace overview {

// The paying and notPaidOwing counts exclude each other. A student who paid anything counts as
// paying even while still owing. A student who paid nothing counts only if owed() > 0. For
// example, owed() = -50 with paid 0 counts as settled and as neither of the two.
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

// Counts are summed rather than worked out again from the summed amounts, so a grade's status
// still reflects each student rather than the net.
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
    // With no students, 0 == 0 gives Paid, which statusText() hides through collecting().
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
    // For example, paid 150000 of toPay 300000 gives 0.5, and an overpayment clamps to 1.
    return std::clamp(double(paid) / double(toPay()), 0.0, 1.0);
}

int Figures::percentCollected() const {
    const int percent = int(std::floor(shareCollected() * 100.0));
    // Caps the figure at 99 while anything is still owed, so floating rounding cannot show 100.
    // For example, paid 999 of 1000 gives floor(99.9) = 99.
    return paid < toPay() ? std::min(percent, 99) : percent;
}

bool MonthOverview::hasStep(Step s) const {
    return std::any_of(steps.begin(), steps.end(), [s](const PendingStep& p) { return p.step == s; });
}

QString latestMonthWithData(Connection& con, int nam) {
    const QueryResult r = con.query(sqlText(kMonthsWithData), monthParams(nam, {}));
    // The statement orders months by STT descending, so the first row is the latest month.
    return r.rows.isEmpty() ? QString() : r.rows.first().value(0).toString();
}

bool collectionSheetOutOfDate(Connection& con, int nam, const QString& thang) {
    // The month's lines are read once and checked here: a join per line costs the engine more than
    // sending the lines.
    const Params p = monthParams(nam, thang);
    QSet<qint64> students;
    for (const Row& r : con.query(sqlText(kStudentsOfMonth), p).rows)
        students.insert(r[0].toLongLong());
    QHash<qint64, qint64> billed; // DSKT.ID → the amount every line of it takes
    for (const Row& r : con.query(sqlText(kBilledAmounts), p).rows)
        billed.insert(r[0].toLongLong(), r[1].toLongLong());
    // A set, so a duplicated line counts once and cannot make up for a missing pair.
    QSet<std::pair<qint64, qint64>> pairs;
    for (const Row& r : con.query(sqlText(kLinesOfMonth), p).rows) {
        // A null student, or one not listed in a class of the year this month, makes the sheet out
        // of date.
        if (r[0].isNull() || !students.contains(r[0].toLongLong()))
            return true; // a student no longer listed
        if (r[1].isNull())
            continue; // a line naming no item is left alone by the sheet
        const auto item = billed.constFind(r[1].toLongLong());
        if (item == billed.constEnd())
            return true; // an item no longer billed
        if (r[2].isNull() || r[2].toLongLong() != *item)
            return true; // an amount that is not its item's
        pairs.insert({r[0].toLongLong(), r[1].toLongLong()});
    }
    // Each pair kept is a listed student with a billed item, so the count cannot exceed the
    // product. For example, 30 students × 4 items = 120 pairs, and 119 found means a line is
    // missing.
    return qint64(pairs.size()) < qint64(students.size()) * qint64(billed.size());
}

MonthOverview loadMonthOverview(Connection& con, int nam, const QString& thang) {
    // Balances are read only for a month of the year; otherwise an empty vector is passed and no
    // class gets figures.
    const bool monthOfYear = nam && !thang.isEmpty() && monthsOfSchoolYear(con, nam).contains(thang);
    return loadMonthOverview(con, nam, thang,
                             monthOfYear
                                 ? loadBalances(con, nam, thang, 0, BalanceItems::Left, MonthFigures::Summed)
                                 : QVector<StudentBalance>());
}

MonthOverview loadMonthOverview(Connection& con, int nam, const QString& thang,
                                const QVector<StudentBalance>& balances) {
    MonthOverview o;
    o.nam = nam;
    o.thang = thang;
    if (nam == 0 || con.scalar(sqlText(kSchoolYearExists), {{"pnam", nam}}).toLongLong() == 0) {
        o.steps << PendingStep{hasRows(con, kAnySchoolYear) ? Step::ChooseSchoolYear : Step::SchoolYear};
        return o;
    }
    o.months = monthsOfSchoolYear(con, nam);
    if (o.months.isEmpty()) {
        o.steps << PendingStep{Step::Months};
        return o;
    }
    // These three checks add steps without returning, so several can be pending at once.
    const QVector<ClassOfYear> classes = classesOfSchoolYear(con, nam);
    if (!hasRows(con, kAnyGradeLevel))
        o.steps << PendingStep{Step::GradeLevels};
    if (classes.isEmpty())
        o.steps << PendingStep{Step::Classes};
    const bool catalogue = hasRows(con, kAnyFeeItemOfYear, {{"pnam", nam}});
    if (!catalogue)
        o.steps << PendingStep{Step::FeeCatalogue};
    // With no month, only the year-level steps are reported.
    if (thang.isEmpty())
        return o;

    // The classes in grade order, each with the sums of its students' balances.
    QHash<qint64, std::pair<int, int>> at; // class → (grade, row)
    // Relies on classesOfSchoolYear ordering classes by grade, grade-less last with gradeId 0: a
    // new group starts whenever gradeId changes. The at map records each class's group and row
    // index for the balances loop.
    for (const ClassOfYear& c : classes) {
        if (o.grades.isEmpty() || o.grades.last().gradeId != c.gradeId)
            o.grades << GradeGroup{c.gradeId, c.gradeName, {}, {}};
        at.insert(c.id, {int(o.grades.size()) - 1, int(o.grades.last().classes.size())});
        o.grades.last().classes << ClassRow{c, {}};
    }
    for (const StudentBalance& b : balances) {
        const auto it = at.constFind(b.classId);
        if (it == at.constEnd())
            continue; // the balances' scope is the year's classes: cannot happen
        o.grades[it->first].classes[it->second].figures.add(b);
    }
    // Stays 0 until the first class, in grade order, with a student who paid nothing and owes. The
    // Payments step carries it.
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
    const bool billed = con.scalar(sqlText(kBilledItems), p).toLongLong() > 0;
    if (o.school.students == 0)
        o.steps << PendingStep{Step::Students};
    if (!billed)
        o.steps << PendingStep{Step::FeeItems};
    // Skipped when no student is listed, since the Students step already stands for that.
    if (o.school.students > 0 && collectionSheetOutOfDate(con, nam, thang))
        o.steps << PendingStep{Step::CollectionSheet};
    if (o.school.notPaidOwing > 0)
        o.steps << PendingStep{Step::Payments, o.school.notPaidOwing, firstUnpaidClass};
    return o;
}

} // namespace overview
