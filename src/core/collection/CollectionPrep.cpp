#include "CollectionPrep.h"

#include "core/Calendar.h"
#include "core/Collisions.h"
#include "core/DbError.h"
#include "core/SqlText.h"
#include "core/collection/CollectionSheet.h"
#include "core/moneyrules/AmountDue.h"
#include "core/moneyrules/Reduction.h"

#include <QHash>
#include <QPair>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <span>

namespace {

// A student row in a class of the school year, and billed items of the month.
constexpr char kInClassOfYear[] = "s.ID_LOP in (select l.ID from LOP_HOC l where l.NAM = :pnam)";
constexpr char kBilledItems[] =
    "k.DANH_DAU = :C and k.THANG = :pthang and k.ID_DMKT in (select m.ID from DMKT m where m.NAM = :pnam)";

// Appended to THANG where the item's or the student's own index is the better path: the engine would
// otherwise intersect it with the month index, reading the whole month for every item.
constexpr char kNoIndex[] = "|| ''";

// New lines are written by PSQL loops over the month's students in classes of the year, numbered in
// (student row, item) order from the block's first identifier. The billed items' values, as the program read
// them and found them still to be in the writing transaction, are written into the block: each line is one
// insert, with the deduction worked out from the student's percent only for an item with reductions, by the
// SQL form of the money rules; values too large for that to be exact in 64 bits are left empty here and
// worked out by the sessions and deductions step.
// %1 month, %2 school year, %3 the inserts of one student, %4 what the student did not take the month before.
constexpr char kCreateLinesBlock[] = R"(execute block returns (N bigint) as
declare SID bigint; declare CODE varchar(20) character set UTF8; declare M double precision;
declare P bigint; declare Q bigint; declare R bigint; declare GIAM bigint;
declare NOT_TAKEN varchar(32000) character set ASCII; declare DM bigint;
begin
  N = 0;
  for select s.ID, s.MSHS, coalesce(s.MIEN_GIAM, 0)
      from DSHS s join LOP_HOC l on l.ID = s.ID_LOP and l.NAM = %2
      where s.THANG = '%1' order by s.ID
      into :SID, :CODE, :M
  do begin
%4%3  end
  suspend;
end)";

// A new line takes the flag the student (by code) had on the same catalogue item the month before: the
// catalogue items the student did not take then, as ",id,id,", from the lines of that month (%1).
constexpr char kNotTakenBefore[] = R"(    NOT_TAKEN = ',';
    if (trim(coalesce(CODE, '')) <> '') then
      for select k.ID_DMKT from DS_THU p join DSKT k on k.ID = p.ID_DSKT
          where p.THANG = '%1' and p.MSHS = :CODE and p.DANH_DAU = 'K' into :DM
      do NOT_TAKEN = NOT_TAKEN || DM || ',';
)";
// The same, read by the program for its copy of the new lines: code and catalogue item.
constexpr char kNotTakenInMonth[] =
    "select p.MSHS, k.ID_DMKT from DS_THU p join DSKT k on k.ID = p.ID_DSKT where p.THANG = :pthang and "
    "p.DANH_DAU = :K";

// Each insert of a block, and each look for an existing line, names a table, and a statement may name at
// most 256: a month with more billed items is written by several blocks, this many items each.
constexpr int kItemsPerBlock = 100;

// The month's items whose catalogue entry belongs to the school year.
constexpr char kItemsOfMonth[] =
    "select k.ID, k.SO_TIEN, k.SO_BUOI, m.SO_BUOI, m.MIEN_GIAM, k.DANH_DAU, k.ID_DMKT from DSKT k "
    "join DMKT m on m.ID = k.ID_DMKT where k.THANG = :pthang and m.NAM = :pnam";

