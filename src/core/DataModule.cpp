/*
 * Points the data module's connection at DATA/TAVO.FDB and BIN/libfbclient.so under a folder,
 * either the executable's or one passed in, made absolute and ending in '/'; the user name and
 * password come from the saved connection settings.
 */
#include "DataModule.h"

#include "Settings.h"

#include <QCoreApplication>
#include <QDir>

// Neither constructor here assigns it, so it stays null until something else does.
TDataModule1* DataModule1 = nullptr;

TDataModule1::TDataModule1() {
    DataModuleCreate(QCoreApplication::applicationDirPath());
}

TDataModule1::TDataModule1(const QString& appPath) {
    DataModuleCreate(appPath);
}

void TDataModule1::DataModuleCreate(const QString& appPath) {
    AppPath = QDir(appPath).absolutePath();
    if (!AppPath.endsWith(QLatin1Char('/')))
        AppPath += QLatin1Char('/');
    con1.setDatabase(AppPath + QStringLiteral("DATA/TAVO.FDB"));
    con1.setClientLibrary(AppPath + QStringLiteral("BIN/libfbclient.so"));
    const ConnectionSettings s = ConnectionSettings::load();
    con1.setUserName(s.userName);
    con1.setPassword(s.password);
}
