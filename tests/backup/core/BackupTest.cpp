#include "../BackupFixture.h"

#include "../../support/TestDatabase.h"
#include "../../support/TestServer.h"
#include "core/DbError.h"
#include "core/backup/Backup.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace backuptest;

namespace {

QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// Restores backupFile beside the test's files through con's engine and returns every row of the copy.
QMap<QString, QStringList> restoredContents(Connection& con, const QString& backupFile, const QString& target,
                                            const QString& targetLocation) {
    con.runService(Connection::ServiceAction::Restore, target, backupFile);
    Connection copy;
    copy.setDatabase(targetLocation);
    copy.setUserName(con.userName());
    copy.setPassword(con.password());
    return contents(copy);
}

TEST(Backup, EmbeddedRoundTripKeepsEveryRowAndIsVerified) {
    TestDatabase db;
    fillTwoSchoolYears(db.con());
    QTemporaryDir out;
    const QString folder = out.filePath(QStringLiteral("Backup"));
    std::vector<int> seen;
    const backup::BackupResult made = backup::makeVerifiedBackup(db.con(), folder, at("2026-12-17 08:30"),
                                                                 [&](int p) { seen.push_back(p); });
    EXPECT_TRUE(made.verified) << made.problem.toStdString();
    EXPECT_EQ(made.path, folder + QStringLiteral("/TAVO-2026-12-17-0830.fbk"));
    EXPECT_EQ(made.bytes, QFileInfo(made.path).size());
    EXPECT_GT(made.bytes, 0);
    EXPECT_EQ(filesIn(folder), (QStringList{QStringLiteral("TAVO-2026-12-17-0830.fbk"),
                                            QStringLiteral("TAVO-2026-12-17-0830.fbk.ini")}))
        << "the backup and its note, nothing else";
    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(seen.back(), 100);
    EXPECT_EQ(made.summary.schoolYears, (QList<int>{2017, 2018}));
    EXPECT_EQ(made.summary.lastMonth, QStringLiteral("10/2018"));
    EXPECT_EQ(made.summary.receipts, 2) << "the cancelled receipt does not count";

    const QString restored = out.filePath(QStringLiteral("restored.fdb"));
    EXPECT_EQ(restoredContents(db.con(), made.path, restored, restored), contents(db.con()));

    // A second backup in the same minute takes the next name instead of replacing the first.
    const backup::BackupResult again = backup::makeBackup(db.con(), folder, at("2026-12-17 08:30"));
    EXPECT_EQ(again.path, folder + QStringLiteral("/TAVO-2026-12-17-0830-2.fbk"));
}

TEST(Backup, ServerRoundTripIsMadeAndVerifiedByTheServer) {
    TestServer server;
    server.start();
    Connection con;
    con.setDatabase(server.createDatabase());
    con.setUserName(QString::fromLatin1(TestServer::kUser));
    con.setPassword(QString::fromLatin1(TestServer::kPassword));
    fillTwoSchoolYears(con);
    const QString folder = server.folder(); // the server's own folder, as the server sees it
    const backup::BackupResult made = backup::makeVerifiedBackup(con, folder, at("2026-12-17 08:30"));
    ASSERT_TRUE(made.verified) << made.problem.toStdString();
    EXPECT_EQ(made.path, folder + QStringLiteral("/TAVO-2026-12-17-0830.fbk"));
    EXPECT_EQ(made.bytes, QFileInfo(made.path).size()) << "the size comes from the server's report";
    EXPECT_FALSE(
        filesIn(QFileInfo(server.databasePath()).path()).join(' ').contains(QStringLiteral("kiem-tra")))
        << "scratch copy dropped";
    const QString target = server.databasePath(QStringLiteral("restored.fdb"));
    QMap<QString, QStringList> live = contents(con);
    // The record of the backup is written once it is made, so the backup holds the records before it.
    EXPECT_EQ(live.take(QStringLiteral("SAO_LUU_MAY_CHU")).size(), 1);
    live.insert(QStringLiteral("SAO_LUU_MAY_CHU"), {});
    EXPECT_EQ(restoredContents(con, made.path, target, server.location(QStringLiteral("restored.fdb"))),
              live);
}

TEST(Backup, VerificationRefusesWhatIsNotAWholeBackup) {
    TestDatabase db;
    fillTwoSchoolYears(db.con());
    QTemporaryDir out;
    const backup::BackupResult made = backup::makeBackup(db.con(), out.path(), at("2026-12-17 08:30"));
    QFile whole(made.path);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();

    const struct {
        const char* name;
        QByteArray content;
    } cases[] = {{"truncated", bytes.left(bytes.size() / 2)},
                 // Cut late, the engine restores what there is without an error status; no note says
                 // what the file held.
                 {"four fifths", bytes.left(bytes.size() * 80 / 100)},
                 {"95 %", bytes.left(bytes.size() * 95 / 100)},
                 {"99 %", bytes.left(bytes.size() * 99 / 100)},
                 {"text", QByteArray("Đây không phải bản sao lưu\n").repeated(50)},
                 {"empty", QByteArray()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = out.filePath(QStringLiteral("%1.fbk").arg(QLatin1String(c.name)));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.content);
        f.close();
        try {
            backup::restoredSummary(db.con(), path);
            ADD_FAILURE() << "restored";
        } catch (const AppError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("không phục hồi được")))
                << e.message().toStdString();
        }
        EXPECT_FALSE(filesIn(out.path()).join(' ').contains(QStringLiteral("kiem-tra"))) << "scratch removed";
    }
    EXPECT_EQ(backup::restoredSummary(db.con(), made.path).rows, made.summary.rows);
}

