/*
 * Lets the user set, for one class and the current month, which billed items each student pays,
 * and adjust that student's lines. On show, CollectionPrep brings the month's lines up to date,
 * loads the billed items and builds an in-memory pivot with one row per student code and one flag
 * column per item. The upper grid reads and writes that pivot rather than a table. Choosing a
 * class reopens the pivot rows, moving to a student reopens the lines, and moving to a line
 * decides whether its sessions can be typed. Flags reach the database only through writeFlags.
 */
#include "CollectionSheetDialog.h"

#include "FlagCell.h"
#include "core/AppContext.h"
#include "core/DbError.h"
#include "core/SqlText.h"
#include "core/collection/CollectionSheet.h"
#include "core/collection/SheetChecks.h"
#include "core/moneyrules/AmountDue.h"
#include "ui/framework/DbGrid.h"
#include "ui/framework/DbWidgets.h"
#include "ui/framework/GradeClassSelector.h"
#include "ui/framework/Messages.h"
#include "ui/framework/NavigatorBar.h"
#include "ui/framework/StyledMessageBox.h"
#include "ui/framework/WaitWindow.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The message the flag columns' delegate is given for input it refuses.
const QString kFlagRefused = QStringLiteral("Ô khoản thu chỉ nhận C (có thu) hoặc K (không thu).");

// The lines query is fixed, so it is set here; its parameters are filled on each open.
DataSet* makeList(QObject* owner, Connection* con, const char* name, const char* sql) {
    auto* list = new DataSet(con, owner);
    list->setObjectName(QLatin1String(name));
    list->setSQL(sqlText(sql));
    return list;
}

DataSource* makeSource(QObject* owner, DataSet* list, const char* name) {
    auto* source = new DataSource(list, owner);
    source->setObjectName(QLatin1String(name));
    return source;
}

// Wide enough for an amount of ten digits with its separators.
int amountWidth(const QWidget* grid) {
    return QFontMetrics(grid->font()).horizontalAdvance(QStringLiteral("9.999.999.999")) + 16;
}

// Both grids get the same bar: first, prior, next, last and Post, with each caller setting its own
// Post handler.
NavigatorBar* makeBar(QWidget* parent, const QString& name, DataSource* source) {
    auto* bar = new NavigatorBar(parent);
    bar->setObjectName(name);
    bar->setVisibleButtons(buttonBit(NavigatorButton::First) | buttonBit(NavigatorButton::Prior) |
                           buttonBit(NavigatorButton::Next) | buttonBit(NavigatorButton::Last) |
                           buttonBit(NavigatorButton::Post));
    bar->setShowCaption(true);
    bar->setOrientation(NavigatorOrientation::Horizontal);
    bar->setDataSource(source);
    bar->setFixedHeight(48);
    return bar;
}

} // namespace

CollectionSheetDialog::CollectionSheetDialog(AppContext& context, QWidget* parent)
    : BaseDialog(parent), m_context(context) {
    setObjectName(QStringLiteral("TDSThuF"));
    setWindowTitle(QStringLiteral("Nhập danh sách thu tiền trong kỳ"));
    createDataSets();
    createLayout();
    connectSignals();
    resize(753, 690); // fits a 1366 x 768 screen with its task bar
    guarded(this, [this] { finishCreation(); });
}

