#pragma once

#include "core/AppContext.h"

#include "core/DataSet.h"
#include "ui/framework/BaseWindows.h"

#include <QList>
#include <QStringList>

class DbGrid;
class DbLookupCombo;
class QButtonGroup;
class QGroupBox;
class QLabel;
class QRadioButton;
class NavigatorBar;

// "Nhập danh sách học sinh": the students of one class in the current month (thang_pub). Opening a month
// that has no student row yet starts it from the previous month's students still at school.
class StudentListDialog : public BaseDialog {
    Q_OBJECT
    AppContext& m_context; // first: members below are built from it

public:
    StudentListDialog(AppContext& context, QWidget* parent = nullptr);
    ~StudentListDialog() override;

    // "Khai báo": 0 "Một học sinh", 1 "Theo lớp", 2 "Theo khối", 3 "Toàn trường".
    QGroupBox* rbKhai_bao;
    QButtonGroup* rbKhai_baoItems; // the four radio buttons, by index
    int rbKhai_baoIndex() const;
    QLabel* lbl3;
    DbLookupCombo* cbKHOI_LOP;
    QLabel* lbl2;
    DbLookupCombo* cbLOP_HOC;
    DbGrid* dbGrid1;
    NavigatorBar* qvNav;

    DataSet* qKHOI_LOP;
    DataSet* qLOP_HOC;
    DataSet* qDSHS;
    DataSet* qCheck;
    DataSource* dsKHOI_LOP;
    DataSource* dsLOP_HOC;
    DataSource* dsDSHS;

    // A statement that returns no rows; its text is set before each use.
    struct Command {
        Connection* connection = nullptr;
        QString text;
        Params params;
        void execute();
    } SQL;

    // Grid modes: browse, typing, paste.
    enum GridMode { Browse = 0, Typing = 1, Paste = 2 };
    void stt0(DbGrid* grid);
    void stt1(DbGrid* grid);
    void stt2(DbGrid* grid);
    GridMode gridMode() const { return mode_pri; }

    void dsKHOI_LOPDataChange();
    void dsLOP_HOCDataChange();
    void rbKhai_baoClick();
    void qvNavBtnInsert();
    void qvNavBtnEdit();
    void qvNavBtnPost();
    void qvNavBtnClose();
    void qDSHSAfterInsert(DataSet& ds);
    void qDSHSAfterPost(DataSet& ds);
    void dbGrid1Exit();
    // Pasted lines (paste mode only): every line is read and checked before any is written.
    void dbGrid1Paste(const QList<QStringList>& lines);

    void reject() override;

protected:
    void onShow() override;

private:
    void startMonth();
    void cleanUp(DataSet& ds);
    // Commits what the open cell editor holds, so that a pending row carries what was typed.
    void commitCellEditor();
    // Before the window closes: offer to save a row that holds something typed. False to stay open.
    bool settlePendingRow();
    QStringList pasteFields() const;

    GridMode mode_pri = Browse;
    bool leaving_pri = false;
};
