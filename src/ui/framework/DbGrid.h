#pragma once

#include <QTableView>
#include <functional>
#include <memory>

class DataSet;
class DataSource;
struct FieldInfo;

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
    bool bold = false; // cells (and their editor) in bold type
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
    using QTableView::edit;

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
    void setColumnVisible(int index, bool on);
    void setColumnCaption(int index, const QString& caption);
    // Re-reads the settings of column(index) after it was changed in place.
    void updateColumn(int index);
    // Grid-wide editing switch (catalogue lists are read-only).
    void setEditing(bool on);
    bool editing() const;
    void setEmptyText(const QString& text);
    QString emptyText() const;
    // The header alignment of every column (the catalogue base centres them when it shows).
    void setHeaderAlignment(Qt::Alignment alignment);
    // Keep the editor shown on the focused cell (on by default).
    void setAlwaysShowEditor(bool on);

    // Pasting tab-separated text (Ctrl+V, only while pasting is enabled): lines split on CR/LF (trailing
    // empty lines ignored; cells quoted by a spreadsheet kept whole), values on tabs, text normalised to
    // NFC. Without a handler each line is appended as a new row, its values going to the visible columns
    // from the focused one on; every row but the last is saved when the next one starts, and the last
    // is saved too when there were two lines or more.
    using PasteHandler = std::function<void(const QList<QStringList>& lines)>;
    void setPasteHandler(PasteHandler handler); // also enables pasting
    void setPasteEnabled(bool on);
    bool pasteEnabled() const;
    void pasteText(const QString& text);

    // Reads a typed or pasted text as a value of the given kind for the field; throws ConversionError
    // (valuetext::readValue for a column kind).
    static QVariant readValue(const QString& text, DbColumn::Kind kind, const FieldInfo* field);
    // The text a value shows in a cell of the given kind (valuetext::displayText for a column kind).
    static QString displayText(const QVariant& value, DbColumn::Kind kind);

    // The cell editor for the current cell, when one is open (tests type into it).
    QWidget* cellEditor() const;
    // Writes the open editor's text into the data set (throws when it cannot be read).
    void commitEditor();
    // Closes the open editor without writing its text (the user chose to drop the edit).
    void dropEditor();
    // Moves to the next focusable cell (Enter); past the last column to the next row.
    void goNextCell();

signals:
    // Emitted after the user left a row (the current row of the data set changed through the grid).
    void rowLeft(int oldRow);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // The selected row shows in the inactive colour while the grid does not have the focus.
    void initViewItemOption(QStyleOptionViewItem* option) const override;

private:
    friend class DbGridModel;
    friend class DbGridDelegate;
    void syncToDataSet();
    void captionField(const DbColumn& column);
    void openEditorSoon();
    int nextFocusable(int from, int step) const; // model column, or -1
    struct Impl;
    std::unique_ptr<Impl> m_d;
};
