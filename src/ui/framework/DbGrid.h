#pragma once

#include <QTableView>
#include <functional>

class DataSet;
class DataSource;

// One column of a data grid.
struct DbColumn {
    enum Kind { Text, Number, Money, Date, Check, Centered };
    QString name;    // component name, e.g. "cxColumnSO_BUOI"
    QString field;   // data set field
    QString caption; // header text
    int width = 80;
    Kind kind = Text;
    bool editable = true;  // the cell can be edited
    bool focusable = true; // the cell can take the focus
    bool visible = true;
};

// A grid bound to a data source; its current row follows the data set's current row (grid mode).
// Amounts show as ",0;-,0" (thousands separators, no decimals), dates as dd/MM/yyyy, check columns map
// "C"/"K". Headers are bold, centred and wrap; an empty data set shows "<Không có dữ liệu>".
// The grid never inserts or deletes rows by itself; an editor is shown at once on the focused cell.
class DbGrid : public QTableView {
    Q_OBJECT
public:
    explicit DbGrid(QWidget* parent = nullptr);
    ~DbGrid() override;

    void setDataSource(DataSource* source);
    DataSource* dataSource() const;
    DataSet* dataSet() const;

    int addColumn(const DbColumn& column); // returns the column's index
    void clearColumns();
    int columnCount() const;
    DbColumn& column(int index);
    int columnIndex(const QString& nameOrField) const; // by component name, then by field; -1
    // Switches that may change while the grid shows.
    void setColumnEditable(int index, bool on);
    void setColumnFocusable(int index, bool on);
    // Grid-wide editing switch (catalogue lists are read-only).
    void setEditing(bool on);
    bool editing() const;
    void setEmptyText(const QString& text);
    QString emptyText() const;

    // Pasting tab-separated text (Ctrl+V): lines split on CR/LF (a trailing empty line ignored), values on
    // tabs, text normalised to NFC. Without a handler each line is appended as a new row, its values going
    // to the editable visible columns from the focused one on.
    using PasteHandler = std::function<void(const QList<QStringList>& lines)>;
    void setPasteHandler(PasteHandler handler);
    void pasteText(const QString& text);
    static QList<QStringList> splitPastedText(const QString& text);

    // The cell editor for the current cell, when one is open (tests type into it).
    QWidget* cellEditor() const;

signals:
    // Emitted after the user left a row (the current row of the data set changed through the grid).
    void rowLeft(int oldRow);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    struct Impl;
    Impl* d;
};
