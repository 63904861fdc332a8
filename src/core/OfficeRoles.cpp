#include "OfficeRoles.h"

#include "Connection.h"
#include "DatabaseLocation.h"

namespace officeroles {

QStringList all() {
    return {QString::fromLatin1(kHead), QString::fromLatin1(kAccountant), QString::fromLatin1(kCashier)};
}

QString caption(const QString& role) {
    const QString name = role.trimmed().toUpper();
    if (name == QLatin1String(kCashier))
        return QStringLiteral("Thu ngân");
    if (name == QLatin1String(kAccountant))
        return QStringLiteral("Kế toán");
    if (name == QLatin1String(kHead))
        return QStringLiteral("Hiệu trưởng / Quản trị");
    return role;
}

QString highest(const QStringList& names) {
    for (const QString& role : all())
        for (const QString& name : names)
            if (name.trimmed().compare(role, Qt::CaseInsensitive) == 0)
                return role;
    return {};
}

bool Access::mayManageUsers() const {
    // RDB$ADMIN: the server's administrators' own role, which the user management needs anyway.
    return server && (role == QLatin1String(kHead) || role == QLatin1String("RDB$ADMIN") ||
                      user == QLatin1String("SYSDBA"));
}

Access accessOf(const Connection& con) {
    Access a;
    a.server = DatabaseLocation::isServerString(con.database());
    a.user = con.userName().trimmed().toUpper();
    a.role = con.role();
    return a;
}

QString cashierRefusal() {
    return QStringLiteral("Vai trò Thu ngân không được dùng chức năng này: chỉ thu tiền, in phiếu, hủy phiếu "
                          "của mình trong ngày và xem báo biểu.");
}

QString usersRefusal(const Access& access) {
    if (!access.server)
        return QStringLiteral(
            "Cơ sở dữ liệu trên máy này chỉ có một người dùng: người dùng và vai trò chỉ có "
            "khi dùng máy chủ Firebird.");
    return QStringLiteral("Chỉ người dùng có vai trò Hiệu trưởng / Quản trị được quản lý người dùng.");
}

} // namespace officeroles
