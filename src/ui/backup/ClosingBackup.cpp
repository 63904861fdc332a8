#include "ClosingBackup.h"

#include "core/Clock.h"
#include "core/Connection.h"
#include "core/DbError.h"
#include "core/backup/AutomaticBackup.h"
#include "core/backup/BackupSettings.h"
#include "core/backup/ServerBackups.h"
#include "ui/framework/Messages.h"
#include "ui/framework/WaitWindow.h"

#include <QDebug>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>
#include <QTime>

namespace closingbackup {

void backUpIfDue(Connection& con) {
    if (!con.isOpen())
        return; // no database this run: nothing was changed
    bool changed = false;
    try {
        changed = backup::connectionWroteRows(con);
    } catch (const AppError& e) {
        qWarning().noquote() << "Changes of this run not known:" << e.message();
        return;
    }
    if (!changed)
        return;
    const WaitWindow wait(QStringLiteral("Đang sao lưu dữ liệu…"));
    const backup::AutomaticResult result = backup::backUpAtClose(
        con, BackupSettings::load(), changed, QDateTime(Clock::today(), QTime::currentTime()));
    if (result.outcome == backup::AutomaticResult::Failed)
        qWarning().noquote() << "Automatic backup failed:" << result.failure;
}

void tellLastFailure(QWidget* parent) {
    const QString failure = backup::lastAutomaticFailure();
    if (!failure.isEmpty())
        Messages::error(parent,
                        failure + QStringLiteral("\nHãy sao lưu bằng \"Hệ thống → Sao lưu dữ liệu…\"."));
}

void tellMissingServerBackup(QMainWindow* window, Connection& con, const QDateTime& now) {
    if (!con.isOpen() || !backup::isOnServer(con))
        return;
    QString warning;
    try {
        warning = backup::serverBackupWarning(con, now);
    } catch (const AppError& e) {
        qWarning().noquote() << "The server's backups were not read:" << e.message();
        return;
    }
    if (warning.isEmpty())
        return;
    auto* label = new QLabel(warning, window->statusBar());
    label->setObjectName(QStringLiteral("serverBackupWarning"));
    label->setStyleSheet(QStringLiteral("color: #b00000;"));
    label->setWordWrap(false);
    label->setToolTip(warning);
    window->statusBar()->addPermanentWidget(label, 1);
}

} // namespace closingbackup
