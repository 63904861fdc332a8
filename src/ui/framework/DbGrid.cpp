#include "DbGrid.h"

#include "DbGrid_p.h"
#include "Messages.h"
#include "core/DataSet.h"
#include "core/DbError.h"
#include "core/PastedText.h"
#include "core/ValueText.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QTimer>

namespace {
valuetext::Kind valueKind(DbColumn::Kind kind) {
    switch (kind) {
    case DbColumn::Number:
        return valuetext::Kind::Number;
    case DbColumn::Money:
        return valuetext::Kind::Money;
    case DbColumn::Date:
        return valuetext::Kind::Date;
    case DbColumn::Check:
        return valuetext::Kind::Check;
    case DbColumn::Text:
    case DbColumn::Centered:
        break;
    }
    return valuetext::Kind::Text;
}
} // namespace

DbGrid::DbGrid(QWidget* parent) : QTableView(parent), m_d(std::make_unique<Impl>()) {
    m_d->model = new DbGridModel(this);
    m_d->delegate = new DbGridDelegate(this);
    setModel(m_d->model);
    setItemDelegate(m_d->delegate);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::AnyKeyPressed |
                    QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                    QAbstractItemView::EditKeyPressed);
    setTextElideMode(Qt::ElideRight);
    setWordWrap(false);
    setCornerButtonEnabled(false);

    QHeaderView* h = horizontalHeader();
    QFont bold = h->font();
    bold.setBold(true);
    h->setFont(bold);
    h->setDefaultAlignment(Qt::Alignment::fromInt(int(Qt::AlignCenter) | int(Qt::TextWordWrap)));
    h->setHighlightSections(false);
    h->setSectionsClickable(false);
    h->setStretchLastSection(false);
    connect(h, &QHeaderView::sectionResized, this, [this](int, int, int) {
        // Headers grow to show a wrapped caption whole.
        QHeaderView* header = horizontalHeader();
        const QFontMetrics fm(header->font());
        int height = fm.height() + 8;
        for (int i = 0; i < m_d->cols.size(); ++i) {
            if (header->isSectionHidden(i))
                continue;
            const QRect r = fm.boundingRect(QRect(0, 0, qMax(10, header->sectionSize(i) - 8), 2000),
                                            Qt::AlignCenter | Qt::TextWordWrap, m_d->cols[i].caption);
            height = qMax(height, r.height() + 8);
        }
        header->setMinimumHeight(height);
    });

    QHeaderView* v = verticalHeader();
    v->setSectionResizeMode(QHeaderView::Fixed);
    v->setDefaultSectionSize(fontMetrics().height() + 8);
    v->setFixedWidth(18);
    v->setDefaultAlignment(Qt::AlignCenter);
    v->setHighlightSections(false);
    v->setSectionsClickable(false);

    QPalette pal = palette();
    pal.setColor(QPalette::Inactive, QPalette::Highlight, QColor(166, 202, 240));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText, QColor(0, 0, 0));
    setPalette(pal);
}

DbGrid::~DbGrid() {
    for (const auto& l : m_d->sourceLinks)
        disconnect(l);
    for (const auto& l : m_d->dsLinks)
        disconnect(l);
}

void DbGrid::setDataSource(DataSource* source) {
    for (const auto& l : m_d->sourceLinks)
        disconnect(l);
    m_d->sourceLinks.clear();
    m_d->source = source;
    auto bindDataSet = [this] {
        for (const auto& l : m_d->dsLinks)
            disconnect(l);
        m_d->dsLinks.clear();
        m_d->ds = m_d->source ? m_d->source->dataSet() : nullptr;
        for (const DbColumn& c : m_d->cols)
            captionField(c);
        if (DataSet* ds = m_d->ds) {
            DbGridModel* m = m_d->model;
            m_d->dsLinks << connect(ds, &DataSet::activeChanged, this, [this, m] {
                m->resetAll();
                syncToDataSet();
            }) << connect(ds, &DataSet::layoutReset, this, [this, m] {
                m->resetAll();
                syncToDataSet();
            }) << connect(ds, &DataSet::rowAppended, this, [this, m](int row) {
                m->rowAppended(row);
                // A new row starts at its first cell.
                m_d->lastColumn = nextFocusable(0, +1);
            }) << connect(ds, &DataSet::rowRemoved, this, [m](int row) {
                m->rowRemoved(row);
            }) << connect(ds, &DataSet::rowChanged, this, [m](int row) {
                m->rowChanged(row);
            }) << connect(ds, &DataSet::currentChanged, this, [this, m](int) {
                m->checkCount();
                m->indicatorChanged();
                syncToDataSet();
            }) << connect(ds, &DataSet::stateChanged, this, [this, m] {
                m->indicatorChanged();
                viewport()->update();
            }) << connect(ds, &DataSet::dataChange, this, [this, m](int field) {
                if (field < 0)
                    m->checkCount();
                viewport()->update();
            });
        }
        m_d->model->resetAll();
        syncToDataSet();
    };
    if (source)
        m_d->sourceLinks << connect(source, &DataSource::dataSetChanged, this, bindDataSet)
                         << connect(source, &QObject::destroyed, this, [this] { setDataSource(nullptr); });
    bindDataSet();
}

