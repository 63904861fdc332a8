#pragma once

#include "core/Connection.h"

#include <QTemporaryDir>

// A fresh database made from the schema in a temporary folder, with a connection to it. Core tests
// need nothing more: no data module, no windows.
class TestDatabase {
public:
    TestDatabase();
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    Connection& con() { return m_con; }
    QString path() const { return m_con.database(); }
    QString folder() const { return m_dir.path(); }

    void exec(const QString& sql, const Params& params = {}) { m_con.execute(sql, params); }
    QueryResult query(const QString& sql, const Params& params = {}) { return m_con.query(sql, params); }
    QVariant scalar(const QString& sql, const Params& params = {}) { return m_con.scalar(sql, params); }
    // Rows of table, or of those rows that match where (":name" parameters from params).
    qint64 count(const QString& table, const QString& where = {}, const Params& params = {});

private:
    QTemporaryDir m_dir;
    Connection m_con;
};
