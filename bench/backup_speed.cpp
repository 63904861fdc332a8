// The backup and its verification (a trial restore compared with the database) of the large school with
// nine school years stored, beside Firebird's own gbak -b of the same file run as a separate process.
#include "BenchSupport.h"
#include "PaidSchool.h"

#include "core/backup/Backup.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <vector>

namespace {
using bench::seconds;
using namespace paidschool;

// The month at a glance's cached database: the same builder, so either benchmark builds it for both.
QString cachedDatabase(int years) {
    return bench::cachedDatabase(
        QStringLiteral("overview"), QStringLiteral("b1"), years, [years](Connection& con) {
            for (int y = 0; y < years; ++y)
                addSchoolYear(con, kFirstYear + y, y == years - 1 ? kMonthsPerYear - 1 : kMonthsPerYear);
        });
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int runs =
        argc > 2 && QString::fromLatin1(argv[1]) == QLatin1String("--runs") ? std::max(1, atoi(argv[2])) : 3;
    const QString file = cachedDatabase(9);
    std::printf("backup of the large school, 9 school years (%s, %.0f MB), %d runs\n", qPrintable(file),
                QFileInfo(file).size() / 1e6, runs);
    bench::printLoad("before");

    std::vector<double> backupTimes, verifyTimes, totalTimes, gbakTimes;
    qint64 bytes = 0;
    for (int run = 0; run < runs; ++run) {
        QTemporaryDir out;
        {
            Connection con;
            con.setDatabase(file);
            backup::BackupResult made;
            const double b =
                seconds([&] { made = backup::makeBackup(con, out.path(), QDateTime::currentDateTime()); });
            DatabaseSummary restored;
            const double v = seconds([&] { restored = backup::restoredSummary(con, made.path); });
            DatabaseSummary expected = made.summary;
            expected.rows = made.written; // as makeVerifiedBackup compares: the backup's own counts
            if (made.written.isEmpty() || !expected.differencesFrom(restored).isEmpty()) {
                std::fprintf(stderr, "the trial restore differs from the database\n");
                return 1;
            }
            bytes = made.bytes;
            backupTimes.push_back(b);
            verifyTimes.push_back(v);
            totalTimes.push_back(b + v);
        } // closed: gbak's engine has the file to itself
        QProcess gbak;
        const double g = seconds([&] {
            gbak.start(QStringLiteral("gbak"),
                       {QStringLiteral("-b"), QStringLiteral("-user"), QStringLiteral("SYSDBA"), file,
                        out.filePath(QStringLiteral("gbak.fbk"))});
            gbak.waitForFinished(-1);
        });
        if (gbak.exitCode() != 0) {
            std::fprintf(stderr, "gbak failed: %s\n", gbak.readAllStandardError().constData());
            return 1;
        }
        gbakTimes.push_back(g);
    }
    std::printf("  backup file %.1f MB\n", bytes / 1e6);
    bench::printRow("backup (services, embedded)", bench::median(backupTimes), bench::median(gbakTimes), 0);
    std::printf("  %-34s %8.3f s\n", "verification (trial restore)", bench::median(verifyTimes));
    bench::printRow("backup and verification", bench::median(totalTimes), bench::median(gbakTimes), 0);
    std::printf("  %-34s %8.3f s   (separate process)\n", "gbak -b", bench::median(gbakTimes));
    std::printf("  limit for backup and verification: 30 s\n");
    bench::printLoad("after");
    return 0;
}
