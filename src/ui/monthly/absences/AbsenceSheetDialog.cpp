/*
 * Lets the user enter how many sessions each student of a class missed in the current month, for
 * every item charged by the session. On show, the month's lines are prepared, the per-session
 * items are loaded, and the student query is rebuilt with one missed-sessions field per item, each
 * bound to that item's line. Picking a class reopens the rows. Each row is checked item by item
 * before it is posted. A paste skips the rows, writes straight to the database and then refreshes
 * them. Leaving asks whether to save a row that was typed and not saved.
 */
#include "AbsenceSheetDialog.h"

#include "core/DataSet.h"
#include "core/DbError.h"
#include "core/SqlText.h"
#include "core/collection/CollectionPrep.h"
#include "core/collection/CollectionSheet.h"
#include "ui/framework/DbGrid.h"
#include "ui/framework/DbWidgets.h"
#include "ui/framework/GradeClassSelector.h"
#include "ui/framework/Messages.h"
#include "ui/framework/NavigatorBar.h"
#include "ui/framework/StyledMessageBox.h"
#include "ui/framework/WaitWindow.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

using namespace absences;

namespace {

// Builds a data set on the connection, passing owner to it, with no SQL yet; onShow sets the query
// once the month's items are known.
DataSet* makeList(QObject* owner, Connection* con, const char* name) {
    auto* list = new DataSet(con, owner);
    list->setObjectName(QLatin1String(name));
    return list;
}

DataSource* makeSource(QObject* owner, DataSet* list, const char* name) {
    auto* source = new DataSource(list, owner);
    source->setObjectName(QLatin1String(name));
    return source;
}

// Takes a data set out of edit state: a changed row is posted, which on the students runs
// checkRowBeforePost, and an unchanged one is cancelled; a null, closed or idle data set is left
// alone.
void postPending(DataSet* ds) {
    if (!ds || !ds->active() || !ds->isEditing())
        return;
    if (ds->isModified())
        ds->post();
    else
        ds->cancel();
}

} // namespace

// The data sets come before the layout because the grid and the navigator are bound to the student
// source when they are made.
AbsenceSheetDialog::AbsenceSheetDialog(AppContext& context, QWidget* parent)
    : BaseDialog(parent), m_context(context) {
    setObjectName(QStringLiteral("AbsenceSheetDialog"));
    setWindowTitle(QStringLiteral("Nhập số buổi nghỉ của học sinh"));
    createDataSets();
    createLayout();
    connectSignals();
    resize(720, 640);
    guarded(this, [this] { finishCreation(); });
}

void AbsenceSheetDialog::createDataSets() {
    m_students = makeList(this, &m_context.connection(), "qNGHI");
    // Every post, whether from leaving a row, the Post button, F2 or the pending row before a
    // paste, passes through this check first.
    m_students->setHook(DataSet::Hook::BeforePost, [this](DataSet& row) { checkRowBeforePost(row); });
    m_studentSource = makeSource(this, m_students, "dsNGHI");
}

void AbsenceSheetDialog::createLayout() {
    QWidget* area = clientArea();
    m_selector = new GradeClassSelector({}, {}, GradeClassSelector::Arrangement::Stacked, area);
    m_selector->setQueries(&m_context.connection(), sqlText(collectionsheet::kGradeLevelsSql),
                           sqlText(collectionsheet::kClassesOfGradeSql), m_context.schoolYear());
    m_selector->grid()->setVerticalSpacing(10);
    auto* monthLabel = new QLabel(QStringLiteral("Tháng ") + m_context.month(), area);
    monthLabel->setObjectName(QStringLiteral("monthLabel"));
    QFont bold = monthLabel->font();
    bold.setBold(true);
    monthLabel->setFont(bold);
    m_selector->gradeCombo()->setMinimumWidth(220);
    m_selector->classCombo()->setMinimumWidth(220);

    auto* selectors = new QGridLayout;
    selectors->setContentsMargins(16, 12, 16, 8);
    // The selector spans two rows of column 0 and the month label sits in column 2; the stretch on
    // the empty column 1 pushes the label to the right edge.
    selectors->addWidget(m_selector, 0, 0, 2, 1);
    selectors->addWidget(monthLabel, 0, 2, Qt::AlignRight);
    selectors->setColumnStretch(1, 1);
    // The grid and the bar must exist before the column layout below adds them.
    createGrid(area);
    QLayout* barRow = createBar(area);

    auto* column = new QVBoxLayout(area);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(selectors);
    column->addWidget(m_grid, 1);
    column->addLayout(barRow);
    setTabOrder(m_selector->classCombo(), m_grid);
}

