#include "ReportExport.h"

#include "ui/reports/ReportRenderer.h"
#include "ui/reports/XlsxWorkbook.h"

#include <QDir>
#include <QFileInfo>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTemporaryDir>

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

QString writePdfFile(const QString& path, const QString& title, const QPageLayout& layout,
                     const std::function<bool(QPagedPaintDevice*)>& paint) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return cannotWrite(path);
    {
        QPdfWriter writer(&file);
        writer.setResolution(kPdfResolution);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("TAVO"));
        writer.setPageLayout(layout);
        if (!paint(&writer)) {
            file.cancelWriting();
            return cannotWrite(path, QStringLiteral("không vẽ được trang in"));
        }
    }
    if (!file.commit())
        return cannotWrite(path);
    return {};
}

QString exportPdf(const ReportDocument& doc, const QString& path) {
    return writePdfFile(path, doc.title,
                        QPageLayout(QPageSize(QPageSize::A4), doc.orientation, QMarginsF(15, 10, 10, 8),
                                    QPageLayout::Millimeter),
                        [&doc](QPagedPaintDevice* device) { return ReportRenderer::print(doc, device); });
}

QString exportExcel(const ReportDocument& doc, const QString& path) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return cannotWrite(path);
    // The library writes to a name of its own; the bytes then go through the save file.
    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        file.cancelWriting();
        return cannotWrite(path, QStringLiteral("không tạo được thư mục tạm"));
    }
    const QString draft = scratch.filePath(QStringLiteral("report.xlsx"));
    const QString error = writeWorkbook(doc, draft);
    QFile written(draft);
    if (!error.isEmpty() || !written.open(QIODevice::ReadOnly)) {
        file.cancelWriting();
        return cannotWrite(path, error.isEmpty() ? QStringLiteral("không đọc lại được bảng tính") : error);
    }
    if (file.write(written.readAll()) < 0 || !file.commit())
        return cannotWrite(path);
    return {};
}
