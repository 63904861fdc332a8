#pragma once

#include "core/backup/Restore.h"
#include "ui/framework/BaseWindows.h"

class AppContext;
class QLabel;
class QProgressBar;
class QTableWidget;

// "Phục hồi dữ liệu": the known backups (date, size, school years, whether verified); the one chosen is
// restored into a scratch copy first, what it holds is shown beside what the database holds, and only
// after a confirmation naming both does it take the database's place, the current file kept beside it.
class RestoreDialog : public BaseDialog {
    Q_OBJECT
public:
    explicit RestoreDialog(AppContext& context, QWidget* parent = nullptr);

    // True once a backup has taken the database's place.
    bool restored() const { return m_restored; }

private:
    void listBackups(const QString& folder);
    QList<backup::KnownBackup> serverBackups();
    void chooseOtherFile();
    void restoreChosen();
    void restoreFile(const QString& path);

    AppContext& m_context;
    QTableWidget* m_list = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_folderLabel = nullptr;
    bool m_restored = false;
};
