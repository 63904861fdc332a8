#include "StudentListDialog.h"

#include "core/AppContext.h"
#include "core/DataSet.h"
#include "core/DbError.h"
#include "core/SqlText.h"
#include "core/students/PastedStudents.h"
#include "core/students/StudentList.h"
#include "ui/framework/DbGrid.h"
#include "ui/framework/DbWidgets.h"
#include "ui/framework/GradeClassSelector.h"
#include "ui/framework/Messages.h"
#include "ui/framework/NavigatorBar.h"
#include "ui/framework/StudentSearchField.h"
#include "ui/framework/WaitWindow.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

using namespace studentlist;

namespace {
// Pasted lines from which the wait window shows while they are written.
constexpr int kLongPaste = 200;
} // namespace

StudentListDialog::StudentListDialog(AppContext& context, QWidget* parent)
    : BaseDialog(parent), m_context(context) {
    setWindowTitle(QStringLiteral("Nhập danh sách học sinh"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setObjectName(QStringLiteral("TDSHSF"));
    createDataSets();
    createLayout();
    createNavigator();
    setTabOrders();
    connectSignals();
    resizeToColumns();
    guarded(this, [this] { finishCreation(); });
}

void StudentListDialog::createDataSets() {
    m_students = new DataSet(&m_context.connection(), this);
    m_students->setObjectName(QStringLiteral("qDSHS"));
    m_students->setSQL(sqlText(kListSql));
    m_students->setInsertSQL(sqlText(kInsertSql));
    // Changes and deletions go by the data set's own rule: a row another workstation changed meanwhile is
    // refused rather than overwritten.
    m_students->setHook(DataSet::Hook::AfterInsert, [this](DataSet& ds) { fillNewStudent(ds); });
    m_students->setHook(DataSet::Hook::BeforePost, [this](DataSet& ds) { checkStudentBeforePost(ds); });
    m_students->setHook(DataSet::Hook::AfterPost, [this](DataSet& ds) { removeNamelessStudents(ds); });
    // What a changed row held when it was read: only what the user changes is checked again.
    connect(m_students, &DataSet::stateChanged, this, [this] {
        if (m_students->state() == DataSet::State::Edit)
            m_readRow = {m_students->value(QStringLiteral("MSHS")),
                         m_students->value(QStringLiteral("MIEN_GIAM")),
                         m_students->value(QStringLiteral("HO_TEN"))};
    });
    m_studentSource = new DataSource(m_students, this);
    m_studentSource->setObjectName(QStringLiteral("dsDSHS"));
}

QGroupBox* StudentListDialog::createScopeButtons(QWidget* area) {
    auto* scopeBox = new QGroupBox(QStringLiteral("Khai báo"), area);
    scopeBox->setObjectName(QStringLiteral("rbKhai_bao"));
    m_scopeButtons = new QButtonGroup(this);
    auto* radios = new QHBoxLayout(scopeBox);
    const std::pair<Scope, QString> scopes[] = {{Scope::OneStudent, QStringLiteral("Một học sinh")},
                                                {Scope::Class, QStringLiteral("Theo lớp")},
                                                {Scope::GradeLevel, QStringLiteral("Theo khối")},
                                                {Scope::School, QStringLiteral("Toàn trường")}};
    for (const auto& [choice, caption] : scopes) {
        auto* b = new QRadioButton(caption, scopeBox);
        m_scopeButtons->addButton(b, int(choice));
        radios->addWidget(b, 1);
    }
    m_scopeButtons->button(int(Scope::Class))->setChecked(true);
    return scopeBox;
}

void StudentListDialog::createLayout() {
    QWidget* area = clientArea();
    QGroupBox* scopeBox = createScopeButtons(area);
    m_selector =
        new GradeClassSelector({.gradeLabel = QStringLiteral("lbl3"), .classLabel = QStringLiteral("lbl2")},
                               {}, GradeClassSelector::Arrangement::InRow, area);
    m_selector->setQueries(&m_context.connection(), sqlText(kGradeLevelsSql), sqlText(kClassesOfGradeSql),
                           m_context.schoolYear());
    m_selector->grid()->setHorizontalSpacing(10);
    createGrid(area);

    auto* selectors = new QGridLayout;
    selectors->setHorizontalSpacing(10);
    selectors->addWidget(m_selector, 0, 0);
    m_search = new StudentSearchField(m_context.connection(), area);
    m_search->setMonth(m_context.schoolYear(), m_context.month());
    selectors->addWidget(m_search, 1, 0);
    auto* column = new QVBoxLayout(area);
    column->setContentsMargins(8, 8, 8, 4);
    auto* monthLabel = new QLabel(QStringLiteral("Tháng ") + m_context.month(), area);
    monthLabel->setObjectName(QStringLiteral("monthLabel"));
    QFont bold = monthLabel->font();
    bold.setBold(true);
    monthLabel->setFont(bold);
    column->addWidget(monthLabel);
    column->addWidget(scopeBox);
    column->addLayout(selectors);
    column->addWidget(m_grid, 1);
}

void StudentListDialog::createGrid(QWidget* area) {
    m_grid = new DbGrid(area);
    m_grid->setObjectName(QStringLiteral("dbGrid1"));
    m_grid->setDataSource(m_studentSource);
    m_grid->addColumn({QStringLiteral("MSHS"), QStringLiteral("MSHS"), QStringLiteral("Mã số Học sinh"), 98});
    m_grid->addColumn({QStringLiteral("HO_TEN"), QStringLiteral("HO_TEN"), QStringLiteral("Họ và tên"), 292});
    m_grid->addColumn({QStringLiteral("NGAY_SINH"), QStringLiteral("NGAY_SINH"),
                       QStringLiteral("Ngày tháng năm sinh"), 149, DbColumn::Date});
    m_grid->addColumn({QStringLiteral("MIEN_GIAM"), QStringLiteral("MIEN_GIAM"), QStringLiteral("Miễn giảm"),
                       69, DbColumn::Number});
    m_grid->addColumn({QStringLiteral("THOI_HOC"), QStringLiteral("THOI_HOC"), QStringLiteral("Thôi học"), 62,
                       DbColumn::Check});
    m_grid->setShowGrid(true);
    m_grid->setTabKeyNavigation(true);
    m_grid->verticalHeader()->setVisible(true);
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_grid->setPasteHandler(
        [this](const QList<QStringList>& lines) { guarded(this, [this, &lines] { pasteStudents(lines); }); });
}

void StudentListDialog::createNavigator() {
    // The bar fills the bottom strip; the dialog's own buttons are not used here.
    acceptButton()->hide();
    cancelButton()->hide();
    buttonPanel()->hide();
    m_navigator = new NavigatorBar(buttonStrip());
    m_navigator->setObjectName(QStringLiteral("qvNav"));
    m_navigator->setVisibleButtons(buttonBit(NavigatorButton::First) | buttonBit(NavigatorButton::Prior) |
                                   buttonBit(NavigatorButton::Next) | buttonBit(NavigatorButton::Last) |
                                   buttonBit(NavigatorButton::Insert) | buttonBit(NavigatorButton::Edit) |
                                   buttonBit(NavigatorButton::Delete) | buttonBit(NavigatorButton::Post) |
                                   buttonBit(NavigatorButton::Close));
    m_navigator->setDataSource(m_studentSource);
    m_navigator->setHandler(NavigatorButton::Insert, [this] { addStudent(); });
    m_navigator->setHandler(NavigatorButton::Edit, [this] { editStudent(); });
    m_navigator->setHandler(NavigatorButton::Post, [this] { saveCurrentStudent(); });
    m_navigator->setHandler(NavigatorButton::Delete, [this] { deleteStudent(); });
    m_navigator->setHandler(NavigatorButton::Close, [this] { close(); });
    QLayout* strip = buttonStrip()->layout();
    if (!strip)
        strip = new QHBoxLayout(buttonStrip());
    // The strip's spacer kept the dialog buttons to the right; the bar takes the whole width instead.
    for (int i = strip->count() - 1; i >= 0; --i)
        if (strip->itemAt(i)->spacerItem())
            delete strip->takeAt(i);
    strip->setContentsMargins(4, 0, 4, 0);
    strip->addWidget(m_navigator);
}

void StudentListDialog::setTabOrders() {
    setTabOrder(m_scopeButtons->button(int(Scope::OneStudent)), m_selector->gradeCombo());
    setTabOrder(m_selector->classCombo(), m_search->edit());
    setTabOrder(m_search->edit(), m_grid);
}

void StudentListDialog::connectSignals() {
    connectGuarded(m_scopeButtons, &QButtonGroup::idClicked, this, [this] { applyScope(); });
    connect(m_search, &StudentSearchField::studentFound, this,
            [this](const StudentFound& student) { guarded(this, [&] { showFoundStudent(student); }); });

    connectGuarded(m_selector, &GradeClassSelector::classChanged, this, [this] { reloadStudentsOfClass(); });
    // The grid's exit: the focus went from the grid (or its cell editor) to another control of this window.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        const auto inGrid = [this](QWidget* w) { return w && (w == m_grid || m_grid->isAncestorOf(w)); };
        if (inGrid(old) && now && !inGrid(now) && now->window() == this && isVisible())
            guarded(this, [this] { saveOnLeavingGrid(); });
    });
}