void CollectionSheetDialog::createDataSets() {
    Connection* c = &m_context.connection();
    // The upper grid shows the pivot this window holds; a posted row goes back to it, not to a table.
    m_pivotRows = new DataSet(c, this);
    m_pivotRows->setObjectName(QStringLiteral("qDS_THU2"));
    // Reading asks the pivot for the rows of the class held in pID; a posted row is handed back to
    // m_pivot.takeRow along with the read row.
    m_pivotRows->setRowSource(
        [this] { return m_pivot.rowsOfClass(m_pivotRows->param(QStringLiteral("pID"))); },
        [this](const Row& row, const Row& read) { m_pivot.takeRow(row, read); });
    // Rows are keyed by student code, one row per code.
    m_pivotRows->setKeyFields({QStringLiteral("MSHS")});
    // The chosen student's lines; reloadLinesOfStudent fills the parameters.
    m_lines = makeList(this, c, "qDS_THU3", collectionsheet::kLinesOfStudentSql);
    // A line's amount due is worked out from its amount, sessions and deduction: it is not written over
    // any of them changed elsewhere meanwhile.
    m_lines->setFieldSources(
        QStringLiteral("PHAI_THU"),
        {QStringLiteral("SO_TIEN"), QStringLiteral("SO_BUOI"), QStringLiteral("GIAM_TRU")});
    // Each line is checked against its item's limits for the month before it is posted.
    m_lines->setHook(DataSet::Hook::BeforePost, [this](DataSet& line) { checkLineBeforePost(line); });
    // A deduction the user changes stays as he typed it at every preparation; emptied, it is the program's
    // to work out again.
    connect(m_lines, &DataSet::dataChange, this, [this](int field) {
        // Only a change to the single field GIAM_TRU while the line is being edited counts; a
        // negative field index, other fields and changes outside editing are skipped.
        if (field < 0 || field != m_lines->fieldIndex(QStringLiteral("GIAM_TRU")) || !m_lines->isEditing())
            return;
        // For example, typing a deduction sets GIAM_TRU_NHAP to kYes, and clearing the cell sets
        // it back to null.
        m_lines->setValue(QStringLiteral("GIAM_TRU_NHAP"),
                          m_lines->value(field).isNull()
                              ? QVariant()
                              : QVariant(QString::fromLatin1(collectionsheet::kYes)));
    });
    m_pivotSource = makeSource(this, m_pivotRows, "dsDS_THU2");
    m_lineSource = makeSource(this, m_lines, "dsDS_THU3");
}

void CollectionSheetDialog::createLayout() {
    QWidget* area = clientArea();
    QWidget* selectorPanel = createSelectorPanel(area);
    createPivotGrid(area);
    createLinesGrid(area);

    auto* column = new QVBoxLayout(area);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(selectorPanel);
    column->addWidget(m_pivotGrid);
    column->addWidget(m_pivotNavigator);
    // Only the lines grid stretches, because the selector panel and the pivot grid have fixed
    // heights.
    column->addWidget(m_linesGrid, 1);
    column->addWidget(m_linesNavigator);

    // Tab runs from the class combo to the pivot grid, its bar, the lines grid and its bar.
    setTabOrder(m_selector->classCombo(), m_pivotGrid);
    setTabOrder(m_pivotGrid, m_pivotNavigator);
    setTabOrder(m_pivotNavigator, m_linesGrid);
    setTabOrder(m_linesGrid, m_linesNavigator);
}

QWidget* CollectionSheetDialog::createSelectorPanel(QWidget* area) {
    auto* selectorPanel = new QWidget(area);
    selectorPanel->setObjectName(QStringLiteral("pnl1"));
    selectorPanel->setFixedHeight(129);
    m_selector = new GradeClassSelector(
        {.gradeLabel = QStringLiteral("lblKhoi"), .classLabel = QStringLiteral("lblLop")}, {},
        GradeClassSelector::Arrangement::Stacked, selectorPanel);
    m_selector->setQueries(&m_context.connection(), sqlText(collectionsheet::kGradeLevelsSql),
                           sqlText(collectionsheet::kClassesOfGradeSql), m_context.schoolYear());
    m_selector->grid()->setVerticalSpacing(16);
    auto* selectors = new QGridLayout(selectorPanel);
    selectors->setContentsMargins(24, 16, 24, 16);
    selectors->addWidget(m_selector, 0, 0, 2, 1);
    auto* monthLabel = new QLabel(QStringLiteral("Tháng ") + m_context.month(), selectorPanel);
    monthLabel->setObjectName(QStringLiteral("monthLabel"));
    QFont bold = monthLabel->font();
    bold.setBold(true);
    monthLabel->setFont(bold);
    selectors->addWidget(monthLabel, 0, 2, Qt::AlignRight);
    // Column 1 stretches so the month label stays at the right edge.
    selectors->setColumnStretch(1, 1);
    m_selector->gradeCombo()->setMinimumWidth(260);
    m_selector->classCombo()->setMinimumWidth(260);
    return selectorPanel;
}