DataSource* DbGrid::dataSource() const {
    return m_d->source;
}
DataSet* DbGrid::dataSet() const {
    return m_d->ds;
}

void DbGrid::captionField(const DbColumn& column) {
    // A value the database cannot hold is refused naming the column as the header shows it.
    if (m_d->ds && !column.field.isEmpty() && !column.caption.isEmpty())
        m_d->ds->setFieldCaption(column.field, column.caption.simplified());
}

int DbGrid::addColumn(const DbColumn& column) {
    captionField(column);
    m_d->model->beginColumns();
    m_d->cols << column;
    m_d->model->endColumns();
    const int index = int(m_d->cols.size()) - 1;
    for (int i = 0; i <= index; ++i) {
        setColumnWidth(i, m_d->cols[i].width);
        setColumnHidden(i, !m_d->cols[i].visible);
    }
    emit horizontalHeader()->sectionResized(index, 0, column.width);
    syncToDataSet();
    return index;
}

void DbGrid::clearColumns() {
    m_d->model->beginColumns();
    m_d->cols.clear();
    m_d->model->endColumns();
    m_d->lastColumn = -1;
}

int DbGrid::columnCount() const {
    return int(m_d->cols.size());
}
DbColumn& DbGrid::column(int index) {
    return m_d->cols[index];
}

