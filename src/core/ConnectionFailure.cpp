#include "ConnectionFailure.h"

#include "DbError.h"
#include "SchemaScript.h"

#include <cerrno>

namespace connectionfailure {

namespace {
// The engine's status codes, as its iberror.h numbers them.
constexpr int kLogin = 335544472;            // isc_login
constexpr int kNetworkError = 335544721;     // isc_network_error
constexpr int kNetConnect = 335544722;       // isc_net_connect_err
constexpr int kNetLookup = 335544704;        // isc_net_lookup_err
constexpr int kNetRead = 335544726;          // isc_net_read_err
constexpr int kNetWrite = 335544727;         // isc_net_write_err
constexpr int kConnLost = 335544648;         // isc_conn_lost
constexpr int kUnavailable = 335544375;      // isc_unavailable
constexpr int kShutdown = 335544528;         // isc_shutdown
constexpr int kServerShutdown = 335544971;   // isc_net_server_shutdown
constexpr int kIoError = 335544344;          // isc_io_error
constexpr int kIoOpen = 335544734;           // isc_io_open_err
constexpr int kBadDbFormat = 335544323;      // isc_bad_db_format
constexpr int kIoWrite = 335544737;          // isc_io_write_err
constexpr int kNoPriv = 335544352;           // isc_no_priv: no permission for <access> to <kind> <name>
constexpr int kReadOnlyDatabase = 335544765; // isc_read_only_database
constexpr int kExcept = 335544517;           // isc_except: a trigger raised an exception
constexpr int kRandom = 335544382;           // isc_random: a text, here the exception's message

// The engine could open the file for reading only, and says so as a missing right to the database.
bool fileIsReadOnly(const DbError& error) {
    const QStringList args = error.arguments(kNoPriv);
    return args.size() >= 2 && args[0].compare(QLatin1String("read-write"), Qt::CaseInsensitive) == 0 &&
           args[1].compare(QLatin1String("database"), Qt::CaseInsensitive) == 0;
}
} // namespace

Kind classify(const DbError& error) {
    const auto any = [&](std::initializer_list<int> codes) {
        for (int c : codes)
            if (error.hasGdsCode(c))
                return true;
        return false;
    };
    if (any({kLogin}))
        return Kind::WrongPassword;
    if (error.isDatabaseBusy())
        return Kind::Busy;
    if (any({kNetworkError, kNetConnect, kNetLookup, kNetRead, kNetWrite, kConnLost}))
        return Kind::ServerUnreachable;
    if (any({kUnavailable, kShutdown, kServerShutdown}))
        return Kind::Unavailable;
    if (any({kReadOnlyDatabase}) || fileIsReadOnly(error) || (any({kIoError}) && error.osError() == EROFS))
        return Kind::ReadOnly;
    if (any({kNoPriv})) {
        // Reading refused: the user has no rights at all; anything else: more than the role allows.
        const QStringList args = error.arguments(kNoPriv);
        return args.isEmpty() || args[0].compare(QLatin1String("SELECT"), Qt::CaseInsensitive) == 0
                   ? Kind::NoRights
                   : Kind::NotPermitted;
    }
    if (any({kIoError, kIoWrite}) && (error.osError() == ENOSPC || error.osError() == EDQUOT))
        return Kind::DiskFull;
    if (any({kIoError, kIoOpen, kBadDbFormat}))
        return Kind::FileProblem;
    return Kind::Other;
}

QString sentence(Kind kind) {
    switch (kind) {
    case Kind::WrongPassword:
        return QStringLiteral("Tên người dùng hoặc mật khẩu không đúng. Hãy gõ lại.");
    case Kind::ServerUnreachable:
        return QStringLiteral("Không kết nối được với máy chủ cơ sở dữ liệu. Hãy kiểm tra tên máy chủ, cổng, "
                              "mạng và máy chủ đã bật chưa.");
    case Kind::Unavailable:
        return QStringLiteral("Máy chủ cơ sở dữ liệu chưa sẵn sàng hoặc cơ sở dữ liệu đang tạm đóng.");
    case Kind::FileProblem:
        return QStringLiteral("Không mở được tệp cơ sở dữ liệu: tệp không có, không đọc được hoặc không "
                              "phải là cơ sở dữ liệu.");
    case Kind::Busy:
        return QStringLiteral("Cơ sở dữ liệu đang được mở trong một chương trình khác.");
    case Kind::ReadOnly:
        return QStringLiteral(
            "Tệp cơ sở dữ liệu hoặc thư mục chứa nó chỉ cho phép đọc, nên chương trình không "
            "ghi được. Hãy bỏ thuộc tính chỉ đọc của tệp và thư mục (hoặc chép tệp sang nơi "
            "ghi được) rồi mở lại chương trình.");
    case Kind::NoRights:
        return QStringLiteral(
            "Người dùng này chưa được cấp quyền trên các bảng của cơ sở dữ liệu. Hãy nhờ người "
            "quản trị cho người dùng này một vai trò (Thu ngân, Kế toán hoặc Hiệu trưởng / Quản trị) trong "
            "\"Hệ thống → 6. Người dùng\", như tệp README hướng dẫn.");
    case Kind::NotPermitted:
        return QStringLiteral(
            "Vai trò của người dùng này không cho phép việc này, nên chưa có gì được ghi. Nếu cần, hãy nhờ "
            "người có vai trò Hiệu trưởng / Quản trị đổi vai trò trong \"Hệ thống → 6. Người dùng\".");
    case Kind::DiskFull:
        return QStringLiteral(
            "Ổ đĩa chứa cơ sở dữ liệu đã đầy, chưa ghi được. Hãy giải phóng chỗ trống trên ổ "
            "đĩa (xóa hoặc chuyển bớt tệp không cần) rồi làm lại.");
    case Kind::Other:
        break;
    }
    return QStringLiteral("Không mở được cơ sở dữ liệu.");
}

namespace {
DbError explained(const DbError& error, Kind kind) {
    if (kind == Kind::Other || !error.details().isEmpty())
        return error; // said in words already
    return error.reworded(sentence(kind), error.message());
}
} // namespace

DbError explainOpenFailure(const DbError& error) {
    return explained(error, classify(error));
}

DbError explainStatementFailure(const DbError& error) {
    // The schema's triggers refuse in the office's words: the message of an exception of the schema.
    if (error.hasGdsCode(kExcept) && error.details().isEmpty()) {
        const QStringList texts = error.allArguments(kRandom);
        for (const QString& name : schema::exceptions())
            if (texts.size() > 1 && texts.contains(name))
                return error.reworded(texts.last(), error.message());
        // An exception raised with its parameters filled in: the engine says "exception <number>", then
        // the exception's name, then its text.
        const QStringList lines = error.message().split(QLatin1Char('\n'));
        if (lines.size() > 2 && schema::exceptions().contains(lines.value(1).mid(1).trimmed())) {
            QString text = lines.value(2).trimmed();
            if (text.startsWith(QLatin1Char('-')))
                text.remove(0, 1);
            if (!text.trimmed().isEmpty())
                return error.reworded(text.trimmed(), error.message());
        }
    }
    const Kind kind = classify(error);
    if (kind == Kind::ReadOnly || kind == Kind::NoRights || kind == Kind::NotPermitted ||
        kind == Kind::DiskFull)
        return explained(error, kind);
    return error;
}

} // namespace connectionfailure