// The deduction of a student's percent M: %1 the line's charge, %2 the percent rounded from M, %3 the
// hundredth of the product Q, %4 that hundredth rounded.
constexpr char kDeductionOfPercent[] = R"(    if (M between -0.5 and 0.5) then
      GIAM = 0;
    else if (abs(M) < 1000) then begin
      P = %2;
      Q = P * (%1);
      R = %3;
      GIAM = %4;
    end else
      GIAM = null;
)";

// %1 first identifier, %2 item, %3 month, %4 amount, %5 sessions, %6 deduction, %7 amount due, %8 flag.
constexpr char kInsertLine[] =
    R"(    insert into DS_THU
      (ID, ID_DSHS, ID_DSKT, THANG, SO_TIEN, SO_BUOI, DANH_DAU, MSHS, GIAM_TRU, PHAI_THU)
      values (%1 + :N, :SID, %2, '%3', %4, %5, %8, :CODE, %6, %7);
    N = N + 1;
)";

// Wraps an item's insert when the month has lines already: %1 item, %2 month, %3 the insert.
constexpr char kUnlessLineExists[] =
    R"(    if (not exists (select 1 from DS_THU t where t.ID_DSHS = :SID and t.ID_DSKT = %1
                    and t.THANG || '' = '%2')) then begin
%3    end
)";

// The limits the block above works within, for the copy of what it wrote.
constexpr double kBlockPercentLimit = 1000;
constexpr qint64 kBlockAmountLimit = Q_INT64_C(100000000000);
constexpr qint64 kBlockSessionsLimit = 10000;

const QLatin1String kYesFlag(::kYes), kNoFlag(::kNo);

qint64 orZero(const QVariant& v) {
    return v.isNull() ? 0 : v.toLongLong();
}

bool sameValue(const QVariant& a, const QVariant& b) {
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    return a.toLongLong() == b.toLongLong();
}

bool noReduction(const QVariant& mienGiam) {
    const double m = mienGiam.isNull() ? 0.0 : mienGiam.toDouble();
    return m >= -0.5 && m <= 0.5;
}

QString quoted(const QString& text) {
    QString s = text;
    s.replace(QLatin1Char('\''), QLatin1String("''"));
    return s;
}

} // namespace

// One line of the month as the steps see it.
struct PrepLine {
    qint64 id = 0;
    QVariant student, item, mshs, soTien, soBuoi, danhDau, giamTru, phaiThu;
    QVariant deductionTyped; // GIAM_TRU_NHAP: "C" when the user typed the deduction
};

// An item of the month whose catalogue entry belongs to the school year.
struct PrepItem {
    qint64 id = 0;
    QVariant soTien, soBuoi;
    QString perSession, reduction; // the catalogue's SO_BUOI and MIEN_GIAM flags
    bool billed = false;
    qint64 catalogue = 0; // ID_DMKT
};

struct PrepStudent {
    qint64 id = 0;
    QVariant mshs, mienGiam;
};

struct CollectionPrep::Month {
    QVector<Row>
        monthStudents; // every student row of the month in code order: ID, MSHS, MIEN_GIAM, HO_TEN, ID_LOP
    QVector<PrepStudent> students; // of the month in classes of the year, by identifier
    QHash<qint64, PrepStudent> studentById;
    QVector<PrepLine> lines; // the month's lines
    QHash<qint64, PrepItem> items;
    QVector<qint64> billed; // by identifier
};

