#include "Settings.h"

#include <QSettings>

ConnectionSettings ConnectionSettings::load() {
    QSettings s(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("TAVO"), QStringLiteral("TAVO"));
    ConnectionSettings c;
    c.userName = s.value(QStringLiteral("Connection/UserName"), QStringLiteral("SYSDBA")).toString();
    if (c.userName.trimmed().isEmpty())
        c.userName = QStringLiteral("SYSDBA");
    c.password = qEnvironmentVariable("ISC_PASSWORD");
    return c;
}
