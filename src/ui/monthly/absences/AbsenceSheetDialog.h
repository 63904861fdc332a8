#pragma once

#include "core/AppContext.h"
#include "core/absences/Absences.h"
#include "ui/framework/BaseWindows.h"

#include <QList>
#include <QStringList>

class DataSet;
class DataSource;
class DbGrid;
class GradeClassSelector;
class NavigatorBar;
class QLayout;
class QPushButton;

// "Nhập số buổi nghỉ của học sinh": the sessions each student of a class missed in the month on the
// per-session items, typed in the grid (a row is saved when it is left or on "Ghi") or pasted from a
// spreadsheet (student code, then the missed sessions of each item column in order).
class AbsenceSheetDialog : public BaseDialog {
    Q_OBJECT
    AppContext& m_context; // first: members below are built from it

public:
    enum class GridMode { Typing, Paste };

    AbsenceSheetDialog(AppContext& context, QWidget* parent = nullptr);
    ~AbsenceSheetDialog() override;

    GridMode gridMode() const { return m_gridMode; }
    const QVector<absences::SessionItem>& items() const { return m_items; }

protected:
    void onShow() override;
    // Every way out but "Chấp nhận" asks "Có ghi lại không" when a row was typed and not saved.

private:
    enum Column { Code, Name, FirstItem };

    // The constructor's parts, in order.
    void createDataSets();
    void createLayout();
    void createGrid(QWidget* area);
    // The navigator bar and the paste button, side by side.
    QLayout* createBar(QWidget* area);
    void connectSignals();

    // The month's lines brought in line with its students and items, as the collection sheet does.
    void prepareLines();
    void addItemColumns();
    void reloadStudentsOfClass();
    void checkRowBeforePost(DataSet& row);
    void saveCurrentRow();
    void setGridMode(GridMode mode);
    void pasteAbsences(const QList<QStringList>& lines);
    void acceptSheet();
    bool settleBeforeLeaving() override;

    QVector<absences::SessionItem> m_items;

    DataSet* m_students;
    DataSource* m_studentSource;

    GradeClassSelector* m_selector;
    DbGrid* m_grid;
    NavigatorBar* m_navigator;
    QPushButton* m_pasteButton;

    GridMode m_gridMode = GridMode::Typing;
};
