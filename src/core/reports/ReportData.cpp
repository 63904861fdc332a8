#include "ReportData.h"

#include <algorithm>

#include "core/Connection.h"
#include "core/SqlText.h"
#include "core/moneyrules/AmountDue.h"

#include <QHash>
#include <QSet>
#include <QStringList>

namespace {
constexpr char kFlagYes[] = "C";

constexpr char kBilledItems[] =
    "select d.ID, m.MA_KT, m.TEN_KT, m.VIET_TAT, m.SO_BUOI, m.MIEN_GIAM, d.SO_TIEN, d.SO_BUOI "
    "from DSKT d join DMKT m on m.ID = d.ID_DMKT "
    "where d.THANG = :pthang and m.NAM = :pnam and d.DANH_DAU = :C order by m.MA_KT, d.ID";

// Classes of the year, with their grade; the scope clause is appended.
constexpr char kClasses[] = "select l.ID, l.LOP, coalesce(k.ID, 0), k.KHOI from LOP_HOC l "
                            "left join KHOI_LOP k on k.ID = l.ID_KHOI_LOP where l.NAM = :pnam";
constexpr char kClassOrder[] = " order by k.STT nulls last, k.KHOI, l.LOP, l.ID";

// Student rows of the month in classes of the year; the scope clause is appended.
constexpr char kStudents[] = "select s.ID, s.ID_LOP, s.MSHS, s.HO_TEN from DSHS s "
                             "join LOP_HOC l on l.ID = s.ID_LOP where s.THANG = :pthang and l.NAM = :pnam";
constexpr char kStudentOrder[] = " order by s.MSHS, s.ID";

// The lines a student pays; the amount due is worked out from them, never read from PHAI_THU.
constexpr char kPaidLines[] =
    "select t.ID_DSHS, t.ID_DSKT, t.SO_TIEN, t.SO_BUOI, t.GIAM_TRU from DS_THU t "
    "join DSHS s on s.ID = t.ID_DSHS join LOP_HOC l on l.ID = s.ID_LOP "
    "where t.THANG = :pthang and s.THANG = :pthang and l.NAM = :pnam and t.DANH_DAU = :C";

constexpr char kLineCount[] = "select count(*) from DS_THU t join DSHS s on s.ID = t.ID_DSHS "
                              "join LOP_HOC l on l.ID = s.ID_LOP "
                              "where t.THANG = :pthang and s.THANG = :pthang and l.NAM = :pnam";

constexpr char kPayingPerItem[] =
    "select t.ID_DSKT, count(*) from DS_THU t join DSHS s on s.ID = t.ID_DSHS "
    "join LOP_HOC l on l.ID = s.ID_LOP where t.THANG = :pthang and "
    "s.THANG = :pthang and l.NAM = :pnam and t.DANH_DAU = :C group by t.ID_DSKT";

constexpr char kMonths[] = "select THANG from THANG where NAM = :pnam order by STT";
constexpr char kFirstMonthWithItems[] =
    "select first 1 t.THANG from THANG t where t.NAM = :pnam and exists (select 1 from DSKT d join DMKT m "
    "on m.ID = d.ID_DMKT where d.THANG = t.THANG and m.NAM = :pnam and d.DANH_DAU = :C) order by t.STT";
constexpr char kSchoolYearEnd[] = "select NAM2 from NAM_HOC where NAM = :pnam";
constexpr char kGrades[] = "select ID, KHOI from KHOI_LOP order by STT, KHOI";

Params periodParams(const ReportPeriod& period, const ReportScope& scope = {}) {
    return {{QStringLiteral("pthang"), period.thang},
            {QStringLiteral("pnam"), period.nam},
            {QStringLiteral("C"), QLatin1String(kFlagYes)},
            {QStringLiteral("pscope"), scope.id}};
}

qint64 toAmount(const QVariant& v) {
    return v.isNull() ? 0 : v.toLongLong();
}

QVector<BilledItem> loadBilledItems(Connection& con, const ReportPeriod& period) {
    QVector<BilledItem> items;
    for (const Row& r : con.query(sqlText(kBilledItems), periodParams(period)).rows) {
        BilledItem item;
        item.dsktId = r[0].toLongLong();
        item.code = r[1].toString();
        item.name = r[2].toString();
        item.shortName = r[3].toString();
        item.perSession = r[4].toString() == QLatin1String(kFlagYes);
        item.reduction = r[5].toString() == QLatin1String(kFlagYes);
        item.rate = toAmount(r[6]);
        if (item.perSession)
            item.sessions = r[7].isNull() ? 0 : r[7].toInt();
        items.append(item);
    }
    return items;
}

QVector<ClassInfo> loadClasses(Connection& con, int nam, const ReportScope& scope) {
    QVector<ClassInfo> classes;
    const QString sql = sqlText(kClasses) + scopeClause(scope) + sqlText(kClassOrder);
    for (const Row& r :
         con.query(sql, {{QStringLiteral("pnam"), nam}, {QStringLiteral("pscope"), scope.id}}).rows)
        classes.append({r[0].toLongLong(), r[1].toString(), r[2].toLongLong(), r[3].toString()});
    return classes;
}

bool hasLines(Connection& con, const ReportPeriod& period) {
    return con.scalar(sqlText(kLineCount), periodParams(period)).toLongLong() > 0;
}

// One paid line, its item's position among the billed items and its amount due by the sheet's rule.
struct PaidLine {
    qint64 studentId = 0;
    int item = -1;
    qint64 base = 0;
    qint64 deduction = 0;
    std::optional<qint64> sessions;
    qint64 due() const { return moneyrules::dueOf(base, deduction); }
    // What the deduction takes off: all of it, or the whole base when it is larger.
    qint64 deducted() const { return base - due(); }
};

QVector<PaidLine> loadPaidLines(Connection& con, const ReportPeriod& period, const ReportScope& scope,
                                const QVector<BilledItem>& items) {
    QHash<qint64, int> position;
    for (int i = 0; i < items.size(); ++i)
        position.insert(items[i].dsktId, i);
    QVector<PaidLine> lines;
    const QueryResult r = con.query(sqlText(kPaidLines) + scopeClause(scope), periodParams(period, scope));
    lines.reserve(r.rows.size());
    for (const Row& row : r.rows) {
        const auto it = position.constFind(row[1].toLongLong());
        if (it == position.constEnd())
            continue; // a line of an item no longer billed, until the sheet is prepared again
        const BilledItem& item = items[*it];
        PaidLine line;
        line.studentId = row[0].toLongLong();
        line.item = *it;
        line.deduction = toAmount(row[4]);
        line.base = moneyrules::amountDue(row[2], row[3], QVariant(), !item.perSession);
        if (item.perSession)
            line.sessions = toAmount(row[3]);
        lines.append(line);
    }
    return lines;
}
} // namespace

