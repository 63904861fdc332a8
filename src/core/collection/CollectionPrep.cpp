#include "CollectionPrep.h"

#include "core/DbError.h"
#include "core/collection/CollectionSheet.h"

#include <QHash>
#include <QSet>
#include <cmath>
#include <limits>
#include <memory>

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

CollectionPrep::CollectionPrep(Connection& con, int nam, const QString& thang)
    : m_con(con), m_nam(nam), m_thang(thang) {}

Params CollectionPrep::params() const {
    return {{"pthang", m_thang}, {"pnam", m_nam}, {"C", kYes}, {"K", kNo}};
}

void CollectionPrep::removeLinesOfUnlistedStudents() {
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

bool CollectionPrep::createMissingLines() {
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

void CollectionPrep::removeLinesOfUnbilledItems() {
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

void CollectionPrep::alignSessionsAndDeductions() {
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
            const QVariant d = computeDeduction(reductionPercent(r[4]), r[1], r[2], flag);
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

void CollectionPrep::copyAmounts() {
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

QVector<PivotItem> CollectionPrep::loadPivotItems() {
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

QString CollectionPrep::createTableSql() const {
    return QStringLiteral("CREATE TABLE DS_THU2 (MSHS VIET_TAT,HO_TEN HO_TEN") + m_columnDefs +
           QLatin1Char(')');
}

QString CollectionPrep::pivotUpdateSql() const {
    return QStringLiteral("update DS_THU2 set ") + m_assignmentList +
           QStringLiteral(" where MSHS = :Old_MSHS");
}

QString CollectionPrep::pivotInsertSql() const {
    return QStringLiteral("insert into DS_THU2 (") + m_columnList + QStringLiteral(") ") +
           QStringLiteral("values (") + m_paramList + QLatin1Char(')');
}

void CollectionPrep::rebuildPivotTable() {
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

void CollectionPrep::fillPivot() {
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

void CollectionPrep::runAll(bool* noBilledItems) {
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

// ---------------------------------------------------------------------------------------------

qint64 reductionPercent(const QVariant& mienGiam) {
    if (mienGiam.isNull() || !mienGiam.isValid())
        return 0;
    bool ok = false;
    const double v = mienGiam.toDouble(&ok);
    if (!ok || !std::isfinite(v) || std::fabs(v) > 2147483647.0)
        throw ConversionError(QStringLiteral("Tỷ lệ miễn giảm không hợp lệ: %1").arg(mienGiam.toString()));
    return qint64(std::nearbyint(v)); // the default rounding mode sends halves to the even neighbour
}

namespace {

// An unsigned 128-bit number in four 32-bit limbs, most significant first: enough for p x a x b, written
// out so that every compiler takes it.
struct Wide {
    quint32 limb[4] = {0, 0, 0, 0};

    explicit Wide(quint64 v) {
        limb[2] = quint32(v >> 32);
        limb[3] = quint32(v);
    }
    // Multiplies in place; false when the product needs more than 128 bits.
    bool multiplyBy(quint64 m) {
        const quint64 parts[2] = {m >> 32, m & 0xffffffffu};
        quint32 out[6] = {0, 0, 0, 0, 0, 0}; // 192 bits, most significant first
        for (int j = 1; j >= 0; --j) {
            quint64 carry = 0;
            for (int i = 3; i >= 0; --i) {
                const int at = i + j + 1;
                const quint64 t = quint64(limb[i]) * parts[j] + out[at] + carry;
                out[at] = quint32(t);
                carry = t >> 32;
            }
            out[j] = quint32(out[j] + carry);
        }
        if (out[0] != 0 || out[1] != 0)
            return false;
        for (int i = 0; i < 4; ++i)
            limb[i] = out[i + 2];
        return true;
    }
    // Divides in place; returns the remainder.
    quint32 divideBy(quint32 d) {
        quint64 rest = 0;
        for (quint32& l : limb) {
            const quint64 cur = (rest << 32) | l;
            l = quint32(cur / d);
            rest = cur % d;
        }
        return quint32(rest);
    }
    // Only when the two upper limbs are empty.
    bool fitsIn64() const { return limb[0] == 0 && limb[1] == 0; }
    quint64 low64() const { return (quint64(limb[2]) << 32) | limb[3]; }
    bool isOdd() const { return (limb[3] & 1u) != 0; }
    void increment() {
        for (int i = 3; i >= 0; --i)
            if (++limb[i] != 0)
                break;
    }
};

quint64 magnitude(qint64 v) {
    return v < 0 ? quint64(0) - quint64(v) : quint64(v);
}

} // namespace

qint64 percentOfRoundedHalfEven(qint64 percent, qint64 a, qint64 b) {
    const auto tooLarge = [] {
        return ConversionError(QStringLiteral("Số tiền giảm trừ vượt quá giới hạn."));
    };
    const bool negative = ((percent < 0) != (a < 0)) != (b < 0);
    // Rounding works on the magnitude: halves go to the even neighbour whatever the sign.
    Wide q(magnitude(percent));
    if (!q.multiplyBy(magnitude(a)) || !q.multiplyBy(magnitude(b)))
        throw tooLarge();
    const quint32 r = q.divideBy(100);
    if (r * 2 > 100 || (r * 2 == 100 && q.isOdd()))
        q.increment(); // q is at most (2^128 - 1) / 100 here: no carry out of 128 bits
    const quint64 limit = negative ? quint64(1) << 63 : (quint64(1) << 63) - 1;
    if (!q.fitsIn64() || q.low64() > limit)
        throw tooLarge();
    const quint64 m = q.low64();
    return negative ? qint64(quint64(0) - m) : qint64(m);
}

QVariant computeDeduction(qint64 percent, const QVariant& soTien, const QVariant& soBuoi,
                          const QString& flag) {
    const qint64 tien = soTien.isNull() ? 0 : soTien.toLongLong();
    const qint64 buoi = soBuoi.isNull() ? 0 : soBuoi.toLongLong();
    if (flag == kYes)
        return percentOfRoundedHalfEven(percent, tien, buoi);
    if (flag == kNo)
        return percentOfRoundedHalfEven(percent, tien, 1);
    return QVariant();
}

qint64 amountDue(const QVariant& soTien, const QVariant& soBuoi, const QVariant& giamTru, bool flat) {
    const qint64 tien = soTien.isNull() ? 0 : soTien.toLongLong();
    const qint64 buoi = soBuoi.isNull() ? 0 : soBuoi.toLongLong();
    const qint64 giam = giamTru.isNull() ? 0 : giamTru.toLongLong();
    return (flat ? tien : tien * buoi) - giam;
}

int writeBackFlags(Connection& con, const QString& thang) {
    Transaction tr(con);
    const QueryResult pivot = con.query(QStringLiteral("select * from DS_THU2"));
    const int n = (pivot.fields.size() - 2) / 2;
    Params p;
    p.set(QStringLiteral("pthang"), thang);
    // The lines' flags as they stand, so that only changed flags are written.
    QHash<qint64, QVariant> current;
    const QueryResult lines =
        con.query(QStringLiteral("select ID, DANH_DAU from DS_THU where THANG = :pthang"), p);
    current.reserve(lines.rows.size());
    for (const Row& r : lines.rows)
        current.insert(r[0].toLongLong(), r[1]);

    std::unique_ptr<PreparedStatement> upd;
    int written = 0;
    for (const Row& row : pivot.rows) {
        for (int k = 0; k < n; ++k) {
            const QVariant flagValue = row.value(2 + 2 * k);
            const QVariant idValue = row.value(3 + 2 * k);
            const qint64 id = idValue.isNull() ? 0 : idValue.toLongLong();
            if (id == 0)
                continue; // no line: identifiers start at 1
            const QString flag = flagValue.isNull() ? QString() : flagValue.toString();
            const auto it = current.constFind(id);
            if (it != current.constEnd() && !it->isNull() && it->toString() == flag)
                continue;
            if (!upd)
                upd = std::make_unique<PreparedStatement>(
                    con, QStringLiteral("update DS_THU set DANH_DAU = :CK where ID = :pID"));
            upd->setParam(QStringLiteral("CK"), flag);
            upd->setParam(QStringLiteral("pID"), id);
            upd->execute();
            if (it != current.constEnd())
                current[id] = flag;
            ++written;
        }
    }
    upd.reset();
    tr.commit();
    return written;
}
