#include "ServerBackups.h"

#include "core/Connection.h"
#include "core/DbError.h"
#include "core/Flags.h"

#include <QFileInfo>
#include <QSettings>
#include <QSysInfo>

namespace backup {
namespace {

constexpr char kHasRecord[] =
    "select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = 'SAO_LUU_MAY_CHU'";
constexpr char kInsert[] =
    "insert into SAO_LUU_MAY_CHU (ID, LUC, TEP, DUNG_LUONG, DA_KIEM_TRA, NGUOI, NAM_HOC, SO_DONG) "
    "values (gen_id(GEN_ID, 1), :LUC, :TEP, :DUNG_LUONG, :DA_KIEM_TRA, :NGUOI, :NAM_HOC, :SO_DONG)";

bool hasRecord(Connection& con) {
    return con.scalar(QString::fromLatin1(kHasRecord)).toInt() > 0;
}

QString rowsText(const QMap<QString, qint64>& rows) {
    QStringList lines;
    for (auto it = rows.constBegin(); it != rows.constEnd(); ++it)
        lines << QStringLiteral("%1=%2").arg(it.key()).arg(it.value());
    return lines.join(QLatin1Char('\n'));
}

QMap<QString, qint64> rowsFrom(const QString& text) {
    QMap<QString, qint64> rows;
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (const qsizetype eq = line.indexOf(QLatin1Char('=')); eq > 0)
            rows.insert(line.left(eq), line.mid(eq + 1).toLongLong());
    return rows;
}

void insert(Connection& con, const RecordedBackup& b) {
    con.execute(QString::fromLatin1(kInsert),
                {{QStringLiteral("LUC"), b.made},
                 {QStringLiteral("TEP"), b.path},
                 {QStringLiteral("DUNG_LUONG"), b.bytes >= 0 ? QVariant(b.bytes) : QVariant()},
                 {QStringLiteral("DA_KIEM_TRA"), QLatin1String(b.verified ? kYes : kNo)},
                 {QStringLiteral("NGUOI"), b.by.left(63)},
                 {QStringLiteral("NAM_HOC"), b.schoolYears.left(1000)},
                 {QStringLiteral("SO_DONG"), rowsText(b.rows)}});
}

} // namespace

bool recordServerBackup(Connection& con, const BackupResult& made, const QDateTime& when) {
    if (!hasRecord(con))
        return false;
    RecordedBackup b;
    b.made = when;
    b.path = made.path;
    b.bytes = made.bytes;
    b.verified = made.verified;
    b.by = QStringLiteral("%1 trên %2").arg(con.userName(), QSysInfo::machineHostName());
    b.schoolYears = made.summary.schoolYearsText();
    b.rows = made.written;
    insert(con, b);
    return true;
}

QList<RecordedBackup> recordedServerBackups(Connection& con) {
    QList<RecordedBackup> list;
    if (!hasRecord(con))
        return list;
    const QueryResult rows =
        con.query(QStringLiteral("select LUC, TEP, DUNG_LUONG, DA_KIEM_TRA, NGUOI, NAM_HOC, SO_DONG "
                                 "from SAO_LUU_MAY_CHU order by LUC desc, ID desc"));
    for (const Row& r : rows.rows) {
        RecordedBackup b;
        b.made = r.value(0).toDateTime();
        b.path = r.value(1).toString();
        b.bytes = r.value(2).isNull() ? -1 : r.value(2).toLongLong();
        b.verified = r.value(3).toString() == QLatin1String(kYes);
        b.by = r.value(4).toString();
        b.schoolYears = r.value(5).toString();
        b.rows = rowsFrom(r.value(6).toString());
        list << b;
    }
    return list;
}

void addMissingRecords(Connection& con, const QList<RecordedBackup>& others) {
    if (!hasRecord(con))
        return;
    Transaction tr(con);
    for (const RecordedBackup& b : others)
        if (con.scalar(QStringLiteral("select count(*) from SAO_LUU_MAY_CHU where TEP = :TEP and LUC = :LUC"),
                       {{QStringLiteral("TEP"), b.path}, {QStringLiteral("LUC"), b.made}})
                .toInt() == 0)
            insert(con, b);
    tr.commit();
}

QString serverBackupWarning(Connection& con, const QDateTime& now) {
    if (!hasRecord(con))
        return {};
    const QVariant newest =
        con.scalar(QStringLiteral("select max(LUC) from SAO_LUU_MAY_CHU where DA_KIEM_TRA = :C"),
                   {{QStringLiteral("C"), QLatin1String(kYes)}});
    const QDateTime last = newest.toDateTime();
    if (!newest.isNull() && last > now.addDays(-1))
        return {};
    const QString since =
        newest.isNull()
            ? QStringLiteral("Máy chủ chưa có bản sao lưu nào đã kiểm tra.")
            : QStringLiteral("Máy chủ không có bản sao lưu nào đã kiểm tra trong một ngày qua: bản gần "
                             "nhất làm lúc %1.")
                  .arg(last.toString(QStringLiteral("HH:mm dd/MM/yyyy")));
    return since + QStringLiteral(" Hãy sao lưu bằng \"Hệ thống → Sao lưu dữ liệu…\", hoặc đặt lịch chạy "
                                  "tavo-backup trên máy chủ.");
}

QMap<QString, qint64> notedRows(Connection& con, const QString& backupFile) {
    QMap<QString, qint64> rows;
    if (QFileInfo::exists(noteFileOf(backupFile))) {
        QSettings note(noteFileOf(backupFile), QSettings::IniFormat);
        note.beginGroup(QStringLiteral("Rows"));
        for (const QString& table : note.childKeys())
            rows.insert(table, note.value(table).toLongLong());
        return rows;
    }
    if (!isOnServer(con))
        return rows;
    for (const RecordedBackup& b : recordedServerBackups(con))
        if (b.path == backupFile && !b.rows.isEmpty())
            return b.rows;
    return rows;
}

} // namespace backup
