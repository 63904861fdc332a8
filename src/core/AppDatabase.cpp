#include "AppDatabase.h"

#include "Settings.h"

#include <QCoreApplication>
#include <QDir>

AppDatabase::AppDatabase() : AppDatabase(QCoreApplication::applicationDirPath()) {}

AppDatabase::AppDatabase(const QString& appPath) {
    m_appPath = QDir(appPath).absolutePath();
    if (!m_appPath.endsWith(QLatin1Char('/')))
        m_appPath += QLatin1Char('/');
    m_connection.setDatabase(m_appPath + QStringLiteral("DATA/TAVO.FDB"));
    m_connection.setClientLibrary(m_appPath + QStringLiteral("BIN/libfbclient.so"));
    const ConnectionSettings s = ConnectionSettings::load();
    m_connection.setUserName(s.userName);
    m_connection.setPassword(s.password);
}
