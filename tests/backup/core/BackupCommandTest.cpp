#include "../BackupFixture.h"

#include "../../support/TestDatabase.h"
#include "../../support/TestServer.h"
#include "core/backup/Backup.h"
#include "core/backup/ServerBackups.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <iostream>
#include <random>

using namespace backuptest;

namespace {

struct CommandRun {
    int exitCode = -1;
    bool crashed = false;
    QString out, err;
};

// tavo-backup with the given arguments and a settings folder of its own; killAfterMs >= 0 stops it then.
CommandRun runCommand(const QStringList& args, const QString& settingsDir, int killAfterMs = -1) {
    QProcess p;
    const OwnLockFolder locks;
    QProcessEnvironment env = locks.environment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), settingsDir);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(TAVO_BACKUP), args);
    EXPECT_TRUE(p.waitForStarted());
    if (killAfterMs >= 0 && !p.waitForFinished(killAfterMs))
        p.kill();
    p.waitForFinished(120000);
    return {p.exitCode(), p.exitStatus() == QProcess::CrashExit, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

class BackupCommand : public ::testing::Test {
protected:
    void SetUp() override { fillTwoSchoolYears(db.con()); }
    QStringList args(const QString& folder) const {
        return {QStringLiteral("--csdl"), db.path(), QStringLiteral("--thu-muc"), folder};
    }
    TestDatabase db;
    QTemporaryDir settings, out;
};

TEST_F(BackupCommand, ExitCodesSayWhatHappened) {
    QFile plain(out.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    db.con().close(); // the embedded engine lets one program at a time have the file
    const struct {
        const char* name;
        QStringList args;
        int exitCode;
        QString saying; // in the output or the errors
    } cases[] = {
        {"made and verified", args(out.filePath(QStringLiteral("Backup"))), 0, QStringLiteral("Đã kiểm tra")},
        {"help", {QStringLiteral("--help")}, 0, QStringLiteral("Cách dùng: tavo-backup")},
        {"unknown option", {QStringLiteral("--backup")}, 2, QStringLiteral("Cách dùng: tavo-backup")},
        {"bad count", {QStringLiteral("--giu-ngay"), QStringLiteral("0")}, 2, QStringLiteral("Cách dùng")},
        {"no database",
         args(out.path()).replaceInStrings(db.path(), out.filePath(QStringLiteral("none.fdb"))), 1,
         QStringLiteral("Không sao lưu được")},
        {"folder under a file", args(out.filePath(QStringLiteral("plain/Backup"))), 1,
         QStringLiteral("Không tạo được thư mục sao lưu")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CommandRun run = runCommand(c.args, settings.path());
        EXPECT_EQ(run.exitCode, c.exitCode) << run.out.toStdString() << run.err.toStdString();
        EXPECT_TRUE((run.out + run.err).contains(c.saying)) << run.out.toStdString() << run.err.toStdString();
    }
    const QStringList made =
        QDir(out.filePath(QStringLiteral("Backup"))).entryList({QStringLiteral("*.fbk")}, QDir::Files);
    ASSERT_EQ(made.size(), 1);
    EXPECT_TRUE(made.first().startsWith(QStringLiteral("TAVO-"))) << made.first().toStdString();
}

// Run on the server for the server's database: its backup is recorded there, so that every workstation
// knows it was made.
TEST(BackupCommandOnServer, RecordsTheServersBackupInTheDatabase) {
    TestServer server;
    server.start();
    Connection con;
    con.setDatabase(server.createDatabase());
    con.setUserName(QString::fromLatin1(TestServer::kUser));
    con.setPassword(QString::fromLatin1(TestServer::kPassword));
    fillTwoSchoolYears(con);
    const QDateTime before = QDateTime::currentDateTime().addSecs(-60);
    EXPECT_FALSE(backup::serverBackupWarning(con, QDateTime::currentDateTime()).isEmpty());
    QTemporaryDir settings;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), settings.path());
    env.insert(QStringLiteral("ISC_USER"), QString::fromLatin1(TestServer::kUser));
    env.insert(QStringLiteral("ISC_PASSWORD"), QString::fromLatin1(TestServer::kPassword));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(TAVO_BACKUP), {QStringLiteral("--csdl"), server.location()});
    ASSERT_TRUE(p.waitForFinished(120000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QList<backup::RecordedBackup> recorded = backup::recordedServerBackups(con);
    ASSERT_EQ(recorded.size(), 1);
    EXPECT_TRUE(recorded[0].verified);
    EXPECT_GE(recorded[0].made, before);
    EXPECT_TRUE(QFile::exists(recorded[0].path)) << "in the server's folder, named as the server names it";
    EXPECT_EQ(QFileInfo(recorded[0].path).path(), QFileInfo(server.databasePath()).path());
    EXPECT_TRUE(backup::serverBackupWarning(con, QDateTime::currentDateTime()).isEmpty());
}

TEST_F(BackupCommand, KeepsTheNewestOfEachDayAndMonthOnceANewOneIsVerified) {
    const QString folder = out.filePath(QStringLiteral("Backup"));
    QDir().mkpath(folder);
    // Old backups as earlier runs named them; their content does not matter to the thinning.
    for (const char* name : {"TAVO-2025-01-10-0830.fbk", "TAVO-2025-01-20-0830.fbk",
                             "TAVO-2025-02-03-0830.fbk", "TAVO-2025-02-03-1700.fbk", "ghi-chu.txt"}) {
        QFile f(QDir(folder).filePath(QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    db.con().close();
    const CommandRun run = runCommand(args(folder) << QStringLiteral("--giu-ngay") << QStringLiteral("2")
                                                   << QStringLiteral("--giu-thang") << QStringLiteral("2"),
                                      settings.path());
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    QStringList left =
        QDir(folder).entryList({QStringLiteral("*.fbk"), QStringLiteral("*.txt")}, QDir::Files);
    left.sort();
    ASSERT_EQ(left.size(), 3) << left.join(' ').toStdString();
    EXPECT_EQ(left.at(0), QStringLiteral("TAVO-2025-02-03-1700.fbk")) << "the newest of the day before";
    EXPECT_TRUE(left.at(1).startsWith(QStringLiteral("TAVO-"))) << "today's";
    EXPECT_EQ(left.at(2), QStringLiteral("ghi-chu.txt")) << "other files are never touched";
}

// tavo-backup stopped (SIGKILL) at random moments: the database stays as it was, and what is left in the
// folder under a backup's final name is always a whole backup.
TEST_F(BackupCommand, KillAtAnyMomentLeavesTheDatabaseAndNoHalfBackupUnderItsName) {
    for (int i = 0; i < 300; ++i) // enough rows that writing them takes a while
        db.exec("insert into NHAP_NHIEU_LOP (STT, PHONG_HOC, LOP) values (:s, :p, :l)",
                {{"s", i}, {"p", QString(80, QChar(u'Đ'))}, {"l", QStringLiteral("Lớp %1").arg(i)}});
    const QMap<QString, QStringList> before = contents(db.con());
    db.con().close();
    QElapsedTimer timer;
    timer.start();
    ASSERT_EQ(runCommand(args(out.filePath(QStringLiteral("calibration"))), settings.path()).exitCode, 0);
    const qint64 wholeRunMs = timer.elapsed();

    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> moment(0, int(wholeRunMs * 12 / 10));
    const QString folder = out.filePath(QStringLiteral("Backup"));
    const int tries = 12;
    int killed = 0, halfWritten = 0;
    for (int i = 0; i < tries; ++i) {
        const int after = moment(random);
        SCOPED_TRACE(
            QStringLiteral("try %1, killed after %2 ms, seed %3").arg(i).arg(after).arg(seed).toStdString());
        if (runCommand(args(folder), settings.path(), after).crashed)
            ++killed;
        if (!QDir(folder)
                 .entryList({QStringLiteral("*.part"), QStringLiteral("TAVO-kiem-tra-*")}, QDir::Files)
                 .isEmpty())
            ++halfWritten;
        ASSERT_EQ(contents(db.con()), before);
        for (const QString& name : QDir(folder).entryList({QStringLiteral("TAVO-*.fbk")}, QDir::Files))
            EXPECT_EQ(backup::restoredSummary(db.con(), QDir(folder).filePath(name)).rows,
                      DatabaseSummary::read(db.con()).rows)
                << name.toStdString();
        db.con().close();
    }
    std::cout << "[ kills    ] " << tries << " tries of tavo-backup, " << killed
              << " killed before the end (run " << wholeRunMs << " ms), " << halfWritten
              << " of them with a backup or its check half-written; database unchanged and every backup "
                 "under its final name whole; seed "
              << seed << std::endl;
    // The next run takes away what the killed ones left half-written.
    ASSERT_EQ(runCommand(args(folder), settings.path()).exitCode, 0);
    EXPECT_TRUE(QDir(folder)
                    .entryList({QStringLiteral("*.part"), QStringLiteral("TAVO-kiem-tra-*")}, QDir::Files)
                    .isEmpty());
}

} // namespace
