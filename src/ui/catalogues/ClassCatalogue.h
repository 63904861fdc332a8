#pragma once

#include "core/AppContext.h"

#include "core/DataSet.h"
#include "core/catalogues/Command.h"
#include "ui/framework/BaseWindows.h"

class DbGrid;
class QSplitter;

// "Khai báo lớp học": the grade levels above, the classes of the current grade level below; the
// navigator bar works on the classes.
class ClassCatalogue : public CatalogueWindow {
    Q_OBJECT
    AppContext& m_context; // first: members below are built from it

public:
    ClassCatalogue(AppContext& context, QWidget* parent = nullptr);

    DataSet* qKHOI_LOP;
    DataSource* ds; // grade list
    DataSet* qLOP_HOC;
    DbGrid* cxGrid1; // classes, through source()
    catalogues::Command SQL;

    void finishCreation() override;
    void dsDataChange(int field);
    void DBQVNavigator1BtnInsert();
    void DBQVNavigator1BtnEdit();
    void DBQVNavigator1BtnPost();
    void qLOP_HOCAfterInsert(DataSet& DataSet);
    void qLOP_HOCAfterPost(DataSet& DataSet);

private:
    qint64 currentKhoiId() const;
    // Lists the classes of the current grade level unless they are listed already; keepId stays current.
    void syncClassList(qint64 keepId = 0);

    QSplitter* splitter_pri;
    bool filtered_pri = false; // the class list shows one grade level, khoi_pri
    qint64 khoi_pri = 0;
};