void CollectionSheetDialog::createPivotGrid(QWidget* area) {
    m_pivotGrid = new DbGrid(area);
    m_pivotGrid->setObjectName(QStringLiteral("GrdBaseDm"));
    m_pivotGrid->setDataSource(m_pivotSource);
    m_pivotGrid->setFixedHeight(272);
    m_pivotGrid->setSelectionBehavior(QAbstractItemView::SelectItems);
    // Only the code and name columns exist until prepare has loaded the billed items.
    addFeeColumns();
    m_pivotNavigator = makeBar(area, QStringLiteral("DBQVNavigator1"), m_pivotSource);
    // Post here goes to savePivotRow, which writes the pivot's flags instead of posting to a
    // table.
    m_pivotNavigator->setHandler(NavigatorButton::Post, [this] { savePivotRow(); });
}

void CollectionSheetDialog::createLinesGrid(QWidget* area) {
    m_linesGrid = new DbGrid(area);
    m_linesGrid->setObjectName(QStringLiteral("cxGrid1"));
    m_linesGrid->setDataSource(m_lineSource);
    m_linesGrid->setSelectionBehavior(QAbstractItemView::SelectItems);
    // In LineColumn order.
    m_linesGrid->addColumn({QStringLiteral("cxColumn1"), QStringLiteral("TEN_KT"),
                            QStringLiteral("Tên Khoản thu"), 267, DbColumn::Text, false});
    // One width, worked out from the grid's font, serves all three money columns.
    const int amount = amountWidth(m_linesGrid);
    m_linesGrid->addColumn({QStringLiteral("cxColumn2"), QStringLiteral("SO_TIEN"), QStringLiteral("Số tiền"),
                            amount, DbColumn::Money, false});
    // Sessions start editable; applySessionRuleOfLine switches the column for each line.
    m_linesGrid->addColumn({QStringLiteral("cxColumnSO_BUOI"), QStringLiteral("SO_BUOI"),
                            QStringLiteral("Số buổi"), 73, DbColumn::Number, true});
    m_linesGrid->addColumn({QStringLiteral("cxColumnGIAM_TRU"), QStringLiteral("GIAM_TRU"),
                            QStringLiteral("Giảm trừ"), amount, DbColumn::Money, true});
    // The amount due is never typed; saveLinesWithAmountsDue works it out.
    m_linesGrid->addColumn({QStringLiteral("cxColumnPHAI_THU"), QStringLiteral("PHAI_THU"),
                            QStringLiteral("Phải thu"), amount, DbColumn::Money, false});
    {
        // Its selection is not shown while another control has the focus.
        QPalette pal = m_linesGrid->palette();
        pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Active, QPalette::Base));
        pal.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     pal.color(QPalette::Active, QPalette::Text));
        m_linesGrid->setPalette(pal);
    }
    m_linesNavigator = makeBar(area, QStringLiteral("DBQVNavigator2"), m_lineSource);
    // Post works out and saves the amount due on every line of the student.
    m_linesNavigator->setHandler(NavigatorButton::Post, [this] { saveLinesWithAmountsDue(); });
}

void CollectionSheetDialog::connectSignals() {
    connectGuarded(acceptButton(), &QPushButton::clicked, this, [this] { acceptSheet(); });
    // The handlers form a chain: a class change reloads the pivot rows, a pivot row change reloads
    // that student's lines, and a line change reapplies the session rule of the line's item.
    connectGuarded(m_selector, &GradeClassSelector::classChanged, this, [this] { reloadPivotOfClass(); });
    connectGuarded(m_pivotSource, &DataSource::dataChange, this, [this] { reloadLinesOfStudent(); });
    connectGuarded(m_lineSource, &DataSource::dataChange, this, [this] { applySessionRuleOfLine(); });
}

