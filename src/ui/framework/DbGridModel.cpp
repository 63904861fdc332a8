#include "DbGridModel.h"

#include "DbGrid_p.h"
#include "Messages.h"
#include "core/DataSet.h"

#include <QFont>

DbGridModel::DbGridModel(DbGrid* grid) : QAbstractTableModel(grid), m_grid(grid) {}

int DbGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_grid->m_d->cols.size());
}

DataSet* DbGridModel::dataSet() const {
    return m_grid->m_d->ds;
}

void DbGridModel::refreshFields() {
    m_fields.clear();
    DataSet* ds = dataSet();
    for (const DbColumn& c : m_grid->m_d->cols)
        m_fields << (ds && ds->active() ? ds->fieldIndex(c.field) : -1);
}

void DbGridModel::resetAll() {
    ++m_grid->m_d->resets;
    beginResetModel();
    refreshFields();
    DataSet* ds = dataSet();
    m_rows = ds && ds->active() ? ds->recordCount() : 0;
    endResetModel();
}

void DbGridModel::rowAppended(int row) {
    DataSet* ds = dataSet();
    if (!ds || row != m_rows || ds->recordCount() != m_rows + 1) {
        resetAll();
        return;
    }
    if (m_fields.isEmpty() || m_fields.first() < 0)
        refreshFields();
    beginInsertRows({}, row, row);
    ++m_rows;
    endInsertRows();
}

void DbGridModel::rowRemoved(int row) {
    DataSet* ds = dataSet();
    if (!ds || row < 0 || row >= m_rows || ds->recordCount() != m_rows - 1) {
        resetAll();
        return;
    }
    beginRemoveRows({}, row, row);
    --m_rows;
    endRemoveRows();
}

void DbGridModel::rowChanged(int row) {
    if (row >= 0 && row < m_rows && !m_fields.isEmpty())
        emit dataChanged(index(row, 0), index(row, int(m_fields.size()) - 1));
    indicatorChanged();
}

void DbGridModel::checkCount() {
    DataSet* ds = dataSet();
    const int n = ds && ds->active() ? ds->recordCount() : 0;
    if (n != m_rows)
        resetAll();
}

bool DbGridModel::cellEditable(int column) const {
    const auto& d = m_grid->m_d;
    DataSet* ds = dataSet();
    return d->editing && column >= 0 && column < d->cols.size() && d->cols[column].editable && ds &&
           ds->canModify() && fieldOf(column) >= 0;
}

QVariant DbGridModel::data(const QModelIndex& index, int role) const {
    DataSet* ds = dataSet();
    if (!index.isValid() || !ds || !ds->active())
        return {};
    const DbColumn& c = m_grid->m_d->cols.at(index.column());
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
            QFont font = m_grid->font();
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
        if (role == Qt::DisplayRole && section >= 0 && section < m_grid->m_d->cols.size())
            return m_grid->m_d->cols[section].caption;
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
        f |= m_grid->m_d->cols[index.column()].kind == DbColumn::Check ? Qt::ItemIsUserCheckable
                                                                       : Qt::ItemIsEditable;
    return f;
}

bool DbGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::CheckStateRole || !cellEditable(index.column()))
        return false;
    DataSet* ds = dataSet();
    const int f = fieldOf(index.column());
    return guarded(m_grid, [&] {
        if (ds->recNo() != index.row())
            ds->setRecNo(index.row());
        const bool on = value.toInt() == Qt::Checked;
        ds->setValue(f, on ? QStringLiteral("C") : QStringLiteral("K"));
    });
}