int DbGrid::columnIndex(const QString& nameOrField) const {
    for (int i = 0; i < m_d->cols.size(); ++i)
        if (!m_d->cols[i].name.isEmpty() && m_d->cols[i].name.compare(nameOrField, Qt::CaseInsensitive) == 0)
            return i;
    for (int i = 0; i < m_d->cols.size(); ++i)
        if (m_d->cols[i].field.compare(nameOrField, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void DbGrid::updateColumn(int index) {
    if (index < 0 || index >= m_d->cols.size())
        return;
    const DbColumn& c = m_d->cols[index];
    setColumnWidth(index, c.width);
    setColumnHidden(index, !c.visible);
    m_d->model->refreshFields();
    emit m_d->model->headerDataChanged(Qt::Horizontal, index, index);
    if (m_d->model->rows() > 0)
        emit m_d->model->dataChanged(m_d->model->index(0, index),
                                     m_d->model->index(m_d->model->rows() - 1, index));
    // An open editor on a cell that may no longer be edited or focused goes away.
    const QModelIndex cur = currentIndex();
    if (cur.isValid() && cur.column() == index) {
        if (QWidget* ed = cellEditor(); ed && !m_d->model->cellEditable(index))
            closeEditor(ed, QAbstractItemDelegate::RevertModelCache);
        if (!c.focusable || !c.visible) {
            const int to =
                nextFocusable(index, +1) >= 0 ? nextFocusable(index, +1) : nextFocusable(index, -1);
            if (to >= 0) {
                m_d->lastColumn = to;
                syncToDataSet();
            }
        }
    }
    viewport()->update();
}

void DbGrid::setColumnEditable(int index, bool on) {
    if (index < 0 || index >= m_d->cols.size())
        return;
    m_d->cols[index].editable = on;
    updateColumn(index);
}

void DbGrid::setColumnFocusable(int index, bool on) {
    if (index < 0 || index >= m_d->cols.size())
        return;
    m_d->cols[index].focusable = on;
    updateColumn(index);
}

void DbGrid::setColumnVisible(int index, bool on) {
    if (index < 0 || index >= m_d->cols.size())
        return;
    m_d->cols[index].visible = on;
    updateColumn(index);
}

void DbGrid::setColumnCaption(int index, const QString& caption) {
    if (index < 0 || index >= m_d->cols.size())
        return;
    m_d->cols[index].caption = caption;
    captionField(m_d->cols[index]);
    updateColumn(index);
    emit horizontalHeader()->sectionResized(index, columnWidth(index), columnWidth(index));
}

void DbGrid::setEditing(bool on) {
    m_d->editing = on;
    if (!on)
        if (QWidget* ed = cellEditor())
            closeEditor(ed, QAbstractItemDelegate::RevertModelCache);
    viewport()->update();
}
bool DbGrid::editing() const {
    return m_d->editing;
}

void DbGrid::setEmptyText(const QString& text) {
    m_d->emptyText = text;
    viewport()->update();
}
QString DbGrid::emptyText() const {
    return m_d->emptyText;
}

void DbGrid::setHeaderAlignment(Qt::Alignment alignment) {
    horizontalHeader()->setDefaultAlignment(Qt::Alignment::fromInt(int(alignment) | int(Qt::TextWordWrap)));
}

void DbGrid::setAlwaysShowEditor(bool on) {
    m_d->alwaysEditor = on;
}

void DbGrid::setPasteHandler(PasteHandler handler) {
    m_d->paste = std::move(handler);
    m_d->pasteEnabled = true;
}
void DbGrid::setPasteEnabled(bool on) {
    m_d->pasteEnabled = on;
}
bool DbGrid::pasteEnabled() const {
    return m_d->pasteEnabled;
}

QWidget* DbGrid::cellEditor() const {
    const QModelIndex cur = currentIndex();
    return cur.isValid() ? indexWidget(cur) : nullptr;
}

void DbGrid::commitEditor() {
    QWidget* ed = cellEditor();
    if (!ed)
        return;
    // A column may have a delegate of the window's own; that one writes its editor itself.
    QAbstractItemDelegate* delegate = itemDelegateForIndex(currentIndex());
    if (delegate == m_d->delegate)
        m_d->delegate->writeValue(ed, currentIndex());
    else if (delegate)
        delegate->setModelData(ed, model(), currentIndex());
}

void DbGrid::dropEditor() {
    if (QWidget* ed = cellEditor())
        closeEditor(ed, QAbstractItemDelegate::RevertModelCache);
}

// --- current row ------------------------------------------------------------------------------

int DbGrid::nextFocusable(int from, int step) const {
    // Columns in the order they show.
    const QHeaderView* h = horizontalHeader();
    const int n = int(m_d->cols.size());
    if (n == 0)
        return -1;
    int visual = from >= 0 && from < n ? h->visualIndex(from) : (step > 0 ? 0 : n - 1);
    for (; visual >= 0 && visual < n; visual += step) {
        const int logical = h->logicalIndex(visual);
        if (logical >= 0 && m_d->cols[logical].visible && m_d->cols[logical].focusable)
            return logical;
    }
    return -1;
}

void DbGrid::syncToDataSet() {
    DataSet* ds = m_d->ds;
    if (!ds || !ds->active() || ds->recNo() < 0 || ds->recNo() >= m_d->model->rows()) {
        return;
    }
    int col = m_d->lastColumn;
    if (col < 0 || col >= m_d->cols.size() || !m_d->cols[col].visible || !m_d->cols[col].focusable)
        col = nextFocusable(col < 0 ? 0 : col, +1);
    if (col < 0)
        col = nextFocusable(int(m_d->cols.size()) - 1, -1);
    if (col < 0)
        return;
    const QModelIndex target = m_d->model->index(ds->recNo(), col);
    if (currentIndex() == target)
        return;
    const QScopedValueRollback syncing(m_d->syncing, true);
    setCurrentIndex(target);
}

void DbGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    if (m_d->syncing || !current.isValid())
        return;
    DataSet* ds = m_d->ds;
    if (!ds || !ds->active())
        return;
    const int col = current.column();
    if (col >= 0 && col < m_d->cols.size() && m_d->cols[col].focusable)
        m_d->lastColumn = col;
    if (current.row() != ds->recNo()) {
        const int old = ds->recNo();
        const bool moved = guarded(this, [&] { ds->setRecNo(current.row()); });
        if (!moved) {
            // The row could not be left (its save failed): the grid goes back to it.
            QTimer::singleShot(0, this, [this] { syncToDataSet(); });
            return;
        }
        emit rowLeft(old);
    }
    if (col >= 0 && col < m_d->cols.size() && !m_d->cols[col].focusable)
        QTimer::singleShot(0, this, [this] { syncToDataSet(); });
}

QModelIndex DbGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) {
    QModelIndex r = QTableView::moveCursor(cursorAction, modifiers);
    if (!r.isValid() || m_d->cols.isEmpty())
        return r;
    const int col = r.column();
    if (m_d->cols[col].focusable)
        return r;
    int step = 0;
    switch (cursorAction) {
    case MoveLeft:
    case MovePrevious:
        step = -1;
        break;
    case MoveRight:
    case MoveNext:
        step = +1;
        break;
    default:
        break;
    }
    int to = -1;
    if (step != 0)
        to = nextFocusable(col, step);
    if (to < 0) {
        const QModelIndex cur = currentIndex();
        to = cur.isValid() && m_d->cols[cur.column()].focusable && step == 0 ? cur.column()
                                                                             : nextFocusable(col, +1);
        if (to < 0)
            to = nextFocusable(col, -1);
        if (step != 0 && cur.isValid())
            return cur; // nothing further that way
    }
    return to < 0 ? currentIndex() : m_d->model->index(r.row(), to);
}

bool DbGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    if (trigger == CurrentChanged) {
        // The editor shows on the focused cell only while the grid has the focus.
        if (!m_d->alwaysEditor)
            return false;
        const QWidget* f = QApplication::focusWidget();
        if (f != this && f != viewport() && !(f && isAncestorOf(f)))
            return false;
    }
    return QTableView::edit(index, trigger, event);
}

