#pragma once

#include "SqlParams.h"

#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>
#include <utility>

namespace Firebird {
class IAttachment;
class ITransaction;
} // namespace Firebird

namespace engine {
// Owns one engine interface and lets it go when dropped, so an exception leaks nothing. Calls that end
// an interface themselves on success (commit, detach, close, free) are followed by disown().
template <class T> class Owned {
public:
    Owned() = default;
    explicit Owned(T* p) : m_p(p) {}
    ~Owned() { reset(); }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    Owned(Owned&& o) noexcept : m_p(o.disown()) {}
    Owned& operator=(Owned&& o) noexcept {
        if (this != &o)
            reset(o.disown());
        return *this;
    }

    T* get() const { return m_p; }
    T* operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    T* disown() { return std::exchange(m_p, nullptr); }
    void reset(T* p = nullptr) {
        if (T* old = std::exchange(m_p, p)) {
            if constexpr (requires { old->dispose(); })
                old->dispose(); // builders and status vectors are disposed, not counted
            else
                old->release();
        }
    }

private:
    T* m_p = nullptr;
};
} // namespace engine

// What a result column is, as the engine describes it.
struct FieldInfo {
    enum Kind { Text, Integer, Float, Date, Time, DateTime, Boolean, Blob, Other };
    QString name;     // alias as the query names it
    QString relation; // table the column comes from (empty for expressions)
    QString origin;   // the column's own name in that table
    Kind kind = Other;
    int length = 0; // characters for text
    int scale = 0;
};

using Row = QVector<QVariant>;

struct QueryResult {
    QVector<FieldInfo> fields;
    QVector<Row> rows;
    qint64 rowsWritten = 0; // rows an insert, update or delete changed
};

class Connection;

// A statement prepared once and run many times inside the caller's transaction.
// Free it (or let it go out of scope) before any DDL touches its tables.
class PreparedStatement {
public:
    // raw: the text is sent as it is (PSQL blocks use ":variable" themselves).
    PreparedStatement(Connection& con, const QString& namedSql, bool raw = false);
    ~PreparedStatement();
    PreparedStatement(const PreparedStatement&) = delete;
    PreparedStatement& operator=(const PreparedStatement&) = delete;

    Params& params() { return m_params; }
    void setParam(const QString& name, const QVariant& value) { m_params.set(name, value); }
    // Runs with the current parameters; returns the rows when the statement has any.
    QueryResult execute();
    void free();

private:
    struct Impl;
    Connection& m_con;
    Params m_params;
    std::unique_ptr<Impl> d;
};

