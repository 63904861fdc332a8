#pragma once

#include "core/AppContext.h"

#include "core/DataSet.h"
#include "core/collection/CollectionPrep.h"
#include "ui/framework/BaseWindows.h"

class DbGrid;
class DbLookupCombo;
class QLabel;
class NavigatorBar;

// "Nhập danh sách thu tiền trong kỳ": the month's collection sheet. Opening it brings the month's
// collection lines in line with its students and billed items and rebuilds the pivot DS_THU2; then the
// user sets, class by class, who pays which item (upper grid), and per line the sessions, the deduction
// and the amount due (lower grid).
class CollectionSheetDialog : public BaseDialog {
    Q_OBJECT
    AppContext& m_context; // first: members below are built from it

public:
    CollectionSheetDialog(AppContext& context, QWidget* parent = nullptr);
    ~CollectionSheetDialog() override;

    QWidget* pnl1;
    QLabel* lblKhoi;
    DbLookupCombo* cbKHOI_LOP;
    QLabel* lblLop;
    DbLookupCombo* cbLOP_HOC;
    DbGrid* GrdBaseDm; // the pivot of the chosen class (view GrdBaseDmView)
    NavigatorBar* DBQVNavigator1;
    DbGrid* cxGrid1; // the chosen student's lines marked "C" (view cxGridDBTableView1)
    NavigatorBar* DBQVNavigator2;

    DataSet* qKHOI_LOP;
    DataSet* qLOP_HOC;
    DataSet* qDS_THU2;
    DataSet* qDS_THU3;
    DataSet* qCheck2;
    DataSource* dsKHOI_LOP;
    DataSource* dsLOP_HOC;
    DataSource* dsDS_THU2;
    DataSource* dsDS_THU3;

    // A statement that returns no rows; after the preparation it holds the pivot's insert text.
    struct Command {
        Connection* connection = nullptr;
        QString text;
        Params params;
        void execute();
    } SQL;

    void dsKHOI_LOPDataChange();
    void dsLOP_HOCDataChange();
    void dsDS_THU2DataChange();
    void dsDS_THU3DataChange();
    void DBQVNavigator1BtnPost();
    void DBQVNavigator2BtnPost();
    void btChapNhanClick();

    int pass1() const { return pass1_pri; }
    const QString& s1() const { return s1_pri; }
    const QString& s2() const { return s2_pri; }
    const QString& s3() const { return s3_pri; }
    // The billed items of the month, as the upper grid's fee columns show them.
    const QVector<PivotItem>& feeItems() const { return items_pri; }

    static const QString kFlagRefused; // a fee cell takes only "C" or "K"

protected:
    void onShow() override;

private:
    void prepare();
    void addFeeColumns();
    // Writes the upper grid's flags to the lines of every student of the month.
    void writeFlags();
    // A row still being typed in a grid is saved before the grid's list is reloaded under it.
    static void postPending(DataSet* ds);

    QString s1_pri, s2_pri, s3_pri;
    int pass1_pri = 0;
    QVector<PivotItem> items_pri;
    QString soBuoiFlag_pri; // session flag of the current line's catalogue item, as last read
};