CollectionSheetDialog::~CollectionSheetDialog() {
    // The data sets go before the widgets bound to them; nothing may react on the way out.
    m_selector->disconnect(this);
    for (DataSource* s : {m_pivotSource, m_lineSource})
        s->disconnect(this);
}

void CollectionSheetDialog::addFeeColumns() {
    // Cleared first, because prepare calls this on every showing with the items it has just
    // loaded.
    m_pivotGrid->clearColumns();
    // A student's code and name, then one flag column per billed item.
    m_pivotGrid->addColumn({QStringLiteral("GrdBaseDmViewColumn1"), QStringLiteral("MSHS"),
                            QStringLiteral("MSHS"), 65, DbColumn::Text, false});
    m_pivotGrid->addColumn({QStringLiteral("GrdBaseDmViewColumn2"), QStringLiteral("HO_TEN"),
                            QStringLiteral("Họ tên học sinh"), 176, DbColumn::Text, false});
    // One delegate, a direct child of the grid, serves every flag column; later calls find it
    // again instead of making a new one.
    auto* flags = m_pivotGrid->findChild<FlagCellDelegate*>(QString(), Qt::FindDirectChildrenOnly);
    if (!flags)
        flags = new FlagCellDelegate(m_pivotGrid, kFlagRefused);
    // Item k gets a flag column GrdBaseDmViewThuk bound to item.thuColumn(), headed by its short
    // name, 50 wide, centred and editable.
    for (const PivotItem& item : m_feeItems) {
        const int index =
            m_pivotGrid->addColumn({QStringLiteral("GrdBaseDmViewThu%1").arg(item.k), item.thuColumn(),
                                    item.vietTat, 50, DbColumn::Centered, true});
        m_pivotGrid->setItemDelegateForColumn(index, flags);
    }
}

void CollectionSheetDialog::onShow() {
    BaseDialog::onShow();
    // Until the end of onShow, reloadPivotOfClass and writeFlags do nothing, so the selector
    // reload and the combo change below cannot open or write a half-built pivot.
    m_pivotLoaded = false;
    m_pivot = CollectionPivot();
    m_selector->reload();
    prepare();
    m_pivotRows->close();
    // The first class is chosen when there is one, and classId is read only after that.
    if (m_selector->classCombo()->count() > 0)
        m_selector->classCombo()->setCurrentIndex(0);
    // Opened here directly, because reloadPivotOfClass is still held off by m_pivotLoaded.
    m_pivotRows->setParam(QStringLiteral("pID"), m_selector->classId().toLongLong());
    m_pivotRows->open();
    m_pivotLoaded = true;
}

void CollectionSheetDialog::prepare() {
    // Both data sets are closed before the preparation works on the lines beneath them.
    m_lines->close();
    m_pivotRows->close();
    WaitWindow wait;
    CollectionPrep prep(m_context.connection(), m_context.schoolYear(), m_context.month());
    prep.removeLinesOfUnlistedStudents();
    // When createMissingLines returns true, the user is told that the month's item list has not
    // been entered; the wait window is paused around the message.
    if (prep.createMissingLines()) {
        wait.pause();
        Messages::information(this, QStringLiteral("Chưa nhập danh sách các khoản thu có trong tháng ") +
                                        m_context.month());
        wait.resume();
    }
    // The items and the pivot are read last, from lines that the earlier steps have already
    // brought up to date.
    prep.removeLinesOfUnbilledItems();
    prep.alignSessionsAndDeductions();
    prep.copyAmounts();
    m_feeItems = prep.loadPivotItems();
    // The columns follow the freshly loaded items before the pivot they show is built.
    addFeeColumns();
    m_pivot = prep.buildPivot();
    if (!prep.duplicateCodes().isEmpty()) {
        // An older list may still hold one code twice: the pivot keeps one row per code, so those students
        // stay out of the sheet until the code is mended; the other students open as usual.
        QStringList said;
        // Each duplicated code gives one sentence naming the classes that hold it, for example lớp
        // 6A, 6B; a closing sentence then says where to mend the code.
        for (const DuplicateCode& d : prep.duplicateCodes())
            said << QStringLiteral("Mã học sinh %1 bị trùng ở lớp %2.")
                        .arg(d.code, d.classes.join(QStringLiteral(", ")));
        said << QStringLiteral(
            "Các học sinh mang mã trùng chưa có trong danh sách thu; hãy sửa mã trong danh "
            "sách học sinh của tháng.");
        wait.pause();
        Messages::information(this, said.join(QLatin1Char('\n')));
        wait.resume();
    }
}

