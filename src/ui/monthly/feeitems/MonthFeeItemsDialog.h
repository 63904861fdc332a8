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

public:
    // The grid's columns, in the order they show.
    enum Column { Flag, Name, Sessions, Amount, FeeAmount };

    MonthFeeItemsDialog(AppContext& context, QWidget* parent = nullptr);
    ~MonthFeeItemsDialog() override;

protected:
    void onShow() override;
    void placeOnFirstShow() override; // centred on the main window
    // Every way of closing (close box, Escape) saves first; a row that cannot be saved keeps the window open.
    void done(int result) override;

private:
    void prepareAndListMonth();
    // Opens the sessions and amount cells of the current row when it is billed, and writes its fee amount.
    void followCurrentRow();
    void checkRowBeforePost(DataSet& dataset);
    void selectAllItems();
    void clearAllItems();
    void setFlagOfEveryRow(const QString& flag);
    // Clean-up and saving of the row in progress; throws when the row cannot be saved.
    void cleanUpAndSave();
    void setAmountColumns(bool amount, bool sessions);
    void commitCellEditor();

    AppContext& m_context;
    DataSet* m_items;
    DataSource* m_itemsSource;
    DbGrid* m_grid;
    QPushButton* m_selectAllButton;
    QPushButton* m_clearAllButton;
    DataBrowser* m_browser;
};
