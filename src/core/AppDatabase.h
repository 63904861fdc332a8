#pragma once

#include "Connection.h"

#include <QString>

// Owns the one connection; points it at the database and client library beside the executable.
class AppDatabase {
public:
    AppDatabase(); // the executable's folder
    explicit AppDatabase(const QString& appPath);

    // The program's folder, with a trailing separator.
    QString appPath() const { return m_appPath; }
    Connection& connection() { return m_connection; }

private:
    QString m_appPath;
    Connection m_connection;
};
