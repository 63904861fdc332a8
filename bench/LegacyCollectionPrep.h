// The preparation of the collection sheet as it was before the month's lines were read once and new lines
// numbered in a PSQL loop: kept for the benchmark only, to time it against the program's and to compare the
// rows both give.
#pragma once

#include "core/DbError.h"
#include "core/collection/CollectionPrep.h"
#include "core/collection/CollectionSheet.h"
#include "core/moneyrules/Reduction.h"

#include <QHash>
#include <QSet>
#include <memory>

namespace legacy {

class LegacyPrep {
public:
    LegacyPrep(Connection& con, int nam, const QString& thang);
    void removeLinesOfUnlistedStudents();
    bool createMissingLines();
    void removeLinesOfUnbilledItems();
    void alignSessionsAndDeductions();
    void copyAmounts();
    QVector<PivotItem> loadPivotItems();
    void rebuildPivotTable();
    void fillPivot();
    void runAll(bool* noBilledItems = nullptr);
    QString createTableSql() const;
    QString pivotInsertSql() const;
    QString pivotUpdateSql() const;

private:
    Params params() const;
    Connection& m_con;
    int m_nam;
    QString m_thang;
    QVector<PivotItem> m_items;
    QString m_columnList, m_paramList, m_assignmentList, m_columnDefs;
    bool m_itemsLoaded = false;
};

namespace {

// Student rows of the month in classes of the school year, and billed items of the month.
constexpr char kStudentsOfYear[] =
    "s.THANG = :pthang and s.ID_LOP in (select l.ID from LOP_HOC l where l.NAM = :pnam)";
constexpr char kBilledItems[] =
    "k.DANH_DAU = :C and k.THANG = :pthang and k.ID_DMKT in (select m.ID from DMKT m where m.NAM = :pnam)";

// Appended to THANG where the item's or the student's own index is the better path: the engine would
// otherwise intersect it with the month index, reading the whole month for every item.
constexpr char kNoIndex[] = "|| ''";

const QLatin1String kYes(collectionsheet::kYes), kNo(collectionsheet::kNo);

QLatin1String sql(const char* text) {
    return QLatin1String(text);
}

// SQL compares text with trailing blanks ignored; the pivot's lookups by code must do the same.
QString codeKey(const QVariant& v) {
    QString s = v.toString();
    qsizetype n = s.size();
    while (n > 0 && s[n - 1] == u' ')
        --n;
    s.truncate(n);
    return s;
}

} // namespace

inline LegacyPrep::LegacyPrep(Connection& con, int nam, const QString& thang)
    : m_con(con), m_nam(nam), m_thang(thang) {}

inline Params LegacyPrep::params() const {
    return {{"pthang", m_thang}, {"pnam", m_nam}, {"C", kYes}, {"K", kNo}};
}

inline void LegacyPrep::removeLinesOfUnlistedStudents() {
    Transaction tr(m_con);
    const Params p = params();
    QSet<qint64> listed;
    for (const Row& r :
         m_con.query(QStringLiteral("select s.ID from DSHS s where %1").arg(sql(kStudentsOfYear)), p).rows)
        listed.insert(r[0].toLongLong());
    const QueryResult withLines =
        m_con.query(QStringLiteral("select distinct ID_DSHS from DS_THU where THANG = :pthang"), p);
    std::unique_ptr<PreparedStatement> del, delEmpty;
    for (const Row& r : withLines.rows) {
        if (r[0].isNull()) {
            // A line that names no student row belongs to no student of the month either.
            delEmpty = std::make_unique<PreparedStatement>(
                m_con, QStringLiteral("delete from DS_THU where ID_DSHS is null and THANG = :pthang"));
            delEmpty->params() = p;
            delEmpty->execute();
            continue;
        }
        if (listed.contains(r[0].toLongLong()))
            continue;
        if (!del)
            del = std::make_unique<PreparedStatement>(
                m_con, QStringLiteral("delete from DS_THU where ID_DSHS = :pID and THANG %1 = :pthang")
                           .arg(sql(kNoIndex)));
        del->params() = p;
        del->setParam(QStringLiteral("pID"), r[0].toLongLong());
        del->execute();
    }
    del.reset();
    delEmpty.reset();
    tr.commit();
}

inline bool LegacyPrep::createMissingLines() {
    Transaction tr(m_con);
    const Params p = params();
    QVector<qint64> students, items;
    for (const Row& r :
         m_con.query(QStringLiteral("select s.ID from DSHS s where %1").arg(sql(kStudentsOfYear)), p).rows)
        students << r[0].toLongLong();
    for (const Row& r :
         m_con.query(QStringLiteral("select k.ID from DSKT k where %1").arg(sql(kBilledItems)), p).rows)
        items << r[0].toLongLong();

    // Which student rows and which (student, item) pairs have a line already.
    QSet<qint64> withLine;
    QSet<QPair<qint64, qint64>> exactPairs;
    const QueryResult lines = m_con.query(
        QStringLiteral("select ID_DSHS, ID_DSKT from DS_THU where THANG = :pthang and ID_DSHS is not null"),
        p);
    withLine.reserve(students.size());
    exactPairs.reserve(lines.rows.size());
    for (const Row& r : lines.rows) {
        const qint64 s = r[0].toLongLong();
        withLine.insert(s);
        if (!r[1].isNull())
            exactPairs.insert({s, r[1].toLongLong()});
    }
    bool someoneWithoutLine = false;
    for (qint64 s : students)
        someoneWithoutLine = someoneWithoutLine || !withLine.contains(s);
    qint64 missing = 0;
    for (qint64 s : students)
        for (qint64 k : items)
            if (!exactPairs.contains({s, k}))
                ++missing;

    if (missing > 0) {
        // One block of identifiers, handed out in (student, item) order by the insert itself. A new line
        // is written as the sessions and deductions step would leave it where that needs no rounding (a
        // flat item's sessions empty, no deduction for a student without reduction), so that step does
        // not rewrite thousands of fresh lines; the deductions that need rounding are left to it.
        const qint64 base = m_con.drawIds(missing);
        Params ins = p;
        ins.set(QStringLiteral("base"), base);
        // "+ 0" and "|| ''" keep the engine on the student's index for the existence test.
        m_con.execute(
            QStringLiteral(
                "insert into DS_THU (ID, ID_DSHS, ID_DSKT, THANG, SO_TIEN, SO_BUOI, DANH_DAU, MSHS, "
                "GIAM_TRU) "
                "select cast(:base as bigint) - 1 + row_number() over (order by s.ID, k.ID), s.ID, k.ID, "
                ":pthang, coalesce(k.SO_TIEN, 0), "
                "case when c.SO_BUOI is distinct from :K then coalesce(k.SO_BUOI, 0) end, :C, s.MSHS, "
                "case when c.MIEN_GIAM = :C and c.SO_BUOI in (:C, :K) and coalesce(s.MIEN_GIAM, 0) between "
                "-0.5 and 0.5 then 0 end "
                "from DSHS s, DSKT k join DMKT c on c.ID = k.ID_DMKT where %1 and %2 and not exists (select "
                "1 "
                "from DS_THU t where t.ID_DSHS = s.ID and t.ID_DSKT + 0 = k.ID and t.THANG || '' = :pthang)")
                .arg(sql(kStudentsOfYear), sql(kBilledItems)),
            ins);
        const qint64 inserted =
            m_con.query(QStringLiteral("select count(*) from DS_THU where ID >= :base"), ins)
                .rows[0][0]
                .toLongLong();
        if (inserted != missing)
            throw DbError(QStringLiteral("Số dòng thu tạo ra (%1) khác số dòng còn thiếu (%2).")
                              .arg(inserted)
                              .arg(missing));
    }
    tr.commit();
    return someoneWithoutLine && items.isEmpty();
}

inline void LegacyPrep::removeLinesOfUnbilledItems() {
    Transaction tr(m_con);
    const Params p = params();
    QSet<qint64> billed;
    for (const Row& r :
         m_con.query(QStringLiteral("select k.ID from DSKT k where %1").arg(sql(kBilledItems)), p).rows)
        billed.insert(r[0].toLongLong());
    // Lines of an item go as a whole, in whatever month they are; an empty item matches nothing.
    const QueryResult items =
        m_con.query(QStringLiteral("select distinct ID_DSKT from DS_THU where THANG = :pthang"), p);
    std::unique_ptr<PreparedStatement> del;
    for (const Row& r : items.rows) {
        if (r[0].isNull() || billed.contains(r[0].toLongLong()))
            continue;
        if (!del)
            del = std::make_unique<PreparedStatement>(
                m_con, QStringLiteral("delete from DS_THU where ID_DSKT = :pID"));
        del->setParam(QStringLiteral("pID"), r[0].toLongLong());
        del->execute();
    }
    del.reset();
    tr.commit();
}

inline void LegacyPrep::alignSessionsAndDeductions() {
    Transaction tr(m_con);
    const Params p = params();
    // The month's items of the school year's catalogue, with their catalogue flags (billed or not).
    const QueryResult items = m_con.query(
        QStringLiteral("select k.ID, k.SO_BUOI, m.SO_BUOI, m.MIEN_GIAM from DSKT k join DMKT m on m.ID = "
                       "k.ID_DMKT where k.THANG = :pthang and m.NAM = :pnam"),
        p);
    const QString ofItem = QStringLiteral(" where ID_DSKT = :pID and THANG %1 = :pthang").arg(sql(kNoIndex));
    PreparedStatement noSessions(m_con, QStringLiteral("update DS_THU set SO_BUOI = null") + ofItem +
                                            QStringLiteral(" and SO_BUOI is not null"));
    PreparedStatement noDeduction(m_con, QStringLiteral("update DS_THU set GIAM_TRU = null") + ofItem +
                                             QStringLiteral(" and GIAM_TRU is not null"));
    PreparedStatement standardSessions(m_con, QStringLiteral("update DS_THU set SO_BUOI = :SO_BUOI") +
                                                  ofItem +
                                                  QStringLiteral(" and (SO_BUOI = 0 or SO_BUOI is null) and "
                                                                 "SO_BUOI is distinct from :SO_BUOI"));
    auto run = [&p](PreparedStatement& st, const QVariant& item) {
        st.params() = p;
        st.setParam(QStringLiteral("pID"), item);
        return &st;
    };
    // Flat items lose their sessions, items without reduction their deductions.
    for (const Row& k : items.rows) {
        if (k[2].toString() == kNo)
            run(noSessions, k[0])->execute();
    }
    for (const Row& k : items.rows) {
        if (k[3].toString() == kNo)
            run(noDeduction, k[0])->execute();
    }
    // Per-session items: empty or zero sessions take the month's standard sessions.
    for (const Row& k : items.rows) {
        if (k[2].toString() != kYes)
            continue;
        run(standardSessions, k[0])
            ->setParam(QStringLiteral("SO_BUOI"), k[1].isNull() ? 0 : k[1].toLongLong());
        standardSessions.execute();
    }
    // Items with reduction: empty or zero deductions take the student's computed deduction, from the line's
    // amount and sessions as they stand now (before the amounts are copied). A student whose percentage is 0
    // owes no rounding: those lines are set in one statement, the others line by line.
    PreparedStatement zero(m_con,
                           QStringLiteral("update DS_THU t set t.GIAM_TRU = 0 where t.ID_DSKT = :pID and "
                                          "t.THANG %1 = :pthang and t.GIAM_TRU is null and exists (select 1 "
                                          "from DSHS s where s.ID = t.ID_DSHS and s.THANG = :pthang and "
                                          "coalesce(s.MIEN_GIAM, 0) between -0.5 and 0.5)")
                               .arg(sql(kNoIndex)));
    std::unique_ptr<PreparedStatement> upd;
    for (const Row& k : items.rows) {
        if (k[3].toString() != kYes)
            continue;
        const QString flag = k[2].toString();
        const bool computed = flag == kYes || flag == kNo;
        if (computed)
            run(zero, k[0])->execute();
        Params q = p;
        q.set(QStringLiteral("pID"), k[0]);
        const QueryResult lines = m_con.query(
            QStringLiteral(
                "select t.ID, t.SO_TIEN, t.SO_BUOI, t.GIAM_TRU, s.MIEN_GIAM from DS_THU t join DSHS s "
                "on s.ID = t.ID_DSHS where t.ID_DSKT = :pID and t.THANG %1 = :pthang and s.THANG = "
                ":pthang and (t.GIAM_TRU = 0 or t.GIAM_TRU is null)%2")
                .arg(sql(kNoIndex),
                     computed ? QStringLiteral(" and not (coalesce(s.MIEN_GIAM, 0) between -0.5 and 0.5)")
                              : QString()),
            q);
        for (const Row& r : lines.rows) {
            const QVariant d =
                moneyrules::computeDeduction(moneyrules::reductionPercent(r[4]), r[1], r[2], flag);
            const QVariant& now = r[3];
            if (d.isNull() == now.isNull() && (d.isNull() || d.toLongLong() == now.toLongLong()))
                continue;
            if (!upd)
                upd = std::make_unique<PreparedStatement>(
                    m_con, QStringLiteral("update DS_THU set GIAM_TRU = :GIAM_TRU where ID = :pID"));
            upd->setParam(QStringLiteral("GIAM_TRU"), d);
            upd->setParam(QStringLiteral("pID"), r[0]);
            upd->execute();
        }
    }
    upd.reset();
    noSessions.free();
    noDeduction.free();
    standardSessions.free();
    zero.free();
    tr.commit();
}

inline void LegacyPrep::copyAmounts() {
    Transaction tr(m_con);
    const Params p = params();
    const QueryResult items = m_con.query(
        QStringLiteral("select ID, SO_TIEN from DSKT where THANG = :pthang and DANH_DAU = :C"), p);
    PreparedStatement upd(m_con,
                          QStringLiteral("update DS_THU set SO_TIEN = :tien where ID_DSKT = :pID and THANG "
                                         "%1 = :pthang and SO_TIEN is distinct from :tien")
                              .arg(sql(kNoIndex)));
    for (const Row& k : items.rows) {
        upd.params() = p;
        upd.setParam(QStringLiteral("tien"), k[1].isNull() ? 0 : k[1].toLongLong());
        upd.setParam(QStringLiteral("pID"), k[0]);
        upd.execute();
    }
    upd.free();
    tr.commit();
}

inline QVector<PivotItem> LegacyPrep::loadPivotItems() {
    const QueryResult r = m_con.query(
        QStringLiteral(
            "select a.VIET_TAT, b.ID from DMKT a, DSKT b where b.THANG = :pthang and b.NAM = :pnam "
            "and a.ID = b.ID_DMKT and b.DANH_DAU = :C order by a.MA_KT, b.ID"),
        params());
    m_items.clear();
    m_columnList = QStringLiteral("MSHS,HO_TEN");
    m_paramList = QStringLiteral(":MSHS,:HO_TEN");
    m_assignmentList = QStringLiteral("MSHS = :MSHS, HO_TEN = :HO_TEN");
    m_columnDefs.clear();
    int k = 0;
    for (const Row& row : r.rows) {
        PivotItem item;
        item.k = ++k;
        item.dsktId = row[1].toLongLong();
        item.vietTat = row[0].toString();
        const QString thu = item.thuColumn(), c = item.idColumn();
        m_columnDefs += QStringLiteral(",%1 CO_KHONG,%2 DM_ID").arg(thu, c);
        m_columnList += QStringLiteral(",%1,%2").arg(thu, c);
        m_paramList += QStringLiteral(",:%1,:%2").arg(thu, c);
        m_assignmentList += QStringLiteral(",%1 = :%1,%2 = :%2").arg(thu, c);
        m_items << item;
    }
    m_itemsLoaded = true;
    return m_items;
}

inline QString LegacyPrep::createTableSql() const {
    return QStringLiteral("CREATE TABLE DS_THU2 (MSHS VIET_TAT,HO_TEN HO_TEN") + m_columnDefs +
           QLatin1Char(')');
}

inline QString LegacyPrep::pivotUpdateSql() const {
    return QStringLiteral("update DS_THU2 set ") + m_assignmentList +
           QStringLiteral(" where MSHS = :Old_MSHS");
}

inline QString LegacyPrep::pivotInsertSql() const {
    return QStringLiteral("insert into DS_THU2 (") + m_columnList + QStringLiteral(") ") +
           QStringLiteral("values (") + m_paramList + QLatin1Char(')');
}

inline void LegacyPrep::rebuildPivotTable() {
    if (!m_itemsLoaded)
        loadPivotItems();
    if (m_con.inTransaction())
        throw DbError(QStringLiteral("Không thể tạo lại bảng DS_THU2 khi đang có giao dịch mở."));
    // Each piece of DDL commits on its own; a table lost between drop and create is simply created again.
    const bool exists =
        m_con.query(QStringLiteral("select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = 'DS_THU2'"))
            .rows[0][0]
            .toLongLong() > 0;
    if (exists)
        m_con.execute(QStringLiteral("DROP TABLE DS_THU2"));
    m_con.execute(createTableSql());
    m_con.execute(QStringLiteral("ALTER TABLE DS_THU2 ADD CONSTRAINT UNQ1_DS_THU2 UNIQUE (MSHS)"));
}

inline void LegacyPrep::fillPivot() {
    if (!m_itemsLoaded)
        loadPivotItems();
    const int n = m_items.size();
    QHash<qint64, int> itemIndex;
    for (int i = 0; i < n; ++i)
        itemIndex.insert(m_items[i].dsktId, i);

    Transaction tr(m_con);
    const Params p = params();
    // Per student code, the flag and line of each item: the first line found wins.
    struct Cell {
        QVariant flag;
        qint64 id = 0;
        bool set = false;
    };
    QHash<QString, QVector<Cell>> byCode;
    if (n > 0) {
        const QueryResult lines = m_con.query(
            QStringLiteral(
                "select MSHS, ID_DSKT, DANH_DAU, ID from DS_THU where THANG = :pthang and MSHS is not "
                "null order by ID"),
            p);
        for (const Row& r : lines.rows) {
            const auto it = itemIndex.constFind(r[1].toLongLong());
            if (r[1].isNull() || it == itemIndex.constEnd())
                continue;
            QVector<Cell>& cells = byCode[codeKey(r[0])];
            if (cells.isEmpty())
                cells.resize(n);
            Cell& c = cells[*it];
            if (!c.set) {
                c.flag = r[2];
                c.id = r[3].toLongLong();
                c.set = true;
            }
        }
    }
    const QueryResult students =
        m_con.query(QStringLiteral("select MSHS, HO_TEN from DSHS where THANG = :pthang order by MSHS"), p);
    PreparedStatement ins(m_con, pivotInsertSql());
    const QVector<Cell> none(n);
    for (const Row& s : students.rows) {
        ins.setParam(QStringLiteral("MSHS"), s[0]);
        ins.setParam(QStringLiteral("HO_TEN"), s[1]);
        const QVector<Cell>* cells = &none;
        if (!s[0].isNull()) {
            const auto it = byCode.constFind(codeKey(s[0]));
            if (it != byCode.constEnd())
                cells = &*it;
        }
        for (int i = 0; i < n; ++i) {
            const Cell& c = (*cells)[i];
            ins.setParam(m_items[i].thuColumn(), c.set ? c.flag : QVariant(QString()));
            ins.setParam(m_items[i].idColumn(), c.set ? c.id : qint64(0));
        }
        ins.execute();
    }
    ins.free();
    tr.commit();
}

inline void LegacyPrep::runAll(bool* noBilledItems) {
    removeLinesOfUnlistedStudents();
    const bool none = createMissingLines();
    if (noBilledItems)
        *noBilledItems = none;
    removeLinesOfUnbilledItems();
    alignSessionsAndDeductions();
    copyAmounts();
    loadPivotItems();
    rebuildPivotTable();
    fillPivot();
}

} // namespace legacy
