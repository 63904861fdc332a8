#pragma once

#include "core/AppContext.h"

#include "ui/framework/BaseWindows.h"

#include <QList>

class DataSet;
class DataSource;
class DbLineEdit;
class DbLookupCombo;
class DbRadioGroup;

// "Thêm Lớp học": edits the current row of the class list under a grade level of the grade list, or
// switches to entering several classes at once.
class ClassDialog : public BaseDialog {
    Q_OBJECT
public:
    // Changing a class keeps its grade level and offers no several-classes entry.
    enum class Purpose { Adding, Changing };
    ClassDialog(AppContext& context, DataSet& classes, DataSet& gradeLevels, Purpose purpose,
                QWidget* parent = nullptr);

    void leave() override;

private:
    // The choices of the "Khai báo" radio group, in its order.
    enum Declaration { OneClass = 0, SeveralClasses = 1 };

    void showPartsOfDeclaration();
    void saveAndClose();
    void enterSeveralClasses();

    AppContext& m_context;
    DataSource* m_classSource;
    DataSource* m_gradeSource;
    DbRadioGroup* m_declaration;     // "Một lớp" / "Nhiều lớp"
    DbLookupCombo* m_gradeCombo;     // "Thuộc khối"
    DbLineEdit* m_classroomEdit;     // PHONG_HOC
    DbLineEdit* m_classNameEdit;     // LOP
    QList<QWidget*> m_oneClassParts; // shown only while one class is declared
};
