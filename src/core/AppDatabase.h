#pragma once

#include "Connection.h"
#include "DatabaseLocation.h"

#include <QString>

struct ConnectionSettings;

// Owns the one connection; points it at the database (beside the executable, or on a server) and at the
// client library beside the executable.
class AppDatabase {
public:
    AppDatabase(); // the executable's folder, the location and user name of the settings file
    // The file DATA/TAVO.FDB under appPath, whatever the settings say (tests, tools).
    explicit AppDatabase(const QString& appPath);
    AppDatabase(const QString& appPath, const ConnectionSettings& settings);

    // The program's folder, with a trailing separator.
    QString appPath() const { return m_appPath; }
    Connection& connection() { return m_connection; }

    DatabaseLocation location() const { return m_location; }
    // Closes the connection and points it elsewhere; the next open() goes there.
    void setLocation(const DatabaseLocation& location);
    void setCredentials(const QString& userName, const QString& password);

private:
    QString m_appPath;
    DatabaseLocation m_location;
    Connection m_connection;
};
