#pragma once

#include "core/AppContext.h"

#include "ui/framework/BaseWindows.h"

#include <QList>
#include <QStringList>
#include <QVariant>

class DataSet;
class DataSource;
class DbGrid;
class GradeClassSelector;
class NavigatorBar;
class QButtonGroup;
class QGroupBox;
class StudentSearchField;
struct StudentFound;

// "Nhập danh sách học sinh": the students of one class in the current month. Opening a month that has no
// student row yet starts it from the previous month's students still at school.
class StudentListDialog : public BaseDialog {
    Q_OBJECT

public:
    // What the grid takes: nothing (browsing), typed cells, or pasted lines.
    enum class GridMode { Browse, Typing, Paste };

    StudentListDialog(AppContext& context, QWidget* parent = nullptr);
    ~StudentListDialog() override;

    GridMode gridMode() const { return m_gridMode; }

protected:
    void onShow() override;
    // Enter in the search goes to the next student found.
    bool handleKey(QKeyEvent* event) override;

private:
    // "Khai báo": the students the bar works on, in the order of the radio buttons.
    enum class Scope { OneStudent, Class, GradeLevel, School };

    // The constructor's parts, in order.
    void createDataSets();
    void createLayout();
    QGroupBox* createScopeButtons(QWidget* area);
    void createGrid(QWidget* area);
    void createNavigator();
    void setTabOrders();
    void connectSignals();
    void resizeToColumns();

    Scope scope() const;
    void setGridMode(GridMode mode);
    // In "Theo lớp", a class with no student takes a pasted sheet as it would after "Mới".
    void takePasteIntoEmptyClass();

    void startMonth();
    void reloadStudentsOfClass();
    // Chooses the grade level, class and row of a student found by the search.
    void showFoundStudent(const StudentFound& student);
    void applyScope();
    void addStudent();
    void editStudent();
    void saveCurrentStudent();
    void fillNewStudent(DataSet& students);
    // A code another student of the month has, or a reduction that is not a whole percentage, is refused.
    void checkStudentBeforePost(DataSet& students);
    // A student with receipts keeps a name and a code; a corrected code takes the receipts and the other
    // months with it once the user agrees (see studentlist::codeCorrection()).
    void checkCorrectionOfReceiptHolder(DataSet& students);
    // The bar's delete: a student with receipts is not deleted, the receipts are named instead.
    void deleteStudent();
    void removeNamelessStudents(DataSet& students);
    void saveOnLeavingGrid();
    // Pasted lines (paste mode only): every line is read and checked before any is written.
    void pasteStudents(const QList<QStringList>& lines);
    // Commits what the open cell editor holds, so that a pending row carries what was typed.
    void commitCellEditor();
    // Before the window closes: offer to save a row that holds something typed. False to stay open.
    bool settleBeforeLeaving() override;
    QStringList pasteFields() const;

    AppContext& m_context;

    DataSet* m_students = nullptr;
    DataSource* m_studentSource = nullptr;

    QButtonGroup* m_scopeButtons = nullptr; // the four "Khai báo" radio buttons, by Scope
    GradeClassSelector* m_selector = nullptr;
    DbGrid* m_grid = nullptr;
    NavigatorBar* m_navigator = nullptr;
    StudentSearchField* m_search = nullptr;

    GridMode m_gridMode = GridMode::Browse;
    Scope m_scope = Scope::Class; // the last choice that acts
    struct ReadRow {
        QVariant code, reduction, name;
    } m_readRow; // the row being changed, as it was read
};