void StudentListDialog::resizeToColumns() {
    // Wide enough for every column, "Thôi học" the last, beside the row marks and a vertical scroll bar.
    int columns = m_grid->verticalHeader()->minimumWidth() + 2 * m_grid->frameWidth() +
                  m_grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_grid);
    for (int c = 0; c < m_grid->columnCount(); ++c)
        columns += m_grid->columnWidth(c);
    const QMargins around = clientArea()->layout()->contentsMargins();
    resize(std::max(680, columns + around.left() + around.right() + 8), 500);
}

StudentListDialog::~StudentListDialog() {
    // The data sets go before the widgets bound to them; nothing may react on the way out.
    disconnect(qApp, nullptr, this, nullptr);
    m_selector->disconnect(this);
}

StudentListDialog::Scope StudentListDialog::scope() const {
    return Scope(m_scopeButtons->checkedId());
}

void StudentListDialog::onShow() {
    BaseDialog::onShow();
    startMonth();
    m_selector->reload();
    setGridMode(GridMode::Browse);
    takePasteIntoEmptyClass();
}

void StudentListDialog::takePasteIntoEmptyClass() {
    // A class with no student yet is filled by pasting it from a sheet: no need to press "Mới" first.
    if (scope() == Scope::Class && m_gridMode == GridMode::Browse && m_students->active() &&
        m_students->isEmpty() && m_selector->classes()->active() && !m_selector->classes()->isEmpty())
        setGridMode(GridMode::Paste);
}