namespace {

// Two values of a line as a step leaves them; only lines whose values change are written.
struct LineChange {
    int line;
    QVariant first, second;
};

// Writes two columns of the changed lines, each by its identifier, in one transaction; the copy follows.
void writeLineChanges(Connection& con, QVector<PrepLine>& lines, const QVector<LineChange>& changes,
                      const char* firstColumn, QVariant PrepLine::*first, const char* secondColumn,
                      QVariant PrepLine::*second) {
    if (changes.isEmpty())
        return;
    Transaction tr(con, kWritesBalanceSources);
    {
        PreparedStatement upd(con, QStringLiteral("update DS_THU set %1 = :A, %2 = :B where ID = :pID")
                                       .arg(QLatin1String(firstColumn), QLatin1String(secondColumn)));
        for (const LineChange& c : changes) {
            upd.setParam(QStringLiteral("A"), c.first);
            upd.setParam(QStringLiteral("B"), c.second);
            upd.setParam(QStringLiteral("pID"), lines[c.line].id);
            upd.execute();
        }
    }
    tr.commit();
    for (const LineChange& c : changes) {
        lines[c.line].*first = c.first;
        lines[c.line].*second = c.second;
    }
}

// The block writing, from the first identifier on, the lines of the month's students that lack those of
// the given billed items (in identifier order).
// notTakenBefore: the month before when some student did not take an item then, else empty.
QString createLinesBlock(qint64 first, const QString& thang, int nam, std::span<const PrepItem* const> billed,
                         bool monthHasLines, const QString& notTakenBefore) {
    const QString month = quoted(thang), firstId = QString::number(first), none = QStringLiteral("null");
    const QString percent = moneyrules::reductionPercentSql(QStringLiteral("M")),
                  hundredth = moneyrules::hundredthSql(QStringLiteral("Q")),
                  rounded = moneyrules::roundedHundredthSql(QStringLiteral("Q"), QStringLiteral("R"));
    QString inserts;
    for (const PrepItem* k : billed) {
        const qint64 tien = orZero(k->soTien), standard = orZero(k->soBuoi);
        const bool flat = k->perSession == kNoFlag, bySessions = k->perSession == kYesFlag;
        const bool computed = k->reduction == kYesFlag && (bySessions || flat);
        const bool inLimits =
            std::abs(tien) <= kBlockAmountLimit && std::abs(standard) <= kBlockSessionsLimit;
        const QString id = QString::number(k->id);
        QString code, deduction = none, due = none;
        if (computed && inLimits) {
            code = sqlText(kDeductionOfPercent)
                       .arg(QString::number(moneyrules::lineCharge(tien, standard, flat)), percent, hundredth,
                            rounded);
            deduction = QStringLiteral(":GIAM");
            due = QStringLiteral("iif(:GIAM is null, null, %1)")
                      .arg(moneyrules::amountDueSql(QString::number(tien), QString::number(standard),
                                                    deduction, flat));
        } else if (computed) {
            deduction = QStringLiteral("iif(:M between -0.5 and 0.5, 0, null)");
        } else if (inLimits) {
            due = QString::number(moneyrules::amountDue(tien, standard, QVariant(), flat));
        }
        const QString flag =
            notTakenBefore.isEmpty()
                ? QStringLiteral("'C'")
                : QStringLiteral("iif(position(',%1,' in :NOT_TAKEN) > 0, 'K', 'C')").arg(k->catalogue);
        code += sqlText(kInsertLine)
                    .arg(firstId, id, month, QString::number(tien), flat ? none : QString::number(standard),
                         deduction, due, flag);
        inserts += monthHasLines ? sqlText(kUnlessLineExists).arg(id, month, code) : code;
    }
    const QString lookup =
        notTakenBefore.isEmpty() ? QString() : sqlText(kNotTakenBefore).arg(quoted(notTakenBefore));
    return sqlText(kCreateLinesBlock).arg(month, QString::number(nam), inserts, lookup);
}

} // namespace

CollectionPrep::CollectionPrep(Connection& con, int nam, const QString& thang)
    : m_con(con), m_nam(nam), m_thang(thang) {}

CollectionPrep::~CollectionPrep() = default;

Params CollectionPrep::params() const {
    return {{"pthang", m_thang}, {"pnam", m_nam}, {"C", kYesFlag}, {"K", kNoFlag}};
}

