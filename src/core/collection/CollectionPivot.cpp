/*
 * Holds a grid of collection flags (DANH_DAU of DS_THU lines) in memory and writes typed flags
 * back. Each student's cells are indexed like the items, and each cell keeps the flag shown, the
 * flag read from its line and the line's ID. rowsOfClass exposes one class as rows of code, name,
 * then flag and line ID per item, and takeRow folds edited rows back into the grid. writeFlags
 * writes only cells whose flag differs from the one read, and only while the database still holds
 * that flag; otherwise it loads the current flags and throws FlagConflict.
 */
#include "CollectionPivot.h"

#include <QPair>
#include <memory>

namespace {

// isc_update_conflict: the line was changed by a transaction that committed after this one began.
constexpr int kUpdateConflict = 335544451;

// How many line identifiers one look-up names.
constexpr int kIdsPerLookup = 500;

// More refused cells than this are counted, not listed.
constexpr int kListedRefusals = 8;

bool sameFlag(const QVariant& a, const QVariant& b) {
    // Null equals only null, so a null flag and an empty text differ.
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    return a.toString() == b.toString();
}

bool isWriteConflict(const DbError& e) {
    return e.hasGdsCode(kUpdateConflict) || e.hasGdsCode(DbError::kDeadlock) ||
           e.hasGdsCode(DbError::kLockConflict);
}

FieldInfo field(const QString& name, FieldInfo::Kind kind, int length = 0) {
    FieldInfo f;
    f.name = name;
    f.kind = kind;
    f.length = length;
    return f;
}

} // namespace

QString studentCodeKey(const QVariant& code) {
    QString s = code.toString();
    qsizetype n = s.size();
    // Only trailing spaces are cut: "HS01  " and "HS01" give the same key, but " HS01" does not.
    while (n > 0 && s[n - 1] == u' ')
        --n;
    s.truncate(n);
    return s;
}

CollectionPivot::CollectionPivot(QVector<PivotItem> items, QVector<Student> students)
    : m_items(std::move(items)), m_students(std::move(students)) {
    m_rowOfCode.reserve(m_students.size());
    for (int r = 0; r < m_students.size(); ++r)
        if (!m_students[r].mshs.isNull())
            m_rowOfCode.insert(studentCodeKey(m_students[r].mshs), r);
}

int CollectionPivot::rowOfCode(const QString& code) const {
    // Gives -1 when no student has the code.
    return m_rowOfCode.value(studentCodeKey(code), -1);
}

QVector<FieldInfo> CollectionPivot::fields() const {
    QVector<FieldInfo> f{field(QStringLiteral("MSHS"), FieldInfo::Text, 20),
                         field(QStringLiteral("HO_TEN"), FieldInfo::Text, 100)};
    for (const PivotItem& item : m_items)
        f << field(item.thuColumn(), FieldInfo::Text, 1) << field(item.idColumn(), FieldInfo::Integer);
    return f;
}

QueryResult CollectionPivot::rowsOfClass(const QVariant& classId) const {
    QueryResult r;
    r.fields = fields();
    // A null class gives the columns with no rows.
    if (classId.isNull())
        return r;
    const qint64 cls = classId.toLongLong();
    for (const Student& s : m_students) {
        // A student without a code is in no class's list, as a code compared with nothing matches nothing.
        if (s.mshs.isNull() || s.classId.isNull() || s.classId.toLongLong() != cls)
            continue;
        Row row;
        row.reserve(2 + 2 * s.cells.size());
        row << s.mshs << s.hoTen;
        for (const Cell& c : s.cells)
            row << c.flag << QVariant(c.lineId);
        r.rows << row;
    }
    return r;
}

void CollectionPivot::setFlag(int row, int item, const QVariant& flag) {
    m_students[row].cells[item].flag = flag;
}

void CollectionPivot::takeRow(const Row& newValues, const Row& oldValues) {
    // The row is found by the old values' code; an empty old row or an unknown code changes
    // nothing.
    const int r = oldValues.isEmpty() ? -1 : rowOfCode(oldValues[0].toString());
    if (r < 0)
        return;
    for (int i = 0; i < m_items.size(); ++i) {
        const int col = 2 + 2 * i;
        // Only changed flags are copied, so the unchanged ones keep the grid's value.
        if (!sameFlag(newValues.value(col), oldValues.value(col)))
            setFlag(r, i, newValues.value(col));
    }
}

bool CollectionPivot::typed(const Cell& c) {
    // lineId 0 marks a cell with no line, which can never count as typed.
    return c.lineId != 0 && !sameFlag(c.flag, c.lineFlag);
}

int CollectionPivot::typedCount() const {
    int n = 0;
    for (const Student& s : m_students)
        for (const Cell& c : s.cells)
            n += typed(c) ? 1 : 0;
    return n;
}

