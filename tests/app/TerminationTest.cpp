#include "core/Connection.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/syscall.h>

namespace {
// Generous: the program starts in a second or two, but a loaded machine may take far longer.
constexpr int kPatienceMs = 180000;

// The program in a folder of its own, as installed: the executable with DATA/ beside it.
class ProgramFolder {
public:
    explicit ProgramFolder(bool withDatabase) {
        const QString program = m_dir.filePath(QStringLiteral("tavo"));
        EXPECT_TRUE(QFile::copy(QStringLiteral(TAVO_PROGRAM), program));
        QDir(m_dir.path()).mkpath(QStringLiteral("DATA"));
        QDir(m_dir.path()).mkpath(QStringLiteral("config"));
        QDir(m_dir.path()).mkpath(QStringLiteral("lock"));
        if (withDatabase) {
            QProcess createDb;
            createDb.start(QStringLiteral(TAVO_CREATEDB), {databasePath()});
            EXPECT_TRUE(createDb.waitForFinished(kPatienceMs));
            EXPECT_EQ(createDb.exitCode(), 0);
        }
    }
    QString path() const { return m_dir.path(); }
    QString databasePath() const { return m_dir.filePath(QStringLiteral("DATA/TAVO.FDB")); }

private:
    QTemporaryDir m_dir;
};

// Signals the process catches, from /proc/<pid>/status ("SigCgt:").
quint64 caughtSignals(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("SigCgt:"))
            return line.mid(7).trimmed().toULongLong(nullptr, 16);
    return 0;
}

// The main thread waits in poll: the program sits in an event loop (its main window's or a box's), where
// a logout finds it. Earlier, during the attach, the engine's own handler did no harm.
bool waitsInEventLoop(qint64 pid) {
    QFile syscall(QStringLiteral("/proc/%1/syscall").arg(pid));
    if (!syscall.open(QIODevice::ReadOnly))
        return false;
    bool number = false;
    const long call = syscall.readAll().split(' ').value(0).toLong(&number);
#ifdef SYS_poll
    if (number && call == SYS_poll)
        return true;
#endif
    return number && call == SYS_ppoll;
}

bool holdsFile(qint64 pid, const QString& path) {
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QFileInfo& fd : fds.entryInfoList(QDir::Files | QDir::System))
        if (fd.symLinkTarget() == path)
            return true;
    return false;
}
} // namespace

// A logout, a shutdown or Ctrl+C ends the program as its close box does: main() returns, so the
// attachment is detached in the program's own thread, and the engine is not shut down from under it.
// Either with the database open (the main window up) or inside the start-up box that reports a missing
// database.
TEST(Termination, ASignalEndsTheProgramNormallyWithItsDatabaseDetached) {
    const struct {
        int signal;
        bool withDatabase;
    } cases[] = {{SIGTERM, true}, {SIGHUP, true}, {SIGINT, true}, {SIGTERM, false}, {SIGHUP, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "signal " << c.signal << (c.withDatabase ? ", open" : ", box"));
        ProgramFolder folder(c.withDatabase);
        QProcess program;
        program.setWorkingDirectory(folder.path());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.path() + QStringLiteral("/config"));
        env.insert(QStringLiteral("FIREBIRD_LOCK"), folder.path() + QStringLiteral("/lock"));
        program.setProcessEnvironment(env);
        // As from a desktop session: whatever this test runner ignores or blocks, the program does not.
        program.setChildProcessModifier([] {
            for (const int s : {SIGTERM, SIGHUP, SIGINT})
                std::signal(s, SIG_DFL);
            sigset_t none;
            sigemptyset(&none);
            sigprocmask(SIG_SETMASK, &none, nullptr);
        });
        program.start(folder.path() + QStringLiteral("/tavo"), {});
        ASSERT_TRUE(program.waitForStarted(kPatienceMs));
        const qint64 pid = program.processId();

        // Sent once the program catches the signal, holds the database open when there is one, and waits
        // for the user.
        const QDeadlineTimer patience(kPatienceMs);
        auto ready = [&] {
            return (caughtSignals(pid) >> (c.signal - 1) & 1) &&
                   (!c.withDatabase || holdsFile(pid, folder.databasePath())) && waitsInEventLoop(pid);
        };
        while (!ready() && program.state() == QProcess::Running && !patience.hasExpired())
            QThread::msleep(20);
        if (!ready()) {
            ADD_FAILURE() << "never ready for the signal: " << program.readAllStandardError().toStdString();
            continue; // QProcess ends the program
        }
        ASSERT_EQ(::kill(pid, c.signal), 0);

        const bool finished = program.waitForFinished(kPatienceMs);
        if (!finished) {
            program.kill();
            program.waitForFinished();
        }
        const QString errors = QString::fromUtf8(program.readAllStandardError());
        EXPECT_TRUE(finished) << "still running after the signal";
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
        // Detaching under an engine shut down by the client library's own handler fails with this.
        EXPECT_FALSE(errors.contains(QStringLiteral("connection shutdown"))) << errors.toStdString();
        EXPECT_FALSE(errors.contains(QStringLiteral("Closing the database failed"))) << errors.toStdString();

        if (c.withDatabase) {
            Connection con;
            con.setDatabase(folder.databasePath());
            EXPECT_NO_THROW(con.open()); // no other copy holds it any more
        }
    }
}
