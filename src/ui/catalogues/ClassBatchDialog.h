#pragma once

#include "core/AppContext.h"

#include "core/DataSet.h"
#include "core/catalogues/Command.h"
#include "ui/framework/BaseWindows.h"

#include <QStringList>

class DbGrid;

// "Nhập nhiều lớp": rows of grade number, classroom and class name pasted into the scratch table
// NHAP_NHIEU_LOP; accepting turns them into classes of the current school year.
class ClassBatchDialog : public BaseDialog {
    Q_OBJECT
    AppContext& m_context; // first: members below are built from it

public:
    ClassBatchDialog(AppContext& context, QWidget* parent = nullptr);

    DataSet* qNHAP_NHIEU_LOP;
    DataSource* ds;
    DbGrid* dbGrid1;
    catalogues::Command SQL;

    void qNHAP_NHIEU_LOPAfterPost(DataSet& DataSet);
    void btChapNhanClick();
    // One line per class; the values of a line fill the columns from the grid's current one on.
    void pasteLines(const QList<QStringList>& lines);
    // Ctrl+Delete in the grid: removes the current scratch row after a confirmation.
    void deleteRow();

protected:
    void onShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};
