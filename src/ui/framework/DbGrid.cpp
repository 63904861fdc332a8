#include "DbGrid.h"

#include "Messages.h"
#include "core/DataSet.h"
#include "core/DbError.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QClipboard>
#include <QDate>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTimer>
#include <cmath>

namespace {
const QLocale& vi() {
    static const QLocale locale(QLocale::Vietnamese, QLocale::Vietnam);
    return locale;
}

bool isIntegerType(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

bool isEmptyValue(const QVariant& v) {
    return !v.isValid() || v.isNull();
}

QString dateText(const QVariant& v) {
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date().toString(QStringLiteral("dd/MM/yyyy"));
    return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
}
} // namespace

// ---------------------------------------------------------------------------------------------

class DbGridModel : public QAbstractTableModel {
public:
    explicit DbGridModel(DbGrid* grid) : QAbstractTableModel(grid), grid(grid) {}

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : rows; }
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    DataSet* dataSet() const;
    int fieldOf(int column) const { return fields.value(column, -1); }
    bool cellEditable(int column) const;
    void refreshFields();
    void resetAll();
    void rowAppended(int row);
    void rowRemoved(int row);
    void rowChanged(int row);
    void checkCount();
    void indicatorChanged() {
        if (rows > 0)
            emit headerDataChanged(Qt::Vertical, 0, rows - 1);
    }
    void beginColumns() { beginResetModel(); }
    void endColumns() {
        refreshFields();
        endResetModel();
    }

    DbGrid* grid;
    int rows = 0;
    QVector<int> fields;
};

class DbGridDelegate : public QStyledItemDelegate {
public:
    explicit DbGridDelegate(DbGrid* grid) : QStyledItemDelegate(grid), grid(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    // Reads the editor and writes the data set; throws when the text cannot be read.
    void writeValue(QWidget* editor, const QModelIndex& index) const;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    DbGrid* grid;
};

struct DbGrid::Impl {
    QPointer<DataSource> source;
    QPointer<DataSet> ds;
    QList<QMetaObject::Connection> sourceLinks, dsLinks;
    QVector<DbColumn> cols;
    bool editing = true;
    bool alwaysEditor = true;
    bool pasteEnabled = false;
    bool syncing = false;
    int lastColumn = -1;
    int resets = 0; // model rebuilds so far
    // The cell a mouse press went to, and the rebuild count then.
    int pressRow = -1, pressColumn = -1, pressResets = 0;
    QString emptyText = QStringLiteral("<Không có dữ liệu>");
    PasteHandler paste;
    DbGridModel* model = nullptr;
    DbGridDelegate* delegate = nullptr;
};

// --- model ------------------------------------------------------------------------------------

int DbGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(grid->d->cols.size());
}

DataSet* DbGridModel::dataSet() const {
    return grid->d->ds;
}

void DbGridModel::refreshFields() {
    fields.clear();
    DataSet* ds = dataSet();
    for (const DbColumn& c : grid->d->cols)
        fields << (ds && ds->active() ? ds->fieldIndex(c.field) : -1);
}

void DbGridModel::resetAll() {
    ++grid->d->resets;
    beginResetModel();
    refreshFields();
    DataSet* ds = dataSet();
    rows = ds && ds->active() ? ds->recordCount() : 0;
    endResetModel();
}

void DbGridModel::rowAppended(int row) {
    DataSet* ds = dataSet();
    if (!ds || row != rows || ds->recordCount() != rows + 1) {
        resetAll();
        return;
    }
    if (fields.isEmpty() || fields.first() < 0)
        refreshFields();
    beginInsertRows({}, row, row);
    ++rows;
    endInsertRows();
}

void DbGridModel::rowRemoved(int row) {
    DataSet* ds = dataSet();
    if (!ds || row < 0 || row >= rows || ds->recordCount() != rows - 1) {
        resetAll();
        return;
    }
    beginRemoveRows({}, row, row);
    --rows;
    endRemoveRows();
}

void DbGridModel::rowChanged(int row) {
    if (row >= 0 && row < rows && !fields.isEmpty())
        emit dataChanged(index(row, 0), index(row, int(fields.size()) - 1));
    indicatorChanged();
}

