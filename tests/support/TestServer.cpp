#include "TestServer.h"

#include "core/Connection.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <stdexcept>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#endif

namespace {
constexpr int kStartTimeoutMs = 30000;
constexpr int kStopTimeoutMs = 15000;
constexpr int kToolTimeoutMs = 60000;

[[noreturn]] void fail(const QString& what) {
    throw std::runtime_error(what.toStdString());
}

QString findProgram(const QString& name, const QStringList& folders) {
    QString found = QStandardPaths::findExecutable(name, folders);
    if (found.isEmpty())
        found = QStandardPaths::findExecutable(name);
    return found;
}

QString serverProgram() {
    const QString p = findProgram(QStringLiteral("firebird"), {QStringLiteral("/usr/sbin")});
    if (p.isEmpty())
        fail(QStringLiteral("The Firebird server /usr/sbin/firebird is missing: run scripts/setup "
                            "(package firebird3.0-server)."));
    return p;
}

// Where Debian keeps the engine's message file; the server reads it from its configuration folder.
QString messageFile() {
    const QStringList candidates = {
        QStringLiteral("/usr/lib/x86_64-linux-gnu/firebird/3.0/firebird.msg"),
        QStringLiteral("/usr/lib/aarch64-linux-gnu/firebird/3.0/firebird.msg"),
        QStringLiteral("/usr/lib/firebird/3.0/firebird.msg"),
    };
    for (const QString& c : candidates)
        if (QFileInfo::exists(c))
            return c;
    return {};
}

int freePort() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        fail(QStringLiteral("No free port on 127.0.0.1: ") + probe.errorString());
    return probe.serverPort();
}

void writeFile(const QString& path, const QByteArray& text) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(text) != text.size())
        fail(QStringLiteral("Cannot write ") + path);
}

// The server and the tools it is set up with read their configuration from FIREBIRD and keep their
// locks in FIREBIRD_LOCK, so nothing of the machine's own server is shared.
QProcessEnvironment serverEnvironment(const QString& folder) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FIREBIRD"), folder);
    env.insert(QStringLiteral("FIREBIRD_LOCK"), folder + QStringLiteral("/lock"));
    env.insert(QStringLiteral("FIREBIRD_TMP"), folder + QStringLiteral("/tmp"));
    env.remove(QStringLiteral("ISC_USER"));
    env.remove(QStringLiteral("ISC_PASSWORD"));
    return env;
}

void dieWithParent(QProcess& process) {
#ifdef Q_OS_LINUX
    // A test program killed by its time limit must not leave a server behind.
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
#else
    Q_UNUSED(process);
#endif
}
} // namespace

TestServer::TestServer() {
    if (!m_dir.isValid())
        fail(QStringLiteral("No temporary folder for the test server"));
}

TestServer::~TestServer() {
    stop();
}

void TestServer::writeConfiguration() {
    const QString dir = folder();
    QDir().mkpath(dir + QStringLiteral("/lock"));
    QDir().mkpath(dir + QStringLiteral("/tmp"));
    QDir().mkpath(dir + QStringLiteral("/data"));
    const QByteArray conf = QStringLiteral("ServerMode = Super\n"
                                           "RemoteServicePort = %1\n"
                                           "RemoteBindAddress = 127.0.0.1\n"
                                           "SecurityDatabase = %2/security3.fdb\n"
                                           "AuthServer = Srp\n"
                                           "UserManager = Srp\n"
                                           "WireCrypt = Enabled\n"
                                           "DatabaseAccess = Restrict %2/data\n"
                                           "TempDirectories = %2/tmp\n")
                                .arg(m_port)
                                .arg(dir)
                                .toUtf8();
    writeFile(dir + QStringLiteral("/firebird.conf"), conf);
    writeFile(dir + QStringLiteral("/databases.conf"), {});
    writeFile(dir + QStringLiteral("/plugins.conf"), {});
    if (const QString msg = messageFile(); !msg.isEmpty())
        QFile::copy(msg, dir + QStringLiteral("/firebird.msg"));
}

