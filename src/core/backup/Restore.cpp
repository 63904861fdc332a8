#include "Restore.h"

#include "SafeUpgrade.h"
#include "SecondName.h"
#include "ServerBackups.h"

#include "core/Connection.h"
#include "core/DatabaseLocation.h"
#include "core/DbError.h"
#include "core/SchemaUpgrade.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace backup {

QString restoreWorkFile(const QString& database) {
    return QFileInfo(database).path() + QStringLiteral("/TAVO-dang-phuc-hoi.FDB");
}

QList<KnownBackup> knownBackups(const QString& folder) {
    static const QRegularExpression name(
        QStringLiteral("^TAVO-(\\d{4}-\\d{2}-\\d{2}-\\d{4})(?:-\\d+)?\\.fbk$"));
    QList<KnownBackup> list;
    const QDir dir(folder);
    for (const QFileInfo& file : dir.entryInfoList({QStringLiteral("TAVO-*.fbk")}, QDir::Files)) {
        const QRegularExpressionMatch m = name.match(file.fileName());
        if (!m.hasMatch())
            continue;
        KnownBackup b;
        b.path = file.absoluteFilePath();
        b.made = QDateTime::fromString(m.captured(1), QStringLiteral("yyyy-MM-dd-HHmm"));
        b.bytes = file.size();
        if (QFileInfo::exists(noteFileOf(b.path))) {
            const QSettings note(noteFileOf(b.path), QSettings::IniFormat);
            b.verified = note.value(QStringLiteral("Verified")).toBool();
            b.schoolYears = note.value(QStringLiteral("SchoolYears")).toString();
        }
        list << b;
    }
    std::sort(list.begin(), list.end(), [](const KnownBackup& a, const KnownBackup& b) {
        return a.made != b.made ? a.made > b.made : a.path > b.path;
    });
    return list;
}

namespace {

QString refusedText(const QString& backupFile) {
    return QStringLiteral("Tệp %1 không phục hồi được: nó không phải bản sao lưu của TAVO, hoặc bị hỏng hay "
                          "bị cắt cụt. Dữ liệu đang dùng không bị thay đổi.")
        .arg(backupFile);
}

// con's database as its engine names it.
QString databasePathOf(const Connection& con) {
    return isOnServer(con) ? DatabaseLocation::parse(con.database()).path() : con.database();
}

// Another database of con's engine, with con's credentials.
void pointAt(Connection& other, const Connection& con, const QString& path) {
    if (isOnServer(con)) {
        const DatabaseLocation server = DatabaseLocation::parse(con.database());
        other.setDatabase(DatabaseLocation::server(server.host(), path, server.port()).text());
    } else {
        other.setDatabase(path);
    }
    other.setClientLibrary(con.clientLibrary());
    other.setUserName(con.userName());
    other.setPassword(con.password());
}

// A scratch database on a server goes through the server, which alone can remove it.
void dropOnServer(const Connection& con, const QString& path) {
    Connection scratch;
    pointAt(scratch, con, path);
    try {
        scratch.dropDatabase();
    } catch (const AppError&) {
        // There was none.
    }
}

int otherAttachments(Connection& con) {
    return con
        .scalar(QStringLiteral("select count(*) from MON$ATTACHMENTS where MON$ATTACHMENT_ID <> "
                               "current_connection and coalesce(MON$SYSTEM_FLAG, 0) = 0"))
        .toInt();
}

QString datedName(const QDateTime& now) {
    return QStringLiteral("TAVO-truoc-phuc-hoi-%1").arg(now.toString(QStringLiteral("yyyy-MM-dd-HHmm")));
}

// On a server no file can be moved from here: the server's own restore replaces the database, which it
// does only with nobody attached, after the data as it is has been backed up on the server and that backup
// proven. Should the replacing restore fail on the way, that backup is restored in its place.
QString replaceOnServer(Connection& con, const RestoreCandidate& candidate, const QDateTime& now) {
    const QString database = databasePathOf(con);
    const QString folder = QFileInfo(database).path();
    const BackupResult kept =
        makeVerifiedBackup(con, folder, now, {}, datedName(now) + QStringLiteral(".fbk"));
    if (!kept.verified)
        throw AppError(QStringLiteral("Chưa phục hồi gì: bản sao lưu dữ liệu đang dùng (%1) chưa qua được "
                                      "kiểm tra: %2")
                           .arg(kept.path, kept.problem));
    const QList<RecordedBackup> records = recordedServerBackups(con);
    dropOnServer(con, candidate.restoredFile); // it proved the backup restores; the server restores it again
    if (const int others = otherAttachments(con); others > 0)
        throw AppError(QStringLiteral("Chưa phục hồi: còn %1 máy khác đang kết nối tới cơ sở dữ liệu trên "
                                      "máy chủ. Hãy đóng TAVO trên các máy đó rồi phục hồi lại.")
                           .arg(others));
    con.close();
    try {
        con.runService(Connection::ServiceAction::RestoreReplacing, database, candidate.backupFile);
    } catch (const DbError& e) {
        // The server drops the database only once nobody else is attached; refused before that, it is
        // untouched. Otherwise the data as it was is put back from the backup just made.
        const bool untouched =
            e.message().contains(QLatin1String("Could not drop database"), Qt::CaseInsensitive) ||
            e.isDatabaseBusy();
        if (untouched) {
            con.open();
            throw AppError(QStringLiteral("Chưa phục hồi: có máy khác vừa kết nối tới cơ sở dữ liệu trên máy "
                                          "chủ. Dữ liệu đang dùng không bị thay đổi. Hãy đóng TAVO trên các "
                                          "máy khác rồi phục hồi lại."),
                           e.message());
        }
        try {
            con.runService(Connection::ServiceAction::RestoreReplacing, database, kept.path);
        } catch (const DbError& again) {
            throw AppError(
                QStringLiteral("Phục hồi không thành công và chưa đặt lại được dữ liệu cũ. Dữ liệu "
                               "trước khi phục hồi nằm trong bản sao lưu đã kiểm tra %1 trên máy "
                               "chủ: hãy phục hồi nó trên máy chủ (gbak -c -rep %1 %2).")
                    .arg(kept.path, database),
                e.message() + QLatin1Char('\n') + again.message());
        }
        con.open();
        throw AppError(
            QStringLiteral("Phục hồi không thành công; dữ liệu đang dùng đã được đặt lại như trước "
                           "từ bản sao lưu %1.")
                .arg(kept.path),
            e.message());
    }
    upgradeAtStartup(con, now); // a backup of an earlier version is brought up to date, as at start-up
    con.open();
    addMissingRecords(con, records); // backups made after the one restored stay known
    return kept.path;
}

} // namespace

