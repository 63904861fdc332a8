/*
 * Edits the current fee item through a data source bound to the catalogue's data set. Three line
 * edits are bound to MA_KT, TEN_KT and VIET_TAT, while the two radio groups are unbound and copied
 * by hand. onShow loads SO_BUOI and MIEN_GIAM into the groups. The accept button writes both flags
 * and posts. done, which each close passes through, posts the row with the flags that saveRow
 * fills in and keeps the dialog open if that fails. leave posts only after the base class has let
 * the dialog go.
 */
#include "FeeItemDialog.h"

#include "core/DataSet.h"
#include "core/Flags.h"
#include "ui/framework/DbWidgets.h"
#include "ui/framework/Messages.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace {
// Both radio groups read "Có" / "Không", in this order.
enum Choice { Yes = 0, No = 1 };

// Wraps a radio group in a captioned box and starts it on "Không", the choice that stays when no
// row is loaded.
QGroupBox* radioBox(const QString& caption, DbRadioGroup* group, QWidget* parent) {
    auto* box = new QGroupBox(caption, parent);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->addWidget(group);
    group->setItemIndex(No);
    return box;
}

// Anything but "C" shows as "Không".
int choiceOf(const QVariant& flag) {
    // An empty or null flag therefore also shows as "Không".
    return flag.toString() == QLatin1String(kYes) ? Yes : No;
}

QString flagOf(const DbRadioGroup* group) {
    // Only the "Không" button writes kNo; any other index, including one with nothing chosen,
    // writes kYes.
    return QString::fromLatin1(group->itemIndex() == No ? kNo : kYes);
}
} // namespace