CollectionPrep::Month& CollectionPrep::month() {
    if (m_month)
        return *m_month;
    auto m = std::make_unique<Month>();
    const Params p = params();
    // Every student row of the month, in the pivot's order, read once: those in classes of the year get
    // lines.
    m->monthStudents =
        m_con
            .query(QStringLiteral("select s.ID, s.MSHS, s.MIEN_GIAM, s.HO_TEN, s.ID_LOP, iif(%1, 1, "
                                  "0) from DSHS s where s.THANG = :pthang order by s.MSHS")
                       .arg(sqlText(kInClassOfYear)),
                   p)
            .rows;
    for (Row& r : m->monthStudents) {
        if (r[5].toInt() == 1) {
            PrepStudent s{r[0].toLongLong(), r[1], r[2]};
            m->students << s;
            m->studentById.insert(s.id, s);
        }
        r.resize(5);
    }
    std::sort(m->students.begin(), m->students.end(),
              [](const PrepStudent& a, const PrepStudent& b) { return a.id < b.id; });
    for (const Row& r : m_con.query(sqlText(kItemsOfMonth), p).rows) {
        PrepItem k{
            r[0].toLongLong(), r[1], r[2], r[3].toString(), r[4].toString(), r[5].toString() == kYesFlag,
            r[6].toLongLong()};
        m->items.insert(k.id, k);
        if (k.billed)
            m->billed << k.id;
    }
    std::sort(m->billed.begin(), m->billed.end());
    QueryResult lines = m_con.query(
        QStringLiteral("select ID, ID_DSHS, ID_DSKT, MSHS, SO_TIEN, SO_BUOI, DANH_DAU, GIAM_TRU, PHAI_THU, "
                       "GIAM_TRU_NHAP from DS_THU where THANG = :pthang"),
        p);
    m->lines.reserve(lines.rows.size());
    for (Row& r : lines.rows)
        m->lines.push_back({r[0].toLongLong(), std::move(r[1]), std::move(r[2]), std::move(r[3]),
                            std::move(r[4]), std::move(r[5]), std::move(r[6]), std::move(r[7]),
                            std::move(r[8]), std::move(r[9])});
    m_month = std::move(m);
    return *m_month;
}

void CollectionPrep::removeLinesOfUnlistedStudents() {
    Transaction tr(m_con, kWritesBalanceSources);
    m_month.reset(); // the month as this step's transaction sees it
    Month& m = month();
    QVector<qint64> unlisted;
    bool noStudent = false;
    QSet<qint64> seen;
    for (const PrepLine& l : std::as_const(m.lines)) {
        if (l.student.isNull()) {
            noStudent = true; // a line that names no student row belongs to no student of the month either
            continue;
        }
        const qint64 s = l.student.toLongLong();
        if (!m.studentById.contains(s) && !seen.contains(s)) {
            seen.insert(s);
            unlisted << s;
        }
    }
    if (noStudent)
        m_con.execute(QStringLiteral("delete from DS_THU where ID_DSHS is null and THANG = :pthang"),
                      params());
    if (!unlisted.isEmpty()) {
        PreparedStatement del(m_con,
                              QStringLiteral("delete from DS_THU where ID_DSHS = :pID and THANG %1 = :pthang")
                                  .arg(sqlText(kNoIndex)));
        del.params() = params();
        for (qint64 s : std::as_const(unlisted)) {
            del.setParam(QStringLiteral("pID"), s);
            del.execute();
        }
    }
    tr.commit();
    if (noStudent || !unlisted.isEmpty())
        m.lines.removeIf([&m](const PrepLine& l) {
            return l.student.isNull() || !m.studentById.contains(l.student.toLongLong());
        });
}

bool CollectionPrep::createMissingLines() {
    // Another workstation preparing the same month may write the same lines first: this step then collides
    // with them (one line per student row and item) or makes fewer than it planned, and runs again on the
    // month read afresh.
    for (int attempt = 1;; ++attempt) {
        try {
            if (const std::optional<bool> done = createMissingLinesOnce(attempt == collisions::kAttempts))
                return *done;
        } catch (const DbError& e) {
            if (!collisions::isCollision(e) || attempt >= collisions::kAttempts)
                throw;
        }
        m_month.reset();
    }
}