// Posts a changed row and cancels an unchanged one; a null, closed or idle data set is left alone.
// A posted pivot row goes back into the pivot, not a table.
void CollectionSheetDialog::postPending(DataSet* ds) {
    if (!ds || !ds->active() || !ds->isEditing())
        return;
    if (ds->isModified())
        ds->post();
    else
        ds->cancel();
}

void CollectionSheetDialog::reloadPivotOfClass() {
    // Off while onShow is rebuilding the pivot.
    if (!m_pivotLoaded)
        return;
    // The row being typed goes back into the pivot under the class shown so far, before the new
    // class's rows are read.
    postPending(m_pivotRows);
    m_pivotRows->close();
    m_pivotRows->setParam(QStringLiteral("pID"), m_selector->classId().toLongLong());
    m_pivotRows->open();
}

void CollectionSheetDialog::reloadLinesOfStudent() {
    // A line refused on the way is dropped: the lower grid must show the chosen student's lines.
    if (!guarded(this, [this] { postPending(m_lines); }))
        m_lines->cancel();
    m_lines->close();
    m_lines->setParam(QStringLiteral("pthang"), m_context.month());
    m_lines->setParam(QStringLiteral("pnam"), m_context.schoolYear());
    // With no pivot row, pMSHS is null rather than the last student's code.
    m_lines->setParam(QStringLiteral("pMSHS"), m_pivotRows->active() && !m_pivotRows->isEmpty()
                                                   ? m_pivotRows->value(QStringLiteral("MSHS"))
                                                   : QVariant());
    m_lines->setParam(QStringLiteral("C"), QLatin1String(collectionsheet::kYes));
    m_lines->open();
}

void CollectionSheetDialog::applySessionRuleOfLine() {
    // Runs each time the current line changes; the flag also stays in m_sessionFlag for
    // saveLinesWithAmountsDue.
    const QVariant item =
        m_lines->active() && !m_lines->isEmpty() ? m_lines->value(QStringLiteral("ID_DSKT")) : QVariant();
    // No line names no item: nothing to look up.
    m_sessionFlag = item.isNull() ? QString()
                                  : collectionsheet::sessionFlagOfMonthItem(m_context.connection(),
                                                                            m_context.schoolYear(),
                                                                            m_context.month(), item);
    const bool perSession = m_sessionFlag == QLatin1String(collectionsheet::kYes);
    if (!perSession && m_sessionFlag != QLatin1String(collectionsheet::kNo))
        return; // no line, or an item of neither kind: the column stays as it was
    // Focusable and editable are changed only when they differ, so moving between lines of the
    // same kind leaves the column alone. A kYes item makes its sessions typeable and a kNo item
    // locks them.
    if (m_linesGrid->column(LineSessions).focusable != perSession)
        m_linesGrid->setColumnFocusable(LineSessions, perSession);
    if (m_linesGrid->column(LineSessions).editable != perSession)
        m_linesGrid->setColumnEditable(LineSessions, perSession);
}

void CollectionSheetDialog::writeFlags() {
    // Nothing is written from a pivot this opening did not finish building.
    if (!m_pivotLoaded)
        return;
    // The current row goes through edit and post so that a flag still being typed reaches the
    // pivot before the write.
    if (m_pivotRows->active() && !m_pivotRows->isEmpty()) {
        m_pivotRows->edit();
        m_pivotRows->post();
    }
    try {
        m_pivot.writeFlags(m_context.connection());
    } catch (const FlagConflict&) {
        // The grid shows the flags the other workstation wrote before the refusal is told.
        m_pivotRows->refresh();
        // Rethrown after the refresh, so the caller stops where it is.
        throw;
    }
}

