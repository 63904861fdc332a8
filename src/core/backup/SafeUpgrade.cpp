#include "SafeUpgrade.h"

#include "Backup.h"
#include "Restore.h"
#include "SecondName.h"
#include "ServerBackups.h"

#include "core/Connection.h"
#include "core/DatabaseLocation.h"
#include "core/DbError.h"
#include "core/SchemaUpgrade.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace backup {
namespace {

QString keptCopyName(const QString& database, const QDateTime& now) {
    const QFileInfo info(database);
    const QString base = QStringLiteral("%1/TAVO-truoc-nang-cap-%2")
                             .arg(info.path(), now.toString(QStringLiteral("yyyy-MM-dd-HHmm")));
    QString name = base + QStringLiteral(".FDB");
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = QStringLiteral("%1-%2.FDB").arg(base).arg(n);
    return name;
}

void upgradeFile(const Connection& con, const QString& path) {
    Connection work;
    work.setDatabase(path);
    work.setClientLibrary(con.clientLibrary());
    work.setUserName(con.userName());
    work.setPassword(con.password());
    schema::upgrade(work);
    work.close();
}

bool copyWhole(const QString& from, const QString& to) {
    QFile::remove(to);
    if (!QFile::copy(from, to))
        return false;
    QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
    return true;
}

// The file made again from what it committed: the engine's backup and restore into path.
void rebuildThroughBackup(Connection& con, const QString& path) {
    QTemporaryDir scratch(QFileInfo(path).path() + QStringLiteral("/.tavo-nang-cap-XXXXXX"));
    if (!scratch.isValid())
        throw AppError(QStringLiteral("Không tạo được thư mục tạm bên cạnh cơ sở dữ liệu."));
    const QString fbk = scratch.filePath(QStringLiteral("TAVO.fbk"));
    con.runService(Connection::ServiceAction::Backup, con.database(), fbk);
    QFile::remove(path);
    con.runService(Connection::ServiceAction::Restore, path, fbk);
}

// What the user reads when the upgrade did not happen: where the data as it was is, and how to go back.
QString refusal(const QString& why, const QString& kept) {
    return QStringLiteral(
               "%1\n\nDữ liệu như trước khi nâng cấp được giữ nguyên tại:\n%2\nChương trình chạy như khi "
               "không có cơ sở dữ liệu. Để làm việc tiếp với dữ liệu này, hãy cài lại phiên bản TAVO "
               "trước đó (nó mở được tệp trên), hoặc gửi tệp đó cho người hỗ trợ.")
        .arg(why, kept);
}

// A file on this computer: upgraded as a copy, which then takes its place.
void upgradeLocalFile(Connection& con, const QDateTime& now) {
    const QString database = con.database();
    const QString work = upgradeWorkFile(database);
    if (!copyWhole(database, work))
        throw AppError(
            QStringLiteral("Không chép được cơ sở dữ liệu để nâng cấp (ổ đĩa đầy hoặc không ghi được "
                           "vào thư mục %1).")
                .arg(QFileInfo(database).path()));
    try {
        try {
            upgradeFile(con, work);
        } catch (const SchemaUpgradeRefusedError&) {
            throw;
        } catch (const SchemaTooNewError&) {
            throw;
        } catch (const DbError& first) {
            // What an interrupted upgrade of an earlier version left in the file is not carried by a backup.
            try {
                rebuildThroughBackup(con, work);
                upgradeFile(con, work);
            } catch (const AppError&) {
                throw first;
            }
        }
        syncPath(work);
        const QString kept = keptCopyName(database, now);
        // A second name for the old file, then the new file takes the first: never a moment without one.
        if (!keepSecondName(database, kept))
            throw AppError(
                QStringLiteral("Không giữ lại được bản sao của cơ sở dữ liệu trước khi nâng cấp."));
        if (std::rename(QFile::encodeName(work).constData(), QFile::encodeName(database).constData()) != 0)
            throw AppError(QStringLiteral("Không thay được tệp dữ liệu bằng bản đã nâng cấp."));
        syncPath(QFileInfo(database).path());
    } catch (...) {
        QFile::remove(work);
        throw;
    }
    con.close(); // it still has the old file open
}

} // namespace

QString upgradeWorkFile(const QString& database) {
    const QFileInfo info(database);
    return info.path() + QStringLiteral("/TAVO-dang-nang-cap.FDB");
}

void upgradeAtStartup(Connection& con, const QDateTime& now) {
    const bool server = DatabaseLocation::isServerString(con.database());
    if (!server) { // leftovers of an interrupted upgrade or restore
        QFile::remove(upgradeWorkFile(con.database()));
        QFile::remove(restoreWorkFile(con.database()));
        const QDir folder = QFileInfo(con.database()).dir(); // a kept copy left unfinished
        for (const QString& name : folder.entryList({QStringLiteral("TAVO-truoc-*.FDB.part")}, QDir::Files))
            QFile::remove(folder.filePath(name));
    }
    int found = 0;
    try {
        con.open();
        found = schema::version(con);
    } catch (const AppError&) {
        con.close();
        schema::upgradeOrRefuse(con); // says nothing new: the file is the main window's to report
        return;
    }
    if (found < schema::kCurrentVersion) {
        if (server) {
            QString where;
            BackupResult made;
            try {
                const QString folder = QFileInfo(DatabaseLocation::parse(con.database()).path()).path();
                made = makeVerifiedBackup(con, folder, now);
                if (!made.verified)
                    throw AppError(made.problem);
                where = made.path;
            } catch (const AppError& e) {
                con.close();
                con.refuseToOpen(
                    QStringLiteral("Chưa nâng cấp cơ sở dữ liệu vì không sao lưu được nó trước: %1")
                        .arg(e.message()));
                return;
            }
            try {
                schema::upgrade(con);
            } catch (const AppError& e) {
                con.close();
                con.refuseToOpen(
                    refusal(e.message(), con.database()) +
                    QStringLiteral("\nBản sao lưu làm trước khi nâng cấp, trên máy chủ: %1").arg(where));
                return;
            }
            // A file older than the record of the server's backups gets it only now.
            try {
                const QList<RecordedBackup> known = recordedServerBackups(con);
                if (std::none_of(known.begin(), known.end(),
                                 [&](const RecordedBackup& b) { return b.path == made.path; }))
                    recordServerBackup(con, made, now);
            } catch (const AppError& e) {
                qWarning().noquote() << "The backup before the upgrade was not recorded:" << e.message();
            }
        } else {
            try {
                upgradeLocalFile(con, now);
            } catch (const AppError& e) {
                con.close();
                con.refuseToOpen(refusal(e.message(), con.database()));
                return;
            }
        }
    }
    schema::upgradeOrRefuse(con); // nothing left to upgrade; refuses a file too new, refreshes statistics
}

} // namespace backup
