#include "AppDatabase.h"

#include "DbError.h"
#include "Settings.h"

#include <QCoreApplication>
#include <QDir>

AppDatabase::AppDatabase()
    : AppDatabase(QCoreApplication::applicationDirPath(), ConnectionSettings::load()) {}

AppDatabase::AppDatabase(const QString& appPath) {
    m_appPath = QDir(appPath).absolutePath();
    if (!m_appPath.endsWith(QLatin1Char('/')))
        m_appPath += QLatin1Char('/');
    m_connection.setDatabase(m_location.connectionString(m_appPath));
    m_connection.setClientLibrary(m_appPath + QStringLiteral("BIN/libfbclient.so"));
    const ConnectionSettings s = ConnectionSettings::load();
    setCredentials(s.userName, s.password);
}

AppDatabase::AppDatabase(const QString& appPath, const ConnectionSettings& settings) : AppDatabase(appPath) {
    setCredentials(settings.userName, settings.password);
    try {
        setLocation(DatabaseLocation::parse(settings.databaseLocation));
    } catch (const AppError& e) {
        // A setting that names no usable place opens nothing; start-up offers the location window.
        m_connection.refuseToOpen(e.message());
    }
}

void AppDatabase::setLocation(const DatabaseLocation& location) {
    m_connection.close();
    m_connection.refuseToOpen({});
    m_location = location;
    m_connection.setDatabase(m_location.connectionString(m_appPath));
}

void AppDatabase::setCredentials(const QString& userName, const QString& password) {
    m_connection.setUserName(userName);
    m_connection.setPassword(password);
}