void TestServer::createSecurityDatabase() {
    const QString security = folder() + QStringLiteral("/security3.fdb");
    if (QFileInfo::exists(security))
        return;
    const QString isql = findProgram(QStringLiteral("isql-fb"), {QStringLiteral("/usr/bin")});
    if (isql.isEmpty())
        fail(QStringLiteral("isql-fb is missing: run scripts/setup (package firebird3.0-utils)."));
    // Embedded, with our configuration: the database made here is its own security database, so the
    // user created in it is the server's SYSDBA.
    QProcess tool;
    tool.setProcessEnvironment(serverEnvironment(folder()));
    tool.setProcessChannelMode(QProcess::MergedChannels);
    dieWithParent(tool);
    tool.start(isql, {QStringLiteral("-q"), QStringLiteral("-user"), QString::fromLatin1(kUser)});
    if (!tool.waitForStarted(kToolTimeoutMs))
        fail(QStringLiteral("isql-fb did not start: ") + tool.errorString());
    tool.write(QStringLiteral("create database '%1';\n"
                              "create user %2 password '%3';\n"
                              "commit;\n"
                              "quit;\n")
                   .arg(security, QString::fromLatin1(kUser), QString::fromLatin1(kPassword))
                   .toUtf8());
    tool.closeWriteChannel();
    if (!tool.waitForFinished(kToolTimeoutMs)) {
        tool.kill();
        tool.waitForFinished(kStopTimeoutMs);
        fail(QStringLiteral("isql-fb did not finish making the security database"));
    }
    if (tool.exitCode() != 0 || !QFileInfo::exists(security))
        fail(QStringLiteral("Making the security database failed: ") +
             QString::fromLocal8Bit(tool.readAll()));
}

bool TestServer::waitUntilListening(int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        if (m_server.state() == QProcess::NotRunning)
            return false;
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, quint16(m_port));
        if (probe.waitForConnected(500)) {
            probe.disconnectFromHost();
            return true;
        }
        QThread::msleep(50);
    }
    return false;
}

QString TestServer::serverOutput() const {
    QFile log(folder() + QStringLiteral("/server.log"));
    return log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll()) : QString();
}

void TestServer::start() {
    if (isRunning())
        return;
    const QString program = serverProgram();
    // The port is free when probed; another program taking it before the server does is retried.
    for (int attempt = 0; attempt < 3; ++attempt) {
        m_port = freePort();
        writeConfiguration();
        createSecurityDatabase();
        m_server.setProcessEnvironment(serverEnvironment(folder()));
        m_server.setStandardOutputFile(folder() + QStringLiteral("/server.log"), QIODevice::Append);
        m_server.setProcessChannelMode(QProcess::MergedChannels);
        dieWithParent(m_server);
        // -d: stay in the foreground, so that this process owns the server and can stop it.
        m_server.start(program, {QStringLiteral("-d")});
        if (!m_server.waitForStarted(kStartTimeoutMs))
            fail(QStringLiteral("The Firebird server did not start: ") + m_server.errorString());
        if (waitUntilListening(kStartTimeoutMs))
            return;
        stop();
    }
    fail(QStringLiteral("The Firebird server did not listen on 127.0.0.1:%1.\n%2")
             .arg(m_port)
             .arg(serverOutput()));
}

void TestServer::stop() {
    if (m_server.state() == QProcess::NotRunning)
        return;
    m_server.terminate();
    if (!m_server.waitForFinished(kStopTimeoutMs)) {
        m_server.kill();
        m_server.waitForFinished(kStopTimeoutMs);
    }
}

bool TestServer::isRunning() const {
    return m_server.state() == QProcess::Running;
}

QString TestServer::databasePath(const QString& name) const {
    return folder() + QStringLiteral("/data/") + name;
}

QString TestServer::location(const QString& name) const {
    return QStringLiteral("127.0.0.1/%1:%2").arg(m_port).arg(databasePath(name));
}

QString TestServer::createDatabase(const QString& name) {
    const QString where = location(name);
    Connection::createDatabase(where, QString::fromLatin1(kUser), QString::fromLatin1(kPassword));
    return where;
}

void TestServer::addUser(const QString& name, const QString& password) {
    Connection con;
    con.setDatabase(location(QStringLiteral("security-users.fdb")));
    if (!QFileInfo::exists(databasePath(QStringLiteral("security-users.fdb"))))
        Connection::createDatabaseFromScript(con.database(), {}, QString::fromLatin1(kUser),
                                             QString::fromLatin1(kPassword));
    con.setUserName(QString::fromLatin1(kUser));
    con.setPassword(QString::fromLatin1(kPassword));
    QString escaped = password;
    escaped.replace(QLatin1Char('\''), QStringLiteral("''"));
    con.executeRaw(QStringLiteral("create user %1 password '%2'").arg(name, escaped));
    con.close();
}
