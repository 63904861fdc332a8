#pragma once

#include "ui/framework/BaseWindows.h"

class AppDatabase;
class PasswordStore;
class QCheckBox;
class QLabel;
class QLineEdit;
struct ConnectionSettings;

// "Đăng nhập": the user name and password for a database on a server. Chấp nhận connects; a refusal is
// told in words and the window stays for another try. The user name is written to the settings; the
// password only to the keyring, and only when the user ticks it.
class SignInDialog : public BaseDialog {
    Q_OBJECT
public:
    // exec() returns this when the user chose another location: start again from the settings.
    static constexpr int kLocationChanged = 2;

    // store: the keyring, or null when there is none (the box to remember the password is then off).
    SignInDialog(AppDatabase& database, ConnectionSettings& settings, PasswordStore* store,
                 QWidget* parent = nullptr);

private:
    void signIn();
    void chooseLocation();

    AppDatabase& m_database;
    ConnectionSettings& m_settings;
    PasswordStore* m_store;
    QLabel* m_location;
    QLineEdit* m_userEdit;
    QLineEdit* m_passwordEdit;
    QCheckBox* m_remember;
};
