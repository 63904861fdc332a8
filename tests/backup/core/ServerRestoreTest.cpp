#include "../BackupFixture.h"

#include "../../support/TestDatabase.h"
#include "../../support/TestServer.h"
#include "core/DbError.h"
#include "core/backup/AutomaticBackup.h"
#include "core/backup/Backup.h"
#include "core/backup/BackupSettings.h"
#include "core/backup/Restore.h"
#include "core/backup/ServerBackups.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace backuptest;

namespace {

constexpr char kRecords[] = "SAO_LUU_MAY_CHU";

// A database on a server of the test's own, filled with two school years, and connections to it.
class OnServer : public ::testing::Test {
protected:
    void SetUp() override {
        server.start();
        location = server.createDatabase();
        connect(con);
        fillTwoSchoolYears(con);
    }
    void connect(Connection& c) {
        c.setDatabase(location);
        c.setUserName(QString::fromLatin1(TestServer::kUser));
        c.setPassword(QString::fromLatin1(TestServer::kPassword));
        c.open();
    }
    QString folder() const { return QFileInfo(server.databasePath()).path(); }
    // The rows people keep; the record of backups is compared on its own.
    static QMap<QString, QStringList> data(Connection& c) {
        QMap<QString, QStringList> rows = contents(c);
        rows.remove(QString::fromLatin1(kRecords));
        return rows;
    }

    TestServer server;
    QString location;
    Connection con;
};

TEST_F(OnServer, RestoreGoesThroughTheServerAndKeepsTheDataAsAVerifiedBackup) {
    const backup::BackupResult made = backup::makeVerifiedBackup(con, folder(), at("2026-12-16 17:00"));
    ASSERT_TRUE(made.verified) << made.problem.toStdString();
    const QMap<QString, QStringList> atBackup = data(con);
    con.execute("delete from PHIEU_THU where SO_PHIEU = 3");
    TestData(con, 2019, QStringLiteral("09/2019")).add(TestData::SchoolYear{});
    const QMap<QString, QStringList> afterBackup = data(con);

    // The restore list of a server is what the server's backups recorded.
    const QList<backup::RecordedBackup> recorded = backup::recordedServerBackups(con);
    ASSERT_EQ(recorded.size(), 1);
    EXPECT_EQ(recorded[0].path, made.path);
    EXPECT_EQ(recorded[0].made, at("2026-12-16 17:00"));
    EXPECT_EQ(recorded[0].bytes, QFileInfo(made.path).size());
    EXPECT_TRUE(recorded[0].verified);
    EXPECT_EQ(recorded[0].schoolYears, QStringLiteral("2017-2018, 2018-2019"));
    EXPECT_TRUE(recorded[0].by.startsWith(QString::fromLatin1(TestServer::kUser)));
    EXPECT_EQ(recorded[0].rows.value(QStringLiteral("PHIEU_THU")), 3);

    const backup::RestoreCandidate candidate = backup::prepareRestore(con, made.path);
    EXPECT_EQ(candidate.restored.schoolYears, (QList<int>{2017, 2018}));
    EXPECT_EQ(candidate.restored.receipts, 2);
    EXPECT_EQ(candidate.current.schoolYears, (QList<int>{2017, 2018, 2019}));
    EXPECT_EQ(data(con), afterBackup) << "nothing changes before the confirmation";
    EXPECT_TRUE(QFile::exists(backup::restoreWorkFile(server.databasePath()))) << "restored on the server";

    const QString kept = backup::replaceWithRestored(con, candidate, at("2026-12-17 08:30"));
    EXPECT_EQ(kept, folder() + QStringLiteral("/TAVO-truoc-phuc-hoi-2026-12-17-0830.fbk"));
    EXPECT_EQ(data(con), atBackup);
    EXPECT_FALSE(QFile::exists(backup::restoreWorkFile(server.databasePath()))) << "scratch dropped";

    // Both backups stay known: the one restored from and the one of the data replaced.
    QStringList paths;
    for (const backup::RecordedBackup& b : backup::recordedServerBackups(con))
        paths << b.path;
    EXPECT_EQ(paths, (QStringList{kept, made.path}));

    // The data replaced is whole in its backup.
    con.runService(Connection::ServiceAction::Restore, server.databasePath(QStringLiteral("old.fdb")), kept);
    Connection old;
    connect(old);
    old.close();
    old.setDatabase(server.location(QStringLiteral("old.fdb")));
    EXPECT_EQ(data(old), afterBackup);
}

TEST_F(OnServer, RestoreIsRefusedWhileOtherWorkstationsAreAttachedNamingHowMany) {
    const backup::BackupResult made = backup::makeVerifiedBackup(con, folder(), at("2026-12-16 17:00"));
    ASSERT_TRUE(made.verified);
    con.execute("delete from PHIEU_THU");
    const QMap<QString, QStringList> current = data(con);
    Connection second, third;
    connect(second);
    connect(third);
    const backup::RestoreCandidate candidate = backup::prepareRestore(con, made.path);
    try {
        backup::replaceWithRestored(con, candidate, at("2026-12-17 08:30"));
        ADD_FAILURE() << "restored while others are attached";
    } catch (const AppError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("còn 2 máy khác đang kết nối")))
            << e.message().toStdString();
    }
    backup::discard(con, candidate);
    EXPECT_EQ(data(second), current);
    EXPECT_FALSE(QFile::exists(backup::restoreWorkFile(server.databasePath())));
    EXPECT_TRUE(QDir(folder()).entryList({QStringLiteral("TAVO-truoc-phuc-hoi-*")}).isEmpty())
        << "nothing made before the refusal";

    // One that attaches after the count: the server's own replacing restore refuses to drop a database in
    // use, and leaves it whole. The restore counts on it.
    third.close();
    con.close();
    try {
        con.runService(Connection::ServiceAction::RestoreReplacing, server.databasePath(), made.path);
        ADD_FAILURE() << "replaced under an attachment";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("could not drop database"), Qt::CaseInsensitive) ||
                    e.isDatabaseBusy())
            << e.message().toStdString();
    }
    EXPECT_EQ(data(second), current);
}