bool CollectionPrep::billedItemsAsRead() {
    const Month& m = *m_month;
    qsizetype billed = 0;
    for (const Row& r : m_con.query(sqlText(kItemsOfMonth), params()).rows) {
        if (r[5].toString() != kYesFlag)
            continue;
        ++billed;
        const auto k = m.items.constFind(r[0].toLongLong());
        if (k == m.items.constEnd() || !k->billed || !sameValue(r[1], k->soTien) ||
            !sameValue(r[2], k->soBuoi) || r[3].toString() != k->perSession ||
            r[4].toString() != k->reduction)
            return false;
    }
    return billed == m.billed.size();
}

std::optional<bool> CollectionPrep::createMissingLinesOnce(bool lastTry) {
    Month& m = month();
    // Which student rows and which (student, item) pairs have a line already.
    QSet<qint64> withLine;
    QSet<QPair<qint64, qint64>> exactPairs;
    withLine.reserve(m.students.size());
    exactPairs.reserve(m.lines.size());
    for (const PrepLine& l : std::as_const(m.lines)) {
        if (l.student.isNull())
            continue;
        const qint64 s = l.student.toLongLong();
        withLine.insert(s);
        if (!l.item.isNull())
            exactPairs.insert({s, l.item.toLongLong()});
    }
    bool someoneWithoutLine = false;
    QVector<QPair<const PrepStudent*, const PrepItem*>> missing;
    for (const PrepStudent& s : std::as_const(m.students)) {
        someoneWithoutLine = someoneWithoutLine || !withLine.contains(s.id);
        for (qint64 k : std::as_const(m.billed))
            if (!exactPairs.contains({s.id, k}))
                missing.push_back({&s, &m.items[k]});
    }
    if (missing.isEmpty())
        return someoneWithoutLine && m.billed.isEmpty();

    Transaction tr(m_con, kWritesBalanceSources);
    // The lines are written with the items' values of the copy: they must still be the items' values.
    if (!billedItemsAsRead()) {
        if (!lastTry)
            return std::nullopt;
        throw DbError(
            QStringLiteral("Các khoản thu của tháng vừa được sửa trên máy khác; hãy mở lại bảng thu."));
    }
    QVector<const PrepItem*> billed;
    for (qint64 k : std::as_const(m.billed))
        billed << &m.items[k];
    if (billed.size() > kItemsPerBlock) {
        // Numbered block after block.
        QHash<qint64, qsizetype> blockOf;
        for (qsizetype i = 0; i < billed.size(); ++i)
            blockOf.insert(billed[i]->id, i / kItemsPerBlock);
        std::stable_sort(missing.begin(), missing.end(), [&blockOf](const auto& a, const auto& b) {
            return blockOf.value(a.second->id) < blockOf.value(b.second->id);
        });
    }
    // What each student (by code) did not take the month before, on the catalogue items of this one.
    const QString before = previousMonth(m_thang);
    QSet<QPair<QString, qint64>> notTaken;
    Params earlier = params();
    earlier.set(QStringLiteral("pthang"), before);
    for (const Row& r : m_con.query(sqlText(kNotTakenInMonth), earlier).rows)
        if (!r[0].isNull() && !studentCodeKey(r[0]).trimmed().isEmpty())
            notTaken.insert({studentCodeKey(r[0]), r[1].toLongLong()});
    const qint64 base = m_con.drawIds(missing.size());
    // A month read without lines needs no look for each new one: lines another workstation writes
    // meanwhile collide on the key of one line per student row and item, and the step runs again.
    qint64 inserted = 0;
    for (qsizetype from = 0; from < billed.size(); from += kItemsPerBlock) {
        const std::span<const PrepItem* const> these =
            std::span(billed).subspan(from, qMin<qsizetype>(kItemsPerBlock, billed.size() - from));
        PreparedStatement block(m_con,
                                createLinesBlock(base + inserted, m_thang, m_nam, these, !m.lines.isEmpty(),
                                                 notTaken.isEmpty() ? QString() : before),
                                true);
        const QueryResult made = block.execute();
        block.free();
        inserted += made.rows.isEmpty() ? 0 : made.rows[0].value(0).toLongLong();
        if (inserted > missing.size())
            break;
    }
    if (inserted != missing.size() && !lastTry)
        return std::nullopt; // rolled back: the month's students or lines differ from its copy
    if (inserted != missing.size())
        throw DbError(QStringLiteral("Số dòng thu tạo ra (%1) khác số dòng còn thiếu (%2).")
                          .arg(inserted)
                          .arg(missing.size()));
    tr.commit();

    // The new lines as the block wrote them.
    m.lines.reserve(m.lines.size() + missing.size());
    for (qsizetype i = 0; i < missing.size(); ++i) {
        const PrepStudent& s = *missing[i].first;
        const PrepItem& k = *missing[i].second;
        PrepLine l;
        l.id = base + i;
        l.student = s.id;
        l.item = k.id;
        l.mshs = s.mshs;
        const qint64 tien = orZero(k.soTien), standard = orZero(k.soBuoi);
        l.soTien = tien;
        if (k.perSession != kNoFlag)
            l.soBuoi = standard;
        const bool tookNot = !notTaken.isEmpty() && !s.mshs.isNull() &&
                             notTaken.contains({studentCodeKey(s.mshs), k.catalogue});
        l.danhDau = QString(tookNot ? kNoFlag : kYesFlag);
        const bool computed =
            k.reduction == kYesFlag && (k.perSession == kYesFlag || k.perSession == kNoFlag);
        const double pct = s.mienGiam.isNull() ? 0.0 : s.mienGiam.toDouble();
        const bool inLimits =
            std::abs(tien) <= kBlockAmountLimit && std::abs(standard) <= kBlockSessionsLimit;
        bool pending = false;
        if (computed) {
            if (noReduction(s.mienGiam))
                l.giamTru = qint64(0);
            else if (std::fabs(pct) < kBlockPercentLimit && inLimits)
                l.giamTru = moneyrules::computeDeduction(moneyrules::reductionPercent(s.mienGiam), l.soTien,
                                                         l.soBuoi, k.perSession);
            else
                pending = true;
        }
        if (!pending && inLimits)
            l.phaiThu = moneyrules::amountDue(l.soTien, l.soBuoi, l.giamTru, k.perSession == kNoFlag);
        m.lines.push_back(std::move(l));
    }
    return false;
}