void DbGrid::focusInEvent(QFocusEvent* event) {
    QTableView::focusInEvent(event);
    viewport()->update();
    if (m_d->alwaysEditor && currentIndex().isValid() && !cellEditor() &&
        (m_d->model->flags(currentIndex()) & Qt::ItemIsEditable))
        QTableView::edit(currentIndex(), CurrentChanged, nullptr);
}

void DbGrid::focusOutEvent(QFocusEvent* event) {
    QTableView::focusOutEvent(event);
    viewport()->update();
}

void DbGrid::mousePressEvent(QMouseEvent* event) {
    const QModelIndex at = indexAt(event->position().toPoint());
    m_d->pressRow = at.isValid() ? at.row() : -1;
    m_d->pressColumn = at.column();
    m_d->pressResets = m_d->resets;
    // A window may open a column only on the row it is on: the click that goes to the row opens the cell.
    const bool wasFocusable =
        at.isValid() && at.column() < m_d->cols.size() && m_d->cols[at.column()].focusable;
    QTableView::mousePressEvent(event);
    // Leaving a changed row saves it, and a list that reloads after its saves rebuilds the model under the
    // press: the view has forgotten the pressed cell. The grid goes to the cell that was clicked.
    DataSet* ds = m_d->ds;
    if (m_d->pressRow < 0 || (m_d->resets == m_d->pressResets && wasFocusable) || !ds || !ds->active() ||
        ds->recNo() != m_d->pressRow || m_d->pressRow >= m_d->model->rows() ||
        m_d->pressColumn >= m_d->cols.size())
        return;
    const DbColumn& c = m_d->cols[m_d->pressColumn];
    const QModelIndex cell = m_d->model->index(m_d->pressRow, m_d->pressColumn);
    if (c.visible && c.focusable && currentIndex() != cell)
        setCurrentIndex(cell);
}

void DbGrid::mouseReleaseEvent(QMouseEvent* event) {
    const bool rebuilt = m_d->pressRow >= 0 && m_d->resets != m_d->pressResets;
    const int row = m_d->pressRow, column = m_d->pressColumn;
    m_d->pressRow = m_d->pressColumn = -1;
    DataSet* ds = m_d->ds;
    if (rebuilt && event->button() == Qt::LeftButton && state() != EditingState && ds && ds->active() &&
        ds->recNo() == row) {
        // The click the view dropped with the rebuild still reaches the cell (a check box toggles).
        const QModelIndex at = indexAt(event->position().toPoint());
        if (at.isValid() && at.row() == row && at.column() == column && (at.flags() & Qt::ItemIsEnabled))
            edit(at, NoEditTriggers, event);
    }
    QTableView::mouseReleaseEvent(event);
}

void DbGrid::initViewItemOption(QStyleOptionViewItem* option) const {
    QTableView::initViewItemOption(option);
    const QWidget* f = QApplication::focusWidget();
    if (!(f == this || (f && isAncestorOf(f))))
        option->state &= ~QStyle::State_Active;
}

