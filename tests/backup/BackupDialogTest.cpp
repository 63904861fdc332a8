#include "BackupFixture.h"

#include "../support/TestApp.h"
#include "../support/TestServer.h"
#include "core/AppContext.h"
#include "core/Clock.h"
#include "core/backup/AutomaticBackup.h"
#include "core/backup/Backup.h"
#include "core/backup/BackupSettings.h"
#include "core/backup/Restore.h"
#include "ui/backup/BackupDialog.h"
#include "ui/backup/ClosingBackup.h"
#include "ui/backup/RestoreDialog.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace backuptest;

namespace {

class BackupDialogTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        ASSERT_TRUE(m_settingsDir.isValid());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settingsDir.path());
        fillTwoSchoolYears(app->con());
    }

    // Opens the window from the menu, types folder and presses "Sao lưu"; returns what the bar showed.
    int backUpFromMenu(const QString& folder) {
        int bar = -1;
        whenModal([&](QWidget* modal) {
            auto* edit = modal->findChild<QLineEdit*>(QStringLiteral("folderEdit"));
            ASSERT_TRUE(edit);
            EXPECT_EQ(edit->text(), QDir(app->appPath()).filePath(QStringLiteral("DATA/Backup")))
                << "proposes the folder Backup beside the data";
            edit->clear();
            typeText(edit, folder);
            QTest::mouseClick(static_cast<BaseDialog*>(modal)->acceptButton(), Qt::LeftButton);
            bar = modal->findChild<QProgressBar*>(QStringLiteral("progressBar"))->value();
            modal->close();
        });
        app->mainWindow()->menuAction(QStringLiteral("Sao lưu dữ liệu…"))->trigger();
        return bar;
    }

    QTemporaryDir m_settingsDir;
};

TEST_F(BackupDialogTest, BacksUpIntoTheChosenFolderAndSaysItWasVerified) {
    QTemporaryDir out;
    const QString folder = out.filePath(QStringLiteral("Sao lưu"));
    EXPECT_EQ(backUpFromMenu(folder), 100);
    const QStringList made = QDir(folder).entryList({QStringLiteral("TAVO-*.fbk")}, QDir::Files);
    ASSERT_EQ(made.size(), 1);
    const QString path = QDir(folder).filePath(made.first());
    ASSERT_EQ(boxes.count(), 1) << boxes.texts().join('\n').toStdString();
    EXPECT_EQ(Messages::shown().first().kind, MessageRequest::Information);
    const QString text = boxes.last();
    EXPECT_TRUE(text.contains(path)) << text.toStdString();
    EXPECT_TRUE(text.contains(backup::sizeText(QFileInfo(path).size()))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Đã kiểm tra"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("2017-2018, 2018-2019"))) << text.toStdString();
    EXPECT_EQ(BackupSettings::load().folder, folder) << "the folder is proposed next time";
    EXPECT_EQ(backup::restoredSummary(app->con(), path).rows, DatabaseSummary::read(app->con()).rows);
}

TEST_F(BackupDialogTest, AFolderThatCannotBeMadeIsToldAndNothingWritten) {
    QTemporaryDir out;
    QFile plain(out.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    backUpFromMenu(out.filePath(QStringLiteral("plain/Backup")));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(Messages::shown().first().kind, MessageRequest::Error);
    EXPECT_TRUE(boxes.last().startsWith(QStringLiteral("Không tạo được thư mục sao lưu")))
        << boxes.last().toStdString();
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("plain")});
    EXPECT_TRUE(BackupSettings::load().folder.isEmpty()) << "a folder that failed is not remembered";
}

// Restoring from the menu: the list, the confirmation naming both sides, and "Không" changing nothing.
TEST_F(BackupDialogTest, RestoresTheChosenBackupAfterAConfirmationNamingBoth) {
    const QString folder = QDir(app->appPath()).filePath(QStringLiteral("DATA/Backup"));
    const backup::BackupResult made = backup::makeVerifiedBackup(app->con(), folder, at("2026-12-16 17:00"));
    const QMap<QString, QStringList> atBackup = typedRows(app->con());
    app->exec("delete from PHIEU_THU");
    const QMap<QString, QStringList> changed = typedRows(app->con());

    const auto restoreFromMenu = [&](int answer) {
        boxes.clear();
        boxes.push(answer);
        whenModal([&](QWidget* modal) {
            auto* list = modal->findChild<QTableWidget*>(QStringLiteral("backupList"));
            ASSERT_TRUE(list);
            ASSERT_EQ(list->rowCount(), 1);
            EXPECT_EQ(list->item(0, 0)->text(), QStringLiteral("16/12/2026 17:00"));
            EXPECT_EQ(list->item(0, 2)->text(), QStringLiteral("2017-2018, 2018-2019"));
            EXPECT_EQ(list->item(0, 3)->text(), QStringLiteral("Đã kiểm tra"));
            QTest::mouseClick(static_cast<BaseDialog*>(modal)->acceptButton(), Qt::LeftButton);
            if (modal->isVisible())
                modal->close();
        });
        app->mainWindow()->menuAction(QStringLiteral("Phục hồi dữ liệu…"))->trigger();
    };

    restoreFromMenu(mrCancel);
    ASSERT_GE(boxes.count(), 1);
    const QString question = boxes.texts().first();
    EXPECT_TRUE(question.contains(made.path)) << question.toStdString();
    EXPECT_TRUE(question.contains(app->con().database())) << question.toStdString();
    EXPECT_TRUE(question.contains(QStringLiteral("số phiếu thu: 2"))) << "the backup's receipts";
    EXPECT_TRUE(question.contains(QStringLiteral("số phiếu thu: 0"))) << "the database's receipts";
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_EQ(typedRows(app->con()), changed);
    EXPECT_FALSE(QFile::exists(backup::restoreWorkFile(app->con().database())));

    restoreFromMenu(mrOk);
    ASSERT_EQ(boxes.count(), 2) << boxes.texts().join('\n').toStdString();
    EXPECT_TRUE(boxes.last().startsWith(QStringLiteral("Đã phục hồi dữ liệu"))) << boxes.last().toStdString();
    EXPECT_EQ(typedRows(app->con()), atBackup);
    const QStringList kept = QDir(QFileInfo(app->con().database()).path())
                                 .entryList({QStringLiteral("TAVO-truoc-phuc-hoi-*.FDB")});
    ASSERT_EQ(kept.size(), 1);
    EXPECT_TRUE(boxes.last().contains(kept.first()));
}

