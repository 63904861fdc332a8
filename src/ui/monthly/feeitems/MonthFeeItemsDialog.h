#pragma once

#include "core/AppContext.h"

#include "ui/framework/BaseWindows.h"

class DataSet;
class DataSource;
class DbGrid;
class QPushButton;
class DataBrowser;

// The fee items of the current month: which catalogue items are billed, with their amounts and sessions.
// Edited in the grid alone; a row is written when the user leaves it and when the window closes.
class MonthFeeItemsDialog : public ModalWindow {
    Q_OBJECT
    AppContext& m_context; // first: members below are built from it

public:
    MonthFeeItemsDialog(AppContext& context, QWidget* parent = nullptr);
    ~MonthFeeItemsDialog() override;

    DbGrid* GrdBaseDm;
    DbGrid* GrdBaseDmView; // the grid's table view: the same widget
    DataSource* ds;
    DataSet* qDSKT;
    DataSet* qCheck;
    QPushButton* btChon;
    QPushButton* btBochon;
    DataBrowser* DbBrowser1;

    // Column indexes in the grid.
    int GrdBaseDmViewColumn1; // DANH_DAU
    int GrdBaseDmViewColumn2; // TEN_KT
    int GrdBaseDmViewColumn3; // SO_BUOI
    int GrdBaseDmViewColumn4; // SO_TIEN
    int GrdBaseDmViewColumn5; // TIEN_KT

    void dsDataChange(int field);
    void qDSKTAfterPost(DataSet& dataset);
    void btChonClick();
    void btBochonClick();
    // Writes the flag D into every row of the data set.
    void chontatca(const QString& D, DataSet* dataset);
    // Clean-up and saving of the row in progress; throws when the row cannot be saved.
    void FormClose();

protected:
    void onShow() override;
    void placeOnFirstShow() override; // centred on the main window
    // Every way of closing (close box, Escape) saves first; a row that cannot be saved keeps the window open.
    void done(int result) override;

private:
    void checkRowBeforePost(DataSet& dataset);
    QString catalogueFlag(const QVariant& idDmkt);
    void setAmountColumns(bool amount, bool sessions);
    void commitCellEditor();
};
