#pragma once

#include "core/AppContext.h"

#include "ui/framework/BaseWindows.h"

class DataSet;

// "Khai báo khối lớp": the grade levels of the school, for every school year.
class GradeLevelCatalogue : public CatalogueWindow {
    Q_OBJECT
public:
    GradeLevelCatalogue(AppContext& context, QWidget* parent = nullptr);

protected:
    void finishCreation() override;

private:
    void addGradeLevel();
    void editGradeLevel();
    void saveGradeLevel();
    void deleteGradeLevel();
    void showGradeLevelDialog();
    void giveNewGradeLevelId(DataSet& gradeLevels);
    void removeIncompleteAndReload(DataSet& gradeLevels);

    AppContext& m_context;
    DataSet* m_gradeLevels;
};