PaymentFigures& PaymentFigures::operator+=(const PaymentFigures& other) {
    broughtForward += other.broughtForward;
    givenBack += other.givenBack;
    toPay += other.toPay;
    paid += other.paid;
    owed += other.owed;
    return *this;
}

qint64 BilledItem::monthAmount() const {
    return moneyrules::lineCharge(rate, sessions.value_or(0), !perSession);
}

FeeItemListReport loadFeeItemList(Connection& con, const ReportPeriod& period) {
    FeeItemListReport report;
    report.period = period;
    const QVector<BilledItem> items = loadBilledItems(con, period);
    if (items.isEmpty()) {
        report.state = MonthState::NothingBilled;
        return report;
    }
    QHash<qint64, int> paying;
    for (const Row& r : con.query(sqlText(kPayingPerItem), periodParams(period)).rows)
        paying.insert(r[0].toLongLong(), r[1].toInt());
    for (const BilledItem& item : items) {
        report.rows.append({item, paying.value(item.dsktId)});
        report.totalMonthAmount += item.monthAmount();
    }
    return report;
}

ClassCollectionReport loadClassCollection(Connection& con, const ReportPeriod& period,
                                          const ReportScope& scope) {
    ClassCollectionReport report;
    report.period = period;
    report.scope = scope;
    report.items = loadBilledItems(con, period);
    const QVector<ClassInfo> classes = loadClasses(con, period.nam, scope);
    if (scope.kind == ScopeKind::Class && !classes.isEmpty())
        report.scopeName = classes.first().name;
    if (scope.kind == ScopeKind::Grade) {
        for (const NamedId& g : gradesOfYear(con))
            if (g.id == scope.id)
                report.scopeName = g.name;
    }
    if (report.items.isEmpty()) {
        report.state = MonthState::NothingBilled;
        return report;
    }
    if (!hasLines(con, period)) {
        report.state = MonthState::NotPrepared;
        return report;
    }
    const int n = int(report.items.size());
    report.itemTotals.fill(0, n);

    QHash<qint64, int> classIndex;
    for (const ClassInfo& c : classes) {
        classIndex.insert(c.id, int(report.classes.size()));
        ClassDueBlock block;
        block.schoolClass = c;
        block.itemTotals.fill(0, n);
        report.classes.append(block);
    }
    // Where each student row sits: its class block and its row in it.
    QHash<qint64, std::pair<int, int>> studentAt;
    const QString studentSql = sqlText(kStudents) + scopeClause(scope) + sqlText(kStudentOrder);
    for (const Row& r : con.query(studentSql, periodParams(period, scope)).rows) {
        const auto c = classIndex.constFind(r[1].toLongLong());
        if (c == classIndex.constEnd())
            continue;
        ClassDueBlock& block = report.classes[*c];
        studentAt.insert(r[0].toLongLong(), {*c, int(block.students.size())});
        StudentDueRow student;
        student.code = r[2].toString();
        student.name = r[3].toString();
        student.due.resize(n);
        student.rowId = r[0].toLongLong();
        block.students.append(student);
        ++report.studentCount;
    }
    for (const PaidLine& line : loadPaidLines(con, period, scope, report.items)) {
        const auto at = studentAt.constFind(line.studentId);
        if (at == studentAt.constEnd())
            continue;
        ClassDueBlock& block = report.classes[at->first];
        StudentDueRow& student = block.students[at->second];
        student.due[line.item] = student.due[line.item].value_or(0) + line.due();
        student.total += line.due();
        block.itemTotals[line.item] += line.due();
        block.total += line.due();
        report.itemTotals[line.item] += line.due();
        report.total += line.due();
    }
    return report;
}

