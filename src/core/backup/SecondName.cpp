#include "SecondName.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace backup {

void syncPath(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

bool keepCopy(const QString& file, const QString& kept) {
    if (QFileInfo::exists(kept))
        return false;
    const QString part = kept + QStringLiteral(".part");
    QFile::remove(part); // a copy an earlier run left unfinished
    if (!QFile::copy(file, part)) {
        QFile::remove(part);
        return false;
    }
    QFile::setPermissions(part, QFile::ReadOwner | QFile::WriteOwner);
    syncPath(part);
    if (!QFile::rename(part, kept)) { // never over a file by that name
        QFile::remove(part);
        return false;
    }
    syncPath(QFileInfo(kept).path());
    return true;
}

bool keepSecondName(const QString& file, const QString& kept) {
    if (::link(QFile::encodeName(file).constData(), QFile::encodeName(kept).constData()) == 0)
        return true;
    return errno != EEXIST && keepCopy(file, kept);
}

} // namespace backup
