/*
 * Gathers pasted class rows in a scratch table shown in a read-only grid, then turns them into
 * classes of the current school year. Showing the dialog reopens the scratch data set and appends
 * an empty row for the first pasted line. A paste is read whole, and its grade numbers are checked
 * against the database before any row is written; a single unknown number refuses the entire
 * paste. After each post, unnumbered scratch rows are deleted and the list reloaded. Ctrl+Delete
 * on the grid removes the current row. Accepting posts the pending row, generates the classes and
 * closes.
 */
#include "ClassBatchDialog.h"

#include "core/AppContext.h"
#include "core/DataSet.h"
#include "core/SqlText.h"
#include "core/catalogues/CatalogueSql.h"
#include "core/catalogues/ClassGeneration.h"
#include "ui/framework/DbGrid.h"
#include "ui/framework/Messages.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace catalogues;

ClassBatchDialog::ClassBatchDialog(AppContext& context, QWidget* parent)
    : BaseDialog(parent), m_context(context) {
    setObjectName(QStringLiteral("TNhapNhieuLopF"));
    setWindowTitle(QStringLiteral("Nhập nhiều lớp"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // Only the accept button remains; the window's close button closes without generating.
    cancelButton()->hide();

    m_scratch = new DataSet(&m_context.connection(), this);
    m_scratch->setObjectName(QStringLiteral("qNHAP_NHIEU_LOP"));
    m_scratch->setSQL(sqlText(kScratchClassList));
    m_scratch->setInsertSQL(sqlText(kScratchClassInsert));
    m_scratch->setDeleteSQL(sqlText(kScratchClassDelete));
    m_scratch->setKeyFields({});
    // Runs after every post, including the posts made by append while pasting.
    m_scratch->setHook(DataSet::Hook::AfterPost, [this](DataSet& d) { removeUnnumberedAndReload(d); });
    m_scratchSource = new DataSource(m_scratch, this);
    m_scratchSource->setObjectName(QStringLiteral("ds"));

    m_grid = new DbGrid(clientArea());
    m_grid->setObjectName(QStringLiteral("dbGrid1"));
    m_grid->setDataSource(m_scratchSource);
    m_grid->setEditing(false);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->addColumn({QStringLiteral("dbGrid1STT"), QStringLiteral("STT"), QStringLiteral("STT Khối lớp"),
                       88, DbColumn::Number, false});
    m_grid->addColumn({QStringLiteral("dbGrid1PHONG_HOC"), QStringLiteral("PHONG_HOC"),
                       QStringLiteral("Phòng học"), 152, DbColumn::Text, false});
    m_grid->addColumn({QStringLiteral("dbGrid1LOP"), QStringLiteral("LOP"), QStringLiteral("Lớp"), 465,
                       DbColumn::Text, false});
    m_grid->setPasteHandler(
        [this](const QList<QStringList>& lines) { guarded(this, [&] { pasteLines(lines); }); });
    // The filter catches Ctrl+Delete before the grid sees it; see eventFilter.
    m_grid->installEventFilter(this);
    // The grid takes no typing: without this line nobody would guess that rows are pasted.
    auto* hint =
        new QLabel(QStringLiteral("Chép các dòng (STT khối lớp, Phòng học, Lớp) từ bảng tính rồi dán "
                                  "vào bảng dưới đây bằng Ctrl+V; Ctrl+Delete xóa dòng đang chọn."),
                   clientArea());
    hint->setObjectName(QStringLiteral("lblHint"));
    hint->setWordWrap(true);
    hint->setContentsMargins(8, 6, 8, 6);
    auto* layout = new QVBoxLayout(clientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(hint);
    layout->addWidget(m_grid);
    resize(760, 420);

    connectGuarded(acceptButton(), &QPushButton::clicked, this, [this] { generateClassesAndClose(); });
    finishCreation();
}

void ClassBatchDialog::onShow() {
    BaseDialog::onShow();
    m_grid->setFocus();
    // Close then open reloads what the scratch table holds now. append leaves an empty row in
    // Insert state, which pasteLines fills with the first line.
    guarded(this, [this] {
        m_scratch->close();
        m_scratch->open();
        m_scratch->append();
    });
}

void ClassBatchDialog::removeUnnumberedAndReload(DataSet& scratch) {
    removeUnnumberedScratchClasses(m_context.connection());
    scratch.refresh();
}

void ClassBatchDialog::pasteLines(const QList<QStringList>& lines) {
    // Pasting is ignored while the scratch data set is not open.
    if (!m_scratch->active())
        return;
    // Values start at the grid's current column, or at GradeNumberColumn when no cell is current.
    int first = m_grid->currentIndex().isValid() ? m_grid->currentIndex().column() : GradeNumberColumn;
    const int classNameField = m_scratch->fieldIndex(QStringLiteral("LOP"));
    // The declared length of LOP goes to readPastedClasses, or 0 when the data set has no such
    // field.
    const int maxText = classNameField >= 0 ? m_scratch->fields()[classNameField].length : 0;
    // Every line is read and checked before any is saved: a refused paste leaves no half of itself behind.
    const QList<PastedClass> rows = readPastedClasses(lines, first, maxText);
    // Only lines that carry a grade number are checked against the database.
    QList<int> numbers;
    for (const PastedClass& r : rows)
        if (!r.gradeNumber.isNull())
            numbers << r.gradeNumber.toInt();
    const QList<int> missing = missingGradeNumbers(m_context.connection(), numbers);
    if (!missing.isEmpty()) {
        QStringList where;
        for (const PastedClass& r : rows)
            if (!r.gradeNumber.isNull() && missing.contains(r.gradeNumber.toInt()))
                where << QStringLiteral("dòng %1 (số %2)").arg(r.line).arg(r.gradeNumber.toInt());
        Messages::information(this,
                              QStringLiteral("Không có khối lớp nào mang số thứ tự này: %1. Chưa dán dòng "
                                             "nào; hãy khai báo khối lớp trước.")
                                  .arg(where.join(QStringLiteral(", "))));
        return;
    }
    for (int i = 0; i < rows.size(); ++i) {
        // The first line fills the empty row waiting for it; starting each further line saves the one before.
        if (!(i == 0 && m_scratch->state() == DataSet::State::Insert && !m_scratch->isModified()))
            m_scratch->append();
        const PastedClass& r = rows[i];
        m_scratch->setValue(QStringLiteral("STT"), r.gradeNumber);
        m_scratch->setValue(QStringLiteral("PHONG_HOC"), r.classroom);
        m_scratch->setValue(QStringLiteral("LOP"), r.className);
    }
    // With two or more rows the last one is posted here. A single pasted row is left in the data
    // set unposted.
    if (rows.size() >= 2)
        m_scratch->post();
}

void ClassBatchDialog::deleteCurrentRow() {
    // Nothing to delete when the data set is closed or empty, so no question is asked.
    if (!m_scratch->active() || m_scratch->isEmpty())
        return;
    if (!Messages::confirm(this, QStringLiteral("Bạn có chắc chắn xóa không?")))
        return;
    m_scratch->remove();
}

void ClassBatchDialog::generateClassesAndClose() {
    // The pending row is saved before generateClasses reads the scratch table; generating first
    // would leave that row out.
    m_scratch->edit();
    m_scratch->post();
    generateClasses(m_context.connection(), m_context.schoolYear());
    close();
}

bool ClassBatchDialog::eventFilter(QObject* watched, QEvent* event) {
    // Only Ctrl+Delete on the grid is handled here, and returning true keeps the grid from also
    // acting on the key.
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Delete && (key->modifiers() & Qt::ControlModifier)) {
            guarded(this, [this] { deleteCurrentRow(); });
            return true;
        }
    }
    return BaseDialog::eventFilter(watched, event);
}