void CollectionPrep::removeLinesOfUnbilledItems() {
    Month& m = month();
    // Lines of an item go as a whole, in whatever month they are; an empty item matches nothing.
    QVector<qint64> unbilled;
    QSet<qint64> seen;
    for (const PrepLine& l : std::as_const(m.lines)) {
        if (l.item.isNull())
            continue;
        const qint64 k = l.item.toLongLong();
        const auto it = m.items.constFind(k);
        if ((it == m.items.constEnd() || !it->billed) && !seen.contains(k)) {
            seen.insert(k);
            unbilled << k;
        }
    }
    if (unbilled.isEmpty())
        return;
    Transaction tr(m_con, kWritesBalanceSources);
    {
        PreparedStatement del(m_con, QStringLiteral("delete from DS_THU where ID_DSKT = :pID"));
        for (qint64 k : std::as_const(unbilled)) {
            del.setParam(QStringLiteral("pID"), k);
            del.execute();
        }
    }
    tr.commit();
    m.lines.removeIf(
        [&seen](const PrepLine& l) { return !l.item.isNull() && seen.contains(l.item.toLongLong()); });
}

void CollectionPrep::alignSessionsAndDeductions() {
    Month& m = month();
    // What each line's sessions and deduction become.
    QVector<LineChange> changes;
    for (int i = 0; i < m.lines.size(); ++i) {
        const PrepLine& l = m.lines[i];
        if (l.item.isNull())
            continue;
        const auto it = m.items.constFind(l.item.toLongLong());
        if (it == m.items.constEnd())
            continue;
        const PrepItem& k = *it;
        QVariant soBuoi = l.soBuoi, giamTru = l.giamTru;
        // Flat items lose their sessions, items without reduction their deductions.
        if (k.perSession == kNoFlag)
            soBuoi = QVariant();
        if (k.reduction == kNoFlag)
            giamTru = QVariant();
        // Per-session items: empty or zero sessions take the month's standard sessions.
        if (k.perSession == kYesFlag && orZero(soBuoi) == 0)
            soBuoi = orZero(k.soBuoi);
        // Items with reduction: a deduction the user typed stays; any other is the student's deduction
        // worked out again, on the item's amount of the month (which the line takes in copyAmounts()) and
        // the line's sessions. An item that is neither per session nor flat has no rule: only its empty or
        // zero deductions are set, and to nothing.
        const bool computed = k.perSession == kYesFlag || k.perSession == kNoFlag;
        const bool typed = !giamTru.isNull() && l.deductionTyped.toString() == kYesFlag;
        if (k.reduction == kYesFlag && (computed ? !typed : orZero(giamTru) == 0)) {
            const auto st = m.studentById.constFind(l.student.toLongLong());
            if (st != m.studentById.constEnd()) {
                if (computed && noReduction(st->mienGiam))
                    giamTru = qint64(0);
                else
                    giamTru = moneyrules::computeDeduction(moneyrules::reductionPercent(st->mienGiam),
                                                           k.billed ? QVariant(orZero(k.soTien)) : l.soTien,
                                                           soBuoi, k.perSession);
            }
        }
        if (!sameValue(soBuoi, l.soBuoi) || !sameValue(giamTru, l.giamTru))
            changes.push_back({i, soBuoi, giamTru});
    }
    writeLineChanges(m_con, m.lines, changes, "SO_BUOI", &PrepLine::soBuoi, "GIAM_TRU", &PrepLine::giamTru);
}