void CollectionSheetDialog::savePivotRow() {
    writeFlags();
    // The student's lines are read again so the lower grid shows what the write left in the
    // database.
    if (m_lines->active())
        m_lines->refresh();
}

void CollectionSheetDialog::acceptSheet() {
    // Sessions or a deduction still being typed on a line are kept, as leaving the line would keep them.
    postPending(m_lines);
    // If writeFlags throws, close is not reached and the window stays open.
    writeFlags();
    close();
}

void CollectionSheetDialog::checkLineBeforePost(DataSet& line) {
    // Limits are looked up on every post for the line's item in this year and month; the amount,
    // sessions and deduction are then checked against them.
    const collectionsheet::LineLimits limits =
        collectionsheet::lineLimits(m_context.connection(), m_context.schoolYear(), m_context.month(),
                                    line.value(QStringLiteral("ID_DSKT")));
    collectionsheet::checkLine(limits, line.value(QStringLiteral("SO_TIEN")),
                               line.value(QStringLiteral("SO_BUOI")), line.value(QStringLiteral("GIAM_TRU")));
}

bool CollectionSheetDialog::settleBeforeLeaving() {
    // Text still in a cell editor counts as typed; text that cannot be read is only dropped when asked.
    bool unreadable = false;
    // Both grids' editors are committed even when the first one fails, so unreadable text in
    // either grid is noticed.
    for (DbGrid* grid : {m_pivotGrid, m_linesGrid}) {
        try {
            grid->commitEditor();
        } catch (const AppError&) {
            unreadable = true;
        }
    }
    auto typed = [](DataSet* ds) { return ds->active() && ds->isEditing() && ds->isModified(); };
    // A save is pending when there is unreadable text, when a changed pivot row or line is still
    // in edit, or, once the pivot is loaded, when it counts typed flags.
    const bool pending =
        unreadable || typed(m_pivotRows) || typed(m_lines) || (m_pivotLoaded && m_pivot.typedCount() > 0);
    if (!pending)
        return true;
    const int answer = styledMessage(mbYes, QStringLiteral("Có ghi lại không"), mtConfirmation,
                                     mbYes | mbNo | mbCancel, QStringLiteral("Chú ý"));
    if (answer == mrYes) {
        // Yes commits the editors again, then saves the line and then the flags, in the same order
        // as acceptSheet.
        for (DbGrid* grid : {m_pivotGrid, m_linesGrid})
            grid->commitEditor();
        postPending(m_lines);
        writeFlags();
        return true;
    }
    // Any answer but Yes or No keeps the window open.
    if (answer != mrNo)
        return false;
    // The flags live only in this window's pivot until written: the next opening builds it from the lines.
    m_lines->cancel();
    m_pivotRows->cancel();
    return true;
}

void CollectionSheetDialog::saveLinesWithAmountsDue() {
    if (!m_lines->active() || m_lines->isEmpty())
        return;
    // The current line is posted first, running its check, so sessions or a deduction just typed
    // count in the loop below.
    m_lines->edit();
    m_lines->post();
    // From the last line to the first; each move reads the line's session flag again.
    m_lines->last();
    const int n = m_lines->recordCount();
    for (int i = 0; i < n; ++i) {
        m_lines->edit();
        // The last argument is true when the line's item is flagged kNo, that is, not charged by
        // the session.
        m_lines->setValue(QStringLiteral("PHAI_THU"),
                          moneyrules::amountDue(m_lines->value(QStringLiteral("SO_TIEN")),
                                                m_lines->value(QStringLiteral("SO_BUOI")),
                                                m_lines->value(QStringLiteral("GIAM_TRU")),
                                                m_sessionFlag == QLatin1String(collectionsheet::kNo)));
        m_lines->post();
        m_lines->prior();
    }
}