void StudentListDialog::startMonth() {
    startMonthFromPrevious(m_context.connection(), m_context.schoolYear(), m_context.month());
}

void StudentListDialog::reloadStudentsOfClass() {
    const DataSet* classes = m_selector->classes();
    if (classes->isEmpty()) {
        setGridMode(GridMode::Browse);
        m_navigator->setEnabled(false);
        // A grade level without classes shows no students rather than those of the class shown before.
        if (m_students->isEditing())
            m_students->post();
        m_students->close();
        return;
    }
    m_navigator->setEnabled(true);
    const QVariant id = classes->value(QStringLiteral("ID"));
    if (m_students->active() && m_students->param(QStringLiteral("pID")) == id &&
        m_students->param(QStringLiteral("pTHANG")) == m_context.month())
        return; // the same class again: nothing to reload
    // A row still pending belongs to the class shown so far: keep it before the list changes.
    if (m_students->isEditing())
        m_students->post();
    m_students->close();
    m_students->setParam(QStringLiteral("pID"), id.toLongLong());
    m_students->setParam(QStringLiteral("pTHANG"), m_context.month());
    m_students->open();
    takePasteIntoEmptyClass();
}

void StudentListDialog::showFoundStudent(const StudentFound& student) {
    m_selector->choose(student.gradeId, student.classId);
    if (m_students->active())
        m_students->locate(QStringLiteral("ID"), student.studentRowId);
}

bool StudentListDialog::handleKey(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        m_search->owns(QApplication::focusWidget())) {
        m_search->showNextMatch();
        return true;
    }
    return BaseDialog::handleKey(event);
}

void StudentListDialog::applyScope() {
    const Scope chosen = scope();
    if (chosen == Scope::GradeLevel) {
        // The list holds one class at a time: a grade level is entered class by class.
        m_scopeButtons->button(int(m_scope))->setChecked(true);
        Messages::information(this,
                              QStringLiteral("Chưa nhập được danh sách theo khối: hãy chọn \"Theo lớp\" "
                                             "và nhập từng lớp của khối."));
        return;
    }
    m_scope = chosen;
    if (chosen == Scope::OneStudent || chosen == Scope::Class) {
        m_navigator->setDataSource(m_studentSource);
        return;
    }
    if (m_students->isEditing())
        removeNamelessStudents(*m_students);
    // "Theo khối" and "Toàn trường" have no list of their own: the bar works on nothing.
    m_navigator->setDataSource(nullptr);
}

void StudentListDialog::setGridMode(GridMode mode) {
    m_grid->setPasteEnabled(mode == GridMode::Paste);
    m_grid->setEditing(mode == GridMode::Typing);
    m_grid->setSelectionBehavior(mode == GridMode::Typing ? QAbstractItemView::SelectItems
                                                          : QAbstractItemView::SelectRows);
    m_gridMode = mode;
}

