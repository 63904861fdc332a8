#pragma once

#include <QString>
#include <QVector>

class Connection;

// The server's users and the office role each has in this database, kept by the engine itself (its security
// database and this database's grants): a password goes to the engine in the statement that sets it and is
// kept nowhere else. Each call runs on admin, an attachment in the role RDB$ADMIN (see openAdmin), in one
// transaction: all of it or nothing.
namespace officeusers {

struct User {
    QString name;
    QString role; // the highest office role granted; empty when none
    bool active = true;
};

// A second attachment of the signed-in user to the same database, in the role that manages users. Refused in
// words when the user may not manage users on that server.
void openAdmin(const Connection& signedIn, Connection& admin);

QVector<User> list(Connection& admin);
// name: letters without marks, digits and "_", starting with a letter; taken in upper case.
void create(Connection& admin, const QString& name, const QString& password, const QString& role);
void setPassword(Connection& admin, const QString& name, const QString& password);
// The head's role also lets the user manage users (the engine's administrator role).
void setRole(Connection& admin, const QString& name, const QString& role);
void setActive(Connection& admin, const QString& name, bool active);

// The name as the engine keeps it; throws AppError for one it cannot take.
QString checkedName(const QString& text);

} // namespace officeusers
