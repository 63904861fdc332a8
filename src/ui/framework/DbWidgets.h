#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>

class DataSource;
class QButtonGroup;
class QRadioButton;

// A text edit bound to one field of a data source; typing puts the row into edit state and writes
// the text into the field (an empty text writes NULL only where the field was NULL). Numbers and dates
// are written once they can be read; a text that cannot be read is reported when the edit is left.
class DbLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DbLineEdit(QWidget* parent = nullptr);
    void bind(DataSource* source, const QString& field);
    QString field() const { return m_field; }

private:
    void reload();
    void store();
    void finish();
    QString caption() const;
    QPointer<DataSource> m_source;
    QString m_field;
    bool m_loading = false;
    bool m_storing = false;
    bool m_finishing = false;
    bool m_unread = false; // the text typed last could not be read as the field's value
    QVariant m_original;   // the field's value when the row was shown
};

// Lists one field of a data source; picking an entry makes its row the current row of that data set.
class DbLookupCombo : public QComboBox {
    Q_OBJECT
public:
    explicit DbLookupCombo(QWidget* parent = nullptr);
    void bindList(DataSource* list, const QString& listField, const QString& keyField = QStringLiteral("ID"));
    // The key of the entry shown (the list's current row), or an invalid value.
    QVariant currentKey() const;

private:
    void reload();
    void follow();
    QPointer<DataSource> m_list;
    QString m_listField, m_keyField;
    bool m_loading = false;
};

// Two-item radio group mapped to a flag: the first item writes "C", the second "K".
class DbRadioGroup : public QWidget {
    Q_OBJECT
public:
    DbRadioGroup(const QString& first, const QString& second, QWidget* parent = nullptr);
    // -1 none, 0 first ("C"), 1 second ("K")
    int itemIndex() const;
    void setItemIndex(int index);
    QString flag() const;              // "C", "K" or empty
    void setFlag(const QString& flag); // any other text selects nothing
    QRadioButton* button(int index) const;
    // Binds the group to a flag field: it shows the field, and a click writes it (row into edit state).
    void bind(DataSource* source, const QString& field);

signals:
    void changed(int index);

private:
    void reload();
    QButtonGroup* m_group;
    QRadioButton* m_buttons[2];
    QPointer<DataSource> m_source;
    QString m_field;
    bool m_loading = false;
};
