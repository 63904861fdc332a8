#include "TestDatabase.h"

#include <stdexcept>

TestDatabase::TestDatabase() {
    if (!m_dir.isValid())
        throw std::runtime_error("no temporary folder");
    const QString file = m_dir.path() + QStringLiteral("/DATA/TAVO.FDB");
    Connection::createDatabase(file);
    m_con.setDatabase(file);
    m_con.open();
}

TestDatabase::~TestDatabase() {
    m_con.close();
}

qint64 TestDatabase::count(const QString& table, const QString& where, const Params& params) {
    QString sql = QStringLiteral("select count(*) from ") + table;
    if (!where.isEmpty())
        sql += QStringLiteral(" where ") + where;
    return scalar(sql, params).toLongLong();
}