void StudentListDialog::addStudent() {
    // "Theo lớp" takes a whole class pasted from a sheet; "Một học sinh" is typed in.
    const Scope chosen = scope();
    if (chosen == Scope::Class)
        setGridMode(GridMode::Paste);
    else if (chosen == Scope::OneStudent)
        setGridMode(GridMode::Typing);
    m_students->append();
    m_grid->setFocus();
}

void StudentListDialog::editStudent() {
    setGridMode(GridMode::Typing);
    m_students->edit();
    m_grid->setFocus();
}

void StudentListDialog::saveCurrentStudent() {
    commitCellEditor();
    m_students->edit();
    m_students->post();
}

void StudentListDialog::fillNewStudent(DataSet& ds) {
    ds.setValue(QStringLiteral("ID"), m_context.newId());
    ds.setValue(QStringLiteral("ID_LOP"), m_selector->classes()->value(QStringLiteral("ID")).toLongLong());
    ds.setValue(QStringLiteral("THANG"), m_context.month());
    ds.setValue(QStringLiteral("THOI_HOC"), kStillAtSchool);
    ds.setValue(QStringLiteral("MIEN_GIAM"), kNoReduction);
}

void StudentListDialog::checkStudentBeforePost(DataSet& ds) {
    const bool inserting = ds.state() == DataSet::State::Insert;
    const QString code = ds.value(QStringLiteral("MSHS")).toString();
    if (!code.trimmed().isEmpty() && (inserting || codeKey(code) != codeKey(m_readRow.code.toString()))) {
        const QString thang = ds.value(QStringLiteral("THANG")).toString();
        if (const std::optional<QString> lop = classWithCode(m_context.connection(), thang, code,
                                                             ds.value(QStringLiteral("ID")).toLongLong()))
            throw AppError(codeTakenMessage(code, *lop, thang));
    }
    if (!inserting)
        checkCorrectionOfReceiptHolder(ds);
    const QVariant reduction = ds.value(QStringLiteral("MIEN_GIAM"));
    const bool sameReduction = reduction.isNull() == m_readRow.reduction.isNull() &&
                               reduction.toDouble() == m_readRow.reduction.toDouble();
    if (inserting || !sameReduction) {
        if (const QString problem = typedReductionProblem(reduction); !problem.isEmpty())
            throw AppError(problem);
    }
}

void StudentListDialog::checkCorrectionOfReceiptHolder(DataSet& ds) {
    Connection& con = m_context.connection();
    const qint64 id = ds.value(QStringLiteral("ID")).toLongLong();
    const QString oldCode = m_readRow.code.toString(), code = ds.value(QStringLiteral("MSHS")).toString();
    // A row without a name is deleted once saved: not one with receipts.
    if (ds.value(QStringLiteral("HO_TEN")).toString().trimmed().isEmpty())
        if (const QStringList receipts = receiptsOfStudentRow(con, id); !receipts.isEmpty())
            throw AppError(deleteRefusedMessage(oldCode, m_readRow.name.toString(), receipts));
    if (oldCode.trimmed().isEmpty() || codeKey(code) == codeKey(oldCode))
        return;
    const QString thang = ds.value(QStringLiteral("THANG")).toString();
    if (code.trimmed().isEmpty()) {
        // Receipts keep the code they were taken under: without a code they would belong to nobody.
        if (const QStringList receipts = receiptsOfCode(con, oldCode); !receipts.isEmpty())
            throw AppError(
                QStringLiteral("Không bỏ trống được mã học sinh %1: đã có %2 phiếu thu mang mã này.")
                    .arg(oldCode)
                    .arg(receipts.size()));
        return;
    }
    const CodeCorrection carried = codeCorrection(con, id, thang, oldCode, code);
    if (carried.taken)
        throw AppError(codeTakenMessage(code, carried.taken->second, carried.taken->first));
    if ((!carried.receipts.isEmpty() || !carried.otherMonths.isEmpty()) &&
        !Messages::confirm(this, codeCorrectionQuestion(oldCode, code, carried)))
        ds.setValue(QStringLiteral("MSHS"), m_readRow.code); // the rest of the row is saved as typed
}

