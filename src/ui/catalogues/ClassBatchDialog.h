#pragma once

#include "core/AppContext.h"

#include "ui/framework/BaseWindows.h"

#include <QStringList>

class DataSet;
class DataSource;
class DbGrid;

// "Nhập nhiều lớp": rows of grade number, classroom and class name pasted into the scratch table
// NHAP_NHIEU_LOP; accepting turns them into classes of the current school year.
class ClassBatchDialog : public BaseDialog {
    Q_OBJECT
public:
    ClassBatchDialog(AppContext& context, QWidget* parent = nullptr);

protected:
    void onShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void removeUnnumberedAndReload(DataSet& scratch);
    void generateClassesAndClose();
    // One line per class; the values of a line fill the columns from the grid's current one on.
    void pasteLines(const QList<QStringList>& lines);
    // Ctrl+Delete in the grid: removes the current scratch row after a confirmation.
    void deleteCurrentRow();

    AppContext& m_context;
    DataSet* m_scratch;
    DataSource* m_scratchSource;
    DbGrid* m_grid;
};
