#pragma once

#include "core/AppContext.h"

#include "core/DataSet.h"
#include "core/collection/CollectionPrep.h"
#include "ui/framework/BaseWindows.h"

class DbGrid;
class GradeClassSelector;
class NavigatorBar;

// "Nhập danh sách thu tiền trong kỳ": the month's collection sheet. Opening it brings the month's
// collection lines in line with its students and billed items and builds the pivot, which this window
// alone holds; then the user sets, class by class, who pays which item (upper grid), and per line the
// sessions, the deduction and the amount due (lower grid).
class CollectionSheetDialog : public BaseDialog {
    Q_OBJECT
    AppContext& m_context; // first: members below are built from it

public:
    CollectionSheetDialog(AppContext& context, QWidget* parent = nullptr);
    ~CollectionSheetDialog() override;

    // The pivot this opening built, with what was typed in it and not yet written (empty before that).
    const CollectionPivot& pivot() const { return m_pivot; }

protected:
    void onShow() override;
    // Every way out but "Chấp nhận" asks "Có ghi lại không" when flags or a line were typed and not saved.

private:
    // The lower grid: the student's lines that are paid.
    enum LineColumn { LineItemName, LineAmount, LineSessions, LineDeduction, LineAmountDue };

    // The constructor's parts, in order.
    void createDataSets();
    void createLayout();
    QWidget* createSelectorPanel(QWidget* area);
    void createPivotGrid(QWidget* area);
    void createLinesGrid(QWidget* area);
    void connectSignals();

    void prepare();
    void addFeeColumns();
    void reloadPivotOfClass();
    void reloadLinesOfStudent();
    // Sessions are typed only on lines of per-session items.
    void applySessionRuleOfLine();
    // Writes the upper grid's flags to the lines of every student of the month.
    void writeFlags();
    void savePivotRow();
    // Saves the line in progress, then works out the amount due of every line shown.
    void saveLinesWithAmountsDue();
    void acceptSheet();
    // Asks about what was typed and not saved, and saves or drops it; false when the user stays.
    bool settleBeforeLeaving() override;
    void checkLineBeforePost(DataSet& line);
    // A row still being typed in a grid is saved before the grid's list is reloaded under it.
    static void postPending(DataSet* ds);

    DataSet* m_pivotRows; // the pivot's rows of the chosen class
    DataSet* m_lines;     // the chosen student's lines marked "C"
    DataSource* m_pivotSource;
    DataSource* m_lineSource;

    GradeClassSelector* m_selector;
    DbGrid* m_pivotGrid;
    NavigatorBar* m_pivotNavigator;
    DbGrid* m_linesGrid;
    NavigatorBar* m_linesNavigator;

    // Set once this opening has built and loaded the pivot: only then are its flags written back.
    bool m_pivotLoaded = false;
    CollectionPivot m_pivot;
    QVector<PivotItem> m_feeItems; // the billed items of the month, as the upper grid's fee columns show them
    QString m_sessionFlag;         // SO_BUOI flag of the current line's catalogue item, as last read
};
