/*
 * Keeps a query's rows in memory with one current row and a pending copy of it, and writes each
 * posted row back. load() fills the rows from the row source or the connection; moves go through
 * moveTo(), which first posts or drops a pending row; setValue() edits the buffer and marks the
 * column changed. post() runs the BeforePost hook, checks limits, writes, and only then stores the
 * buffer. Writes go through writeAtomically() and update only while the values read still hold; a
 * refused write goes to refuseChangedRow(), which rereads and throws. Every step ends in
 * finishStep(); DataSource forwards the signals of a data set that can be swapped.
 */
#include "DataSet.h"

#include "Collisions.h"
#include "DbError.h"
#include "FieldLimits.h"
#include "ValueText.h"

#include <algorithm>
#include <stdexcept>

DataSet::DataSet(Connection* con, QObject* parent) : QObject(parent), m_con(con) {}

DataSet::~DataSet() = default;

void DataSet::setSQL(const QString& sql) {
    // Closing first keeps rows fetched by the old statement from staying on show under the new
    // one.
    if (active())
        close();
    m_sql = sql;
}

void DataSet::setReadOnly(bool readOnly) {
    m_readOnly = readOnly;
    emit stateChanged();
}

// A linear, case-insensitive search; when two fields share a name, the first one wins.
int DataSet::fieldIndex(const QString& name) const {
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant DataSet::value(const QString& field) const {
    const int col = fieldIndex(field);
    // close() keeps m_fields, so only a name never seen, or one asked for before the first open,
    // reaches this branch.
    if (col < 0) {
        if (!active())
            throw AppError(QStringLiteral("Bảng dữ liệu chưa mở."));
        throw AppError(QStringLiteral("Không có cột %1.").arg(field));
    }
    return value(col);
}

QVariant DataSet::value(int col) const {
    // A null QVariant when there is no current row, either because the data set is empty or
    // because it is closed.
    if (m_cur < 0)
        return {};
    return isEditing() ? m_buffer.value(col) : m_rows[m_cur].value(col);
}

QVariant DataSet::valueAt(int row, int col) const {
    // The buffer is checked before the range, so a grid shows typed values in the current row
    // before they are posted.
    if (row == m_cur && isEditing())
        return m_buffer.value(col);
    if (row < 0 || row >= m_rows.size())
        return {};
    return m_rows[row].value(col);
}

void DataSet::setValue(const QString& field, const QVariant& value) {
    const int col = fieldIndex(field);
    if (col < 0)
        throw AppError(QStringLiteral("Không có cột %1.").arg(field));
    setValue(col, value);
}

void DataSet::setValue(int col, const QVariant& value) {
    if (!active())
        throw AppError(QStringLiteral("Bảng dữ liệu chưa mở."));
    // edit() on an empty data set appends a row instead, so the first setValue on an empty grid
    // starts an insert.
    if (!isEditing())
        edit();
    m_buffer[col] = value;
    // The changed flags decide which columns updateGroups() writes and which checkLimits() checks
    // on an edit.
    m_changed[col] = true;
    m_modified = true;
    if (!m_disabled) {
        emit rowChanged(m_cur);
        emit dataChange(col);
    }
}

void DataSet::setFieldCaption(const QString& field, const QString& caption) {
    // Stored upper-case, so the lookup in fieldCaption() ignores case the same way fieldIndex()
    // does.
    m_captions.insert(field.toUpper(), caption);
}

QString DataSet::fieldCaption(int col) const {
    const QString name = fieldName(col);
    const QString caption = m_captions.value(name.toUpper());
    return caption.isEmpty() ? name : caption;
}

void DataSet::open() {
    if (active())
        return;
    load();
    // The first row becomes current, and bof is set at once. eof is set only when there are no
    // rows.
    m_cur = m_rows.isEmpty() ? -1 : 0;
    m_bof = true;
    m_eof = m_rows.isEmpty();
    m_state = State::Browse;
    finishStep(Activated | LayoutReset | StateChanged | CurrentChanged);
}

void DataSet::load() {
    // A row reader set by setRowSource() takes precedence; the statement and parameters are then
    // ignored.
    if (m_reader) {
        QueryResult r = m_reader();
        m_fields = std::move(r.fields);
        m_rows = std::move(r.rows);
        return;
    }
    if (!m_con)
        throw AppError(QStringLiteral("Bảng dữ liệu chưa gắn với cơ sở dữ liệu."));
    QueryResult r = m_con->query(m_sql, m_params);
    m_fields = std::move(r.fields);
    m_rows = std::move(r.rows);
}

void DataSet::close() {
    if (!active())
        return;
    m_state = State::Inactive;
    m_rows.clear();
    m_buffer.clear();
    m_modified = false;
    m_cur = -1;
    m_bof = m_eof = true;
    finishStep(Activated | LayoutReset | StateChanged | CurrentChanged);
}

void DataSet::enableControls() {
    // The calls nest: only the call that brings the count back to zero sends the full set of
    // notices. A call made while the count is already zero does nothing.
    if (m_disabled > 0 && --m_disabled == 0)
        finishStep(Activated | LayoutReset | StateChanged | CurrentChanged);
}

void DataSet::setState(State s) {
    if (m_state == s)
        return;
    m_state = s;
    if (!m_disabled)
        emit stateChanged();
}

void DataSet::notifyMoved() {
    finishStep(CurrentChanged);
}

void DataSet::finishStep(unsigned notices, std::optional<Hook> hook, int removedRow) {
    if (!m_disabled) {
        if (notices & Activated)
            emit activeChanged();
        if (notices & LayoutReset)
            emit layoutReset();
        if (notices & Appended)
            emit rowAppended(m_cur);
        if (notices & Removed)
            emit rowRemoved(removedRow);
        if (notices & StateChanged)
            emit stateChanged();
        if (notices & RowChanged)
            emit rowChanged(m_cur);
        if (notices & CurrentChanged)
            emit currentChanged(m_cur);
        emit dataChange(-1);
    }
    // The hook runs even while controls are disabled; only the signals are held back.
    if (hook)
        runHook(*hook);
}

void DataSet::runHook(Hook hook) {
    if (const HookFn& fn = m_hooks[int(hook)])
        fn(*this);
}

void DataSet::setHook(Hook hook, HookFn fn) {
    HookFn& slot = m_hooks[int(hook)];
    // Refused rather than replaced, so two parts of a window cannot silently override each other's
    // step.
    if (slot)
        throw std::logic_error("DataSet::setHook: this hook already has its step");
    slot = std::move(fn);
}

void DataSet::moveTo(int row) {
    if (!active())
        throw AppError(QStringLiteral("Bảng dữ liệu chưa mở."));
    // Leaving a pending row saves it when it has changes and drops it otherwise.
    if (isEditing()) {
        // post() can throw, for instance RowChangedError after a reread; the cursor is then left
        // where the throw found it.
        if (m_modified)
            post();
        else
            cancel();
    }
    // Clamped, and nothing is emitted here; the callers set bof and eof themselves and then
    // notify. With 5 rows, 9 becomes 4 and -3 becomes 0.
    m_cur = m_rows.isEmpty() ? -1 : qBound(0, row, int(m_rows.size()) - 1);
}

void DataSet::first() {
    moveTo(0);
    m_bof = true;
    m_eof = m_rows.isEmpty();
    notifyMoved();
}

void DataSet::last() {
    moveTo(int(m_rows.size()) - 1);
    m_eof = true;
    m_bof = m_rows.isEmpty();
    notifyMoved();
}

void DataSet::next() {
    // Moving to the same row only settles a pending row. At the last row, next() sets eof without
    // moving: with 3 rows and the cursor on row 2, 2 >= 2 holds, so eof is set.
    moveTo(m_cur);
    if (m_cur < 0 || m_cur >= m_rows.size() - 1) {
        m_eof = true;
        m_bof = m_rows.isEmpty();
    } else {
        ++m_cur;
        m_bof = m_eof = false;
    }
    notifyMoved();
}

void DataSet::prior() {
    moveTo(m_cur);
    if (m_cur <= 0) {
        m_bof = true;
        m_eof = m_rows.isEmpty();
    } else {
        --m_cur;
        m_bof = m_eof = false;
    }
    notifyMoved();
}

void DataSet::moveBy(int distance) {
    if (distance > 0)
        while (distance-- > 0 && !(m_eof && m_cur == m_rows.size() - 1))
            next();
    else
        while (distance++ < 0 && !(m_bof && m_cur <= 0))
            prior();
}

void DataSet::setRecNo(int row) {
    moveTo(row);
    // eof is set only for an empty data set, even when the last row is chosen.
    m_bof = m_cur <= 0;
    m_eof = m_rows.isEmpty();
    notifyMoved();
}

bool DataSet::locate(const QString& field, const QVariant& value) {
    const int col = fieldIndex(field);
    // An unknown field or a closed data set gives false without moving the cursor; otherwise the
    // first matching row in row order wins.
    if (col < 0 || !active())
        return false;
    for (int i = 0; i < m_rows.size(); ++i) {
        if (sameValue(m_rows[i][col], value)) {
            setRecNo(i);
            return true;
        }
    }
    return false;
}

bool DataSet::sameValue(const QVariant& a, const QVariant& b) const {
    // Null matches only null. Other values match as variants or as text, so the integer 5 and the
    // string "5" count as equal.
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    return a == b || a.toString() == b.toString();
}

void DataSet::append() {
    if (!active())
        throw AppError(QStringLiteral("Bảng dữ liệu chưa mở."));
    if (m_readOnly)
        throw AppError(QStringLiteral("Không thể thêm dòng vào bảng chỉ đọc."));
    // This settles any pending row first; a refused post throws here before the new row exists.
    moveTo(m_cur);
    // cancel() returns to this row if the insert is dropped.
    m_beforeInsert = m_cur;
    m_buffer = Row(m_fields.size());
    m_changed = QVector<bool>(m_fields.size(), false);
    m_modified = false;
    // The new row, all nulls, is added to the end of the rows at once so the grids can show it;
    // post() later overwrites it with the buffer.
    m_rows.push_back(m_buffer);
    m_cur = int(m_rows.size()) - 1;
    m_bof = m_eof = false;
    m_state = State::Insert;
    // AfterInsert runs after the notices. Defaults it sets with setValue are marked changed, like
    // typed values.
    finishStep(Appended | StateChanged | CurrentChanged, Hook::AfterInsert);
}

void DataSet::edit() {
    if (!active())
        throw AppError(QStringLiteral("Bảng dữ liệu chưa mở."));
    if (isEditing())
        return;
    if (m_rows.isEmpty()) {
        append();
        return;
    }
    if (m_readOnly)
        throw AppError(QStringLiteral("Không thể sửa bảng chỉ đọc."));
    // The buffer starts as the row read, so checks and messages can compare it with m_rows[m_cur]
    // until the post.
    m_buffer = m_rows[m_cur];
    m_changed = QVector<bool>(m_fields.size(), false);
    m_modified = false;
    setState(State::Edit);
}

void DataSet::post() {
    if (!isEditing())
        return;
    // A throw from the hook leaves the row pending and nothing written.
    runHook(Hook::BeforePost);
    const bool inserting = m_state == State::Insert;
    checkLimits(inserting);
    // If this throws, m_rows keeps the old values. The row held afterwards is the buffer as typed;
    // nothing is read back from the table until a refresh.
    writeRow(inserting);
    m_rows[m_cur] = m_buffer;
    m_modified = false;
    m_state = State::Browse;
    finishStep(StateChanged | RowChanged, Hook::AfterPost);
}

void DataSet::cancel() {
    if (!isEditing())
        return;
    const bool inserting = m_state == State::Insert;
    m_state = State::Browse;
    m_modified = false;
    const int row = m_cur;
    if (inserting) {
        // Only an appended row is removed. An edit just leaves m_rows as it was, so dropping the
        // state is enough to discard the buffer.
        m_rows.removeAt(row);
        // Back to the row that was current before append(), clamped; 0 when the appended row was
        // the first.
        m_cur = m_rows.isEmpty() ? -1 : qBound(0, m_beforeInsert, int(m_rows.size()) - 1);
        m_bof = m_eof = m_rows.isEmpty();
    }
    finishStep((inserting ? Removed : RowChanged) | StateChanged | CurrentChanged, std::nullopt, row);
}

void DataSet::remove() {
    if (!active())
        throw AppError(QStringLiteral("Bảng dữ liệu chưa mở."));
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    if (m_rows.isEmpty())
        throw AppError(QStringLiteral("Không thể xóa: bảng dữ liệu rỗng."));
    if (m_readOnly)
        throw AppError(QStringLiteral("Không thể xóa trong bảng chỉ đọc."));
    // Dropping the edit first means the delete checks, and removes, the row as it was read, not as
    // it was typed.
    if (m_state == State::Edit)
        cancel();
    const Row old = m_rows[m_cur];
    if (!m_deleteSql.isEmpty()) {
        writeAtomically([&] {
            // A delete statement given with setDeleteSQL gets no check of its own: its row count
            // is not looked at.
            m_con->execute(m_deleteSql, rowParams(old, old));
            return true;
        });
    } else {
        const int id = fieldIndex(QStringLiteral("ID"));
        if (id < 0)
            throw AppError(QStringLiteral("Không xác định được dòng cần xóa."));
        // Deleting throws every value away: each one read from the table must still be what was read.
        const QString table = writeTable();
        QStringList checks{QStringLiteral("ID = :Old_ID")};
        Params p;
        p.set(QStringLiteral("Old_ID"), old[id]);
        for (int i : tableColumns(table)) {
            // Blobs, ID and target fields are left out by tableColumns(). Each remaining column
            // must still hold its value read, or no row is deleted.
            checks << QStringLiteral("%1 is not distinct from :O%2").arg(m_fields[i].origin).arg(i);
            p.set(QStringLiteral("O%1").arg(i), old[i]);
        }
        const QString sql =
            QStringLiteral("delete from %1 where %2").arg(table, checks.join(QStringLiteral(" and ")));
        if (!writeAtomically([&] { return m_con->execute(sql, p) > 0; })) {
            WriteGroup own{table, id, {}};
            for (int i : tableColumns(table))
                own.columns << qMakePair(i, m_fields[i].origin);
            // This returns only when the row is already gone, so the local removal below still
            // runs.
            refuseChangedRow({own}, old, true);
        }
    }
    const int row = m_cur;
    m_rows.removeAt(row);
    // The cursor keeps its index and so lands on the following row, or on the new last row. With 3
    // rows, removing row 2 leaves the cursor on row 1 with eof set, since 2 >= 2.
    m_cur = m_rows.isEmpty() ? -1 : qMin(row, int(m_rows.size()) - 1);
    m_bof = m_rows.isEmpty() || m_cur == 0;
    m_eof = m_rows.isEmpty() || row >= m_rows.size();
    finishStep(Removed | CurrentChanged, std::nullopt, row);
}

void DataSet::refresh() {
    if (!active())
        throw AppError(QStringLiteral("Bảng dữ liệu chưa mở."));
    if (isEditing()) {
        if (m_modified)
            post();
        else
            cancel();
    }
    // Key fields the query lacks are skipped; with none present, the cursor falls back to its old
    // index.
    QVector<int> keyCols;
    for (const QString& k : m_keyFields) {
        const int c = fieldIndex(k);
        if (c >= 0)
            keyCols << c;
    }
    Row key;
    if (m_cur >= 0)
        for (int c : keyCols)
            key << m_rows[m_cur][c];
    const int oldRow = m_cur;
    load();
    int found = -1;
    // The first reloaded row whose key columns all match sameValue becomes current again, even if
    // the rows were reordered.
    if (!keyCols.isEmpty() && !key.isEmpty()) {
        for (int i = 0; i < m_rows.size() && found < 0; ++i) {
            bool same = true;
            for (int j = 0; j < keyCols.size() && same; ++j)
                same = sameValue(m_rows[i][keyCols[j]], key[j]);
            if (same)
                found = i;
        }
    }
    if (found < 0)
        found = m_rows.isEmpty() ? -1 : qBound(0, oldRow, int(m_rows.size()) - 1);
    m_cur = found;
    m_bof = m_rows.isEmpty() || m_cur == 0;
    m_eof = m_rows.isEmpty();
    finishStep(LayoutReset | CurrentChanged);
}

QString DataSet::writeTable() const {
    // The first field with a relation decides the table. A query of computed columns only cannot
    // be written, so it throws.
    for (const FieldInfo& f : m_fields)
        if (!f.relation.isEmpty())
            return f.relation;
    throw AppError(QStringLiteral("Không xác định được bảng để ghi."));
}

Params DataSet::rowParams(const Row& newValues, const Row& oldValues) const {
    Params p;
    for (int i = 0; i < m_fields.size(); ++i) {
        // Each field goes in twice, as :NAME for the new value and as :Old_NAME for the value
        // read, for the statements set by setInsertSQL and setDeleteSQL.
        p.set(m_fields[i].name, newValues.value(i));
        p.set(QStringLiteral("Old_") + m_fields[i].name, oldValues.value(i));
    }
    return p;
}

void DataSet::checkLimits(bool inserting) const {
    // Refused before anything is written: the row stays pending, to be put right or dropped.
    for (int i = 0; i < m_fields.size(); ++i) {
        // Computed fields are never checked. An insert checks every table field; an edit checks
        // only the fields typed into.
        if (m_fields[i].relation.isEmpty() || !(inserting || m_changed.value(i)))
            continue;
        fieldlimits::check(m_fields[i], m_buffer.value(i), fieldCaption(i));
    }
}

void DataSet::setFieldTarget(const QString& field, const FieldTarget& target) {
    m_targets.insert(field.toUpper(), target);
}

void DataSet::setFieldSources(const QString& field, const QStringList& sources) {
    m_sources.insert(field.toUpper(), sources);
}

bool DataSet::writeAtomically(const std::function<bool()>& write) {
    if (m_con->inTransaction())
        return write(); // the caller's transaction, which its caller ends
    for (int attempt = 1;; ++attempt) {
        try {
            Transaction transaction(*m_con);
            if (!write())
                return false; // what one row wrote goes back with the refusal of another
            transaction.commit();
            return true;
        } catch (const DbError& e) {
            // Met another transaction's change of a row it writes (another save, or months being summed):
            // written again in a new transaction, a save on values changed meanwhile is refused as usual.
            if (!collisions::isCollision(e) || attempt >= collisions::kAttempts)
                throw;
        }
    }
}

void DataSet::writeRow(bool inserting) {
    const Row old = inserting ? Row(m_fields.size()) : m_rows[m_cur];
    // The choice runs in order: the row writer, then the insert statement, then guarded updates
    // for an edit, then an insert built from the columns.
    if (m_writer) {
        m_writer(m_buffer, old);
        return;
    }
    if (inserting && !m_insertSql.isEmpty()) {
        writeAtomically([&] {
            m_con->execute(m_insertSql, rowParams(m_buffer, old));
            return true;
        });
        return;
    }
    if (!inserting) {
        const QVector<WriteGroup> groups = writeGroups();
        if (!writeAtomically([&] { return updateGroups(groups, old); }))
            refuseChangedRow(groups, old, false);
        return;
    }
    const QString table = writeTable();
    QStringList cols, marks;
    Params p;
    for (int i = 0; i < m_fields.size(); ++i) {
        const FieldInfo& f = m_fields[i];
        // The built insert names only this table's own columns with a value. Nulls are left to the
        // table's defaults, and targets and other tables' fields are skipped.
        if (f.relation != table || f.origin.isEmpty() || m_targets.contains(f.name.toUpper()) ||
            m_buffer[i].isNull())
            continue;
        cols << f.origin;
        marks << QStringLiteral(":P%1").arg(i);
        p.set(QStringLiteral("P%1").arg(i), m_buffer[i]);
    }
    // When no column has a value, nothing is written and no error is raised, yet post() still
    // stores the row.
    if (cols.isEmpty())
        return;
    const QString sql = QStringLiteral("insert into %1 (%2) values (%3)")
                            .arg(table, cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    writeAtomically([&] {
        m_con->execute(sql, p);
        return true;
    });
}

QVector<DataSet::WriteGroup> DataSet::writeGroups() const {
    QVector<WriteGroup> groups;
    // The table's own group is always first. Its key is the ID field's index, -1 when the query
    // has none, which updateGroups refuses only if this group has something to write.
    WriteGroup own{writeTable(), fieldIndex(QStringLiteral("ID")), {}};
    for (int i = 0; i < m_fields.size(); ++i) {
        const FieldInfo& f = m_fields[i];
        if (f.relation == own.table && !f.origin.isEmpty() && !m_targets.contains(f.name.toUpper()))
            own.columns << qMakePair(i, f.origin);
    }
    groups << own;
    for (int i = 0; i < m_fields.size(); ++i) {
        const auto target = m_targets.constFind(m_fields[i].name.toUpper());
        if (target == m_targets.constEnd())
            continue;
        const int key = fieldIndex(target->keyField);
        if (key < 0)
            throw AppError(QStringLiteral("Không có cột %1.").arg(target->keyField));
        // Targets that share a table and a key field share one group, and so one update statement.
        auto group = std::find_if(groups.begin(), groups.end(), [&](const WriteGroup& g) {
            return g.table == target->table && g.keyField == key;
        });
        if (group == groups.end()) {
            groups << WriteGroup{target->table, key, {}};
            group = groups.end() - 1;
        }
        group->columns << qMakePair(i, target->column);
    }
    return groups;
}

bool DataSet::updateGroups(const QVector<WriteGroup>& groups, const Row& old) {
    for (const WriteGroup& g : groups) {
        QStringList sets, checks{QStringLiteral("ID = :K")};
        QVector<int> checked;
        Params p;
        // Only while what is overwritten, and what it was worked out from, is still what was read: another
        // workstation's change to those columns is never lost. Columns this save leaves alone may have
        // changed; they are not written.
        const auto check = [&](int i, const QString& column) {
            if (checked.contains(i) || m_fields[i].kind == FieldInfo::Blob)
                return;
            checked << i;
            checks << QStringLiteral("%1 is not distinct from :O%2").arg(column).arg(i);
            p.set(QStringLiteral("O%1").arg(i), old[i]);
        };
        for (const auto& [i, column] : g.columns) {
            // Written only if typed into and actually different: retyping the value read writes
            // nothing and checks nothing for that column.
            if (!m_changed.value(i) || sameValue(m_buffer[i], old[i]))
                continue;
            sets << QStringLiteral("%1 = :P%2").arg(column).arg(i);
            p.set(QStringLiteral("P%1").arg(i), m_buffer[i]);
            check(i, column);
            // A source is checked only when it is a column of the same group. A source from
            // another table or a computed field adds no check.
            for (const QString& source : m_sources.value(m_fields[i].name.toUpper())) {
                const int s = fieldIndex(source);
                for (const auto& [j, sourceColumn] : g.columns)
                    if (j == s)
                        check(j, sourceColumn);
            }
        }
        if (sets.isEmpty())
            continue;
        // A group with nothing to write needs no key, so a missing ID only matters once there is a
        // change to write.
        if (g.keyField < 0 || old[g.keyField].isNull())
            throw AppError(QStringLiteral("Không xác định được dòng cần ghi."));
        p.set(QStringLiteral("K"), old[g.keyField]);
        if (m_con->execute(
                QStringLiteral("update %1 set %2 where %3")
                    .arg(g.table, sets.join(QStringLiteral(", ")), checks.join(QStringLiteral(" and "))),
                p) == 0)
            return false;
    }
    return true;
}

QVector<int> DataSet::tableColumns(const QString& table) const {
    QVector<int> out;
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].relation == table && !m_fields[i].origin.isEmpty() &&
            m_fields[i].kind != FieldInfo::Blob && m_fields[i].origin != QLatin1String("ID") &&
            !m_targets.contains(m_fields[i].name.toUpper()))
            out << i;
    return out;
}