void DbGridModel::checkCount() {
    DataSet* ds = dataSet();
    const int n = ds && ds->active() ? ds->recordCount() : 0;
    if (n != rows)
        resetAll();
}

bool DbGridModel::cellEditable(int column) const {
    const auto& d = grid->d;
    DataSet* ds = dataSet();
    return d->editing && column >= 0 && column < d->cols.size() && d->cols[column].editable && ds &&
           ds->canModify() && fieldOf(column) >= 0;
}

QVariant DbGridModel::data(const QModelIndex& index, int role) const {
    DataSet* ds = dataSet();
    if (!index.isValid() || !ds || !ds->active())
        return {};
    const DbColumn& c = grid->d->cols.at(index.column());
    const int f = fieldOf(index.column());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case Qt::ToolTipRole:
        if (f < 0 || c.kind == DbColumn::Check)
            return {};
        return DbGrid::displayText(ds->valueAt(index.row(), f), c.kind);
    case Qt::FontRole:
        if (!c.bold)
            return {};
        {
            QFont font = grid->font();
            font.setBold(true);
            return font;
        }
    case Qt::CheckStateRole:
        if (f < 0 || c.kind != DbColumn::Check)
            return {};
        return ds->valueAt(index.row(), f).toString() == QLatin1String("C") ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole:
        switch (c.kind) {
        case DbColumn::Money:
        case DbColumn::Number:
            return int(Qt::AlignRight | Qt::AlignVCenter);
        case DbColumn::Check:
        case DbColumn::Centered:
            return int(Qt::AlignCenter);
        default:
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        }
    default:
        return {};
    }
}

QVariant DbGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal) {
        if (role == Qt::DisplayRole && section >= 0 && section < grid->d->cols.size())
            return grid->d->cols[section].caption;
        return {};
    }
    if (role == Qt::DisplayRole) {
        DataSet* ds = dataSet();
        if (!ds || section != ds->recNo())
            return QString();
        switch (ds->state()) {
        case DataSet::State::Edit:
            return QStringLiteral("✎");
        case DataSet::State::Insert:
            return QStringLiteral("*");
        default:
            return QStringLiteral("▶");
        }
    }
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    return {};
}

Qt::ItemFlags DbGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (cellEditable(index.column()))
        f |= grid->d->cols[index.column()].kind == DbColumn::Check ? Qt::ItemIsUserCheckable
                                                                   : Qt::ItemIsEditable;
    return f;
}

bool DbGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::CheckStateRole || !cellEditable(index.column()))
        return false;
    DataSet* ds = dataSet();
    const int f = fieldOf(index.column());
    return guarded(grid, [&] {
        if (ds->recNo() != index.row())
            ds->setRecNo(index.row());
        const bool on = value.toInt() == Qt::Checked;
        ds->setValue(f, on ? QStringLiteral("C") : QStringLiteral("K"));
    });
}

// --- delegate ---------------------------------------------------------------------------------

QWidget* DbGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                      const QModelIndex& index) const {
    const DbColumn& c = grid->d->cols.at(index.column());
    if (c.kind == DbColumn::Check)
        return nullptr;
    auto* e = new QLineEdit(parent);
    e->setFrame(false);
    e->setObjectName(QStringLiteral("cellEditor"));
    if (c.bold) {
        QFont font = e->font();
        font.setBold(true);
        e->setFont(font);
    }
    const int f = grid->d->model->fieldOf(index.column());
    DataSet* ds = grid->d->ds;
    if (ds && f >= 0 && ds->fields()[f].kind == FieldInfo::Text && ds->fields()[f].length > 0)
        e->setMaxLength(ds->fields()[f].length);
    e->setAlignment(Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt()));
    return e;
}

void DbGridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    if (auto* e = qobject_cast<QLineEdit*>(editor))
        e->setText(index.data(Qt::EditRole).toString());
}