void AbsenceSheetDialog::createGrid(QWidget* area) {
    m_grid = new DbGrid(area);
    m_grid->setObjectName(QStringLiteral("grdNGHI"));
    m_grid->setDataSource(m_studentSource);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_grid->setTabKeyNavigation(true);
    // Pasted lines go to pasteAbsences, which ignores them outside Paste mode.
    m_grid->setPasteHandler(
        [this](const QList<QStringList>& lines) { guarded(this, [this, &lines] { pasteAbsences(lines); }); });
    // At construction m_items is empty, so only the code and name columns appear until onShow adds
    // the item columns.
    addItemColumns();
}

QLayout* AbsenceSheetDialog::createBar(QWidget* area) {
    m_navigator = new NavigatorBar(area);
    m_navigator->setObjectName(QStringLiteral("qvNav"));
    m_navigator->setVisibleButtons(buttonBit(NavigatorButton::First) | buttonBit(NavigatorButton::Prior) |
                                   buttonBit(NavigatorButton::Next) | buttonBit(NavigatorButton::Last) |
                                   buttonBit(NavigatorButton::Post));
    m_navigator->setShowCaption(true);
    m_navigator->setOrientation(NavigatorOrientation::Horizontal);
    m_navigator->setDataSource(m_studentSource);
    m_navigator->setFixedHeight(48);
    // Post goes through saveCurrentRow, so a value still in the cell editor is saved too.
    m_navigator->setHandler(NavigatorButton::Post, [this] { saveCurrentRow(); });

    m_pasteButton = new QPushButton(QStringLiteral("&Dán từ bảng tính"), area);
    m_pasteButton->setObjectName(QStringLiteral("btDan"));
    m_pasteButton->setToolTip(QStringLiteral("Mỗi dòng: mã học sinh, rồi số buổi nghỉ của từng khoản thu "
                                             "theo thứ tự các cột; chọn nút này rồi bấm Ctrl+V trên lưới."));
    auto* barRow = new QHBoxLayout;
    barRow->addWidget(m_navigator, 1);
    barRow->addWidget(m_pasteButton);
    return barRow;
}

void AbsenceSheetDialog::connectSignals() {
    // F2 presses the navigator's Post button, so it takes the same path as a click.
    auto* save = new QShortcut(QKeySequence(Qt::Key_F2), this);
    connect(save, &QShortcut::activated, this,
            [this] { guarded(this, [this] { m_navigator->pressButton(NavigatorButton::Post); }); });
    connectGuarded(m_pasteButton, &QPushButton::clicked, this, [this] {
        // Paste mode turns cell editing off, and the focus moves to the grid so that the Ctrl+V
        // the tooltip asks for lands on the grid.
        setGridMode(GridMode::Paste);
        m_grid->setFocus();
    });
    connectGuarded(acceptButton(), &QPushButton::clicked, this, [this] { acceptSheet(); });
    connectGuarded(m_selector, &GradeClassSelector::classChanged, this, [this] { reloadStudentsOfClass(); });
}

AbsenceSheetDialog::~AbsenceSheetDialog() {
    // The data sets go before the widgets bound to them; nothing may react on the way out.
    m_selector->disconnect(this);
    m_studentSource->disconnect(this);
}

