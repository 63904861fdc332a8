#pragma once

#include "core/AppContext.h"

#include "core/DataSet.h"
#include "core/catalogues/Command.h"
#include "ui/framework/BaseWindows.h"

// "Danh mục các khoản thu": the fee items of the school year current when the window opens.
class FeeItemCatalogue : public CatalogueWindow {
    Q_OBJECT
    AppContext& m_context; // first: members below are built from it

public:
    FeeItemCatalogue(AppContext& context, QWidget* parent = nullptr);

    DataSet* q1;
    catalogues::Command SQL1;

    void finishCreation() override;
    void DBQVNavigator1BtnInsert();
    void DBQVNavigator1BtnEdit();
    void DBQVNavigator1BtnPost();
    void q1AfterInsert(DataSet& DataSet);
    void q1AfterPost(DataSet& DataSet);

private:
    void showThemKTF();
};
