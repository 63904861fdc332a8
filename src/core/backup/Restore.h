#pragma once

#include "Backup.h"

#include <QDateTime>
#include <QList>
#include <QString>

class Connection;

// Putting a backup back in the database's place. The backup is first restored into a scratch database
// beside the database, which proves it restores and shows what it holds; only then, and only with no
// other program attached, does it take the database's place. Nothing is deleted.
//
// On this computer the scratch file takes the database's name at once, while the file it replaces stays
// beside it. On a server, whose files cannot be moved from here, the server first backs the database up
// beside it (TAVO-truoc-phuc-hoi-<date>.fbk) and proves that backup, then restores the chosen backup
// over the database; should that fail on the way, it restores the backup it has just made.
namespace backup {

// A backup in a folder, with what was noted when it was made (nothing for one made elsewhere).
struct KnownBackup {
    QString path;
    QDateTime made;
    qint64 bytes = 0;
    bool verified = false;
    QString schoolYears; // as DatabaseSummary::schoolYearsText; empty when not noted
};

// The backups (TAVO-*.fbk) in folder, newest first.
QList<KnownBackup> knownBackups(const QString& folder);

struct RestoreCandidate {
    QString backupFile;
    QString restoredFile; // the scratch copy beside the database
    DatabaseSummary restored, current;
};

// Restores backupFile beside con's database and reads what it and the database hold. A file that does
// not restore, whose rows differ from those noted when it was made (a file cut short), or one made by a
// newer version of the program (its version named), is refused with an AppError in words and leaves
// nothing behind. On a server backupFile is the server's path.
RestoreCandidate prepareRestore(Connection& con, const QString& backupFile, const Progress& progress = {});

// Puts the candidate in the database's place; the database's file stays beside it as
// TAVO-truoc-phuc-hoi-<date>.FDB (on a server: the verified backup TAVO-truoc-phuc-hoi-<date>.fbk there),
// whose path is returned. con is open on the restored data afterwards (brought up to date when the backup
// was of an earlier version). Refused, naming how many, while other programs have the database open.
QString replaceWithRestored(Connection& con, const RestoreCandidate& candidate, const QDateTime& now);

// Removes the scratch copy of a restore not carried out.
void discard(const Connection& con, const RestoreCandidate& candidate);

// The scratch file's name beside database (a leftover of an interrupted restore when found).
QString restoreWorkFile(const QString& database);

} // namespace backup