RestoreCandidate prepareRestore(Connection& con, const QString& backupFile, const Progress& progress) {
    const bool server = isOnServer(con);
    if (!server && !QFileInfo(backupFile).isFile())
        throw AppError(QStringLiteral("Không có tệp sao lưu %1.").arg(backupFile));
    RestoreCandidate candidate;
    candidate.backupFile = backupFile;
    candidate.restoredFile = restoreWorkFile(databasePathOf(con));
    candidate.current = DatabaseSummary::read(con);
    const QMap<QString, qint64> noted = notedRows(con, backupFile);
    // A leftover of an interrupted restore.
    if (server)
        dropOnServer(con, candidate.restoredFile);
    else
        QFile::remove(candidate.restoredFile);
    try {
        con.runService(Connection::ServiceAction::Restore, candidate.restoredFile, backupFile,
                       [&](const QString&) {
                           if (progress)
                               progress(50);
                       });
    } catch (const DbError& e) {
        discard(con, candidate);
        if (server && e.message().contains(QLatin1String("No such file"), Qt::CaseInsensitive))
            throw AppError(QStringLiteral("Máy chủ không có tệp sao lưu %1.").arg(backupFile), e.message());
        throw AppError(refusedText(backupFile), e.message());
    }
    Connection restored;
    pointAt(restored, con, candidate.restoredFile);
    const auto refuse = [&](const QString& details) {
        restored.close();
        discard(con, candidate);
        return AppError(refusedText(backupFile), details);
    };
    try {
        candidate.restored = DatabaseSummary::read(restored);
    } catch (const DbError& e) {
        throw refuse(e.message());
    }
    restored.close();
    // The rows noted when the backup was made: what a whole restore of it holds.
    if (!noted.isEmpty()) {
        DatabaseSummary expected;
        expected.schemaVersion = candidate.restored.schemaVersion;
        expected.rows = noted;
        if (const QStringList differences = expected.differencesFrom(candidate.restored);
            !differences.isEmpty())
            throw refuse(differences.join(QStringLiteral("; ")));
    }
    if (candidate.restored.schemaVersion > schema::kCurrentVersion) {
        discard(con, candidate);
        throw AppError(
            QStringLiteral("Bản sao lưu %1 được tạo bởi phiên bản mới hơn của chương trình (phiên bản %2). "
                           "Hãy cài phiên bản mới của TAVO để phục hồi nó.")
                .arg(backupFile)
                .arg(candidate.restored.schemaVersion));
    }
    if (progress)
        progress(100);
    return candidate;
}

QString replaceWithRestored(Connection& con, const RestoreCandidate& candidate, const QDateTime& now) {
    if (const int others = otherAttachments(con); others > 0)
        throw AppError(
            isOnServer(con)
                ? QStringLiteral(
                      "Chưa phục hồi: còn %1 máy khác đang kết nối tới cơ sở dữ liệu trên máy chủ. "
                      "Hãy đóng TAVO trên các máy đó rồi phục hồi lại.")
                      .arg(others)
                : QStringLiteral("Đang có %1 kết nối khác tới cơ sở dữ liệu. Hãy đóng TAVO trên các máy khác "
                                 "rồi phục hồi lại.")
                      .arg(others));
    if (isOnServer(con))
        return replaceOnServer(con, candidate, now);
    const QString database = con.database();
    const QFileInfo info(database);
    const QString base = info.path() + QLatin1Char('/') + datedName(now);
    QString kept = base + QStringLiteral(".FDB");
    for (int n = 2; QFileInfo::exists(kept); ++n)
        kept = QStringLiteral("%1-%2.FDB").arg(base).arg(n);
    syncPath(candidate.restoredFile);
    // A second name for the current file, then the restored one takes the first: there is always a file
    // by the database's name, the old one or the restored one.
    if (!keepSecondName(database, kept))
        throw AppError(
            QStringLiteral("Không giữ lại được tệp dữ liệu đang dùng dưới tên %1; chưa phục hồi gì.")
                .arg(kept));
    // Still attached to the current file meanwhile, so no other program can open it and write to it.
    if (std::rename(QFile::encodeName(candidate.restoredFile).constData(),
                    QFile::encodeName(database).constData()) != 0) {
        QFile::remove(kept);
        throw AppError(
            QStringLiteral("Không đặt được bản phục hồi vào chỗ của tệp dữ liệu; dữ liệu đang dùng không bị "
                           "thay đổi."));
    }
    con.close();
    syncPath(info.path());
    upgradeAtStartup(con, now); // a backup of an earlier version is brought up to date, as at start-up
    con.open();
    return kept;
}

void discard(const Connection& con, const RestoreCandidate& candidate) {
    if (isOnServer(con))
        dropOnServer(con, candidate.restoredFile);
    else
        QFile::remove(candidate.restoredFile);
}

} // namespace backup
