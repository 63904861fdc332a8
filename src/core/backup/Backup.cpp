#include "Backup.h"

#include "ServerBackups.h"

#include "core/Connection.h"
#include "core/DatabaseLocation.h"
#include "core/DbError.h"
#include "core/TrialRestore.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSettings>

#include <memory>
#include <unistd.h>

namespace backup {
namespace {

constexpr char kPartSuffix[] = ".part";
constexpr char kScratchPrefix[] = "TAVO-kiem-tra-";

bool onServer(const Connection& con) {
    return DatabaseLocation::isServerString(con.database());
}

// The path of con's database as its engine sees it.
QString databasePath(const Connection& con) {
    return onServer(con) ? DatabaseLocation::parse(con.database()).path() : con.database();
}

// A connection string for another file of the same engine, with con's credentials.
void pointAt(Connection& other, const Connection& con, const QString& path) {
    if (onServer(con)) {
        const DatabaseLocation server = DatabaseLocation::parse(con.database());
        other.setDatabase(DatabaseLocation::server(server.host(), path, server.port()).text());
    } else {
        other.setDatabase(path);
    }
    other.setClientLibrary(con.clientLibrary());
    other.setUserName(con.userName());
    other.setPassword(con.password());
}

QString joined(const QString& folder, const QString& name) {
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

// What an interrupted run leaves behind: half-written backups and scratch restores.
void removeLeftovers(const QString& folder) {
    const QDir dir(folder);
    for (const QString& name : dir.entryList({QStringLiteral("TAVO-*.fbk") + QLatin1String(kPartSuffix),
                                              QLatin1String(kScratchPrefix) + QLatin1Char('*')},
                                             QDir::Files))
        QFile::remove(dir.filePath(name));
}

// The engine's report has one line per table it writes or restores.
Progress perTable(const Progress& progress, int tables, int from, int to) {
    return [=, done = std::make_shared<int>(0)](int) {
        if (!progress)
            return;
        ++*done;
        progress(from + (to - from) * std::min(*done, tables) / std::max(tables, 1));
    };
}

std::function<void(const QString&)> tableLines(const Progress& onTable) {
    static const QRegularExpression dataForTable(QStringLiteral("data for table"));
    return [onTable](const QString& line) {
        if (dataForTable.match(line).hasMatch())
            onTable(0);
    };
}

// The engine's text says why; a full disk is said in the office's words.
AppError backupFailure(const DbError& e, const QString& folder) {
    const QString engineText = e.message();
    if (engineText.contains(QLatin1String("No space left"), Qt::CaseInsensitive) ||
        engineText.contains(QLatin1String("disk space exhausted"), Qt::CaseInsensitive))
        return AppError(
            QStringLiteral("Không đủ chỗ trống trên đĩa để ghi bản sao lưu vào thư mục %1. Phần đã "
                           "ghi dở đã được xóa; hãy giải phóng chỗ trống hoặc chọn thư mục khác.")
                .arg(folder),
            engineText);
    return AppError(
        QStringLiteral("Không sao lưu được dữ liệu vào thư mục %1. Phần đã ghi dở (nếu có) đã được "
                       "xóa.\n%2")
            .arg(folder, engineText),
        engineText);
}

QString uniqueLocalName(const QString& folder, const QString& fileName) {
    const QString base = fileName.chopped(4);
    QString name = base + QStringLiteral(".fbk");
    for (int n = 2; QFileInfo::exists(joined(folder, name)); ++n)
        name = QStringLiteral("%1-%2.fbk").arg(base).arg(n);
    return joined(folder, name);
}

// "writing data for table X" and then "N records written", the last such line the total, for each table,
// in the backup's snapshot.
class WrittenRows {
public:
    void read(const QString& line) {
        static const QRegularExpression table(QStringLiteral("writing data for table (\\S+)"));
        static const QRegularExpression records(QStringLiteral("(\\d+) records written"));
        if (const QRegularExpressionMatch m = table.match(line); m.hasMatch())
            m_table = m.captured(1);
        else if (const QRegularExpressionMatch r = records.match(line);
                 r.hasMatch() && !m_table.isEmpty() && DatabaseSummary::counted(m_table))
            m_rows.insert(m_table,
                          r.captured(1).toLongLong()); // a long table's count comes every 10,000 rows
    }
    const QMap<QString, qint64>& rows() const { return m_rows; }

private:
    QString m_table;
    QMap<QString, qint64> m_rows;
};

qint64 bytesWrittenIn(const QString& line) {
    static const QRegularExpression written(QStringLiteral("(\\d+) bytes written"));
    const QRegularExpressionMatch m = written.match(line);
    return m.hasMatch() ? m.captured(1).toLongLong() : -1;
}

void noteVerified(const BackupResult& made) {
    if (!QFileInfo::exists(made.path))
        return; // a server's folder, not seen here
    QSettings note(noteFileOf(made.path), QSettings::IniFormat);
    note.setValue(QStringLiteral("Verified"), made.verified);
    note.setValue(QStringLiteral("SchemaVersion"), made.summary.schemaVersion);
    note.setValue(QStringLiteral("SchoolYears"), made.summary.schoolYearsText());
    // A restore of a file cut short can end without a word from the engine: these tell it.
    note.beginGroup(QStringLiteral("Rows"));
    for (auto it = made.written.constBegin(); it != made.written.constEnd(); ++it)
        note.setValue(it.key(), it.value());
    note.endGroup();
}

} // namespace

QString noteFileOf(const QString& backupFile) {
    return backupFile + QStringLiteral(".ini");
}

QString fileNameFor(const QDateTime& when) {
    return QStringLiteral("TAVO-%1.fbk").arg(when.toString(QStringLiteral("yyyy-MM-dd-HHmm")));
}

QString defaultFolder(const Connection& con) {
    const QString folder = QFileInfo(databasePath(con)).path();
    return onServer(con) ? folder : joined(folder, QStringLiteral("Backup"));
}

bool isOnServer(const Connection& con) {
    return onServer(con);
}

QString sizeText(qint64 bytes) {
    return QLocale(QLocale::Vietnamese).formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
}

BackupResult makeBackup(Connection& con, const QString& folder, const QDateTime& when,
                        const Progress& progress, const QString& fileName) {
    BackupResult result;
    try {
        result.summary = DatabaseSummary::read(con);
    } catch (const DbError& e) {
        throw AppError(QStringLiteral("Không sao lưu được: không mở được cơ sở dữ liệu %1.\n%2")
                           .arg(con.database(), e.message()),
                       e.details());
    }
    const int tables = int(result.summary.rows.size());
    qint64 reported = -1;
    WrittenRows written;
    const auto onLine = [&, tableLine = tableLines(perTable(progress, tables, 0, 100))](const QString& line) {
        tableLine(line);
        written.read(line);
        if (const qint64 n = bytesWrittenIn(line); n >= 0)
            reported = n;
    };

    if (onServer(con)) {
        // The server writes the file itself, to the end, even when this program is stopped meanwhile.
        result.path = joined(folder, fileName.isEmpty() ? fileNameFor(when) : fileName);
        try {
            con.runService(Connection::ServiceAction::Backup, databasePath(con), result.path, onLine);
        } catch (const DbError& e) {
            throw backupFailure(e, folder);
        }
        result.bytes = reported;
        result.written = written.rows();
        return result;
    }

    if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir())
        throw AppError(QStringLiteral("Không tạo được thư mục sao lưu %1.").arg(folder));
    removeLeftovers(folder);
    result.path = uniqueLocalName(folder, fileName.isEmpty() ? fileNameFor(when) : fileName);
    const QString part = result.path + QLatin1String(kPartSuffix);
    try {
        con.runService(Connection::ServiceAction::Backup, databasePath(con), part, onLine);
    } catch (const DbError& e) {
        QFile::remove(part);
        throw backupFailure(e, folder);
    }
    QFile file(part);
    if (file.open(QIODevice::ReadOnly)) {
        ::fsync(file.handle()); // whole on the disk before it carries the final name
        file.close();
    }
    if (!QFile::rename(part, result.path)) {
        QFile::remove(part);
        throw AppError(QStringLiteral("Không đặt được tên cho bản sao lưu %1.").arg(result.path));
    }
    result.bytes = QFileInfo(result.path).size();
    result.written = written.rows();
    return result;
}

DatabaseSummary restoredSummary(Connection& con, const QString& backupFile, const Progress& progress) {
    // A server makes databases only where its configuration lets it; its database's folder is one such.
    const QString folder = QFileInfo(onServer(con) ? databasePath(con) : backupFile).path();
    const QString scratch =
        joined(folder, QStringLiteral("%1%2.FDB")
                           .arg(QLatin1String(kScratchPrefix))
                           .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0')));
    Connection copy;
    pointAt(copy, con, scratch);
    const auto removeScratch = [&] {
        if (onServer(con)) {
            try {
                copy.dropDatabase();
            } catch (const AppError&) {
                // Nothing was made, or the server keeps it; the next backup in the folder removes it.
            }
        } else {
            copy.close();
            QFile::remove(scratch);
        }
    };
    if (!onServer(con) && !QFileInfo::exists(backupFile))
        throw AppError(QStringLiteral("Không có tệp sao lưu %1.").arg(backupFile));
    try {
        // The restore's report names each table once for its data; the count is unknown before it.
        trialRestore(con, scratch, backupFile, tableLines(perTable(progress, 20, 0, 100)));
        DatabaseSummary summary = DatabaseSummary::read(copy);
        removeScratch();
        return summary;
    } catch (const DbError& e) { // it did not restore, or restored without what every TAVO database has
        removeScratch();
        throw AppError(
            QStringLiteral("Tệp %1 không phục hồi được: nó không phải bản sao lưu của TAVO, hoặc bị "
                           "hỏng hay bị cắt cụt.")
                .arg(backupFile),
            e.message());
    }
}

BackupResult makeVerifiedBackup(Connection& con, const QString& folder, const QDateTime& when,
                                const Progress& progress, const QString& fileName) {
    const auto scaled = [&](int from, int to) -> Progress {
        if (!progress)
            return {};
        return [=](int percent) { progress(from + (to - from) * percent / 100); };
    };
    BackupResult result = makeBackup(con, folder, when, scaled(0, 50), fileName);
    try {
        const DatabaseSummary restored = restoredSummary(con, result.path, scaled(50, 100));
        DatabaseSummary expected = result.summary;
        if (!result.written.isEmpty())
            expected.rows = result.written;
        const QStringList differences = expected.differencesFrom(restored);
        result.verified = differences.isEmpty();
        if (!result.verified)
            result.problem = QStringLiteral("Bản phục hồi thử khác với dữ liệu đang dùng: %1.")
                                 .arg(differences.join(QStringLiteral("; ")));
    } catch (const AppError& e) {
        result.problem = e.message();
    }
    noteVerified(result);
    if (onServer(con)) {
        try {
            recordServerBackup(con, result, when);
        } catch (const AppError& e) { // the backup is there all the same
            qWarning().noquote() << "The server's backup was not recorded:" << e.message();
        }
    }
    if (progress)
        progress(100);
    return result;
}

} // namespace backup
