#pragma once

#include "core/DataSet.h"
#include "core/catalogues/Command.h"
#include "ui/framework/BaseForms.h"

// "Khai báo khối lớp": the grade levels of the school, for every school year.
class TKhoiLopF : public TBaseDmForm {
    Q_OBJECT
public:
    explicit TKhoiLopF(QWidget* parent = nullptr);

    DataSet* qKHOI_LOP;
    catalogues::Command SQL;

    void FormCreate() override;
    void DBQVNavigator1BtnInsert();
    void DBQVNavigator1BtnEdit();
    void DBQVNavigator1BtnPost();
    void qKHOI_LOPAfterInsert(DataSet& DataSet);
    void qKHOI_LOPAfterPost(DataSet& DataSet);

private:
    void showThemKLF();
};
