#include "ConnectionFailure.h"

#include "DbError.h"

namespace connectionfailure {

namespace {
// The engine's status codes, as its iberror.h numbers them.
constexpr int kLogin = 335544472;          // isc_login
constexpr int kNetworkError = 335544721;   // isc_network_error
constexpr int kNetConnect = 335544722;     // isc_net_connect_err
constexpr int kNetLookup = 335544704;      // isc_net_lookup_err
constexpr int kNetRead = 335544726;        // isc_net_read_err
constexpr int kNetWrite = 335544727;       // isc_net_write_err
constexpr int kConnLost = 335544648;       // isc_conn_lost
constexpr int kUnavailable = 335544375;    // isc_unavailable
constexpr int kShutdown = 335544528;       // isc_shutdown
constexpr int kServerShutdown = 335544971; // isc_net_server_shutdown
constexpr int kIoError = 335544344;        // isc_io_error
constexpr int kIoOpen = 335544734;         // isc_io_open_err
constexpr int kBadDbFormat = 335544323;    // isc_bad_db_format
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
    case Kind::Other:
        break;
    }
    return QStringLiteral("Không mở được cơ sở dữ liệu.");
}

QString describe(const DbError& error) {
    const QString said = sentence(classify(error));
    if (error.message().startsWith(said))
        return error.message(); // the connection has said it already
    return said + QStringLiteral("\n\nChi tiết: ") + error.message();
}

} // namespace connectionfailure
