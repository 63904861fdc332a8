#include "DbWidgets.h"

#include "Messages.h"
#include "core/DataSet.h"
#include "core/DbError.h"
#include "core/ValueText.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <functional>

namespace {
DataSet* dataSetOf(const DataSource* s) {
    return s ? s->dataSet() : nullptr;
}

// Follows one field of a source: reloads the widget when the data set opens, is swapped, moves, or that
// field changes.
void followField(QObject* widget, DataSource* source, const QString& field,
                 const std::function<void()>& reload) {
    if (!source)
        return;
    QObject::connect(source, &DataSource::activeChanged, widget, reload);
    QObject::connect(source, &DataSource::dataSetChanged, widget, reload);
    QObject::connect(source, &DataSource::dataChange, widget, [source, field, reload](int f) {
        DataSet* ds = dataSetOf(source);
        if (f < 0 || (ds && f == ds->fieldIndex(field)))
            reload();
    });
}
} // namespace

// --- DbLineEdit -------------------------------------------------------------------------------

DbLineEdit::DbLineEdit(QWidget* parent) : QLineEdit(parent) {
    connectGuarded(this, &QLineEdit::textEdited, this, [this] { store(); });
    connectGuarded(this, &QLineEdit::editingFinished, this, [this] { finish(); });
}

void DbLineEdit::bind(DataSource* source, const QString& field) {
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    m_field = field;
    followField(this, source, field, [this] { reload(); });
    reload();
}

void DbLineEdit::reload() {
    if (m_storing)
        return;
    DataSet* ds = dataSetOf(m_source);
    const int f = ds && ds->active() ? ds->fieldIndex(m_field) : -1;
    const QScopedValueRollback loading(m_loading, true);
    if (f < 0) {
        setText(QString());
        m_original = QVariant();
    } else {
        m_original = ds->value(f);
        const FieldInfo& info = ds->fields()[f];
        if (info.kind == FieldInfo::Text && info.length > 0)
            setMaxLength(info.length);
        setText(valuetext::displayText(ds->value(f), valuetext::kindOfField(info)));
    }
    m_unread = false;
}

void DbLineEdit::store() {
    if (m_loading)
        return;
    DataSet* ds = dataSetOf(m_source);
    if (!ds || !ds->active())
        return;
    const int f = ds->fieldIndex(m_field);
    if (f < 0)
        throw AppError(QStringLiteral("Không có cột %1.").arg(m_field));
    const FieldInfo info = ds->fields()[f];
    QVariant v;
    try {
        v = valuetext::readValue(text(), valuetext::kindOfField(info), &info);
        m_unread = false;
    } catch (const ConversionError&) {
        // Half-typed numbers and dates are read when the edit is left.
        m_unread = true;
        if (!ds->isEditing())
            ds->edit();
        return;
    }
    if (info.kind == FieldInfo::Text) {
        if (text().isEmpty() && (!m_original.isValid() || m_original.isNull()))
            v = QVariant();
        else
            v = text().normalized(QString::NormalizationForm_C);
    }
    ds->setFieldCaption(m_field, caption());
    const QScopedValueRollback storing(m_storing, true);
    ds->setValue(f, v);
}

QString DbLineEdit::caption() const {
    // The label that names this edit (its buddy), as the user reads it.
    const QList<QLabel*> labels = window()->findChildren<QLabel*>();
    for (const QLabel* label : labels) {
        if (label->buddy() != this)
            continue;
        QString text = label->text();
        text.remove(QLatin1Char('&'));
        text = text.simplified();
        while (text.endsWith(QLatin1Char(':')))
            text.chop(1);
        return text.trimmed();
    }
    return accessibleName();
}

void DbLineEdit::finish() {
    // The error box takes the focus, and the edit would report the same text a second time.
    if (!m_unread || m_finishing)
        return;
    const QScopedValueRollback finishing(m_finishing, true);
    DataSet* ds = dataSetOf(m_source);
    if (!ds || !ds->active())
        return;
    const int f = ds->fieldIndex(m_field);
    if (f < 0)
        return;
    const FieldInfo info = ds->fields()[f];
    try {
        valuetext::readValue(text(), valuetext::kindOfField(info), &info);
    } catch (const ConversionError&) {
        // Nothing of the unreadable text stays in the row; the edit keeps it, selected, to be put right.
        const QScopedValueRollback storing(m_storing, true);
        ds->setValue(f, m_original);
        selectAll();
        throw;
    }
    store();
}

// --- DbLookupCombo ----------------------------------------------------------------------------