void DataSet::refuseChangedRow(const QVector<WriteGroup>& groups, const Row& read, bool deleting) {
    const auto text = [this](int col, const QVariant& v) {
        // Whole numbers as the grids show amounts, with thousands separators.
        const valuetext::Kind kind = m_fields[col].kind == FieldInfo::Integer
                                         ? valuetext::Kind::Money
                                         : valuetext::kindOfField(m_fields[col]);
        const QString shown = valuetext::displayText(v, kind);
        return shown.isEmpty() ? QStringLiteral("trống") : QStringLiteral("«%1»").arg(shown);
    };
    const auto typed = [&](int i) {
        return m_changed.value(i) && !sameValue(m_buffer.value(i), read.value(i));
    };
    QStringList theirs, mine;
    bool gone = false;
    for (const WriteGroup& g : groups) {
        QVector<QPair<int, QString>> columns;
        // A delete counts every group as written, so a missing row there means the delete already
        // happened.
        bool written = deleting;
        for (const auto& c : g.columns) {
            if (m_fields[c.first].kind != FieldInfo::Blob && c.second != QLatin1String("ID"))
                columns << c;
            if (!deleting && typed(c.first)) {
                written = true;
                mine << QStringLiteral("%1 %2").arg(fieldCaption(c.first),
                                                    text(c.first, m_buffer.value(c.first)));
            }
        }
        const QVariant key = g.keyField < 0 ? QVariant() : read.value(g.keyField);
        // A group whose key was null when read cannot be looked up again, so it adds nothing to
        // the message.
        if (key.isNull())
            continue;
        QStringList origins{QStringLiteral("ID")};
        for (const auto& c : columns)
            origins << c.second;
        const QueryResult now = m_con->query(QStringLiteral("select %1 from %2 where ID = :id")
                                                 .arg(origins.join(QStringLiteral(", ")), g.table),
                                             {{"id", key}});
        if (now.rows.isEmpty()) {
            // A missing row counts as gone only for a group this save wrote to.
            gone = gone || written;
            continue;
        }
        for (int j = 0; j < columns.size(); ++j) {
            const QVariant& value = now.rows.first().value(j + 1);
            if (!sameValue(read.value(columns[j].first), value))
                theirs << QStringLiteral("%1 nay là %2")
                              .arg(fieldCaption(columns[j].first), text(columns[j].first, value));
        }
    }
    QString message;
    if (gone) {
        if (deleting)
            return; // gone already: what the user asked for
        message = QStringLiteral("Dòng này vừa bị người khác xóa.");
    } else {
        message = theirs.isEmpty() ? QStringLiteral("Dòng này vừa được người khác sửa.")
                                   : QStringLiteral("Dòng này vừa được người khác sửa: %1.")
                                         .arg(theirs.join(QStringLiteral(", ")));
    }
    if (deleting)
        message += QStringLiteral(" Dòng chưa bị xóa và đã được đọc lại.");
    else
        message += QStringLiteral(" Chưa ghi những gì bạn sửa (%1); dòng đã được đọc lại.")
                       .arg(mine.join(QStringLiteral(", ")));
    // What was typed is in the message; the row shows what the database holds now.
    if (isEditing()) {
        // Leaving the edit state first keeps refresh() from posting the refused buffer again,
        // which would fail in the same way.
        m_modified = false;
        setState(State::Browse);
    }
    refresh();
    throw RowChangedError(message);
}
// ---------------------------------------------------------------------------------------------

void DataSource::setDataSet(DataSet* ds) {
    // Setting the same data set again emits nothing.
    if (ds == m_ds)
        return;
    for (const auto& l : m_links)
        disconnect(l);
    m_links.clear();
    m_ds = ds;
    if (ds) {
        m_links << connect(ds, &DataSet::activeChanged, this, &DataSource::activeChanged)
                << connect(ds, &DataSet::stateChanged, this, &DataSource::stateChanged)
                << connect(ds, &DataSet::dataChange, this, &DataSource::dataChange)
                << connect(ds, &QObject::destroyed, this, [this] { setDataSet(nullptr); });
    }
    // All four signals are emitted even when switching to null, so bound controls reread whatever
    // they now show.
    emit dataSetChanged();
    emit activeChanged();
    emit stateChanged();
    emit dataChange(-1);
}
