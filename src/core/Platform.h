#pragma once

#include <QString>

// What differs between POSIX systems and Windows, in one place. Everything else in core/ is plain Qt.
namespace platform {

// The Firebird client library's file name in the program's BIN/ folder.
QString clientLibraryFileName();

// A new database file holds the pupils' names and the school's money, and the engine creates it readable and
// writable by the owner's group whatever the umask. It is narrowed to its owner, within what the umask
// allows; only a umask that masks nothing for group and others (000), a user who wants every file shared,
// keeps their bits. A path that is no local file (a server's) is left to the server's own setup. On Windows
// the file inherits the access list of its folder (the user's own profile).
void restrictToOwner(const QString& path);

// The name the computer's user signed in with; empty when the system does not say.
QString computerUserName();

} // namespace platform
