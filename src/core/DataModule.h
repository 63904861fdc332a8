#pragma once

#include "Connection.h"

#include <QString>

// Owns the one connection; points it at the database and client library beside the executable.
class TDataModule1 {
public:
    TDataModule1(); // DataModuleCreate: AppPath from the executable's folder
    explicit TDataModule1(const QString& appPath);

    QString AppPath; // with a trailing separator
    Connection con1;

private:
    void DataModuleCreate(const QString& appPath);
};

extern TDataModule1* DataModule1;
