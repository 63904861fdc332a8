#pragma once

#include "core/Connection.h"

#include <QString>
#include <QVariant>

namespace catalogues {

// A statement that returns no rows; the windows replace its text before each use.
class Command {
public:
    explicit Command(Connection* con = nullptr) : m_con(con) {}
    void setConnection(Connection* con) { m_con = con; }
    void setSQL(const QString& sql) {
        m_sql = sql;
        m_params.clear();
    }
    QString sql() const { return m_sql; }
    void setParam(const QString& name, const QVariant& value) { m_params.set(name, value); }
    void execute();

private:
    Connection* m_con;
    QString m_sql;
    Params m_params;
};

} // namespace catalogues
