#pragma once

#include <QString>

// Where the database is. Empty (the default) is DATA/TAVO.FDB beside the program, opened by the embedded
// engine; "host:path" or "host/port:path" is a file held by a Firebird server on the office network.
class DatabaseLocation {
public:
    static constexpr int kDefaultPort = 3050;

    DatabaseLocation() = default; // the file beside the program
    static DatabaseLocation server(const QString& host, const QString& path, int port = 0);

    // Reads the setting's text; an AppError says in words what is wrong with it.
    static DatabaseLocation parse(const QString& text);
    // True for a text the engine's client sends to a server ("host:path", "host/port:path", "inet://…").
    static bool isServerString(const QString& text);

    bool isServer() const { return !m_host.isEmpty(); }
    QString host() const { return m_host; }
    int port() const { return m_port; } // 0: the server's standard port
    QString path() const { return m_path; }

    // The setting's text: empty for the file beside the program.
    QString text() const;
    // What the engine is given: the file beside appPath, or "host/port:path" for a server.
    QString connectionString(const QString& appPath) const;

    bool operator==(const DatabaseLocation&) const = default;

private:
    QString m_host;
    int m_port = 0;
    QString m_path;
};
