#pragma once

#include <QString>
#include <QStringList>

class Connection;

// The office's roles on a server, kept as SQL roles with their grants in the schema script: the database
// refuses what a role may not do, whichever program asks; the windows only say so beforehand.
namespace officeroles {

inline constexpr char kCashier[] = "THU_NGAN";
inline constexpr char kAccountant[] = "KE_TOAN";
inline constexpr char kHead[] = "QUAN_TRI";

// The three, highest first.
QStringList all();
// What the office calls a role ("Thu ngân", …); the name itself for any other.
QString caption(const QString& role);
// The highest office role among names; empty when there is none.
QString highest(const QStringList& names);

// What the signed-in user may do, as the windows tell it beforehand.
struct Access {
    bool server = false; // the database is on a server; the embedded engine's single user may do everything
    QString user;        // upper case
    QString role;        // the role worked in; empty when none (the owner, or rights granted to the user)

    bool isCashier() const { return server && role == QLatin1String(kCashier); }
    // Changes the school's data: students, fee items, lines, catalogues, the school year.
    bool mayChangeData() const { return !isCashier(); }
    // Creates users and gives them roles: the head, or the server's own administrator.
    bool mayManageUsers() const;
};
Access accessOf(const Connection& con);

// Tooltips of what a role may not use.
QString cashierRefusal();
QString usersRefusal(const Access& access);

} // namespace officeroles
