#include "AppDatabase.h"

#include "Settings.h"

#include <QCoreApplication>
#include <QDir>

AppDatabase* DataModule1 = nullptr;

AppDatabase::AppDatabase() {
    DataModuleCreate(QCoreApplication::applicationDirPath());
}

AppDatabase::AppDatabase(const QString& appPath) {
    DataModuleCreate(appPath);
}

void AppDatabase::DataModuleCreate(const QString& appPath) {
    AppPath = QDir(appPath).absolutePath();
    if (!AppPath.endsWith(QLatin1Char('/')))
        AppPath += QLatin1Char('/');
    con1.setDatabase(AppPath + QStringLiteral("DATA/TAVO.FDB"));
    con1.setClientLibrary(AppPath + QStringLiteral("BIN/libfbclient.so"));
    const ConnectionSettings s = ConnectionSettings::load();
    con1.setUserName(s.userName);
    con1.setPassword(s.password);
}
