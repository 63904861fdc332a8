#include "../BackupFixture.h"

#include "../../support/TestDatabase.h"
#include "core/DbError.h"
#include "core/SchemaUpgrade.h"
#include "core/backup/Restore.h"
#include "core/backup/SafeUpgrade.h"
#include "core/backup/SecondName.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <iostream>
#include <random>
#include <sys/stat.h>

using namespace backuptest;

namespace {

QStringList filesBeside(const QString& database) {
    return QDir(QFileInfo(database).path()).entryList(QDir::Files, QDir::Name);
}

class Restore : public ::testing::Test {
protected:
    void SetUp() override {
        fillTwoSchoolYears(db.con());
        atBackup = contents(db.con());
        made = backup::makeVerifiedBackup(db.con(), out.filePath(QStringLiteral("Backup")),
                                          at("2026-12-16 17:00"));
        ASSERT_TRUE(made.verified) << made.problem.toStdString();
        // Work done after the backup, which the restore takes back.
        db.exec("delete from PHIEU_THU where SO_PHIEU = 3");
        TestData(db.con(), 2019, QStringLiteral("09/2019")).add(TestData::SchoolYear{});
        afterBackup = contents(db.con());
    }
    TestDatabase db;
    QTemporaryDir out;
    backup::BackupResult made;
    QMap<QString, QStringList> atBackup, afterBackup;
};

TEST_F(Restore, ShowsBothSidesThenPutsTheBackupInPlaceKeepingTheCurrentFile) {
    const backup::RestoreCandidate candidate = backup::prepareRestore(db.con(), made.path);
    EXPECT_EQ(candidate.restored.schoolYears, (QList<int>{2017, 2018}));
    EXPECT_EQ(candidate.restored.receipts, 2);
    EXPECT_EQ(candidate.current.schoolYears, (QList<int>{2017, 2018, 2019}));
    EXPECT_EQ(candidate.current.receipts, 1);
    EXPECT_EQ(contents(db.con()), afterBackup) << "nothing changes before the confirmation";

    const QString kept = backup::replaceWithRestored(db.con(), candidate, at("2026-12-17 08:30"));
    EXPECT_EQ(contents(db.con()), atBackup);
    EXPECT_EQ(kept, QFileInfo(db.path()).path() + QStringLiteral("/TAVO-truoc-phuc-hoi-2026-12-17-0830.FDB"));
    Connection old;
    old.setDatabase(kept);
    EXPECT_EQ(contents(old), afterBackup) << "the file replaced is kept whole";
    old.close();
    EXPECT_FALSE(filesBeside(db.path()).contains(QFileInfo(backup::restoreWorkFile(db.path())).fileName()));
    EXPECT_TRUE(QFile::exists(made.path)) << "the backup stays";
}

TEST_F(Restore, WhatCannotBeRestoredIsRefusedAndTheDatabaseLeftAlone) {
    // A backup of a database made by a newer version of the program.
    TestDatabase newer;
    newer.con().executeRaw(
        QStringLiteral("create or alter view TAVO_SCHEMA (VERSION) as select %1 from RDB$DATABASE")
            .arg(schema::kCurrentVersion + 1));
    const QString newerBackup = backup::makeBackup(newer.con(), out.path(), at("2026-12-01 08:00")).path;
    QFile whole(made.path);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    const struct {
        const char* name;
        QByteArray content; // empty: the file named by path as it is
        QString path;
        QString saying;
    } cases[] = {
        {"newer version",
         {},
         newerBackup,
         QStringLiteral("được tạo bởi phiên bản mới hơn của chương trình (phiên bản %1)")
             .arg(schema::kCurrentVersion + 1)},
        {"truncated", bytes.left(bytes.size() * 2 / 3), out.filePath(QStringLiteral("cut.fbk")),
         QStringLiteral("không phục hồi được")},
        {"cut short, with the note of the whole one", bytes.left(bytes.size() * 9 / 10),
         made.path + QStringLiteral("-cut.fbk"), QStringLiteral("không phục hồi được")},
        {"not a backup", QByteArray("TAVO\n").repeated(4000), out.filePath(QStringLiteral("text.fbk")),
         QStringLiteral("không phục hồi được")},
        {"missing", {}, out.filePath(QStringLiteral("none.fbk")), QStringLiteral("Không có tệp sao lưu")},
    };
    const QStringList beside = filesBeside(db.path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.content.isEmpty()) {
            QFile f(c.path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.content);
        }
        if (c.path.endsWith(QLatin1String("-cut.fbk"))) {
            ASSERT_TRUE(QFile::copy(backup::noteFileOf(made.path), backup::noteFileOf(c.path)));
        }
        try {
            backup::prepareRestore(db.con(), c.path);
            ADD_FAILURE() << "restored";
        } catch (const AppError& e) {
            EXPECT_TRUE(e.message().contains(c.saying)) << e.message().toStdString();
        }
        EXPECT_EQ(contents(db.con()), afterBackup);
        EXPECT_EQ(filesBeside(db.path()), beside) << "nothing left beside the database";
    }
}

