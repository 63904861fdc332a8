#pragma once

#include "Backup.h"

#include <QDateTime>
#include <QStringList>

class Connection;
struct BackupSettings;

// The backup made without asking when the program closes after a day with changes, at most once a day,
// and the thinning of the folder it goes to.
namespace backup {

// Of the backups named in names (TAVO-yyyy-MM-dd-HHmm[-n].fbk; other names are never touched), those to
// remove: kept are the newest of each of the keepDaily latest days that have one and the newest of each of
// the keepMonthly latest months that have one.
QStringList backupsToRemove(const QStringList& names, int keepDaily, int keepMonthly);

// True when this program's connection has inserted, updated or deleted rows since it opened the file.
bool connectionWroteRows(Connection& con);

struct AutomaticResult {
    enum Outcome { NotNeeded, Made, Failed } outcome = NotNeeded;
    BackupResult made;
    QStringList removed; // old backups thinned out
    QString failure;     // in words, also kept for the next start
};

// At close: when changed is true and the folder has no backup of today (now's date) yet (for a server's
// folder, which this computer cannot see: this computer made none today and the database records no
// verified one of today), makes and verifies one, then
// thins the folder (where it is seen). A failure, or a backup that is not verified, is recorded in the
// settings file for the next start (lastAutomaticFailure); a verified backup clears that record.
AutomaticResult backUpAtClose(Connection& con, const BackupSettings& settings, bool changed,
                              const QDateTime& now, const Progress& progress = {});

// The folder automatic backups go to: the settings' folder (its server folder for a database on a server),
// else defaultFolder(con).
QString automaticFolder(const Connection& con, const BackupSettings& settings);

// What went wrong with the last automatic backup, in words with its date; empty when it went well.
QString lastAutomaticFailure();

} // namespace backup
