#pragma once

#include "ui/framework/BaseWindows.h"

class DataSet;
class DataSource;
class DbLineEdit;

// "Thêm Khối lớp": edits the current row of the grade list it is given.
class GradeLevelDialog : public BaseDialog {
    Q_OBJECT
public:
    explicit GradeLevelDialog(DataSet& gradeLevels, QWidget* parent = nullptr);

    void leave() override;

private:
    void saveAndClose();
    void refuseUnreadableOrdinal();

    DataSource* m_source;
    DbLineEdit* m_ordinalEdit; // STT
    DbLineEdit* m_nameEdit;    // KHOI
    DbLineEdit* m_ageEdit;     // TUOI
};
