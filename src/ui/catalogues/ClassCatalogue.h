#pragma once

#include "core/AppContext.h"

#include "ui/framework/BaseWindows.h"

class DataSet;
class DbGrid;
class QSplitter;

// "Khai báo lớp học": the grade levels above, the classes of the current grade level below; the
// navigator bar works on the classes.
class ClassCatalogue : public CatalogueWindow {
    Q_OBJECT
public:
    ClassCatalogue(AppContext& context, QWidget* parent = nullptr);

protected:
    void finishCreation() override;

private:
    void followCurrentGradeLevel();
    void addClass();
    void editClass();
    void deleteClass();
    void reloadClasses();
    void fillNewClass(DataSet& classes);
    void removeEmptyAndReload(DataSet& classes);
    qint64 currentGradeLevelId() const;
    // Lists the classes of the current grade level unless they are listed already; keepId stays current.
    void listClassesOfCurrentGrade(qint64 keepId = 0);

    AppContext& m_context;
    DataSet* m_gradeLevels;
    DataSource* m_gradeSource;
    DataSet* m_classes;
    DbGrid* m_classGrid; // through source(); the base grid shows the grade levels
    QSplitter* m_splitter;
    bool m_filtered = false; // the class list shows one grade level, m_listedGrade
    qint64 m_listedGrade = 0;
};
