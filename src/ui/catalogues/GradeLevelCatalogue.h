#pragma once

#include "core/AppContext.h"

#include "core/DataSet.h"
#include "core/catalogues/Command.h"
#include "ui/framework/BaseWindows.h"

// "Khai báo khối lớp": the grade levels of the school, for every school year.
class GradeLevelCatalogue : public CatalogueWindow {
    Q_OBJECT
    AppContext& m_context; // first: members below are built from it

public:
    GradeLevelCatalogue(AppContext& context, QWidget* parent = nullptr);

    DataSet* qKHOI_LOP;
    catalogues::Command SQL;

    void finishCreation() override;
    void DBQVNavigator1BtnInsert();
    void DBQVNavigator1BtnEdit();
    void DBQVNavigator1BtnPost();
    void qKHOI_LOPAfterInsert(DataSet& DataSet);
    void qKHOI_LOPAfterPost(DataSet& DataSet);

private:
    void showThemKLF();
};
