#pragma once

#include "Connection.h"
#include "DbError.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>
#include <array>
#include <functional>
#include <optional>

// Saving or deleting a row that another workstation changed or deleted since it was read: refused, and the
// row read again. The message names what the other one changed and what was not saved.
class RowChangedError : public AppError {
public:
    using AppError::AppError;
};

// A query with a current row, edited one row at a time: the record-editing model every window uses.
// Rows are fetched into memory when the data set opens.
class DataSet : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };
    // Steps a window adds to the data set's own, run inside the call that makes them (append, post): a
    // throw from BeforePost refuses the row, one from the others fails the call. Notifications are the
    // signals below.
    enum class Hook { AfterInsert, BeforePost, AfterPost };
    static constexpr int kHookCount = int(Hook::AfterPost) + 1;
    using HookFn = std::function<void(DataSet&)>;

    explicit DataSet(Connection* con = nullptr, QObject* parent = nullptr);
    ~DataSet() override;

    void setConnection(Connection* con) { m_con = con; }
    Connection* connection() const { return m_con; }

    // --- statement and parameters
    void setSQL(const QString& sql);
    QString sql() const { return m_sql; }
    void setParam(const QString& name, const QVariant& value) { m_params.set(name, value); }
    QVariant param(const QString& name) const { return m_params.value(name); }
    Params& params() { return m_params; }
    // A changed row is written to the table of the first selected column by ID (and to the rows of the
    // fields' targets below): only the columns whose value changed, and only while they still hold the
    // values read; otherwise RowChangedError is thrown and the rows are read again. Every grid saves that
    // way, so that no save overwrites another workstation's change unseen.
    // Statements that insert or delete a row instead of that table's default; ":FIELD" is the new value,
    // ":Old_FIELD" the value read. A delete by default goes only while every column read from the table
    // still holds its value.
    // Without a transaction of the caller's, a row is written in one of its own, again after a collision
    // with another transaction (see Collisions.h).
    void setInsertSQL(const QString& sql) { m_insertSql = sql; }
    void setDeleteSQL(const QString& sql) { m_deleteSql = sql; }
    // Rows the program holds itself instead of a query's: opening and refreshing take them from `read`,
    // and a posted row goes to `write` (the new values, then the values read) instead of a statement.
    using RowReader = std::function<QueryResult()>;
    using RowWriter = std::function<void(const Row& newValues, const Row& oldValues)>;
    void setRowSource(RowReader read, RowWriter write) {
        m_reader = std::move(read);
        m_writer = std::move(write);
    }
    // A field that is not a column of the written table but stands for one elsewhere (a pivoted cell and
    // the line it shows): it is written to `column` of `table` in the row whose ID is the value of field
    // `keyField`, by the same rule as the table's own columns.
    struct FieldTarget {
        QString table, column, keyField;
    };
    void setFieldTarget(const QString& field, const FieldTarget& target);
    // Fields a field's value is worked out from (an amount due from its rate and deduction): writing it
    // goes only while those still hold what was read too.
    void setFieldSources(const QString& field, const QStringList& sources);
    // Columns that find the same row again after a refresh (default "ID").
    void setKeyFields(const QStringList& fields) { m_keyFields = fields; }
    void setReadOnly(bool readOnly);
    bool readOnly() const { return m_readOnly; }
    bool canModify() const { return active() && !m_readOnly; }

    // --- opening
    void open();
    void close();
    bool active() const { return m_state != State::Inactive; }
    void setActive(bool on) { on ? open() : close(); }
    State state() const { return m_state; }
    bool isEditing() const { return m_state == State::Edit || m_state == State::Insert; }

    // --- fields
    int fieldCount() const { return m_fields.size(); }
    const QVector<FieldInfo>& fields() const { return m_fields; }
    int fieldIndex(const QString& name) const; // -1 when absent
    QString fieldName(int col) const { return m_fields.value(col).name; }
    bool hasField(const QString& name) const { return fieldIndex(name) >= 0; }
    QVariant value(const QString& field) const;
    QVariant value(int col) const;
    // Value of any row as shown: the pending buffer for the current row.
    QVariant valueAt(int row, int col) const;
    // Writes into the pending row; a browsing data set is put into edit state first.
    void setValue(const QString& field, const QVariant& value);
    void setValue(int col, const QVariant& value);
    bool isModified() const { return m_modified; }
    // The name a field has for the user (a grid column's caption, an edit's label): a value its column
    // cannot hold is refused naming it. The field's own name when none was given.
    void setFieldCaption(const QString& field, const QString& caption);
    QString fieldCaption(int col) const;

    // --- rows and moves
    int recordCount() const { return m_rows.size(); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    int recNo() const { return m_cur; } // 0-based; -1 when empty
    bool bof() const { return m_bof; }
    bool eof() const { return m_eof; }
    void first();
    void last();
    void next();
    void prior();
    void moveBy(int distance);
    void setRecNo(int row);
    // Moves to the first row whose field equals value; false when none.
    bool locate(const QString& field, const QVariant& value);

    // --- editing
    void append();
    void edit();
    void post();
    void cancel();
    void remove();
    void refresh();

    // Bulk work without notifying the bound controls; enableControls() tells them everything once.
    void disableControls() { ++m_disabled; }
    void enableControls();
    bool controlsDisabled() const { return m_disabled > 0; }

    // One step per hook: a second would silently replace the first, so it is refused (std::logic_error).
    void setHook(Hook hook, HookFn fn);

signals:
    void activeChanged(); // opened or closed
    void layoutReset();   // all rows replaced
    void rowAppended(int row);
    void rowRemoved(int row);
    void rowChanged(int row);
    void currentChanged(int row);
    void stateChanged();        // entered or left edit / insert
    void dataChange(int field); // -1: the row or the rows; otherwise the field whose value changed

private:
    void load();
    void checkLimits(bool inserting) const;
    void writeRow(bool inserting);
    // Runs write (false: a row no longer held what was read) in a transaction of its own unless the caller
    // has one, again after a collision with another transaction; returns what write returned.
    bool writeAtomically(const std::function<bool()>& write);
    QString writeTable() const;
    Params rowParams(const Row& newValues, const Row& oldValues) const;
    QVector<int> tableColumns(const QString& table) const;
    // The rows one save writes: the table's own row by ID, and one row per target table and key field.
    struct WriteGroup {
        QString table;
        int keyField = -1;
        QVector<QPair<int, QString>> columns; // field, column
    };
    QVector<WriteGroup> writeGroups() const;
    bool updateGroups(const QVector<WriteGroup>& groups, const Row& old);
    // Throws RowChangedError after reading the rows again; returns only for a deleted row that is gone.
    void refuseChangedRow(const QVector<WriteGroup>& groups, const Row& read, bool deleting);
    void moveTo(int row);
    void notifyMoved();
    // What a step tells the bound controls, emitted in this order and followed by dataChange(-1).
    enum Notice : unsigned {
        Activated = 1,
        LayoutReset = 2,
        Appended = 4,
        Removed = 8,
        StateChanged = 16,
        RowChanged = 32,
        CurrentChanged = 64,
    };
    // The end of a step: the notices (none while controls are disabled), then the window's hook if any.
    void finishStep(unsigned notices, std::optional<Hook> hook = std::nullopt, int removedRow = -1);
    void runHook(Hook hook);
    void setState(State s);
    bool sameValue(const QVariant& a, const QVariant& b) const;

    Connection* m_con;
    QString m_sql, m_insertSql, m_deleteSql;
    QStringList m_keyFields{QStringLiteral("ID")};
    Params m_params;
    RowReader m_reader;
    RowWriter m_writer;
    std::array<HookFn, kHookCount> m_hooks;
    QHash<QString, QString> m_captions;    // upper-case field name -> caption
    QHash<QString, FieldTarget> m_targets; // upper-case field name -> where it is written
    QHash<QString, QStringList> m_sources; // upper-case field name -> fields it is worked out from
    bool m_readOnly = false;
    State m_state = State::Inactive;
    QVector<FieldInfo> m_fields;
    QVector<Row> m_rows;
    Row m_buffer; // the pending row
    QVector<bool> m_changed;
    bool m_modified = false;
    int m_cur = -1;
    int m_beforeInsert = -1; // the row to go back to when an appended row is cancelled
    bool m_bof = true, m_eof = true;
    int m_disabled = 0;
};

// Binds controls to a data set that may be swapped; forwards its notifications.
class DataSource : public QObject {
    Q_OBJECT
public:
    explicit DataSource(QObject* parent = nullptr) : QObject(parent) {}
    explicit DataSource(DataSet* ds, QObject* parent = nullptr) : QObject(parent) { setDataSet(ds); }
    void setDataSet(DataSet* ds);
    DataSet* dataSet() const { return m_ds; }
    bool isActive() const { return m_ds && m_ds->active(); }
    DataSet::State state() const { return m_ds ? m_ds->state() : DataSet::State::Inactive; }

signals:
    void dataSetChanged();
    void activeChanged();
    void stateChanged();
    void dataChange(int field);

private:
    DataSet* m_ds = nullptr;
    QList<QMetaObject::Connection> m_links;
};