void AbsenceSheetDialog::addItemColumns() {
    // Cleared first, because onShow calls this on every showing and the month's items may differ
    // from the last one.
    m_grid->clearColumns();
    m_grid->addColumn({QStringLiteral("colMSHS"), QStringLiteral("MSHS"), QStringLiteral("MSHS"), 75,
                       DbColumn::Text, false});
    m_grid->addColumn({QStringLiteral("colHO_TEN"), QStringLiteral("HO_TEN"),
                       QStringLiteral("Họ tên học sinh"), 220, DbColumn::Text, false});
    // Item k, counting from 1, gets column colNGHI_k bound to missedField(k) and headed by the
    // item's caption over the word nghỉ. With two items the columns are MSHS, HO_TEN, colNGHI_1
    // and colNGHI_2, and only the item columns are editable.
    for (int k = 1; k <= m_items.size(); ++k)
        m_grid->addColumn({QStringLiteral("colNGHI_%1").arg(k), missedField(k),
                           QStringLiteral("%1\nnghỉ").arg(m_items[k - 1].caption()), 70, DbColumn::Number,
                           true});
}

void AbsenceSheetDialog::onShow() {
    BaseDialog::onShow();
    // The lines are prepared before the items and the query are read, so the sheet opens on lines
    // already matched to the month's students and items.
    prepareLines();
    m_items = sessionItemsOfMonth(m_context.connection(), m_context.schoolYear(), m_context.month());
    // Closed before the SQL changes; the query is rebuilt on each showing because its item fields
    // depend on m_items.
    m_students->close();
    m_students->setSQL(classSheetSql(m_items));
    // Each item's cell stands for the student's line of the item.
    for (int k = 1; k <= m_items.size(); ++k)
        m_students->setFieldTarget(missedField(k),
                                   {QStringLiteral("DS_THU"), QStringLiteral("SO_BUOI_NGHI"), lineField(k)});
    // With no per-session items there is nothing to type, so the rows are read-only and
    // setGridMode below also leaves editing off.
    m_students->setReadOnly(m_items.isEmpty());
    addItemColumns();
    // Reloaded only after the query is set, because reloadStudentsOfClass does nothing while the
    // SQL is empty.
    m_selector->reload();
    // Each showing starts in Typing mode, whatever mode the last one ended in.
    setGridMode(GridMode::Typing);
    if (m_items.isEmpty())
        Messages::information(
            this, QStringLiteral("Tháng %1 không có khoản thu nào tính theo buổi.").arg(m_context.month()));
}

void AbsenceSheetDialog::prepareLines() {
    // The wait window lives until the five steps below are done.
    WaitWindow wait;
    // These are the collection sheet's preparation steps in the same order, without its notices or
    // its pivot.
    CollectionPrep prep(m_context.connection(), m_context.schoolYear(), m_context.month());
    prep.removeLinesOfUnlistedStudents();
    prep.createMissingLines();
    prep.removeLinesOfUnbilledItems();
    prep.alignSessionsAndDeductions();
    prep.copyAmounts();
}

void AbsenceSheetDialog::reloadStudentsOfClass() {
    // Until onShow has set the query there is nothing to open.
    if (m_students->sql().isEmpty())
        return;
    // The id is held as a long long QVariant so that it compares equal to the pID stored at the
    // last open.
    const QVariant id = m_selector->classId().toLongLong();
    // Choosing the class already open keeps the rows, and any row being typed, as they are.
    if (m_students->active() && m_students->param(QStringLiteral("pID")) == id)
        return;
    // A row still being typed belongs to the class shown so far.
    postPending(m_students);
    m_students->close();
    m_students->setParam(QStringLiteral("pID"), id);
    m_students->setParam(QStringLiteral("pthang"), m_context.month());
    m_students->open();
    // A paste asked for belongs to the class shown then: another class is typed in, until asked again.
    if (m_gridMode == GridMode::Paste)
        setGridMode(GridMode::Typing);
}

