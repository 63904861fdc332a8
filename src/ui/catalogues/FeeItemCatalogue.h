#pragma once

#include "core/AppContext.h"

#include "ui/framework/BaseWindows.h"

class DataSet;

// "Danh mục các khoản thu": the fee items of the school year current when the window opens.
class FeeItemCatalogue : public CatalogueWindow {
    Q_OBJECT
public:
    FeeItemCatalogue(AppContext& context, QWidget* parent = nullptr);

protected:
    void finishCreation() override;

private:
    void addFeeItem();
    void editFeeItem();
    void saveFeeItem();
    void deleteFeeItem();
    void showFeeItemDialog();
    void fillNewFeeItem(DataSet& feeItems);
    void normaliseAndReload(DataSet& feeItems);

    AppContext& m_context;
    DataSet* m_feeItems;
};
