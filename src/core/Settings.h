#pragma once

#include <QString>

// Connection settings. The user name lives in the settings file (TAVO/TAVO.conf under the user's
// configuration folder, key Connection/UserName, default SYSDBA). The password is never stored by
// the program: it comes from the environment variable ISC_PASSWORD, as for Firebird's own tools;
// the embedded engine needs none.
struct ConnectionSettings {
    QString userName;
    QString password;
    static ConnectionSettings load();
};
