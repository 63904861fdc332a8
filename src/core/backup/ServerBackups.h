#pragma once

#include "Backup.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

class Connection;

// The backups a server made into its own folder, which no workstation can list, kept in the database
// itself (SAO_LUU_MAY_CHU) so that every workstation sees them, and the restore knows what each held.
namespace backup {

struct RecordedBackup {
    QDateTime made;
    QString path;      // as the server names it
    qint64 bytes = -1; // -1: not reported
    bool verified = false;
    QString by;                 // "user trên computer"
    QString schoolYears;        // as DatabaseSummary::schoolYearsText
    QMap<QString, qint64> rows; // the rows of each table the backup wrote
};

// Records made (a backup by the server of con's database, at made's time when). False when the database
// has no such record yet (a file not yet brought up to date); a failure to write throws a DbError.
bool recordServerBackup(Connection& con, const BackupResult& made, const QDateTime& when);

// Every recorded backup, newest first; empty for a database without the record.
QList<RecordedBackup> recordedServerBackups(Connection& con);

// Adds the records of others that con's database lacks (after a restore, the backups made since the one
// restored); the same file at the same time is one backup.
void addMissingRecords(Connection& con, const QList<RecordedBackup>& others);

// What to tell the user when no verified backup made less than a day before now is recorded, naming the
// newest verified one if any; empty when there is one.
QString serverBackupWarning(Connection& con, const QDateTime& now);

// The rows each table held in backupFile as noted when it was made: the note beside a file here, else the
// record of a server's backup; empty when nothing was noted.
QMap<QString, qint64> notedRows(Connection& con, const QString& backupFile);

} // namespace backup