QHash<qint64, QVariant> CollectionPivot::currentFlags(Connection& con, const QVector<qint64>& lineIds) const {
    QHash<qint64, QVariant> now;
    // IDs go in batches of kIdsPerLookup: 1 200 IDs make three queries, of 500, 500 and 200.
    for (int from = 0; from < lineIds.size(); from += kIdsPerLookup) {
        QStringList ids;
        for (int i = from; i < qMin<int>(from + kIdsPerLookup, lineIds.size()); ++i)
            ids << QString::number(lineIds[i]);
        const QueryResult r = con.query(QStringLiteral("select ID, DANH_DAU from DS_THU where ID in (%1)")
                                            .arg(ids.join(QLatin1Char(','))));
        for (const Row& row : r.rows)
            now.insert(row[0].toLongLong(), row[1]);
    }
    return now;
}

int CollectionPivot::writeFlags(Connection& con) {
    QVector<QPair<int, int>> typedCells; // (row, item)
    QVector<qint64> ids;
    for (int r = 0; r < m_students.size(); ++r)
        for (int i = 0; i < m_students[r].cells.size(); ++i)
            if (typed(m_students[r].cells[i])) {
                typedCells.push_back({r, i});
                ids << m_students[r].cells[i].lineId;
            }
    if (typedCells.isEmpty())
        return 0;

    // A typed flag may be written over the line's flag only while that is still the flag read.
    auto refusedBy = [this, &typedCells](const QHash<qint64, QVariant>& now) {
        QVector<QPair<int, int>> refused;
        for (const auto& [r, i] : std::as_const(typedCells)) {
            const Cell& c = m_students[r].cells[i];
            const auto it = now.constFind(c.lineId);
            // A line missing from now is not refused; the write loop skips it.
            if (it != now.constEnd() && !sameFlag(*it, c.lineFlag))
                refused.push_back({r, i});
        }
        return refused;
    };
    QHash<qint64, QVariant> now;
    QVector<QPair<int, int>> refused;
    int written = 0;
    try {
        // The check and the writes share one transaction, and it is committed only when no cell is
        // refused.
        Transaction tr(con, kWritesBalanceSources);
        now = currentFlags(con, ids);
        refused = refusedBy(now);
        if (refused.isEmpty()) {
            PreparedStatement upd(con, QStringLiteral("update DS_THU set DANH_DAU = :CK where ID = :pID"));
            for (const auto& [r, i] : std::as_const(typedCells)) {
                const Cell& c = m_students[r].cells[i];
                const auto it = now.constFind(c.lineId);
                if (it == now.constEnd())
                    continue; // the line is gone
                upd.setParam(QStringLiteral("CK"), c.flag.isNull() ? QString() : c.flag.toString());
                upd.setParam(QStringLiteral("pID"), c.lineId);
                upd.execute();
                ++written;
            }
            // The statement is freed before the commit.
            upd.free();
            tr.commit();
        }
    } catch (const DbError& e) {
        // Another workstation wrote one of the lines while this transaction ran: see which, as they are now.
        if (!isWriteConflict(e))
            throw;
        // Flags are read again after the failed transaction; if none differs from what was read,
        // the error is not one about flags and is rethrown.
        now = currentFlags(con, ids);
        refused = refusedBy(now);
        if (refused.isEmpty())
            throw;
    }
    if (!refused.isEmpty()) {
        for (const auto& [r, i] : std::as_const(refused)) {
            Cell& c = m_students[r].cells[i];
            // A refused cell takes the database's flag both as shown and as read, so the typed
            // value is dropped and the cell no longer counts as typed; a line that is gone gives
            // null.
            c.flag = c.lineFlag = now.value(c.lineId);
        }
        // When this throws, nothing of this write has been committed.
        throw FlagConflict(conflictText(refused));
    }
    // After the commit every typed cell counts as saved, including those whose line was gone.
    for (const auto& [r, i] : std::as_const(typedCells)) {
        Cell& c = m_students[r].cells[i];
        c.lineFlag = c.flag;
    }
    // Cells whose line was gone are not counted.
    return written;
}

QString CollectionPivot::conflictText(const QVector<QPair<int, int>>& refused) const {
    QStringList out{QStringLiteral("Chưa ghi được: máy khác vừa sửa dấu thu của")};
    // With 11 refusals, 8 cells are listed and the text ends with "và 3 ô khác.".
    for (int n = 0; n < refused.size() && n < kListedRefusals; ++n) {
        const auto& [r, i] = refused[n];
        const Student& s = m_students[r];
        // The flag shown is the database's current one, which writeFlags sets before calling this.
        const QString flag = s.cells[i].flag.toString();
        out << QStringLiteral("%1 %2, %3: nay là %4")
                   .arg(s.mshs.toString(), s.hoTen.toString(), m_items.value(i).vietTat,
                        flag.isEmpty() ? QStringLiteral("trống") : flag);
    }
    if (refused.size() > kListedRefusals)
        out << QStringLiteral("và %1 ô khác.").arg(refused.size() - kListedRefusals);
    out << QStringLiteral("Bảng đã hiện dấu mới; hãy xem lại rồi ghi lại.");
    return out.join(QLatin1Char('\n'));
}
