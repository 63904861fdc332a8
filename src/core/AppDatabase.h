#pragma once

#include "Connection.h"

#include <QString>

// Owns the one connection; points it at the database and client library beside the executable.
class AppDatabase {
public:
    AppDatabase(); // DataModuleCreate: AppPath from the executable's folder
    explicit AppDatabase(const QString& appPath);

    QString AppPath; // with a trailing separator
    Connection con1;

private:
    void DataModuleCreate(const QString& appPath);
};

extern AppDatabase* DataModule1;