void DbGrid::goNextCell() {
    const QModelIndex cur = currentIndex();
    if (!cur.isValid())
        return;
    const int next = nextFocusable(
        horizontalHeader()->logicalIndex(horizontalHeader()->visualIndex(cur.column()) + 1), +1);
    if (horizontalHeader()->visualIndex(cur.column()) + 1 < m_d->cols.size() && next >= 0) {
        setCurrentIndex(m_d->model->index(cur.row(), next));
        return;
    }
    if (cur.row() + 1 < m_d->model->rows()) {
        const int first = nextFocusable(horizontalHeader()->logicalIndex(0), +1);
        if (first >= 0)
            setCurrentIndex(m_d->model->index(cur.row() + 1, first));
    }
}

void DbGrid::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Paste)) {
        if (m_d->pasteEnabled) {
            const QString text = QApplication::clipboard()->text();
            guarded(this, [&] { pasteText(text); });
        }
        event->accept();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        goNextCell();
        event->accept();
        return;
    case Qt::Key_Down:
    case Qt::Key_Up: {
        // At the edge the data set still hears of it, so that it reports its end or beginning.
        DataSet* ds = m_d->ds;
        const QModelIndex cur = currentIndex();
        const bool down = event->key() == Qt::Key_Down;
        if (ds && ds->active() && cur.isValid() && !(event->modifiers() & Qt::ControlModifier) &&
            (down ? cur.row() == m_d->model->rows() - 1 : cur.row() == 0)) {
            guarded(this, [&] { down ? ds->next() : ds->prior(); });
            event->accept();
            return;
        }
        break;
    }
    case Qt::Key_Insert:
    case Qt::Key_Delete:
        if (!cellEditor()) {
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    QTableView::keyPressEvent(event);
}

void DbGrid::paintEvent(QPaintEvent* event) {
    QTableView::paintEvent(event);
    if (m_d->model->rows() == 0 && !m_d->emptyText.isEmpty()) {
        QPainter p(viewport());
        p.setPen(palette().color(QPalette::Disabled, QPalette::Text));
        const QRect r(0, 4, viewport()->width(), verticalHeader()->defaultSectionSize() * 2);
        p.drawText(r, Qt::AlignHCenter | Qt::AlignTop, m_d->emptyText);
    }
}

// --- values -----------------------------------------------------------------------------------

QString DbGrid::displayText(const QVariant& value, DbColumn::Kind kind) {
    return valuetext::displayText(value, valueKind(kind));
}

QVariant DbGrid::readValue(const QString& text, DbColumn::Kind kind, const FieldInfo* field) {
    return valuetext::readValue(text, valueKind(kind), field);
}

// --- paste ------------------------------------------------------------------------------------

void DbGrid::pasteText(const QString& text) {
    const QList<QStringList> lines = splitPastedText(text);
    if (lines.isEmpty())
        return;
    if (m_d->paste) {
        m_d->paste(lines);
        return;
    }
    DataSet* ds = m_d->ds;
    if (!ds || !ds->active())
        throw AppError(QStringLiteral("Bảng dữ liệu chưa mở."));
    // Values go to the columns as they show, from the focused one on.
    QVector<int> targets;
    const QHeaderView* h = horizontalHeader();
    const QModelIndex cur = currentIndex();
    const int startVisual = cur.isValid() ? h->visualIndex(cur.column()) : 0;
    for (int v = qMax(0, startVisual); v < m_d->cols.size(); ++v) {
        const int logical = h->logicalIndex(v);
        if (logical >= 0 && m_d->cols[logical].visible)
            targets << logical;
    }
    m_d->model->refreshFields();
    for (int i = 0; i < lines.size(); ++i) {
        ds->append();
        const QStringList& values = lines[i];
        for (int j = 0; j < values.size() && j < targets.size(); ++j) {
            if (values[j].trimmed().isEmpty())
                continue;
            const DbColumn& c = m_d->cols[targets[j]];
            const int f = ds->fieldIndex(c.field);
            if (f < 0)
                continue;
            QVariant v;
            try {
                v = readValue(values[j], c.kind, &ds->fields()[f]);
            } catch (const ConversionError& e) {
                throw ConversionError(
                    QStringLiteral("Dòng %1, cột \"%2\": %3").arg(i + 1).arg(c.caption, e.message()));
            }
            ds->setValue(f, v);
        }
    }
    // One pasted line stays pending, so that it can still be completed before it is saved.
    if (lines.size() >= 2)
        ds->post();
}
