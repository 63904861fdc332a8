#include "PrintOutput.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

namespace {
constexpr int kPdfResolution = 300;

QString cannotWrite(const QString& path, const QString& reason = {}) {
    const QFileInfo info(path);
    const QString file = QDir::toNativeSeparators(path);
    if (!info.absoluteDir().exists())
        return QStringLiteral("Không ghi được tệp \"%1\": thư mục \"%2\" không tồn tại.")
            .arg(file, QDir::toNativeSeparators(info.absolutePath()));
    if (!reason.isEmpty())
        return QStringLiteral("Không ghi được tệp \"%1\": %2.").arg(file, reason);
    return QStringLiteral("Không ghi được tệp \"%1\": không có quyền ghi vào thư mục này, hoặc tệp đang được "
                          "mở trong một chương trình khác.")
        .arg(file);
}
} // namespace

QPageLayout sheetPageLayout() {
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
}

QString exportSheetsPdf(const QString& path, const QString& title, const SheetPainterFn& paint) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return cannotWrite(path);
    {
        QPdfWriter writer(&file);
        writer.setResolution(kPdfResolution);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("TAVO"));
        writer.setPageLayout(sheetPageLayout());
        if (!paint(&writer)) {
            file.cancelWriting();
            return cannotWrite(path, QStringLiteral("không vẽ được trang in"));
        }
    }
    if (!file.commit())
        return cannotWrite(path);
    return {};
}

QString askForSaveFile(QWidget* parent, const QString& caption, const QString& suggested,
                       const QString& filter) {
    return QFileDialog::getSaveFileName(parent, caption, suggested, filter);
}

QString documentsFile(const QString& name) {
    QString clean = name;
    clean.replace(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|]")), QStringLiteral("-"));
    return QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).filePath(clean);
}

QString exportJobPdf(const SheetJob& job, const QString& path) {
    const QString error = exportSheetsPdf(path, job.title, job.paint);
    if (error.isEmpty() && job.printed)
        job.printed();
    return error;
}