void StudentListDialog::deleteStudent() {
    if (m_students->active() && !m_students->isEmpty() && m_students->state() != DataSet::State::Insert) {
        const QStringList receipts = receiptsOfStudentRow(
            m_context.connection(), m_students->value(QStringLiteral("ID")).toLongLong());
        if (!receipts.isEmpty()) {
            Messages::information(
                this, deleteRefusedMessage(m_students->value(QStringLiteral("MSHS")).toString(),
                                           m_students->value(QStringLiteral("HO_TEN")).toString(), receipts));
            return;
        }
    }
    if (m_navigator->confirmDelete() &&
        !Messages::confirm(this, QStringLiteral("Bạn có chắc chắn xóa không?")))
        return;
    m_students->remove();
}

void StudentListDialog::removeNamelessStudents(DataSet& ds) {
    deleteNameless(m_context.connection(), m_selector->classes()->value(QStringLiteral("ID")).toLongLong(),
                   m_context.month());
    if (ds.active())
        ds.refresh();
}

void StudentListDialog::saveOnLeavingGrid() {
    // The refresh saves a row still being added or changed; its own clean-up then removes it when it has no
    // name.
    removeNamelessStudents(*m_students);
    setGridMode(GridMode::Browse);
}

QStringList StudentListDialog::pasteFields() const {
    // The columns as they show, from the focused one on.
    const QHeaderView* h = m_grid->horizontalHeader();
    const QModelIndex cur = m_grid->currentIndex();
    QStringList fields;
    for (int v = cur.isValid() ? h->visualIndex(cur.column()) : 0; v < m_grid->columnCount(); ++v) {
        const int c = h->logicalIndex(v);
        if (c >= 0 && m_grid->column(c).visible)
            fields << m_grid->column(c).field;
    }
    return fields;
}

void StudentListDialog::pasteStudents(const QList<QStringList>& lines) {
    if (m_gridMode != GridMode::Paste || !m_students->active() || !m_selector->classes()->active() ||
        m_selector->classes()->isEmpty())
        return;
    QHash<QString, int> widths;
    for (const FieldInfo& f : m_students->fields())
        if (f.kind == FieldInfo::Text && f.length > 0)
            widths.insert(f.name.toUpper(), f.length);
    PastedRows pasted = readPastedStudents(lines, pasteFields(), widths);
    checkPastedCodes(pasted, codesOfMonth(m_context.connection(), m_context.month()), m_context.month());
    if (!pasted.ok()) {
        Messages::information(this, pasteRefusedMessage(pasted.problems));
        return;
    }
    if (pasted.rows.isEmpty())
        return;
    // Starting a new row saves the one pending, as every pasted line does with the line before. A new row
    // without a name would only be written for the clean-up to remove it.
    if (m_students->state() == DataSet::State::Insert &&
        m_students->value(QStringLiteral("HO_TEN")).toString().trimmed().isEmpty())
        m_students->cancel();
    if (m_students->isEditing())
        m_students->post();
    if (pasted.rows.size() == 1) {
        // A single line stays pending until it is saved.
        const NewStudent& r = pasted.rows.first();
        m_students->append();
        const std::pair<const char*, QVariant> values[] = {
            {"MSHS", r.mshs}, {"HO_TEN", r.hoTen}, {"NGAY_SINH", r.ngaySinh}, {"MIEN_GIAM", r.mienGiam}};
        for (const auto& [field, value] : values)
            if (!value.isNull())
                m_students->setValue(QString::fromLatin1(field), value);
        return;
    }
    // A school pasted at once takes a moment: say so.
    std::optional<WaitWindow> wait;
    if (pasted.rows.size() >= kLongPaste)
        wait.emplace();
    const QVector<qint64> ids = insertStudents(
        m_context.connection(), m_selector->classes()->value(QStringLiteral("ID")).toLongLong(),
        m_context.month(), pasted.rows);
    m_students->refresh();
    for (int i = ids.size() - 1; i >= 0; --i)
        if (m_students->locate(QStringLiteral("ID"), ids[i]))
            break;
}

void StudentListDialog::commitCellEditor() {
    m_grid->commitEditor();
}

bool StudentListDialog::settleBeforeLeaving() {
    commitCellEditor();
    if (!m_students->isEditing())
        return true;
    const bool nameless = m_students->value(QStringLiteral("HO_TEN")).toString().trimmed().isEmpty();
    // A new row without a name would be removed by the clean-up anyway, and an untouched one holds nothing.
    if ((m_students->state() == DataSet::State::Insert && nameless) || !m_students->isModified()) {
        m_students->cancel();
        return true;
    }
    // The bar asks, even while "Theo khối" or "Toàn trường" has it detached.
    DataSource* bound = m_navigator->dataSource();
    m_navigator->setDataSource(m_studentSource);
    const int answer = m_navigator->promptToSave();
    m_navigator->setDataSource(bound);
    return answer != mrCancel;
}
