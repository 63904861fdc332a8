#pragma once

#include <QString>

// Keeping a database file under a second name before another file takes its first one.
namespace backup {

// Gives file the name kept as well, by a hard link: at once and without a second copy. Where the file
// system allows no link (FAT drives, some network shares), kept becomes a whole copy instead, written
// under a temporary name, synced and then renamed, so that a file by the name kept is never half. False
// when neither could be done (kept not made); a name kept that exists already is never overwritten.
bool keepSecondName(const QString& file, const QString& kept);

// The copy keepSecondName falls back to.
bool keepCopy(const QString& file, const QString& kept);

// Flushes a file's or folder's contents to the disk.
void syncPath(const QString& path);

} // namespace backup