void DbGridDelegate::writeValue(QWidget* editor, const QModelIndex& index) const {
    auto* e = qobject_cast<QLineEdit*>(editor);
    DataSet* ds = grid->d->ds;
    if (!e || !index.isValid() || !ds || !ds->active() || !grid->d->model->cellEditable(index.column()))
        return;
    const DbColumn& c = grid->d->cols.at(index.column());
    const int f = grid->d->model->fieldOf(index.column());
    const QString text = e->text();
    // Leaving an untouched cell must not put the row into edit state.
    if (text == index.data(Qt::EditRole).toString())
        return;
    const QVariant old = ds->valueAt(index.row(), f);
    const QVariant v = DbGrid::readValue(text, c.kind, &ds->fields()[f]);
    if (isEmptyValue(old) && (isEmptyValue(v) || v.toString().isEmpty()))
        return;
    if (ds->recNo() != index.row())
        ds->setRecNo(index.row());
    ds->setValue(f, v);
}

void DbGridDelegate::setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const {
    guarded(grid, [&] { writeValue(editor, index); });
}

void DbGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                           const QModelIndex& index) const {
    const DbColumn& c = grid->d->cols.at(index.column());
    if (c.kind != DbColumn::Check) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    opt.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    opt.text.clear();
    QStyle* style = grid->style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, grid);
    QStyleOptionButton box;
    box.rect = style->subElementRect(QStyle::SE_CheckBoxIndicator, &box, grid);
    box.rect.moveCenter(option.rect.center());
    box.state = QStyle::State_Enabled;
    if (!(index.flags() & Qt::ItemIsUserCheckable))
        box.state &= ~QStyle::State_Enabled;
    box.state |= index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, grid);
}

