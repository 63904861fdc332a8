#include "AutomaticBackup.h"

#include "BackupSettings.h"
#include "ServerBackups.h"

#include "core/Connection.h"
#include "core/DbError.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSettings>

#include <algorithm>

namespace backup {
namespace {

constexpr char kFailureKey[] = "Backup/LastAutomaticFailure";
// The day of the last automatic backup, for a folder this computer cannot see (a server's).
constexpr char kLastDayKey[] = "Backup/LastAutomaticDay";

QSettings settingsFile() {
    return {QSettings::IniFormat, QSettings::UserScope, QStringLiteral("TAVO"), QStringLiteral("TAVO")};
}

const QRegularExpression& backupName() {
    static const QRegularExpression name(
        QStringLiteral("^TAVO-(\\d{4})-(\\d{2})-(\\d{2})-(\\d{4})(?:-(\\d+))?\\.fbk$"));
    return name;
}

// Sorts in the order the backups were made.
QString orderKey(const QRegularExpressionMatch& m) {
    return m.captured(1) + m.captured(2) + m.captured(3) + m.captured(4) +
           m.captured(5).rightJustified(4, QLatin1Char('0'));
}

// The newest name of each of the latest count groups.
void keepNewestOfLatest(const QMap<QString, QString>& newestByGroup, int count, QStringList& kept) {
    auto it = newestByGroup.constEnd();
    for (int i = 0; i < count && it != newestByGroup.constBegin(); ++i) {
        --it;
        kept << it.value();
    }
}

void recordFailure(const QString& text, const QDateTime& now) {
    QSettings s = settingsFile();
    s.setValue(QLatin1String(kFailureKey), QStringLiteral("Lần sao lưu tự động ngày %1 không thành công: %2")
                                               .arg(now.toString(QStringLiteral("dd/MM/yyyy HH:mm")), text));
}

} // namespace

QStringList backupsToRemove(const QStringList& names, int keepDaily, int keepMonthly) {
    QMap<QString, QString> keyOf; // name by its order key
    for (const QString& name : names)
        if (const QRegularExpressionMatch m = backupName().match(name); m.hasMatch())
            keyOf.insert(orderKey(m), name);
    QMap<QString, QString> newestOfDay, newestOfMonth;
    for (auto it = keyOf.constBegin(); it != keyOf.constEnd(); ++it) { // oldest first: the newest wins
        newestOfDay.insert(it.key().left(8), it.value());
        newestOfMonth.insert(it.key().left(6), it.value());
    }
    QStringList kept;
    keepNewestOfLatest(newestOfDay, keepDaily, kept);
    keepNewestOfLatest(newestOfMonth, keepMonthly, kept);
    QStringList remove;
    for (const QString& name : keyOf)
        if (!kept.contains(name))
            remove << name;
    return remove;
}

bool connectionWroteRows(Connection& con) {
    const QVariant written = con.scalar(
        QStringLiteral("select r.MON$RECORD_INSERTS + r.MON$RECORD_UPDATES + r.MON$RECORD_DELETES "
                       "from MON$ATTACHMENTS a join MON$RECORD_STATS r on r.MON$STAT_ID = a.MON$STAT_ID "
                       "where a.MON$ATTACHMENT_ID = current_connection"));
    return written.toLongLong() > 0;
}

QString automaticFolder(const Connection& con, const BackupSettings& settings) {
    const QString chosen = isOnServer(con) ? settings.serverFolder : settings.folder;
    return chosen.isEmpty() ? defaultFolder(con) : chosen;
}

AutomaticResult backUpAtClose(Connection& con, const BackupSettings& settings, bool changed,
                              const QDateTime& now, const Progress& progress) {
    AutomaticResult result;
    if (!changed)
        return result;
    const QString folder = automaticFolder(con, settings);
    const QDir dir(folder);
    // A server's folder is seen here only on the server itself (or where it is shared).
    const QString today = now.toString(QStringLiteral("yyyy-MM-dd"));
    bool doneToday = dir.exists()
                         ? !dir.entryList({QStringLiteral("TAVO-%1-*.fbk").arg(today)}, QDir::Files).isEmpty()
                         : settingsFile().value(QLatin1String(kLastDayKey)).toString() == today;
    if (!doneToday && isOnServer(con)) { // another workstation, or the server's schedule, may have made it
        try {
            const QList<RecordedBackup> recorded = recordedServerBackups(con);
            doneToday = std::any_of(recorded.begin(), recorded.end(), [&](const RecordedBackup& b) {
                return b.verified && b.made.date() == now.date();
            });
        } catch (const AppError&) {
            // Not known: one more backup does no harm.
        }
    }
    if (doneToday)
        return result; // one a day is enough
    try {
        result.made = makeVerifiedBackup(con, folder, now, progress);
    } catch (const AppError& e) {
        result.outcome = AutomaticResult::Failed;
        result.failure = e.message();
        recordFailure(result.failure, now);
        return result;
    }
    if (!result.made.verified) {
        result.outcome = AutomaticResult::Failed;
        result.failure = QStringLiteral("bản sao lưu %1 chưa qua được kiểm tra: %2")
                             .arg(result.made.path, result.made.problem);
        recordFailure(result.failure, now);
        return result;
    }
    result.outcome = AutomaticResult::Made;
    {
        QSettings s = settingsFile();
        s.remove(QLatin1String(kFailureKey));
        s.setValue(QLatin1String(kLastDayKey), today);
    }
    if (dir.exists())
        for (const QString& name : backupsToRemove(dir.entryList({QStringLiteral("TAVO-*.fbk")}, QDir::Files),
                                                   settings.keepDaily, settings.keepMonthly))
            if (QFile::remove(dir.filePath(name))) {
                QFile::remove(noteFileOf(dir.filePath(name)));
                result.removed << name;
            }
    return result;
}

QString lastAutomaticFailure() {
    return settingsFile().value(QLatin1String(kFailureKey)).toString();
}

} // namespace backup
