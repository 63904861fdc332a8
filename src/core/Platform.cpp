#include "Platform.h"

#include <QDebug>
#include <QFile>

#ifdef _WIN32
#include <windows.h>
#else
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace platform {

#ifdef _WIN32

QString clientLibraryFileName() {
    return QStringLiteral("fbclient.dll");
}

void restrictToOwner(const QString&) {}

#else

QString clientLibraryFileName() {
    return QStringLiteral("libfbclient.so");
}

void restrictToOwner(const QString& path) {
    const QByteArray file = QFile::encodeName(path);
    struct stat st {};
    if (::stat(file.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return;
    // The umask can only be read by setting it; nothing else creates files while a database is created.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode_t mode = 0666 & ~mask;
    if ((mask & 0077) != 0)
        mode &= 0600;
    if (::chmod(file.constData(), mode) != 0)
        qWarning().noquote() << "Could not set the permissions of" << path;
}

#endif

QString computerUserName() {
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty())
        user = qEnvironmentVariable("USERNAME"); // Windows
#ifndef _WIN32
    // A service or a bare shell may set neither: the account itself still has a name.
    if (user.isEmpty())
        if (const passwd* account = getpwuid(getuid()))
            user = QString::fromLocal8Bit(account->pw_name);
#endif
    return user;
}

} // namespace platform