FeeStatisticsReport loadFeeStatistics(Connection& con, const ReportPeriod& period) {
    FeeStatisticsReport report;
    report.period = period;
    const QVector<BilledItem> items = loadBilledItems(con, period);
    if (items.isEmpty()) {
        report.state = MonthState::NothingBilled;
        return report;
    }
    if (!hasLines(con, period)) {
        report.state = MonthState::NotPrepared;
        return report;
    }
    const int n = int(items.size());
    for (const BilledItem& item : items) {
        ItemStatistics s;
        s.item = item;
        if (item.perSession)
            s.sessions = 0;
        report.byItem.append(s);
    }

    const QVector<ClassInfo> classes = loadClasses(con, period.nam, {});
    QHash<qint64, int> classIndex;
    QVector<ClassStatistics> perClass;
    for (const ClassInfo& c : classes) {
        classIndex.insert(c.id, int(perClass.size()));
        ClassStatistics cs;
        cs.name = c.name;
        cs.itemDue.fill(0, n);
        perClass.append(cs);
    }
    QHash<qint64, int> classOfStudent;
    QHash<qint64, int> studentAt;
    for (const Row& r : con.query(sqlText(kStudents), periodParams(period)).rows) {
        const auto c = classIndex.constFind(r[1].toLongLong());
        if (c == classIndex.constEnd())
            continue;
        classOfStudent.insert(r[0].toLongLong(), *c);
        ++perClass[*c].students;
        studentAt.insert(r[0].toLongLong(), int(report.students.size()));
        report.students.append({r[0].toLongLong(), -1, QVector<qint64>(n, 0)});
    }
    QSet<qint64> paying, reduced;
    for (const PaidLine& line : loadPaidLines(con, period, {}, items)) {
        ItemStatistics& s = report.byItem[line.item];
        ++s.payingStudents;
        paying.insert(line.studentId);
        if (s.sessions)
            *s.sessions += line.sessions.value_or(0);
        s.base += line.base;
        s.deductions += line.deducted();
        if (line.deducted() > 0) {
            ++s.studentsWithDeduction;
            reduced.insert(line.studentId);
        }
        s.due += line.due();
        if (const auto st = studentAt.constFind(line.studentId); st != studentAt.constEnd())
            report.students[*st].due[line.item] += line.due();
        const auto c = classOfStudent.constFind(line.studentId);
        if (c == classOfStudent.constEnd())
            continue;
        ClassStatistics& cs = perClass[*c];
        cs.itemDue[line.item] += line.due();
        cs.base += line.base;
        cs.deductions += line.deducted();
        cs.due += line.due();
    }

    ItemStatistics& total = report.itemTotal;
    total.payingStudents = int(paying.size());
    total.studentsWithDeduction = int(reduced.size());
    for (const ItemStatistics& s : report.byItem) {
        total.base += s.base;
        total.deductions += s.deductions;
        total.due += s.due;
    }

    auto addInto = [](ClassStatistics& sum, const ClassStatistics& c) {
        sum.students += c.students;
        for (int i = 0; i < sum.itemDue.size(); ++i)
            sum.itemDue[i] += c.itemDue[i];
        sum.base += c.base;
        sum.deductions += c.deductions;
        sum.due += c.due;
    };
    ClassStatistics school;
    school.name = QStringLiteral("Toàn trường");
    school.kind = ClassStatistics::School;
    school.itemDue.fill(0, n);
    QHash<int, int> rowOfClass; // a class's place in perClass -> its row in byClass
    for (int i = 0; i < classes.size();) {
        const qint64 grade = classes[i].gradeId;
        const QString gradeName = classes[i].gradeName.isEmpty()
                                      ? QStringLiteral("lớp chưa xếp khối")
                                      : QStringLiteral("khối ") + classes[i].gradeName;
        ClassStatistics sub;
        sub.name = QStringLiteral("Cộng ") + gradeName;
        sub.kind = ClassStatistics::GradeSubtotal;
        sub.itemDue.fill(0, n);
        for (; i < classes.size() && classes[i].gradeId == grade; ++i) {
            rowOfClass.insert(i, int(report.byClass.size()));
            report.byClass.append(perClass[i]);
            addInto(sub, perClass[i]);
        }
        addInto(school, sub);
        report.byClass.append(sub);
    }
    report.byClass.append(school);
    for (StudentItemDue& st : report.students)
        st.classRow = rowOfClass.value(classOfStudent.value(st.rowId), -1);
    return report;
}

