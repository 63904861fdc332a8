#pragma once

#include "ui/framework/BaseWindows.h"
#include "ui/receipts/PrintOutput.h"

#include <memory>

class QPrinter;
class QPrintPreviewWidget;

// The sheets as they will print, with "In…" and "Xuất PDF…". Shown modally from the receipts window and
// beside the payments window after a collection.
class SheetPreviewWindow : public BaseDialog {
    Q_OBJECT
public:
    SheetPreviewWindow(SheetJob job, QWidget* parent = nullptr);
    ~SheetPreviewWindow() override;

    void setFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }
    QPrintPreviewWidget* previewWidget() const { return m_preview; }
    // Draws the sheets again (after what they show changed).
    void redraw();

private:
    void print();
    void saveAsPdf();

    SheetJob m_job;
    FileChooser m_chooseFile;
    std::unique_ptr<QPrinter> m_printer;
    QPrintPreviewWidget* m_preview = nullptr;
};
