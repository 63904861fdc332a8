#include "OfficeUsers.h"

#include "Connection.h"
#include "DbError.h"
#include "OfficeRoles.h"

#include <QRegularExpression>

namespace officeusers {

namespace {
constexpr char kAdminRole[] = "RDB$ADMIN";
constexpr char kUsers[] = "select trim(SEC$USER_NAME), SEC$ACTIVE from SEC$USERS order by 1";
constexpr char kRoleGrants[] = "select trim(RDB$USER), trim(RDB$RELATION_NAME), trim(RDB$GRANTOR) from "
                               "RDB$USER_PRIVILEGES where RDB$PRIVILEGE = 'M' and RDB$USER_TYPE = 8";
constexpr char kUserExists[] = "select count(*) from SEC$USERS where SEC$USER_NAME = :pname";

QString quotedName(const QString& name) {
    QString q = name;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// The engine takes a password only as a literal of the statement.
QString passwordLiteral(const QString& password) {
    if (password.isEmpty())
        throw AppError(QStringLiteral("Hãy gõ mật khẩu."));
    QString q = password;
    q.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

QString checkedRole(const QString& role) {
    if (!officeroles::all().contains(role))
        throw AppError(QStringLiteral("Hãy chọn vai trò của người dùng."));
    return role;
}

void mustExist(Connection& admin, const QString& name) {
    if (admin.scalar(QString::fromLatin1(kUserExists), {{"pname", name}}).toInt() == 0)
        throw AppError(QStringLiteral("Máy chủ không có người dùng %1.").arg(name));
}

// Not the signed-in user nor the server's own administrator: neither may lock itself out.
void mustNotBeSelfOrServerAdmin(Connection& admin, const QString& name, const QString& what) {
    if (name == QLatin1String("SYSDBA"))
        throw AppError(
            QStringLiteral("Không %1 người dùng SYSDBA: đó là người quản trị của máy chủ.").arg(what));
    if (name == admin.userName().trimmed().toUpper())
        throw AppError(
            QStringLiteral("Không %1 chính người dùng đang đăng nhập: hãy nhờ một người quản trị khác.")
                .arg(what));
}

// Every office role and the administrators' role the user holds, whoever granted them.
void revokeRoles(Connection& admin, const QString& name) {
    const QStringList revocable = officeroles::all() << QString::fromLatin1(kAdminRole);
    for (const Row& r : admin.query(QString::fromLatin1(kRoleGrants)).rows)
        if (r[0].toString() == name && revocable.contains(r[1].toString()))
            admin.executeRaw(QStringLiteral("REVOKE %1 FROM %2 GRANTED BY %3")
                                 .arg(r[1].toString(), quotedName(name), quotedName(r[2].toString())));
}

void grantRole(Connection& admin, const QString& name, const QString& role) {
    admin.executeRaw(QStringLiteral("GRANT %1 TO %2").arg(role, quotedName(name)));
    if (role == QLatin1String(officeroles::kHead))
        admin.executeRaw(
            QStringLiteral("GRANT %1 TO %2").arg(QString::fromLatin1(kAdminRole), quotedName(name)));
}
} // namespace

void openAdmin(const Connection& signedIn, Connection& admin) {
    admin.setDatabase(signedIn.database());
    admin.setClientLibrary(signedIn.clientLibrary());
    admin.setUserName(signedIn.userName());
    admin.setPassword(signedIn.password());
    admin.setRole(QString::fromLatin1(kAdminRole));
    admin.open();
    // The engine gives the role silently only to whom it was granted; the owner and SYSDBA need none.
    if (admin.role() != QLatin1String(kAdminRole) &&
        admin.userName().trimmed().toUpper() != QLatin1String("SYSDBA")) {
        admin.close();
        throw AppError(
            QStringLiteral("Người dùng %1 chưa được quản lý người dùng trên máy chủ này. Hãy đăng nhập "
                           "bằng SYSDBA (hoặc một người dùng có vai trò Hiệu trưởng / Quản trị tạo ở "
                           "đây) rồi làm lại.")
                .arg(signedIn.userName().trimmed().toUpper()));
    }
}

QString checkedName(const QString& text) {
    static const QRegularExpression valid(QStringLiteral("^[A-Za-z][A-Za-z0-9_]{0,30}$"));
    const QString name = text.trimmed().toUpper();
    if (name.isEmpty())
        throw AppError(QStringLiteral("Hãy gõ tên người dùng."));
    if (!valid.match(name).hasMatch())
        throw AppError(
            QStringLiteral("Tên người dùng \"%1\" không dùng được: chỉ gồm chữ cái không dấu, chữ số và "
                           "dấu gạch dưới, bắt đầu bằng chữ cái, nhiều nhất 31 ký tự.")
                .arg(text.trimmed()));
    if (officeroles::all().contains(name) || name == QLatin1String("SYSDBA") ||
        name == QLatin1String("PUBLIC"))
        throw AppError(
            QStringLiteral("Tên \"%1\" đã dành cho máy chủ hoặc một vai trò: hãy chọn tên khác.").arg(name));
    return name;
}

QVector<User> list(Connection& admin) {
    QVector<User> out;
    QHash<QString, QStringList> roles;
    for (const Row& r : admin.query(QString::fromLatin1(kRoleGrants)).rows)
        roles[r[0].toString()] << r[1].toString();
    for (const Row& r : admin.query(QString::fromLatin1(kUsers)).rows) {
        User u;
        u.name = r[0].toString();
        u.active = r[1].toBool();
        u.role = officeroles::highest(roles.value(u.name));
        out << u;
    }
    return out;
}

void create(Connection& admin, const QString& name, const QString& password, const QString& role) {
    const QString user = checkedName(name);
    checkedRole(role);
    const QString secret = passwordLiteral(password);
    if (admin.scalar(QString::fromLatin1(kUserExists), {{"pname", user}}).toInt() > 0)
        throw AppError(QStringLiteral("Máy chủ đã có người dùng %1.").arg(user));
    Transaction transaction(admin);
    admin.executeRaw(QStringLiteral("CREATE USER %1 PASSWORD %2%3")
                         .arg(quotedName(user), secret,
                              role == QLatin1String(officeroles::kHead) ? QStringLiteral(" GRANT ADMIN ROLE")
                                                                        : QString()));
    revokeRoles(admin, user); // a name used before keeps no grant of its own
    grantRole(admin, user, role);
    transaction.commit();
}

void setPassword(Connection& admin, const QString& name, const QString& password) {
    const QString user = checkedName(name);
    const QString secret = passwordLiteral(password);
    mustExist(admin, user);
    Transaction transaction(admin);
    admin.executeRaw(QStringLiteral("ALTER USER %1 PASSWORD %2").arg(quotedName(user), secret));
    transaction.commit();
}

void setRole(Connection& admin, const QString& name, const QString& role) {
    const QString user = checkedName(name);
    checkedRole(role);
    mustExist(admin, user);
    mustNotBeSelfOrServerAdmin(admin, user, QStringLiteral("đổi vai trò của"));
    Transaction transaction(admin);
    revokeRoles(admin, user);
    grantRole(admin, user, role);
    admin.executeRaw(QStringLiteral("ALTER USER %1 %2 ADMIN ROLE")
                         .arg(quotedName(user), role == QLatin1String(officeroles::kHead)
                                                    ? QStringLiteral("GRANT")
                                                    : QStringLiteral("REVOKE")));
    transaction.commit();
}

void setActive(Connection& admin, const QString& name, bool active) {
    const QString user = checkedName(name);
    mustExist(admin, user);
    if (!active)
        mustNotBeSelfOrServerAdmin(admin, user, QStringLiteral("khóa"));
    Transaction transaction(admin);
    admin.executeRaw(
        QStringLiteral("ALTER USER %1 %2")
            .arg(quotedName(user), active ? QStringLiteral("ACTIVE") : QStringLiteral("INACTIVE")));
    transaction.commit();
}

} // namespace officeusers
