#include "RestoreDialog.h"

#include "core/AppContext.h"
#include "core/Connection.h"
#include "core/DbError.h"
#include "core/backup/AutomaticBackup.h"
#include "core/backup/BackupSettings.h"
#include "core/backup/Restore.h"
#include "core/backup/ServerBackups.h"
#include "ui/framework/Messages.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>

namespace {
enum Column { Made, Size, SchoolYears, Verified, Count };

QString summaryLines(const DatabaseSummary& s) {
    return QStringLiteral("   năm học: %1\n   tháng cuối có dữ liệu: %2\n   số phiếu thu: %3")
        .arg(s.schoolYearsText(), s.lastMonth.isEmpty() ? QStringLiteral("không có") : s.lastMonth)
        .arg(s.receipts);
}
} // namespace

RestoreDialog::RestoreDialog(AppContext& context, QWidget* parent) : BaseDialog(parent), m_context(context) {
    setObjectName(QStringLiteral("RestoreDialog"));
    setWindowTitle(QStringLiteral("Phục hồi dữ liệu"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    auto* grid = new QGridLayout(clientArea());
    grid->setContentsMargins(24, 20, 24, 8);
    m_folderLabel = new QLabel(clientArea());
    m_folderLabel->setObjectName(QStringLiteral("folderLabel"));
    grid->addWidget(m_folderLabel, 0, 0);
    auto* other = new QPushButton(QStringLiteral("Chọn tệp khác…"), clientArea());
    other->setObjectName(QStringLiteral("otherFileButton"));
    grid->addWidget(other, 0, 1);
    m_list = new QTableWidget(0, Count, clientArea());
    m_list->setObjectName(QStringLiteral("backupList"));
    m_list->setHorizontalHeaderLabels({QStringLiteral("Ngày giờ"), QStringLiteral("Dung lượng"),
                                       QStringLiteral("Năm học"), QStringLiteral("Đã kiểm tra")});
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->verticalHeader()->hide();
    m_list->horizontalHeader()->setSectionResizeMode(SchoolYears, QHeaderView::Stretch);
    grid->addWidget(m_list, 1, 0, 1, 2);
    m_progress = new QProgressBar(clientArea());
    m_progress->setObjectName(QStringLiteral("progressBar"));
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    grid->addWidget(m_progress, 2, 0, 1, 2);
    acceptButton()->setText(QStringLiteral("Phục hồi"));
    resize(680, 420);

    connectGuarded(other, &QPushButton::clicked, this, [this] { chooseOtherFile(); });
    connectGuarded(acceptButton(), &QPushButton::clicked, this, [this] { restoreChosen(); });
    connect(m_list, &QTableWidget::cellDoubleClicked, this,
            [this] { guarded(this, [this] { restoreChosen(); }); });
    guarded(this, [this] {
        finishCreation();
        listBackups(backup::automaticFolder(m_context.connection(), BackupSettings::load()));
    });
}

QList<backup::KnownBackup> RestoreDialog::serverBackups() {
    QList<backup::KnownBackup> known;
    for (const backup::RecordedBackup& r : backup::recordedServerBackups(m_context.connection()))
        known << backup::KnownBackup{r.path, r.made, r.bytes, r.verified, r.schoolYears};
    return known;
}

void RestoreDialog::listBackups(const QString& folder) {
    // A server's folder is not seen from here: the backups it made are those recorded in the database.
    const bool server = backup::isOnServer(m_context.connection());
    m_folderLabel->setText(
        server ? QStringLiteral("Các bản sao lưu máy chủ đã làm:")
               : QStringLiteral("Các bản sao lưu trong %1:").arg(QDir::toNativeSeparators(folder)));
    const QList<backup::KnownBackup> known = server ? serverBackups() : backup::knownBackups(folder);
    m_list->setRowCount(int(known.size()));
    for (int row = 0; row < known.size(); ++row) {
        const backup::KnownBackup& b = known[row];
        const QString cells[Count] = {b.made.toString(QStringLiteral("dd/MM/yyyy HH:mm")),
                                      b.bytes >= 0 ? backup::sizeText(b.bytes) : QStringLiteral("(chưa rõ)"),
                                      b.schoolYears.isEmpty() ? QStringLiteral("(chưa rõ)") : b.schoolYears,
                                      b.verified ? QStringLiteral("Đã kiểm tra") : QStringLiteral("Chưa")};
        for (int column = 0; column < Count; ++column) {
            auto* item = new QTableWidgetItem(cells[column]);
            item->setData(Qt::UserRole, b.path);
            m_list->setItem(row, column, item);
        }
    }
    if (!known.isEmpty())
        m_list->selectRow(0);
}

void RestoreDialog::chooseOtherFile() {
    if (backup::isOnServer(m_context.connection())) { // a path on the server, which has no file dialog here
        const QString path = QInputDialog::getText(this, QStringLiteral("Chọn bản sao lưu"),
                                                   QStringLiteral("Đường dẫn của bản sao lưu trên máy chủ:"))
                                 .trimmed();
        if (!path.isEmpty())
            restoreFile(path);
        return;
    }
    const QString path =
        QFileDialog::getOpenFileName(this, QStringLiteral("Chọn bản sao lưu"), QString(),
                                     QStringLiteral("Bản sao lưu TAVO (*.fbk);;Mọi tệp (*)"));
    if (!path.isEmpty())
        restoreFile(path);
}

void RestoreDialog::restoreChosen() {
    const QList<QTableWidgetItem*> chosen = m_list->selectedItems();
    if (chosen.isEmpty()) {
        Messages::error(this, QStringLiteral("Hãy chọn một bản sao lưu trong danh sách."));
        return;
    }
    restoreFile(chosen.first()->data(Qt::UserRole).toString());
}

void RestoreDialog::restoreFile(const QString& path) {
    Connection& con = m_context.connection();
    m_progress->setValue(0);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    backup::RestoreCandidate candidate;
    try {
        candidate = backup::prepareRestore(con, path, [this](int p) {
            m_progress->setValue(p);
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    } catch (...) {
        QApplication::restoreOverrideCursor();
        m_progress->setValue(0);
        throw;
    }
    QApplication::restoreOverrideCursor();
    const bool server = backup::isOnServer(con);
    const QString kept =
        server ? QStringLiteral("Dữ liệu đang dùng không bị xóa: máy chủ sao lưu nó trước (bản sao lưu được "
                                "kiểm tra, đặt tên theo ngày hôm nay), rồi mới phục hồi.")
               : QStringLiteral("Tệp dữ liệu đang dùng không bị xóa: nó được giữ lại bên cạnh, đặt tên theo "
                                "ngày hôm nay.");
    const QString question =
        QStringLiteral("Phục hồi bản sao lưu\n%1\n%2\n\nthay cho dữ liệu đang dùng\n%3\n%4\n\n%5 Phục hồi "
                       "không?")
            .arg(QDir::toNativeSeparators(path), summaryLines(candidate.restored),
                 QDir::toNativeSeparators(con.database()), summaryLines(candidate.current), kept);
    if (!Messages::confirm(this, question)) {
        backup::discard(con, candidate);
        m_progress->setValue(0);
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString keptFile;
    try {
        keptFile = backup::replaceWithRestored(con, candidate, QDateTime::currentDateTime());
    } catch (...) {
        QApplication::restoreOverrideCursor();
        backup::discard(con, candidate);
        m_progress->setValue(0);
        throw;
    }
    QApplication::restoreOverrideCursor();
    m_restored = true;
    Messages::information(
        this, QStringLiteral("Đã phục hồi dữ liệu từ bản sao lưu %1.\nDữ liệu trước khi phục hồi "
                             "được giữ trong %2:\n%3")
                  .arg(QDir::toNativeSeparators(path),
                       server ? QStringLiteral("bản sao lưu trên máy chủ") : QStringLiteral("tệp"),
                       QDir::toNativeSeparators(keptFile)));
    leave();
}