ReportPeriod reportPeriod(Connection& con, int nam, const QString& thang) {
    const QVariant nam2 = con.scalar(sqlText(kSchoolYearEnd), {{QStringLiteral("pnam"), nam}});
    return {nam, thang, nam2.isNull() ? 0 : nam2.toInt()};
}

QStringList monthsOfYear(Connection& con, int nam) {
    QStringList months;
    for (const Row& r : con.query(sqlText(kMonths), {{QStringLiteral("pnam"), nam}}).rows)
        months.append(r[0].toString());
    return months;
}

QString firstMonthWithData(Connection& con, int nam) {
    return con
        .scalar(sqlText(kFirstMonthWithItems),
                {{QStringLiteral("pnam"), nam}, {QStringLiteral("C"), QLatin1String(kFlagYes)}})
        .toString();
}

QVector<NamedId> gradesOfYear(Connection& con) {
    QVector<NamedId> grades;
    for (const Row& r : con.query(sqlText(kGrades)).rows)
        grades.append({r[0].toLongLong(), r[1].toString()});
    return grades;
}

QVector<ClassInfo> classesOfYear(Connection& con, int nam) {
    return loadClasses(con, nam, {});
}

QString scopeClause(const ReportScope& scope) {
    switch (scope.kind) {
    case ScopeKind::Class:
        return QStringLiteral(" and l.ID = :pscope");
    case ScopeKind::Grade:
        return QStringLiteral(" and l.ID_KHOI_LOP = :pscope");
    case ScopeKind::School:
        break;
    }
    return {};
}