void CollectionPrep::copyAmounts() {
    Month& m = month();
    QVector<LineChange> changes;
    for (int i = 0; i < m.lines.size(); ++i) {
        const PrepLine& l = m.lines[i];
        if (l.item.isNull())
            continue;
        const auto it = m.items.constFind(l.item.toLongLong());
        if (it == m.items.constEnd() || !it->billed)
            continue;
        const QVariant soTien = orZero(it->soTien);
        QVariant phaiThu = l.phaiThu;
        if (!l.danhDau.isNull() && l.danhDau.toString() == kYesFlag)
            phaiThu = moneyrules::amountDueOrEmpty(soTien, l.soBuoi, l.giamTru, it->perSession == kNoFlag);
        if (!sameValue(soTien, l.soTien) || !sameValue(phaiThu, l.phaiThu))
            changes.push_back({i, soTien, phaiThu});
    }
    writeLineChanges(m_con, m.lines, changes, "SO_TIEN", &PrepLine::soTien, "PHAI_THU", &PrepLine::phaiThu);
}

QVector<PivotItem> CollectionPrep::loadPivotItems() {
    const QueryResult r = m_con.query(
        QStringLiteral(
            "select a.VIET_TAT, b.ID from DMKT a, DSKT b where b.THANG = :pthang and b.NAM = :pnam "
            "and a.ID = b.ID_DMKT and b.DANH_DAU = :C order by a.MA_KT, b.ID"),
        params());
    m_items.clear();
    int k = 0;
    for (const Row& row : r.rows) {
        PivotItem item;
        item.k = ++k;
        item.dsktId = row[1].toLongLong();
        item.vietTat = row[0].toString();
        m_items << item;
    }
    m_itemsLoaded = true;
    return m_items;
}

