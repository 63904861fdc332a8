/*
 * Edits the current grade level through a data source bound to the list's data set, with line
 * edits for STT, KHOI and TUOI. Both ways out, the accept button and leave, run the STT check
 * first and then post the row. Accept also refreshes the list and closes the dialog.
 */
#include "GradeLevelDialog.h"

#include "core/DataSet.h"
#include "ui/framework/DbGrid.h"
#include "ui/framework/DbWidgets.h"
#include "ui/framework/Messages.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

GradeLevelDialog::GradeLevelDialog(DataSet& gradeLevels, QWidget* parent) : BaseDialog(parent) {
    setObjectName(QStringLiteral("TThemKLF"));
    setWindowTitle(QStringLiteral("Thêm Khối lớp"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // Only the source belongs to the dialog; the data set is the caller's and must outlive it.
    m_source = new DataSource(&gradeLevels, this);
    m_source->setObjectName(QStringLiteral("ds"));

    auto* layout = new QGridLayout(clientArea());
    layout->setContentsMargins(24, 20, 24, 8);
    layout->setHorizontalSpacing(12);
    auto* ordinalLabel = new QLabel(QStringLiteral("STT"), clientArea());
    auto* nameLabel = new QLabel(QStringLiteral("Tên Khối lớp"), clientArea());
    auto* ageLabel = new QLabel(QStringLiteral("Độ tuổi học sinh"), clientArea());
    ordinalLabel->setObjectName(QStringLiteral("lbl1"));
    nameLabel->setObjectName(QStringLiteral("lbl2"));
    ageLabel->setObjectName(QStringLiteral("lbl3"));
    m_ordinalEdit = new DbLineEdit(clientArea());
    m_nameEdit = new DbLineEdit(clientArea());
    m_ageEdit = new DbLineEdit(clientArea());
    m_ordinalEdit->setObjectName(QStringLiteral("cxDBTextEdit1"));
    m_nameEdit->setObjectName(QStringLiteral("cxDBTextEdit2"));
    m_ageEdit->setObjectName(QStringLiteral("cxDBTextEdit3"));
    m_ordinalEdit->setFixedWidth(121);
    m_nameEdit->setFixedWidth(297);
    m_ageEdit->setFixedWidth(121);
    m_ordinalEdit->bind(m_source, QStringLiteral("STT"));
    m_nameEdit->bind(m_source, QStringLiteral("KHOI"));
    m_ageEdit->bind(m_source, QStringLiteral("TUOI"));
    QLabel* labels[] = {ordinalLabel, nameLabel, ageLabel};
    DbLineEdit* edits[] = {m_ordinalEdit, m_nameEdit, m_ageEdit};
    // Label i and edit i share grid row i, so the two arrays must stay in the same order.
    for (int i = 0; i < 3; ++i) {
        labels[i]->setBuddy(edits[i]);
        layout->addWidget(labels[i], i, 0);
        layout->addWidget(edits[i], i, 1, Qt::AlignLeft);
    }
    // Row 3 takes the spare height so the three fields stay at the top.
    layout->setRowStretch(3, 1);
    // Tab goes from STT to the name, then the age, then the accept button.
    setTabOrder(m_ordinalEdit, m_nameEdit);
    setTabOrder(m_nameEdit, m_ageEdit);
    setTabOrder(m_ageEdit, acceptButton());
    resize(460, 190);

    connectGuarded(acceptButton(), &QPushButton::clicked, this, [this] { saveAndClose(); });
    finishCreation();
}

// The box keeps a number it cannot read without writing it to the row: saving then would drop the row
// (or keep the old number) behind the user's back, so the reason is shown and nothing is saved.
void GradeLevelDialog::refuseUnreadableOrdinal() {
    DataSet* d = m_source->dataSet();
    // This is -1 when there is no open data set or it has no STT field, and then the box is not
    // checked at all.
    const int f = d && d->active() ? d->fieldIndex(QStringLiteral("STT")) : -1;
    if (f >= 0)
        DbGrid::readValue(m_ordinalEdit->text(), DbColumn::Number, &d->fields()[f]);
}

void GradeLevelDialog::saveAndClose() {
    // The check runs before edit and post, so it comes ahead of anything written.
    refuseUnreadableOrdinal();
    DataSet* d = m_source->dataSet();
    d->edit();
    d->post();
    d->refresh();
    close();
}

void GradeLevelDialog::leave() {
    // The check runs before the base class's leave and ahead of the post below.
    refuseUnreadableOrdinal();
    BaseDialog::leave();
    DataSet* d = m_source->dataSet();
    d->edit();
    d->post();
}
