#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A Firebird server of our own for tests: Debian's /usr/sbin/firebird (package firebird3.0-server) run
// in the foreground on 127.0.0.1 and a free port, with its configuration, security database, lock folder
// and database files in a temporary folder. Nothing of the machine's own server is used or touched.
// start() and stop() wait a bounded time; the destructor stops the server, and the server dies with the
// test program if that is killed.
class TestServer {
public:
    static constexpr char kUser[] = "SYSDBA";
    static constexpr char kPassword[] = "tavo-test";

    TestServer();
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    // Writes the configuration and the security database (SYSDBA with kPassword), starts the server and
    // waits until it accepts connections. Throws std::runtime_error with the server's output on failure.
    void start();
    void stop();
    bool isRunning() const;

    int port() const { return m_port; }
    QString folder() const { return m_dir.path(); }
    // The file name inside the server's folder, as the server sees it.
    QString databasePath(const QString& name = QStringLiteral("TAVO.FDB")) const;
    // The setting's text for that file ("127.0.0.1/port:path"), which is also the connection string.
    QString location(const QString& name = QStringLiteral("TAVO.FDB")) const;
    // Makes a database from the schema through the server; returns its location.
    QString createDatabase(const QString& name = QStringLiteral("TAVO.FDB"));
    // A user of the server's security database, made through the server as SYSDBA.
    void addUser(const QString& name, const QString& password);

private:
    void writeConfiguration();
    void createSecurityDatabase();
    bool waitUntilListening(int timeoutMs);
    QString serverOutput() const;

    QTemporaryDir m_dir;
    QProcess m_server;
    int m_port = 0;
};