// The program at close: a backup dated by the clock after a run that changed data; a failure told at the
// next start.
TEST_F(BackupDialogTest, ClosingAfterChangesBacksUpAndAFailureIsToldNextStart) {
    Clock::setToday(QDate(2026, 12, 17));
    struct ResetClock {
        ~ResetClock() { Clock::setToday({}); }
    } reset;
    const QDir folder(QDir(app->appPath()).filePath(QStringLiteral("DATA/Backup")));
    closingbackup::backUpIfDue(app->con()); // the fixture's rows were written by this connection
    EXPECT_EQ(folder.entryList({QStringLiteral("TAVO-2026-12-17-*.fbk")}, QDir::Files).size(), 1);
    closingbackup::tellLastFailure(app->mainWindow());
    EXPECT_EQ(boxes.count(), 0) << "nothing to tell";

    BackupSettings broken;
    QTemporaryDir out;
    QFile plain(out.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    broken.folder = out.filePath(QStringLiteral("plain/Backup"));
    broken.save();
    Clock::setToday(QDate(2026, 12, 18));
    closingbackup::backUpIfDue(app->con());
    closingbackup::tellLastFailure(app->mainWindow());
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(Messages::shown().first().kind, MessageRequest::Error);
    EXPECT_TRUE(boxes.last().startsWith(QStringLiteral("Lần sao lưu tự động ngày 18/12/2026")))
        << boxes.last().toStdString();
}

// With a database on a server: the backups the server recorded are the list, the chosen one is restored by
// the server, and a start with no verified backup of the last day says so in the status bar, without a box.
TEST_F(BackupDialogTest, OnAServerTheRecordedBackupsAreListedAndAMissingOneIsTold) {
    TestServer server;
    server.start();
    Connection con;
    con.setDatabase(server.createDatabase());
    con.setUserName(QString::fromLatin1(TestServer::kUser));
    con.setPassword(QString::fromLatin1(TestServer::kPassword));
    fillTwoSchoolYears(con);
    AppContext context(con);
    const auto warningOf = [&](const QDateTime& now) {
        QMainWindow window;
        closingbackup::tellMissingServerBackup(&window, con, now);
        const auto* label = window.statusBar()->findChild<QLabel*>(QStringLiteral("serverBackupWarning"));
        return label ? label->text() : QString();
    };
    EXPECT_TRUE(warningOf(at("2026-12-17 08:30")).startsWith(QStringLiteral("Máy chủ chưa có bản sao lưu")));

    const QString folder = QFileInfo(server.databasePath()).path();
    const backup::BackupResult made = backup::makeVerifiedBackup(con, folder, at("2026-12-16 17:00"));
    ASSERT_TRUE(made.verified) << made.problem.toStdString();
    EXPECT_EQ(warningOf(at("2026-12-17 08:30")), QString()) << "made less than a day before";
    EXPECT_TRUE(
        warningOf(at("2026-12-17 17:01")).contains(QStringLiteral("bản gần nhất làm lúc 17:00 16/12/2026")));
    EXPECT_EQ(boxes.count(), 0);

    con.execute("delete from PHIEU_THU");
    RestoreDialog dialog(context);
    auto* list = dialog.findChild<QTableWidget*>(QStringLiteral("backupList"));
    ASSERT_TRUE(list);
    ASSERT_EQ(list->rowCount(), 1);
    EXPECT_EQ(list->item(0, 0)->text(), QStringLiteral("16/12/2026 17:00"));
    EXPECT_EQ(list->item(0, 1)->text(), backup::sizeText(QFileInfo(made.path).size()));
    EXPECT_EQ(list->item(0, 2)->text(), QStringLiteral("2017-2018, 2018-2019"));
    EXPECT_EQ(list->item(0, 3)->text(), QStringLiteral("Đã kiểm tra"));
    boxes.push(mrOk);
    QTest::mouseClick(dialog.acceptButton(), Qt::LeftButton);
    ASSERT_EQ(boxes.count(), 2) << boxes.texts().join('\n').toStdString();
    EXPECT_TRUE(boxes.texts().first().contains(QStringLiteral("máy chủ sao lưu nó trước")));
    EXPECT_TRUE(boxes.last().startsWith(QStringLiteral("Đã phục hồi dữ liệu"))) << boxes.last().toStdString();
    EXPECT_TRUE(boxes.last().contains(folder + QStringLiteral("/TAVO-truoc-phuc-hoi-")));
    EXPECT_EQ(con.scalar("select count(*) from PHIEU_THU").toInt(), 3);
    EXPECT_TRUE(dialog.restored());
}

} // namespace
