// Makes a verified backup of the database from the command line, for schedules (cron) on this computer
// or on the server.
#include "core/AppDatabase.h"
#include "core/DbError.h"
#include "core/backup/AutomaticBackup.h"
#include "core/backup/Backup.h"
#include "core/backup/BackupSettings.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

namespace {

enum ExitCode { Verified = 0, Failed = 1, BadUsage = 2, NotVerified = 3 };

void printUsage() {
    std::printf(
        "Cách dùng: tavo-backup [--csdl NƠI_ĐẶT] [--thu-muc THƯ_MỤC] [--giu-ngay N] [--giu-thang N]\n"
        "Sao lưu cơ sở dữ liệu TAVO bằng chính công cụ sao lưu của Firebird, rồi phục hồi thử bản sao\n"
        "lưu vào một tệp tạm và so số dòng của từng bảng và phiên bản cấu trúc với cơ sở dữ liệu.\n"
        "\n"
        "  --csdl NƠI_ĐẶT     tệp cơ sở dữ liệu, hoặc máy_chủ:đường_dẫn / máy_chủ/cổng:đường_dẫn\n"
        "                     (mặc định: nơi đặt trong thiết lập của TAVO, hoặc tệp mà tavo dùng khi\n"
        "                     chưa chọn nơi đặt)\n"
        "  --thu-muc THƯ_MỤC  thư mục ghi bản sao lưu (mặc định: thư mục Backup cạnh tệp dữ liệu;\n"
        "                     với máy chủ: thư mục chứa cơ sở dữ liệu, là đường dẫn trên máy chủ)\n"
        "  --giu-ngay N       giữ bản mới nhất của N ngày gần nhất (mặc định 14)\n"
        "  --giu-thang N      và bản mới nhất của N tháng gần nhất (mặc định 12); các bản sao lưu\n"
        "                     TAVO-*.fbk khác trong thư mục được xóa sau một lần sao lưu đã kiểm tra\n"
        "  -h, --help         in hướng dẫn này\n"
        "\n"
        "Tên bản sao lưu theo ngày giờ: TAVO-2026-12-17-0830.fbk. Mật khẩu máy chủ lấy từ biến môi\n"
        "trường ISC_PASSWORD. Trên máy chủ, hãy chỉ cơ sở dữ liệu qua máy chủ (--csdl\n"
        "localhost:/đường/dẫn/TAVO.FDB): bản sao lưu khi đó được ghi vào cơ sở dữ liệu, để các máy\n"
        "trạm biết máy chủ đã sao lưu và chọn được nó khi phục hồi.\n"
        "\n"
        "Mã thoát: 0 đã sao lưu và kiểm tra được; 1 không sao lưu được; 2 sai cách dùng;\n"
        "3 đã sao lưu nhưng bản sao lưu không qua được kiểm tra.\n");
}

void print(FILE* to, const QString& text) {
    std::fprintf(to, "%s\n", text.toUtf8().constData());
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("TAVO"));
    const QStringList args = QCoreApplication::arguments().mid(1);
    QString location, folder;
    bool hasLocation = false;
    BackupSettings settings = BackupSettings::load();
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("-h") || a == QLatin1String("--help")) {
            printUsage();
            return 0;
        }
        const bool valued = i + 1 < args.size();
        bool number = true;
        if (a == QLatin1String("--csdl") && valued) {
            location = args[++i];
            hasLocation = true;
        } else if (a == QLatin1String("--thu-muc") && valued) {
            folder = args[++i];
        } else if (a == QLatin1String("--giu-ngay") && valued) {
            settings.keepDaily = args[++i].toInt(&number);
            number = number && settings.keepDaily >= 1;
        } else if (a == QLatin1String("--giu-thang") && valued) {
            settings.keepMonthly = args[++i].toInt(&number);
            number = number && settings.keepMonthly >= 0;
        } else {
            number = false;
        }
        if (!number) {
            printUsage();
            return BadUsage;
        }
    }
    try {
        AppDatabase database;
        if (hasLocation) {
            if (DatabaseLocation::isServerString(location))
                database.setLocation(DatabaseLocation::parse(location));
            else
                database.connection().setDatabase(QFileInfo(location).absoluteFilePath());
        }
        Connection& con = database.connection();
        if (folder.isEmpty())
            folder = backup::automaticFolder(con, settings);
        const backup::BackupResult made =
            backup::makeVerifiedBackup(con, folder, QDateTime::currentDateTime());
        print(stdout, QStringLiteral("Đã sao lưu: %1 (%2)").arg(made.path, backup::sizeText(made.bytes)));
        if (!made.verified) {
            print(stderr, QStringLiteral("Bản sao lưu chưa được kiểm tra: %1").arg(made.problem));
            return NotVerified;
        }
        print(stdout, QStringLiteral("Đã kiểm tra: phục hồi thử được, số dòng các bảng khớp. %1")
                          .arg(made.summary.describe()));
        // Old backups go only once a newer one is proven; a server's folder is thinned where it is seen.
        const QDir dir(folder);
        if (dir.exists())
            for (const QString& name :
                 backup::backupsToRemove(dir.entryList({QStringLiteral("TAVO-*.fbk")}, QDir::Files),
                                         settings.keepDaily, settings.keepMonthly))
                if (QFile::remove(dir.filePath(name))) {
                    QFile::remove(backup::noteFileOf(dir.filePath(name)));
                    print(stdout, QStringLiteral("Đã xóa bản sao lưu cũ: %1").arg(name));
                }
        return Verified;
    } catch (const AppError& e) {
        print(stderr, e.message());
        return Failed;
    }
}
