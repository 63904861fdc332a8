#pragma once

#include "core/Connection.h"
#include "core/OfficeUsers.h"
#include "ui/framework/BaseWindows.h"

class AppContext;
class QComboBox;
class QLabel;
class QLineEdit;
class QTableWidget;

// "Người dùng": the server's users and their roles; creates one, changes a password or a role, locks one or
// lets it in again. Works through an attachment of its own in the engine's administrator role (see
// officeusers::openAdmin); passwords typed here go to the engine and are cleared from the window.
class UsersDialog : public BaseDialog {
    Q_OBJECT
public:
    explicit UsersDialog(AppContext& context, QWidget* parent = nullptr);

    enum Column { Name, Role, State, Count };

private:
    void buildForm();
    void refresh(const QString& select = {});
    void showChosen();
    // The user chosen in the list; throws when none is.
    QString chosen() const;
    // The password typed twice; throws when the two differ or it is empty.
    QString typedPassword() const;
    void createUser();
    void changePassword();
    void changeRole();
    void toggleActive();
    void clearPasswords();

    AppContext& m_context;
    Connection m_admin;
    QVector<officeusers::User> m_users;
    QTableWidget* m_list = nullptr;
    QLineEdit* m_nameEdit = nullptr;
    QLineEdit* m_passwordEdit = nullptr;
    QLineEdit* m_repeatEdit = nullptr;
    QComboBox* m_roleBox = nullptr;
};