CollectionPivot CollectionPrep::buildPivot() {
    if (!m_itemsLoaded)
        loadPivotItems();
    Month& m = month();
    const int n = m_items.size();
    QHash<qint64, int> itemIndex;
    for (int i = 0; i < n; ++i)
        itemIndex.insert(m_items[i].dsktId, i);

    // Every student row of the month, by code; a code carried twice gets no row.
    enum { Code = 1, Name = 3, Class = 4 };
    const QVector<Row>& students = m.monthStudents;
    QHash<QString, QVector<QVariant>> classesOfCode;
    classesOfCode.reserve(students.size());
    bool twice = false;
    for (const Row& s : students)
        if (!s[Code].isNull()) {
            QVector<QVariant>& classes = classesOfCode[studentCodeKey(s[Code])];
            classes << s[Class];
            twice = twice || classes.size() > 1;
        }
    QHash<qint64, QString> className;
    if (twice)
        for (const Row& r : m_con.query(QStringLiteral("select ID, LOP from LOP_HOC")).rows)
            className.insert(r[0].toLongLong(), r[1].toString());
    m_duplicates.clear();
    const CollectionPivot::Cell empty{0, QVariant(QString()), QVariant(QString())};
    QVector<CollectionPivot::Student> rows;
    rows.reserve(students.size());
    QHash<QString, int> rowOfCode;
    rowOfCode.reserve(students.size());
    for (const Row& s : students) {
        if (!s[Code].isNull()) {
            const QString key = studentCodeKey(s[Code]);
            const QVector<QVariant>& classes = classesOfCode[key];
            if (classes.size() > 1) {
                if (m_duplicates.isEmpty() || m_duplicates.last().code != key) {
                    QStringList distinct;
                    for (const QVariant& c : classes) {
                        const QString name = c.isNull() ? QString() : className.value(c.toLongLong());
                        if (!distinct.contains(name))
                            distinct << name;
                    }
                    m_duplicates.push_back({key, distinct});
                }
                continue;
            }
            rowOfCode.insert(key, int(rows.size()));
        }
        rows.push_back({s[Code], s[Name], s[Class], QVector<CollectionPivot::Cell>(n, empty)});
    }

    // The lines are found by the student's code, not by the student row: the first line of a code and item,
    // by identifier, gives the cell.
    if (n > 0 && !rowOfCode.isEmpty()) {
        QVector<const PrepLine*> ordered;
        ordered.reserve(m.lines.size());
        for (const PrepLine& l : std::as_const(m.lines))
            if (!l.mshs.isNull() && !l.item.isNull())
                ordered << &l;
        const auto byId = [](const PrepLine* a, const PrepLine* b) { return a->id < b->id; };
        if (!std::is_sorted(ordered.begin(), ordered.end(), byId))
            std::sort(ordered.begin(), ordered.end(), byId);
        QVector<bool> set(rows.size() * n, false);
        for (const PrepLine* l : std::as_const(ordered)) {
            const auto item = itemIndex.constFind(l->item.toLongLong());
            if (item == itemIndex.constEnd())
                continue;
            const auto row = rowOfCode.constFind(studentCodeKey(l->mshs));
            if (row == rowOfCode.constEnd())
                continue;
            const qsizetype at = qsizetype(*row) * n + *item;
            if (set[at])
                continue;
            set[at] = true;
            rows[*row].cells[*item] = {l->id, l->danhDau, l->danhDau};
        }
    }
    return CollectionPivot(m_items, std::move(rows));
}

CollectionPivot CollectionPrep::runAll(bool* noBilledItems) {
    removeLinesOfUnlistedStudents();
    const bool none = createMissingLines();
    if (noBilledItems)
        *noBilledItems = none;
    removeLinesOfUnbilledItems();
    alignSessionsAndDeductions();
    copyAmounts();
    loadPivotItems();
    return buildPivot();
}