DbLookupCombo::DbLookupCombo(QWidget* parent) : QComboBox(parent) {
    setEditable(false);
    connect(this, &QComboBox::currentIndexChanged, this, [this](int) {
        if (!m_loading)
            guarded(this, [this] { follow(); });
    });
}

void DbLookupCombo::bindList(DataSource* list, const QString& listField, const QString& keyField) {
    if (m_list)
        disconnect(m_list, nullptr, this, nullptr);
    m_list = list;
    m_listField = listField;
    m_keyField = keyField;
    if (list) {
        connect(list, &DataSource::activeChanged, this, [this] { reload(); });
        connect(list, &DataSource::dataSetChanged, this, [this] { reload(); });
        connect(list, &DataSource::dataChange, this, [this](int) { reload(); });
    }
    reload();
}

void DbLookupCombo::reload() {
    DataSet* ds = dataSetOf(m_list);
    const QScopedValueRollback loading(m_loading, true);
    const int f = ds && ds->active() ? ds->fieldIndex(m_listField) : -1;
    const int k = ds && ds->active() ? ds->fieldIndex(m_keyField) : -1;
    const int n = f >= 0 ? ds->recordCount() : 0;
    bool same = count() == n;
    for (int i = 0; same && i < n; ++i)
        same = itemText(i) == ds->valueAt(i, f).toString() &&
               itemData(i) == (k >= 0 ? ds->valueAt(i, k) : QVariant(i));
    if (!same) {
        clear();
        for (int i = 0; i < n; ++i)
            addItem(ds->valueAt(i, f).toString(), k >= 0 ? ds->valueAt(i, k) : QVariant(i));
    }
    setCurrentIndex(f >= 0 ? ds->recNo() : -1);
}

void DbLookupCombo::follow() {
    DataSet* ds = dataSetOf(m_list);
    const int i = currentIndex();
    if (!ds || !ds->active() || i < 0 || i >= ds->recordCount() || i == ds->recNo())
        return;
    ds->setRecNo(i);
}

QVariant DbLookupCombo::currentKey() const {
    DataSet* ds = dataSetOf(m_list);
    if (!ds || !ds->active() || ds->recNo() < 0)
        return {};
    const int k = ds->fieldIndex(m_keyField);
    return k >= 0 ? ds->value(k) : QVariant();
}

// --- DbRadioGroup -----------------------------------------------------------------------------

DbRadioGroup::DbRadioGroup(const QString& first, const QString& second, QWidget* parent) : QWidget(parent) {
    m_group = new QButtonGroup(this);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    for (int i = 0; i < 2; ++i) {
        m_buttons[i] = new QRadioButton(i == 0 ? first : second, this);
        m_group->addButton(m_buttons[i], i);
        layout->addWidget(m_buttons[i]);
    }
    layout->addStretch(1);
    connect(m_group, &QButtonGroup::idClicked, this, [this](int id) {
        if (m_loading)
            return;
        if (DataSet* ds = dataSetOf(m_source); ds && ds->active() && !m_field.isEmpty()) {
            const bool ok = guarded(
                this, [&] { ds->setValue(m_field, id == 0 ? QStringLiteral("C") : QStringLiteral("K")); });
            if (!ok)
                reload();
        }
        emit changed(id);
    });
}

int DbRadioGroup::itemIndex() const {
    return m_group->checkedId();
}

void DbRadioGroup::setItemIndex(int index) {
    if (index == itemIndex())
        return;
    if (index < 0 || index > 1) {
        m_group->setExclusive(false);
        for (QRadioButton* b : m_buttons)
            b->setChecked(false);
        m_group->setExclusive(true);
    } else {
        m_buttons[index]->setChecked(true);
    }
    if (!m_loading)
        emit changed(itemIndex());
}

QString DbRadioGroup::flag() const {
    switch (itemIndex()) {
    case 0:
        return QStringLiteral("C");
    case 1:
        return QStringLiteral("K");
    default:
        return {};
    }
}

void DbRadioGroup::setFlag(const QString& flag) {
    setItemIndex(flag == QLatin1String("C") ? 0 : flag == QLatin1String("K") ? 1 : -1);
}

QRadioButton* DbRadioGroup::button(int index) const {
    return index >= 0 && index < 2 ? m_buttons[index] : nullptr;
}

void DbRadioGroup::bind(DataSource* source, const QString& field) {
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    m_field = field;
    followField(this, source, field, [this] { reload(); });
    reload();
}

void DbRadioGroup::reload() {
    DataSet* ds = dataSetOf(m_source);
    const int f = ds && ds->active() ? ds->fieldIndex(m_field) : -1;
    const QScopedValueRollback loading(m_loading, true);
    setFlag(f >= 0 ? ds->value(f).toString() : QString());
}
