#pragma once

#include <QAbstractTableModel>
#include <QVector>

class DataSet;
class DbGrid;

// The grid's rows and columns over its data set: one row per record, one column per DbColumn.
class DbGridModel : public QAbstractTableModel {
public:
    explicit DbGridModel(DbGrid* grid);

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_rows; }
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    DataSet* dataSet() const;
    int fieldOf(int column) const { return m_fields.value(column, -1); }
    int rows() const { return m_rows; }
    bool cellEditable(int column) const;
    void refreshFields();
    void resetAll();
    void rowAppended(int row);
    void rowRemoved(int row);
    void rowChanged(int row);
    void checkCount();
    void indicatorChanged() {
        if (m_rows > 0)
            emit headerDataChanged(Qt::Vertical, 0, m_rows - 1);
    }
    void beginColumns() { beginResetModel(); }
    void endColumns() {
        refreshFields();
        endResetModel();
    }

private:
    DbGrid* m_grid;
    int m_rows = 0;
    QVector<int> m_fields; // data set field of each column, -1 when none
};