// Other workstations writing all through a backup: what the backup holds is its own snapshot, which is not
// what was counted before it began.
TEST_F(OnServer, VerificationOfABusyServerComparesWithTheBackupsOwnSnapshot) {
    con.executeRaw(QStringLiteral("execute block as declare i integer = 0; begin while (i < 20000) do begin "
                                  "insert into NHAP_NHIEU_LOP (STT, PHONG_HOC, LOP) values (:i, 'P', 'L'); "
                                  "i = i + 1; end end"));
    std::atomic<bool> stop = false;
    std::atomic<int> written = 0;
    std::thread workstation([&] {
        Connection other;
        connect(other);
        while (!stop) {
            other.execute("insert into NHAP_NHIEU_LOP (STT, PHONG_HOC, LOP) values (0, 'B', 'B')");
            ++written;
        }
    });
    backup::BackupResult made;
    try {
        made = backup::makeVerifiedBackup(con, folder(), at("2026-12-17 08:30"));
    } catch (...) {
        stop = true;
        workstation.join();
        throw;
    }
    stop = true;
    workstation.join();
    ASSERT_GT(written, 0);
    EXPECT_TRUE(made.verified) << made.problem.toStdString();
    EXPECT_GE(made.written.value(QStringLiteral("NHAP_NHIEU_LOP")), 20000);
}

// Several workstations close after changes on the same day: one verified backup of the server's a day is
// enough, whichever workstation (or the server's own schedule) made it.
TEST_F(OnServer, TheAutomaticBackupIsSkippedOnADayTheServerRecordsAVerifiedOne) {
    QTemporaryDir settingsDir;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
    BackupSettings settings;
    settings.serverFolder = server.folder();
    backup::BackupResult elsewhere; // made by the server's schedule, into a folder of its own
    elsewhere.path = QStringLiteral("/srv/sao-luu/TAVO-2026-12-17-0200.fbk");
    elsewhere.verified = true;
    ASSERT_TRUE(backup::recordServerBackup(con, elsewhere, at("2026-12-17 02:00")));
    EXPECT_EQ(backup::backUpAtClose(con, settings, true, at("2026-12-17 17:00")).outcome,
              backup::AutomaticResult::NotNeeded);
    const backup::AutomaticResult next = backup::backUpAtClose(con, settings, true, at("2026-12-18 17:00"));
    EXPECT_EQ(next.outcome, backup::AutomaticResult::Made) << next.failure.toStdString();
    EXPECT_EQ(backup::recordedServerBackups(con).first().path, next.made.path);
}

TEST(ServerBackups, TheUserIsToldWhenNoVerifiedBackupIsADayOld) {
    const QDateTime now = at("2026-12-17 08:30");
    const struct {
        const char* name;
        QList<std::pair<QString, bool>> records; // when, verified
        QString saying;                          // empty: nothing to tell
    } cases[] = {
        {"none", {}, QStringLiteral("Máy chủ chưa có bản sao lưu nào đã kiểm tra.")},
        {"only one not verified, an hour ago",
         {{QStringLiteral("2026-12-17 07:30"), false}},
         QStringLiteral("Máy chủ chưa có bản sao lưu nào đã kiểm tra.")},
        {"verified a day and a minute ago",
         {{QStringLiteral("2026-12-16 08:29"), true}, {QStringLiteral("2026-12-17 08:00"), false}},
         QStringLiteral("bản gần nhất làm lúc 08:29 16/12/2026")},
        {"verified a few hours ago",
         {{QStringLiteral("2026-12-10 08:00"), true}, {QStringLiteral("2026-12-17 02:00"), true}},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestDatabase db;
        for (const auto& [when, verified] : c.records) {
            backup::BackupResult made;
            made.path = QStringLiteral("/srv/tavo/TAVO-%1.fbk").arg(when);
            made.verified = verified;
            ASSERT_TRUE(backup::recordServerBackup(db.con(), made, at(when)));
        }
        const QString warning = backup::serverBackupWarning(db.con(), now);
        if (c.saying.isEmpty())
            EXPECT_TRUE(warning.isEmpty()) << warning.toStdString();
        else
            EXPECT_TRUE(warning.contains(c.saying)) << warning.toStdString();
    }
}

} // namespace
