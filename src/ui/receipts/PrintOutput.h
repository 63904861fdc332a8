#pragma once

#include <QPageLayout>
#include <QString>
#include <functional>

class QPagedPaintDevice;
class QWidget;

// Paints a whole print job on a device whose page layout is set; false when nothing could be painted.
using SheetPainterFn = std::function<bool(QPagedPaintDevice* device)>;

// What a preview shows, and what follows a print or an export of it.
struct SheetJob {
    QString title;         // the window's caption after "Xem trước — ", the document's title
    QString suggestedFile; // file name offered by "Xuất PDF…", without folder
    SheetPainterFn paint;
    // Runs after the sheets went to a printer or a file (receipts note their printing: the next print of
    // them is a copy). The preview is drawn again afterwards.
    std::function<void()> printed;
};

// A4 portrait with no margins of the device's own: receipts and notices keep theirs inside the sheet, so
// that the cut line falls in the middle of the paper.
QPageLayout sheetPageLayout();

// Writes a PDF through a save file (the name asked for only appears once complete), fonts embedded.
// Returns an empty string on success, else the message to show, naming the file.
QString exportSheetsPdf(const QString& path, const QString& title, const SheetPainterFn& paint);

// Asks where to save an export; an empty answer cancels. Tests answer in place of the file dialog.
using FileChooser = std::function<QString(QWidget* parent, const QString& caption, const QString& suggested,
                                          const QString& filter)>;
// The system's save dialog.
QString askForSaveFile(QWidget* parent, const QString& caption, const QString& suggested,
                       const QString& filter);
// A file name in the user's documents folder, with what Windows refuses in a name replaced.
QString documentsFile(const QString& name);

// Exports the job's sheets to path (as exportSheetsPdf) and, once written, runs its printed step.
QString exportJobPdf(const SheetJob& job, const QString& path);
