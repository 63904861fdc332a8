#pragma once

class AppDatabase;
class PasswordStore;
class QWidget;

enum class StartupResult {
    Opened,    // the database is open
    NotOpened, // the user let it be: the program runs as before, the main window reports the failure
    Quit       // the user left the sign-in window: the program ends
};

// Opens the database before the main window. A server asks for the user name and password (a password
// remembered in the keyring is tried first); a database that cannot be opened is reported in words with
// the location window offered. store may be null (no keyring).
StartupResult openDatabaseAtStartup(AppDatabase& database, PasswordStore* store, QWidget* parent = nullptr);