TEST_F(Restore, KnownBackupsNewestFirstWithWhatWasNoted) {
    const QString folder = out.filePath(QStringLiteral("Backup"));
    const backup::BackupResult later = backup::makeVerifiedBackup(db.con(), folder, at("2026-12-17 17:00"));
    QFile foreign(QDir(folder).filePath(QStringLiteral("TAVO-2026-11-30-1700.fbk"))); // copied from elsewhere
    ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
    foreign.close();
    const QList<backup::KnownBackup> known = backup::knownBackups(folder);
    ASSERT_EQ(known.size(), 3);
    EXPECT_EQ(known[0].path, later.path);
    EXPECT_EQ(known[0].schoolYears, QStringLiteral("2017-2018, 2018-2019, 2019-2020"));
    EXPECT_EQ(known[1].path, made.path);
    EXPECT_EQ(known[1].made, at("2026-12-16 17:00"));
    EXPECT_EQ(known[1].bytes, QFileInfo(made.path).size());
    EXPECT_TRUE(known[1].verified);
    EXPECT_EQ(known[1].schoolYears, QStringLiteral("2017-2018, 2018-2019"));
    EXPECT_FALSE(known[2].verified) << "nothing noted about a file made elsewhere";
    EXPECT_TRUE(known[2].schoolYears.isEmpty());
}

// Where the file system allows no hard link, the file replaced is kept as a whole copy instead, never half
// under its name, and nothing by that name is ever overwritten.
TEST(SecondName, WithoutALinkTheKeptNameGetsAWholeCopy) {
    TestDatabase db;
    fillTwoSchoolYears(db.con());
    const QMap<QString, QStringList> rows = contents(db.con());
    db.con().close();
    const QString folder = QFileInfo(db.path()).path();
    const QString kept = folder + QStringLiteral("/TAVO-truoc-phuc-hoi-2026-12-17-0830.FDB");
    ASSERT_TRUE(backup::keepCopy(db.path(), kept));
    EXPECT_EQ(QFileInfo(kept).size(), QFileInfo(db.path()).size());
    struct stat keptStat {
    }, databaseStat{};
    ASSERT_EQ(::stat(QFile::encodeName(kept).constData(), &keptStat), 0);
    ASSERT_EQ(::stat(QFile::encodeName(db.path()).constData(), &databaseStat), 0);
    EXPECT_NE(keptStat.st_ino, databaseStat.st_ino) << "a copy, not a second name";
    EXPECT_EQ(filesBeside(db.path()),
              (QStringList{QFileInfo(kept).fileName(), QFileInfo(db.path()).fileName()}))
        << "no temporary copy left";
    Connection copy;
    copy.setDatabase(kept);
    EXPECT_EQ(contents(copy), rows);
    copy.close();

    QFile other(folder + QStringLiteral("/other"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("other");
    other.close();
    EXPECT_FALSE(backup::keepCopy(other.fileName(), kept));
    EXPECT_FALSE(backup::keepSecondName(other.fileName(), kept));
    EXPECT_EQ(QFileInfo(kept).size(), QFileInfo(db.path()).size()) << "the name kept is not overwritten";
}

// The restore stopped (SIGKILL) at random moments: the database is the old one or the restored one,
// whole either way, and opens.
TEST_F(Restore, KillAtAnyMomentLeavesTheOldDatabaseOrTheRestoredOne) {
    const QString database = db.path();
    db.con().close();
    QTemporaryDir work;
    const QString pristine = work.filePath(QStringLiteral("pristine.fdb"));
    ASSERT_TRUE(QFile::copy(database, pristine));
    const auto runHelper = [&](int killAfterMs) {
        QProcess helper;
        const OwnLockFolder locks;
        helper.setProcessEnvironment(locks.environment());
        helper.start(QStringLiteral(TAVO_UPGRADE_HELPER), {database, made.path});
        EXPECT_TRUE(helper.waitForStarted());
        while (!helper.readAllStandardOutput().contains("begin") && helper.waitForReadyRead(10000)) {
        }
        QElapsedTimer timer;
        timer.start();
        if (killAfterMs >= 0 && !helper.waitForFinished(killAfterMs))
            helper.kill();
        helper.waitForFinished(30000);
        return std::pair{helper.exitStatus() == QProcess::CrashExit, timer.elapsed()};
    };
    const auto [calibrationKilled, restoreMs] = runHelper(-1);
    ASSERT_FALSE(calibrationKilled);
    Connection check;
    check.setDatabase(database);
    ASSERT_EQ(contents(check), atBackup) << "the helper restores";
    check.close();

    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> moment(0, int(restoreMs * 11 / 10));
    const int tries = 20;
    int killed = 0, old = 0, restored = 0;
    for (int i = 0; i < tries; ++i) {
        QFile::remove(database);
        ASSERT_TRUE(QFile::copy(pristine, database));
        const int after = moment(random);
        SCOPED_TRACE(
            QStringLiteral("try %1, killed after %2 ms, seed %3").arg(i).arg(after).arg(seed).toStdString());
        if (runHelper(after).first)
            ++killed;
        backup::upgradeAtStartup(check); // as the program starts next
        const QMap<QString, QStringList> now = contents(check);
        check.close();
        ASSERT_TRUE(now == afterBackup || now == atBackup);
        (now == afterBackup ? old : restored)++;
        EXPECT_FALSE(QFile::exists(backup::restoreWorkFile(database))) << "the scratch copy is cleared";
    }
    std::cout << "[ kills    ] " << tries << " tries of a restore (" << restoreMs << " ms), " << killed
              << " killed before the end: " << old << " left the old database, " << restored
              << " the restored one, none anything else; seed " << seed << std::endl;
}

} // namespace