void AbsenceSheetDialog::checkRowBeforePost(DataSet& row) {
    const QString code = row.value(QStringLiteral("MSHS")).toString().trimmed();
    // Each item k checks its missed-sessions value against chargedField(k) for the student's
    // trimmed code; a row with three items makes three checks, in column order.
    for (int k = 1; k <= m_items.size(); ++k)
        checkMissed(row.value(missedField(k)), row.value(chargedField(k)), code, m_items[k - 1]);
}

void AbsenceSheetDialog::saveCurrentRow() {
    // Without the commit, text still in the cell editor would not reach the row, and postPending
    // would cancel the row as unmodified.
    m_grid->commitEditor();
    postPending(m_students);
}

void AbsenceSheetDialog::setGridMode(GridMode mode) {
    // Paste mode turns paste on and editing off; Typing mode turns paste off and turns editing on
    // only when the month has per-session items.
    m_grid->setPasteEnabled(mode == GridMode::Paste);
    m_grid->setEditing(mode == GridMode::Typing && !m_items.isEmpty());
    m_gridMode = mode;
}

void AbsenceSheetDialog::pasteAbsences(const QList<QStringList>& lines) {
    // Ignored outside Paste mode or when the selector's class list has no current class; the
    // list's current row is the chosen class.
    if (m_gridMode != GridMode::Paste || !m_selector->classes()->active() || m_selector->classes()->isEmpty())
        return;
    // A row still being typed is posted first, because the refresh below would otherwise lose it.
    postPending(m_students);
    const qint64 classId = m_selector->classes()->value(QStringLiteral("ID")).toLongLong();
    // The pasted lines are matched against the month's lines of this class's students, and the
    // class name is passed as well.
    const PastedAbsences pasted = readPastedAbsences(
        lines, m_items, studentLinesOfClass(m_context.connection(), m_context.month(), classId, m_items),
        m_selector->classes()->value(QStringLiteral("LOP")).toString());
    // Any problem refuses the whole paste: nothing is written and the grid stays in Paste mode for
    // another try.
    if (!pasted.ok()) {
        Messages::information(this, pasteRefusedMessage(pasted.problems));
        return;
    }
    // The updates go straight to the database rather than through the rows, so the before-post
    // check does not run on them and the rows must be refreshed to show them.
    writeMissed(m_context.connection(), pasted.updates);
    m_students->refresh();
    setGridMode(GridMode::Typing);
}

void AbsenceSheetDialog::acceptSheet() {
    // The row is saved first, so nothing typed is left to ask about when the dialog closes; if the
    // save is refused, close is not reached.
    saveCurrentRow();
    close();
}

// Returns true to let the dialog go and false to keep it open.
bool AbsenceSheetDialog::settleBeforeLeaving() {
    // Text still in a cell editor counts as typed; text that cannot be read is only dropped when asked.
    bool unreadable = false;
    try {
        // A failed commit means the cell holds text that cannot be read, and the row then counts
        // as pending even if it is unchanged.
        m_grid->commitEditor();
    } catch (const AppError&) {
        unreadable = true;
    }
    // With nothing typed, any unchanged edit is cancelled and the dialog closes without asking.
    if (!unreadable && !(m_students->isEditing() && m_students->isModified())) {
        m_students->cancel();
        return true;
    }
    const int answer = styledMessage(mbYes, QStringLiteral("Có ghi lại không"), mtConfirmation,
                                     mbYes | mbNo | mbCancel, QStringLiteral("Chú ý"));
    // Yes saves the row, No drops it, and any other answer keeps the dialog open.
    if (answer == mrYes) {
        saveCurrentRow();
        return true;
    }
    if (answer != mrNo)
        return false;
    m_students->cancel();
    return true;
}