bool DbGridDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) {
    const DbColumn& c = grid->d->cols.at(index.column());
    if (c.kind != DbColumn::Check)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    if (!(index.flags() & Qt::ItemIsUserCheckable))
        return false;
    bool toggle = false;
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* me = static_cast<QMouseEvent*>(event);
        toggle = me->button() == Qt::LeftButton && option.rect.contains(me->position().toPoint());
    } else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        toggle = key == Qt::Key_Space || key == Qt::Key_Select;
    } else if (event->type() == QEvent::MouseButtonDblClick) {
        return true;
    }
    if (!toggle)
        return false;
    const bool on = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    return model->setData(index, on ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

bool DbGridDelegate::eventFilter(QObject* object, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            auto* editor = qobject_cast<QWidget*>(object);
            emit commitData(editor);
            emit closeEditor(editor, QAbstractItemDelegate::NoHint);
            grid->goNextCell();
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

// --- grid -------------------------------------------------------------------------------------

DbGrid::DbGrid(QWidget* parent) : QTableView(parent), d(new Impl) {
    d->model = new DbGridModel(this);
    d->delegate = new DbGridDelegate(this);
    setModel(d->model);
    setItemDelegate(d->delegate);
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
        for (int i = 0; i < d->cols.size(); ++i) {
            if (header->isSectionHidden(i))
                continue;
            const QRect r = fm.boundingRect(QRect(0, 0, qMax(10, header->sectionSize(i) - 8), 2000),
                                            Qt::AlignCenter | Qt::TextWordWrap, d->cols[i].caption);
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
    for (const auto& l : d->sourceLinks)
        disconnect(l);
    for (const auto& l : d->dsLinks)
        disconnect(l);
    delete d;
}

void DbGrid::setDataSource(DataSource* source) {
    for (const auto& l : d->sourceLinks)
        disconnect(l);
    d->sourceLinks.clear();
    d->source = source;
    auto bindDataSet = [this] {
        for (const auto& l : d->dsLinks)
            disconnect(l);
        d->dsLinks.clear();
        d->ds = d->source ? d->source->dataSet() : nullptr;
        if (DataSet* ds = d->ds) {
            DbGridModel* m = d->model;
            d->dsLinks << connect(ds, &DataSet::activeChanged, this, [this, m] {
                m->resetAll();
                syncToDataSet();
            }) << connect(ds, &DataSet::layoutReset, this, [this, m] {
                m->resetAll();
                syncToDataSet();
            }) << connect(ds, &DataSet::rowAppended, this, [this, m](int row) {
                m->rowAppended(row);
                // A new row starts at its first cell.
                d->lastColumn = nextFocusable(0, +1);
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
        d->model->resetAll();
        syncToDataSet();
    };
    if (source)
        d->sourceLinks << connect(source, &DataSource::dataSetChanged, this, bindDataSet)
                       << connect(source, &QObject::destroyed, this, [this] { setDataSource(nullptr); });
    bindDataSet();
}

DataSource* DbGrid::dataSource() const {
    return d->source;
}
DataSet* DbGrid::dataSet() const {
    return d->ds;
}

int DbGrid::addColumn(const DbColumn& column) {
    d->model->beginColumns();
    d->cols << column;
    d->model->endColumns();
    const int index = int(d->cols.size()) - 1;
    for (int i = 0; i <= index; ++i) {
        setColumnWidth(i, d->cols[i].width);
        setColumnHidden(i, !d->cols[i].visible);
    }
    emit horizontalHeader()->sectionResized(index, 0, column.width);
    syncToDataSet();
    return index;
}

void DbGrid::clearColumns() {
    d->model->beginColumns();
    d->cols.clear();
    d->model->endColumns();
    d->lastColumn = -1;
}

int DbGrid::columnCount() const {
    return int(d->cols.size());
}
DbColumn& DbGrid::column(int index) {
    return d->cols[index];
}

int DbGrid::columnIndex(const QString& nameOrField) const {
    for (int i = 0; i < d->cols.size(); ++i)
        if (!d->cols[i].name.isEmpty() && d->cols[i].name.compare(nameOrField, Qt::CaseInsensitive) == 0)
            return i;
    for (int i = 0; i < d->cols.size(); ++i)
        if (d->cols[i].field.compare(nameOrField, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void DbGrid::updateColumn(int index) {
    if (index < 0 || index >= d->cols.size())
        return;
    const DbColumn& c = d->cols[index];
    setColumnWidth(index, c.width);
    setColumnHidden(index, !c.visible);
    d->model->refreshFields();
    emit d->model->headerDataChanged(Qt::Horizontal, index, index);
    if (d->model->rows > 0)
        emit d->model->dataChanged(d->model->index(0, index), d->model->index(d->model->rows - 1, index));
    // An open editor on a cell that may no longer be edited or focused goes away.
    const QModelIndex cur = currentIndex();
    if (cur.isValid() && cur.column() == index) {
        if (QWidget* ed = cellEditor(); ed && !d->model->cellEditable(index))
            closeEditor(ed, QAbstractItemDelegate::RevertModelCache);
        if (!c.focusable || !c.visible) {
            const int to =
                nextFocusable(index, +1) >= 0 ? nextFocusable(index, +1) : nextFocusable(index, -1);
            if (to >= 0) {
                d->lastColumn = to;
                syncToDataSet();
            }
        }
    }
    viewport()->update();
}

void DbGrid::setColumnEditable(int index, bool on) {
    if (index < 0 || index >= d->cols.size())
        return;
    d->cols[index].editable = on;
    updateColumn(index);
}

void DbGrid::setColumnFocusable(int index, bool on) {
    if (index < 0 || index >= d->cols.size())
        return;
    d->cols[index].focusable = on;
    updateColumn(index);
}

void DbGrid::setColumnVisible(int index, bool on) {
    if (index < 0 || index >= d->cols.size())
        return;
    d->cols[index].visible = on;
    updateColumn(index);
}

void DbGrid::setColumnCaption(int index, const QString& caption) {
    if (index < 0 || index >= d->cols.size())
        return;
    d->cols[index].caption = caption;
    updateColumn(index);
    emit horizontalHeader()->sectionResized(index, columnWidth(index), columnWidth(index));
}

void DbGrid::setEditing(bool on) {
    d->editing = on;
    if (!on)
        if (QWidget* ed = cellEditor())
            closeEditor(ed, QAbstractItemDelegate::RevertModelCache);
    viewport()->update();
}
bool DbGrid::editing() const {
    return d->editing;
}

void DbGrid::setEmptyText(const QString& text) {
    d->emptyText = text;
    viewport()->update();
}
QString DbGrid::emptyText() const {
    return d->emptyText;
}

void DbGrid::setHeaderAlignment(Qt::Alignment alignment) {
    horizontalHeader()->setDefaultAlignment(Qt::Alignment::fromInt(int(alignment) | int(Qt::TextWordWrap)));
}

void DbGrid::setAlwaysShowEditor(bool on) {
    d->alwaysEditor = on;
}

void DbGrid::setPasteHandler(PasteHandler handler) {
    d->paste = std::move(handler);
    d->pasteEnabled = true;
}
void DbGrid::setPasteEnabled(bool on) {
    d->pasteEnabled = on;
}
bool DbGrid::pasteEnabled() const {
    return d->pasteEnabled;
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
    if (delegate == d->delegate)
        d->delegate->writeValue(ed, currentIndex());
    else if (delegate)
        delegate->setModelData(ed, model(), currentIndex());
}

// --- current row ------------------------------------------------------------------------------

int DbGrid::nextFocusable(int from, int step) const {
    // Columns in the order they show.
    const QHeaderView* h = horizontalHeader();
    const int n = int(d->cols.size());
    if (n == 0)
        return -1;
    int visual = from >= 0 && from < n ? h->visualIndex(from) : (step > 0 ? 0 : n - 1);
    for (; visual >= 0 && visual < n; visual += step) {
        const int logical = h->logicalIndex(visual);
        if (logical >= 0 && d->cols[logical].visible && d->cols[logical].focusable)
            return logical;
    }
    return -1;
}

void DbGrid::syncToDataSet() {
    DataSet* ds = d->ds;
    if (!ds || !ds->active() || ds->recNo() < 0 || ds->recNo() >= d->model->rows) {
        return;
    }
    int col = d->lastColumn;
    if (col < 0 || col >= d->cols.size() || !d->cols[col].visible || !d->cols[col].focusable)
        col = nextFocusable(col < 0 ? 0 : col, +1);
    if (col < 0)
        col = nextFocusable(int(d->cols.size()) - 1, -1);
    if (col < 0)
        return;
    const QModelIndex target = d->model->index(ds->recNo(), col);
    if (currentIndex() == target)
        return;
    const bool was = d->syncing;
    d->syncing = true;
    setCurrentIndex(target);
    d->syncing = was;
}

void DbGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    if (d->syncing || !current.isValid())
        return;
    DataSet* ds = d->ds;
    if (!ds || !ds->active())
        return;
    const int col = current.column();
    if (col >= 0 && col < d->cols.size() && d->cols[col].focusable)
        d->lastColumn = col;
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
    if (col >= 0 && col < d->cols.size() && !d->cols[col].focusable)
        QTimer::singleShot(0, this, [this] { syncToDataSet(); });
}

QModelIndex DbGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) {
    QModelIndex r = QTableView::moveCursor(cursorAction, modifiers);
    if (!r.isValid() || d->cols.isEmpty())
        return r;
    const int col = r.column();
    if (d->cols[col].focusable)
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
        to = cur.isValid() && d->cols[cur.column()].focusable && step == 0 ? cur.column()
                                                                           : nextFocusable(col, +1);
        if (to < 0)
            to = nextFocusable(col, -1);
        if (step != 0 && cur.isValid())
            return cur; // nothing further that way
    }
    return to < 0 ? currentIndex() : d->model->index(r.row(), to);
}

bool DbGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    if (trigger == CurrentChanged) {
        // The editor shows on the focused cell only while the grid has the focus.
        if (!d->alwaysEditor)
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
    if (d->alwaysEditor && currentIndex().isValid() && !cellEditor() &&
        (d->model->flags(currentIndex()) & Qt::ItemIsEditable))
        QTableView::edit(currentIndex(), CurrentChanged, nullptr);
}

void DbGrid::focusOutEvent(QFocusEvent* event) {
    QTableView::focusOutEvent(event);
    viewport()->update();
}

void DbGrid::mousePressEvent(QMouseEvent* event) {
    const QModelIndex at = indexAt(event->position().toPoint());
    d->pressRow = at.isValid() ? at.row() : -1;
    d->pressColumn = at.column();
    d->pressResets = d->resets;
    QTableView::mousePressEvent(event);
    // Leaving a changed row saves it, and a list that reloads after its saves rebuilds the model under the
    // press: the view has forgotten the pressed cell. The grid goes to the cell that was clicked.
    DataSet* ds = d->ds;
    if (d->pressRow < 0 || d->resets == d->pressResets || !ds || !ds->active() ||
        ds->recNo() != d->pressRow || d->pressRow >= d->model->rows || d->pressColumn >= d->cols.size())
        return;
    const DbColumn& c = d->cols[d->pressColumn];
    const QModelIndex cell = d->model->index(d->pressRow, d->pressColumn);
    if (c.visible && c.focusable && currentIndex() != cell)
        setCurrentIndex(cell);
}

void DbGrid::mouseReleaseEvent(QMouseEvent* event) {
    const bool rebuilt = d->pressRow >= 0 && d->resets != d->pressResets;
    const int row = d->pressRow, column = d->pressColumn;
    d->pressRow = d->pressColumn = -1;
    DataSet* ds = d->ds;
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
    if (horizontalHeader()->visualIndex(cur.column()) + 1 < d->cols.size() && next >= 0) {
        setCurrentIndex(d->model->index(cur.row(), next));
        return;
    }
    if (cur.row() + 1 < d->model->rows) {
        const int first = nextFocusable(horizontalHeader()->logicalIndex(0), +1);
        if (first >= 0)
            setCurrentIndex(d->model->index(cur.row() + 1, first));
    }
}

void DbGrid::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Paste)) {
        if (d->pasteEnabled) {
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
        DataSet* ds = d->ds;
        const QModelIndex cur = currentIndex();
        const bool down = event->key() == Qt::Key_Down;
        if (ds && ds->active() && cur.isValid() && !(event->modifiers() & Qt::ControlModifier) &&
            (down ? cur.row() == d->model->rows - 1 : cur.row() == 0)) {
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
    if (d->model->rows == 0 && !d->emptyText.isEmpty()) {
        QPainter p(viewport());
        p.setPen(palette().color(QPalette::Disabled, QPalette::Text));
        const QRect r(0, 4, viewport()->width(), verticalHeader()->defaultSectionSize() * 2);
        p.drawText(r, Qt::AlignHCenter | Qt::AlignTop, d->emptyText);
    }
}

// --- values -----------------------------------------------------------------------------------

QString DbGrid::displayText(const QVariant& value, DbColumn::Kind kind) {
    if (isEmptyValue(value))
        return {};
    if (value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime)
        return dateText(value);
    switch (kind) {
    case DbColumn::Money: {
        const qint64 v = isIntegerType(value) ? value.toLongLong() : qint64(std::llround(value.toDouble()));
        return vi().toString(v);
    }
    case DbColumn::Number: {
        if (isIntegerType(value))
            return QString::number(value.toLongLong());
        bool ok = false;
        const double v = value.toDouble(&ok);
        if (!ok)
            return value.toString();
        if (std::abs(v) < 1e15 && v == std::floor(v))
            return QString::number(qint64(v));
        QString s = vi().toString(v, 'f', 6);
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(vi().decimalPoint()))
            s.chop(vi().decimalPoint().size());
        return s;
    }
    case DbColumn::Date:
        return dateText(value);
    default:
        return value.toString();
    }
}

QVariant DbGrid::readValue(const QString& text, DbColumn::Kind kind, const FieldInfo* field) {
    const QString t = text.trimmed();
    const FieldInfo::Kind fk = field ? field->kind : FieldInfo::Other;
    if (kind == DbColumn::Check) {
        if (t.isEmpty())
            return QVariant();
        if (t.compare(QLatin1String("C"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("C");
        if (t.compare(QLatin1String("K"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("K");
        throw ConversionError(QStringLiteral("\"%1\" không phải là C hoặc K.").arg(t));
    }
    const bool dateLike = kind == DbColumn::Date || fk == FieldInfo::Date || fk == FieldInfo::DateTime;
    if (dateLike) {
        if (t.isEmpty())
            return QVariant();
        static const char* formats[] = {"dd/MM/yyyy", "d/M/yyyy", "dd-MM-yyyy", "d-M-yyyy",
                                        "dd.MM.yyyy", "d.M.yyyy", "yyyy-MM-dd"};
        for (const char* f : formats) {
            const QDate date = QDate::fromString(t, QLatin1String(f));
            if (date.isValid())
                return fk == FieldInfo::DateTime ? QVariant(QDateTime(date, QTime(0, 0))) : QVariant(date);
        }
        throw ConversionError(QStringLiteral("\"%1\" không phải là ngày hợp lệ (ngày/tháng/năm).").arg(t));
    }
    const bool numeric = kind == DbColumn::Money || kind == DbColumn::Number || fk == FieldInfo::Integer ||
                         fk == FieldInfo::Float;
    if (numeric) {
        if (t.isEmpty())
            return QVariant();
        QString s = t;
        s.remove(QLatin1Char(' ')).remove(QChar(0x00A0));
        const bool wantInteger = kind == DbColumn::Money || fk == FieldInfo::Integer;
        bool ok = false;
        if (wantInteger || fk != FieldInfo::Float) {
            qlonglong v = vi().toLongLong(s, &ok);
            if (!ok)
                v = QLocale::c().toLongLong(s, &ok);
            if (ok)
                return qint64(v);
        }
        double v = vi().toDouble(s, &ok);
        if (!ok)
            v = QLocale::c().toDouble(s, &ok);
        if (ok) {
            if (!wantInteger)
                return v;
            if (v == std::floor(v) && std::abs(v) < 9e18)
                return qint64(v);
        }
        throw ConversionError(QStringLiteral("\"%1\" không phải là số.").arg(t));
    }
    return text.trimmed().normalized(QString::NormalizationForm_C);
}

// --- paste ------------------------------------------------------------------------------------

QList<QStringList> DbGrid::splitPastedText(const QString& text) {
    QList<QStringList> lines;
    QStringList line;
    QString cell;
    const QString src = text.normalized(QString::NormalizationForm_C);
    const int n = int(src.size());
    int i = 0;
    bool cellStart = true;
    while (i < n) {
        const QChar c = src[i];
        if (cellStart && c == QLatin1Char('"')) {
            // A cell a spreadsheet quoted (it holds a tab, a line break or a quote).
            int j = i + 1;
            QString quoted;
            bool closed = false;
            while (j < n) {
                if (src[j] == QLatin1Char('"')) {
                    if (j + 1 < n && src[j + 1] == QLatin1Char('"')) {
                        quoted += QLatin1Char('"');
                        j += 2;
                        continue;
                    }
                    closed = true;
                    ++j;
                    break;
                }
                quoted += src[j++];
            }
            const bool atEnd = j >= n || src[j] == QLatin1Char('\t') || src[j] == QLatin1Char('\r') ||
                               src[j] == QLatin1Char('\n');
            if (closed && atEnd) {
                cell = quoted;
                i = j;
                cellStart = false;
                continue;
            }
        }
        cellStart = false;
        if (c == QLatin1Char('\t')) {
            line << cell;
            cell.clear();
            cellStart = true;
            ++i;
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            line << cell;
            cell.clear();
            lines << line;
            line.clear();
            cellStart = true;
            i += (c == QLatin1Char('\r') && i + 1 < n && src[i + 1] == QLatin1Char('\n')) ? 2 : 1;
        } else {
            cell += c;
            ++i;
        }
    }
    if (!cell.isEmpty() || !line.isEmpty())
        lines << (line << cell);
    // Spreadsheets end the copied text with a line break; empty lines at the end carry nothing.
    while (!lines.isEmpty() && lines.last().join(QString()).trimmed().isEmpty())
        lines.removeLast();
    return lines;
}

void DbGrid::pasteText(const QString& text) {
    const QList<QStringList> lines = splitPastedText(text);
    if (lines.isEmpty())
        return;
    if (d->paste) {
        d->paste(lines);
        return;
    }
    DataSet* ds = d->ds;
    if (!ds || !ds->active())
        throw AppError(QStringLiteral("Bảng dữ liệu chưa mở."));
    // Values go to the columns as they show, from the focused one on.
    QVector<int> targets;
    const QHeaderView* h = horizontalHeader();
    const QModelIndex cur = currentIndex();
    const int startVisual = cur.isValid() ? h->visualIndex(cur.column()) : 0;
    for (int v = qMax(0, startVisual); v < d->cols.size(); ++v) {
        const int logical = h->logicalIndex(v);
        if (logical >= 0 && d->cols[logical].visible)
            targets << logical;
    }
    d->model->refreshFields();
    for (int i = 0; i < lines.size(); ++i) {
        ds->append();
        const QStringList& values = lines[i];
        for (int j = 0; j < values.size() && j < targets.size(); ++j) {
            if (values[j].trimmed().isEmpty())
                continue;
            const DbColumn& c = d->cols[targets[j]];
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
