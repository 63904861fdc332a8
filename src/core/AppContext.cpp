#include "AppContext.h"

#include "Connection.h"

AppContext::AppContext(Connection& connection, QObject* parent) : QObject(parent), m_connection(connection) {}

void AppContext::setSchoolYear(int year) {
    m_schoolYear = year;
    emit schoolYearChanged(year);
}

qint64 AppContext::newId() const {
    return m_connection.drawIds(1);
}
