#pragma once

#include <QString>
#include <memory>

// Where a password the user chose to remember is kept: the desktop's keyring, never a file of ours.
// Without a keyring (or a build without QtKeychain) there is no store and nothing is remembered.
class PasswordStore {
public:
    virtual ~PasswordStore() = default;
    // Empty when nothing is kept for the account or the keyring does not answer.
    virtual QString read(const QString& account) = 0;
    // False when the keyring refused it.
    virtual bool write(const QString& account, const QString& password) = 0;
    virtual void remove(const QString& account) = 0;
};

// The desktop's keyring through QtKeychain when the program is built with it (TAVO_KEYCHAIN) and a
// keyring answers; otherwise null.
std::unique_ptr<PasswordStore> desktopPasswordStore();

// The keyring's account name for a user on a database, so that two servers keep two passwords.
QString passwordAccount(const QString& userName, const QString& location);