FeeItemDialog::FeeItemDialog(DataSet& feeItems, QWidget* parent) : BaseDialog(parent) {
    setObjectName(QStringLiteral("TThemKTF"));
    setWindowTitle(QStringLiteral("Thêm các khoản thu"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    // Only the source belongs to the dialog; the data set is the caller's and must outlive the
    // dialog.
    m_source = new DataSource(&feeItems, this);
    m_source->setObjectName(QStringLiteral("ds1"));

    QWidget* area = clientArea();
    auto* layout = new QGridLayout(area);
    layout->setContentsMargins(24, 16, 24, 8);
    layout->setHorizontalSpacing(12);
    auto* codeLabel = new QLabel(QStringLiteral("Mã Khoản thu"), area);
    auto* nameLabel = new QLabel(QStringLiteral("Tên Khoản thu"), area);
    auto* shortNameLabel = new QLabel(QStringLiteral("Tên rút gọn"), area);
    codeLabel->setObjectName(QStringLiteral("lbl1"));
    nameLabel->setObjectName(QStringLiteral("lbl2"));
    shortNameLabel->setObjectName(QStringLiteral("lbl3"));
    m_codeEdit = new DbLineEdit(area);
    m_nameEdit = new DbLineEdit(area);
    m_shortNameEdit = new DbLineEdit(area);
    m_codeEdit->setObjectName(QStringLiteral("edt1"));
    m_nameEdit->setObjectName(QStringLiteral("edt2"));
    m_shortNameEdit->setObjectName(QStringLiteral("edt3"));
    m_codeEdit->setFixedWidth(121);
    m_nameEdit->setFixedWidth(258);
    m_shortNameEdit->setFixedWidth(258);
    m_codeEdit->bind(m_source, QStringLiteral("MA_KT"));
    m_nameEdit->bind(m_source, QStringLiteral("TEN_KT"));
    m_shortNameEdit->bind(m_source, QStringLiteral("VIET_TAT"));
    m_perSession = new DbRadioGroup(QStringLiteral("Có"), QStringLiteral("Không"));
    m_reduction = new DbRadioGroup(QStringLiteral("Có"), QStringLiteral("Không"));
    m_perSession->setObjectName(QStringLiteral("opTinh_SB"));
    m_reduction->setObjectName(QStringLiteral("opMien_Giam"));
    QGroupBox* perSessionBox =
        radioBox(QStringLiteral("Khoản thu có tính theo số buổi không?"), m_perSession, area);
    QGroupBox* reductionBox =
        radioBox(QStringLiteral("Khoản thu có được miễn giảm không?"), m_reduction, area);
    perSessionBox->setObjectName(QStringLiteral("grpTinh_SB"));
    reductionBox->setObjectName(QStringLiteral("grpMien_Giam"));

    QLabel* labels[] = {codeLabel, nameLabel, shortNameLabel};
    DbLineEdit* edits[] = {m_codeEdit, m_nameEdit, m_shortNameEdit};
    // Label i and edit i share grid row i, so both arrays must list them in the same order.
    for (int i = 0; i < 3; ++i) {
        labels[i]->setBuddy(edits[i]);
        layout->addWidget(labels[i], i, 0);
        layout->addWidget(edits[i], i, 1, Qt::AlignLeft);
    }
    // Both boxes span the two columns below the edits, and row 5 takes the spare height so the
    // fields stay at the top.
    layout->addWidget(perSessionBox, 3, 0, 1, 2);
    layout->addWidget(reductionBox, 4, 0, 1, 2);
    layout->setRowStretch(5, 1);
    // Code, name, per-session choice, short name, reduction choice: the order Enter follows.
    setTabOrder(m_codeEdit, m_nameEdit);
    setTabOrder(m_nameEdit, m_perSession->button(Yes));
    setTabOrder(m_perSession->button(Yes), m_perSession->button(No));
    setTabOrder(m_perSession->button(No), m_shortNameEdit);
    setTabOrder(m_shortNameEdit, m_reduction->button(Yes));
    setTabOrder(m_reduction->button(Yes), m_reduction->button(No));
    setTabOrder(m_reduction->button(No), acceptButton());
    resize(460, 300);

    // Accept writes both flags whatever the row held. saveRow differs: it keeps a stored item's
    // flags.
    connectGuarded(acceptButton(), &QPushButton::clicked, this, [this] { saveWithFlagsAndClose(); });
    finishCreation();
}

void FeeItemDialog::onShow() {
    BaseDialog::onShow();
    m_codeEdit->setFocus();
    DataSet* d = m_source->dataSet();
    // With no open data set both groups show "Không"; otherwise each group follows its field.
    const bool open = d && d->active();
    m_perSession->setItemIndex(open ? choiceOf(d->value(QStringLiteral("SO_BUOI"))) : No);
    m_reduction->setItemIndex(open ? choiceOf(d->value(QStringLiteral("MIEN_GIAM"))) : No);
}

void FeeItemDialog::saveWithFlagsAndClose() {
    DataSet* d = m_source->dataSet();
    d->edit();
    d->setValue(QStringLiteral("SO_BUOI"), flagOf(m_perSession));
    d->setValue(QStringLiteral("MIEN_GIAM"), flagOf(m_reduction));
    d->post();
    d->refresh();
    close();
}

void FeeItemDialog::leave() {
    // The base class handles leaving first, and only a dialog it has closed goes on to post the
    // row.
    BaseDialog::leave();
    if (isVisible())
        return; // the row could not be saved on the way out; its error has been shown
    DataSet* d = m_source->dataSet();
    d->edit();
    d->post();
}

void FeeItemDialog::saveRow() {
    DataSet* d = m_source->dataSet();
    // With no data set or a closed one there is nothing to save, so done can pass the result on at
    // once.
    if (!d || !d->active())
        return;
    // A new item keeps what was chosen however the dialog is left: an item without flags is billed at 0.
    // A stored item keeps its flags unless it has none.
    const bool adding = d->state() == DataSet::State::Insert;
    d->edit();
    const std::pair<const char*, DbRadioGroup*> flags[] = {{"SO_BUOI", m_perSession},
                                                           {"MIEN_GIAM", m_reduction}};
    // Adding with "Có" chosen for SO_BUOI writes kYes there. For a stored item, a blank MIEN_GIAM
    // takes the group's value, while a non-blank one is left as it is.
    for (const auto& [field, group] : flags) {
        const QString name = QString::fromLatin1(field);
        if (adding || d->value(name).toString().trimmed().isEmpty())
            d->setValue(name, flagOf(group));
    }
    d->post();
}

// Every way out (accept, go back, Escape, the title bar) passes here. When the row cannot be saved the
// error is shown and the dialog stays open, so that nothing typed is lost.
void FeeItemDialog::done(int result) {
    // A hidden dialog skips the save and passes the result straight on.
    if (!isVisible()) {
        BaseDialog::done(result);
        return;
    }
    if (guarded(this, [this] { saveRow(); }))
        BaseDialog::done(result);
}