TEST(Backup, ComparisonNamesWhatDiffers) {
    TestDatabase db;
    fillTwoSchoolYears(db.con());
    const DatabaseSummary before = DatabaseSummary::read(db.con());
    db.exec("delete from PHIEU_THU where SO_PHIEU = 3");
    const QStringList differences = before.differencesFrom(DatabaseSummary::read(db.con()));
    // Deleting a receipt is on the journal too: one row more there.
    ASSERT_EQ(differences.size(), 2) << differences.join('\n').toStdString();
    EXPECT_TRUE(differences.contains(QStringLiteral("bảng PHIEU_THU có 2 dòng thay vì 3")));
    EXPECT_EQ(differences.filter(QStringLiteral("bảng NHAT_KY có")).size(), 1);
    EXPECT_TRUE(before.differencesFrom(before).isEmpty());
}

TEST(Backup, UnwritableFolderIsToldAndLeavesNothing) {
    TestDatabase db;
    QTemporaryDir out;
    // A folder under a regular file cannot be made, whoever runs the test (root included).
    QFile plain(out.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    try {
        backup::makeBackup(db.con(), out.filePath(QStringLiteral("plain/Backup")), at("2026-12-17 08:30"));
        FAIL() << "made";
    } catch (const AppError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Không tạo được thư mục sao lưu")))
            << e.message().toStdString();
    }
    EXPECT_EQ(filesIn(out.path()), QStringList{QStringLiteral("plain")});
}

TEST(Backup, LeftoversOfAnInterruptedBackupAreRemovedByTheNext) {
    TestDatabase db;
    QTemporaryDir out;
    for (const QString& name : {QStringLiteral("TAVO-2026-12-16-0830.fbk.part"),
                                QStringLiteral("TAVO-kiem-tra-0123456789abcdef.FDB")}) {
        QFile f(out.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("half");
    }
    backup::makeBackup(db.con(), out.path(), at("2026-12-17 08:30"));
    EXPECT_EQ(filesIn(out.path()), QStringList{QStringLiteral("TAVO-2026-12-17-0830.fbk")});
}

// A small file system of its own, full before the backup ends. Mounting needs the right to mount (root
// outside a locked-down container); without it the test says so and is skipped.
TEST(Backup, FullDiskRemovesThePartialFileAndSaysSo) {
    TestDatabase db;
    fillTwoSchoolYears(db.con());
    QTemporaryDir out;
    const QString mount = out.filePath(QStringLiteral("small"));
    QDir().mkpath(mount);
    if (QProcess::execute(QStringLiteral("mount"),
                          {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                           QStringLiteral("size=64k"), QStringLiteral("tavo-test"), mount}) != 0)
        GTEST_SKIP() << "cannot mount a small file system here";
    struct Unmount {
        QString path;
        ~Unmount() { QProcess::execute(QStringLiteral("umount"), {path}); }
    } unmount{mount};
    // The backup of these rows is larger than what is left.
    for (int i = 0; i < 400; ++i)
        db.exec("insert into NHAP_NHIEU_LOP (STT, PHONG_HOC, LOP) values (1, :p, :l)",
                {{"p", QString(100, QChar(u'Đ'))}, {"l", QStringLiteral("Lớp %1").arg(i)}});
    try {
        backup::makeBackup(db.con(), mount, at("2026-12-17 08:30"));
        FAIL() << "made on a full disk";
    } catch (const AppError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Không đủ chỗ trống trên đĩa")))
            << e.message().toStdString();
    }
    EXPECT_TRUE(filesIn(mount).isEmpty()) << filesIn(mount).join(' ').toStdString();
}

} // namespace