// The one database connection. Statements commit on their own unless a transaction was begun.
class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void setDatabase(const QString& path) { m_database = path; }
    QString database() const { return m_database; }
    void setClientLibrary(const QString& path) { m_clientLibrary = path; }
    void setUserName(const QString& user) { m_user = user; }
    QString userName() const { return m_user; }
    void setPassword(const QString& password) { m_password = password; }
    QString password() const { return m_password; }
    QString clientLibrary() const { return m_clientLibrary; }
    // The SQL role to attach with. Empty: on a server, the highest of the office's roles the user was granted
    // (see OfficeRoles.h), else none.
    void setRole(const QString& role) { m_askedRole = role; }
    // The role the open attachment works in (upper case); empty when none.
    QString role() const { return m_role; }

    void open(); // no-op when already open
    void close();
    // Deletes the database file through the engine (a scratch copy); the connection ends with it.
    void dropDatabase();
    bool isOpen() const;
    // From now on open() fails with reason instead of attaching (a file this program must not use).
    void refuseToOpen(const QString& reason) { m_refusal = reason; }

    // Parameters by name, e.g. con.execute(sql, {{"pnam", 2017}, {"pthang", "09/2017"}}).
    QueryResult query(const QString& namedSql, const Params& params = {});
    // Returns how many rows the statement inserted, updated or deleted.
    qint64 execute(const QString& namedSql, const Params& params = {});
    // The first column of the first row; invalid when there is no row.
    QVariant scalar(const QString& namedSql, const Params& params = {});
    // Runs a statement without parameter translation (for "execute block").
    void executeRaw(const QString& sql);
    // Draws count consecutive values from GEN_ID; returns the first one.
    qint64 drawIds(qint64 count = 1);

    void beginTransaction();
    void beginTransaction(const QString& setTransaction);
    void commit();
    void rollback();
    bool inTransaction() const;

    // The program ends itself on a termination signal: it closes its windows and then detaches. The
    // client library's own handler for SIGINT/SIGTERM would shut the engine down from a thread of its
    // own meanwhile, under the open attachment, so from now on that shutdown is refused. Call before the
    // first connection is opened.
    static void leaveSignalsToProgram();

    // Firebird's own backup or restore (what gbak does), run through the services manager of the engine that
    // holds this connection's database: the embedded engine for a file here, the server for a file on a
    // server, where both paths are the server's. Each line of the engine's report goes to onLine. A restore
    // creates database and never replaces a file; RestoreReplacing drops the database first (which the
    // engine refuses while anyone is attached to it). Needs no open connection.
    enum class ServiceAction { Backup, Restore, RestoreReplacing };
    void runService(ServiceAction action, const QString& database, const QString& backupFile,
                    const std::function<void(const QString&)>& onLine = {}) const;

    // Creates an empty database at path from the project's schema script; refuses to overwrite.
    static void createDatabase(const QString& path, const QString& userName = QStringLiteral("SYSDBA"),
                               const QString& password = {}, const QString& clientLibrary = {});
    // The same from another script, e.g. one of an earlier version of the schema.
    static void createDatabaseFromScript(const QString& path, const QString& script,
                                         const QString& userName = QStringLiteral("SYSDBA"),
                                         const QString& password = {}, const QString& clientLibrary = {});

private:
    friend class PreparedStatement;
    friend class Transaction;
    friend class TableReservation;
    Firebird::ITransaction* currentTransaction(bool& autoCommit);
    void finishAuto(bool autoCommit, bool ok);
    Firebird::IAttachment* attachment();
    void attach(const QString& role);
    QString grantedOfficeRole();

    QString m_database, m_clientLibrary, m_user = QStringLiteral("SYSDBA"), m_password;
    QString m_refusal;
    QString m_askedRole, m_role;
    engine::Owned<Firebird::IAttachment> m_att;
    engine::Owned<Firebird::ITransaction> m_tra; // the open transaction, explicit or for one statement
};

// A transaction that changes what balances are summed from (lines, students, fee items, receipts) holds
// those tables for shared writing from its start. Summing months holds them for protected reading
// (Balances), so summing never starts while such a transaction is under way, and such a transaction
// waits for a summing to end: it could otherwise write on a snapshot taken before the sums were
// committed, and its triggers would not see the sums its change must drop.
inline constexpr char kWritesBalanceSources[] =
    "set transaction wait reserving DS_THU, DSHS, DSKT, DMKT, PHIEU_THU for shared write";

// Scoped transaction for one bulk step: commits on commit(), rolls back otherwise.
class Transaction {
public:
    explicit Transaction(Connection& con) : m_con(con) { m_con.beginTransaction(); }
    // Started by a SET TRANSACTION statement instead of the defaults (e.g. kWritesBalanceSources).
    Transaction(Connection& con, const char* setTransaction) : m_con(con) {
        m_con.beginTransaction(QString::fromLatin1(setTransaction));
    }
    // A rollback that fails here cannot be reported to anyone but the log.
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit() {
        m_con.commit();
        m_done = true;
    }

private:
    Connection& m_con;
    bool m_done = false;
};

// A second transaction beside the connection's own, started by a SET TRANSACTION statement that reserves
// tables (e.g. "… reserving DS_THU for protected read"): while it lives, no other transaction can write
// them, and it could only start because none had uncommitted writes in them. Nothing is run in it; it
// ends (rolls back) when destroyed.
class TableReservation {
public:
    TableReservation(Connection& con, const QString& setTransaction);
    ~TableReservation();
    TableReservation(const TableReservation&) = delete;
    TableReservation& operator=(const TableReservation&) = delete;

private:
    engine::Owned<Firebird::ITransaction> m_tra;
};
