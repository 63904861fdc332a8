#pragma once

#include "DatabaseSummary.h"

#include <QDateTime>
#include <QString>
#include <functional>

class Connection;

// Backups made by the engine itself (Firebird's own backup, what gbak writes), and their proof: a backup
// counts as verified once it has been restored into a scratch database whose schema version and every
// table's rows match the database it was made from.
//
// Paths are those of the engine holding the database: files on this computer for the embedded engine,
// the server's own paths for a database on a server (the server writes and reads the backup itself).
namespace backup {

// Percent done, 0 to 100.
using Progress = std::function<void(int)>;

// "TAVO-2026-12-17-0830.fbk" for a backup made at when.
QString fileNameFor(const QDateTime& when);

struct BackupResult {
    QString path;
    qint64 bytes = 0;
    bool verified = false;
    QString problem;         // why it is not verified, in words
    DatabaseSummary summary; // of the database backed up, read as the backup began
    // Rows of each table as the engine wrote them, in the backup's own snapshot: other workstations may
    // write meanwhile, so these, not summary.rows, are what a restore of it must hold.
    QMap<QString, qint64> written;
};

// Backs con's database up into folder (made when missing) under fileNameFor(when), or with "-2", "-3" …
// after it when that name is taken. The file is written under a ".part" name and renamed once the engine
// has finished it, so a file with the final name is always whole; ".part" files and scratch copies that an
// interrupted run left in the folder are removed first. A failure removes what was written and throws an
// AppError saying why in words.
// fileName, when given, is used instead of fileNameFor(when).
BackupResult makeBackup(Connection& con, const QString& folder, const QDateTime& when,
                        const Progress& progress = {}, const QString& fileName = {});

// Restores backupFile into a scratch database (beside it; on a server, beside the database), its indexes
// left inactive, and reads what it holds; the scratch copy is removed whatever happens. Throws an AppError
// (in words) when the file does not restore.
DatabaseSummary restoredSummary(Connection& con, const QString& backupFile, const Progress& progress = {});

// makeBackup, then restoredSummary compared with the summary read as the backup began. A backup that
// does not restore or differs is kept (it may still hold something) but reported as not verified. What the
// verification found is noted beside a backup the program can see (noteFileOf); a server's backup is
// recorded in the database (recordServerBackup), where it has the record.
BackupResult makeVerifiedBackup(Connection& con, const QString& folder, const QDateTime& when,
                                const Progress& progress = {}, const QString& fileName = {});

// Where backups go unless the user chooses: the folder Backup beside a database file on this computer; on a
// server, the database's own folder there (one the server can surely write).
QString defaultFolder(const Connection& con);

// True when con's database is held by a server, whose paths backups then are.
bool isOnServer(const Connection& con);

// The note beside a backup: whether it was verified, its schema version, school years and every table's rows.
QString noteFileOf(const QString& backupFile);

// "12,3 MB".
QString sizeText(qint64 bytes);

} // namespace backup
