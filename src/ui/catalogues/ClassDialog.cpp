/*
 * Dialog over the current row of the caller's class data set, which it reaches through its own
 * DataSources. A combo lists the grade levels by KHOI with ID as the key, and two line edits are
 * bound to PHONG_HOC and LOP. A radio group switches between one class and several. Choosing
 * several hides the one-class inputs, and accepting then posts the row, closes, opens
 * ClassBatchDialog and refreshes the classes. When changing an existing class, the grade combo and
 * the radio group are disabled. leave() also ends with an edit followed by a post.
 */
#include "ClassDialog.h"

#include "ClassBatchDialog.h"
#include "core/DataSet.h"
#include "ui/framework/DbWidgets.h"
#include "ui/framework/Messages.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

ClassDialog::ClassDialog(AppContext& context, DataSet& classes, DataSet& gradeLevels, Purpose purpose,
                         QWidget* parent)
    : BaseDialog(parent), m_context(context) {
    setObjectName(QStringLiteral("TThemLHF"));
    setWindowTitle(QStringLiteral("Thêm Lớp học"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // The data sets belong to the caller; the dialog only parents the DataSources that wrap them.
    m_classSource = new DataSource(&classes, this);
    m_classSource->setObjectName(QStringLiteral("ds"));
    m_gradeSource = new DataSource(&gradeLevels, this);
    m_gradeSource->setObjectName(QStringLiteral("ds2"));

    QWidget* area = clientArea();
    auto* layout = new QGridLayout(area);
    layout->setContentsMargins(24, 12, 24, 8);
    layout->setHorizontalSpacing(12);

    auto* declarationBox = new QGroupBox(QStringLiteral("Khai báo"), area);
    declarationBox->setObjectName(QStringLiteral("grpKhai_bao"));
    m_declaration = new DbRadioGroup(QStringLiteral("Một lớp"), QStringLiteral("Nhiều lớp"));
    m_declaration->setObjectName(QStringLiteral("rbKhai_bao"));
    m_declaration->setItemIndex(OneClass);
    auto* declarationLayout = new QHBoxLayout(declarationBox);
    declarationLayout->setContentsMargins(8, 4, 8, 4);
    declarationLayout->addWidget(m_declaration);

    auto* gradeLabel = new QLabel(QStringLiteral("Thuộc khối"), area);
    auto* classroomLabel = new QLabel(QStringLiteral("Phòng học"), area);
    auto* classNameLabel = new QLabel(QStringLiteral("Tên Lớp học"), area);
    gradeLabel->setObjectName(QStringLiteral("lbl3"));
    classroomLabel->setObjectName(QStringLiteral("lbl1"));
    classNameLabel->setObjectName(QStringLiteral("lbl2"));
    m_gradeCombo = new DbLookupCombo(area);
    m_gradeCombo->setObjectName(QStringLiteral("cb"));
    m_gradeCombo->bindList(m_gradeSource, QStringLiteral("KHOI"), QStringLiteral("ID"));
    m_classroomEdit = new DbLineEdit(area);
    m_classNameEdit = new DbLineEdit(area);
    m_classroomEdit->setObjectName(QStringLiteral("cxDBTextEdit1"));
    m_classNameEdit->setObjectName(QStringLiteral("cxDBTextEdit2"));
    m_classroomEdit->bind(m_classSource, QStringLiteral("PHONG_HOC"));
    m_classNameEdit->bind(m_classSource, QStringLiteral("LOP"));
    m_gradeCombo->setFixedWidth(297);
    m_classroomEdit->setFixedWidth(121);
    m_classNameEdit->setFixedWidth(297);

    layout->addWidget(declarationBox, 0, 0, 1, 2);
    QLabel* labels[] = {gradeLabel, classroomLabel, classNameLabel};
    QWidget* inputs[] = {m_gradeCombo, m_classroomEdit, m_classNameEdit};
    for (int i = 0; i < 3; ++i) {
        labels[i]->setBuddy(inputs[i]);
        layout->addWidget(labels[i], i + 1, 0);
        layout->addWidget(inputs[i], i + 1, 1, Qt::AlignLeft);
        // Labels and inputs of the three one-class rows are collected so showPartsOfDeclaration
        // can show or hide them together.
        m_oneClassParts << labels[i] << inputs[i];
    }
    layout->setRowStretch(4, 1);
    setTabOrder(m_declaration->button(OneClass), m_declaration->button(SeveralClasses));
    setTabOrder(m_declaration->button(SeveralClasses), m_gradeCombo);
    setTabOrder(m_gradeCombo, m_classroomEdit);
    setTabOrder(m_classroomEdit, m_classNameEdit);
    setTabOrder(m_classNameEdit, acceptButton());
    resize(480, 240);

    connectGuarded(m_declaration, &DbRadioGroup::changed, this, [this] { showPartsOfDeclaration(); });
    connectGuarded(acceptButton(), &QPushButton::clicked, this, [this] { saveAndClose(); });
    finishCreation();
    // Disabled after finishCreation, so a changed class keeps its grade level and stays a single
    // class.
    if (purpose == Purpose::Changing) {
        m_gradeCombo->setEnabled(false);
        m_declaration->setEnabled(false);
    }
}

void ClassDialog::showPartsOfDeclaration() {
    // Any index other than SeveralClasses counts as one class.
    const bool one = m_declaration->itemIndex() != SeveralClasses;
    for (QWidget* w : m_oneClassParts)
        w->setVisible(one);
}

void ClassDialog::saveAndClose() {
    DataSet* d = m_classSource->dataSet();
    // edit then post saves the current row whether it was appended or already stored; in the
    // several-classes case this row may be empty, which ClassCatalogue's after-post hook removes.
    d->edit();
    d->post();
    close();
    if (m_declaration->itemIndex() == SeveralClasses) {
        enterSeveralClasses();
        // Refreshes after the batch dialog so the classes it generated appear in the list.
        d->refresh();
    }
}

void ClassDialog::leave() {
    BaseDialog::leave();
    DataSet* d = m_classSource->dataSet();
    // Leaving saves the row the same way saveAndClose does, after the base class's leave.
    d->edit();
    d->post();
}

void ClassDialog::enterSeveralClasses() {
    // The batch dialog runs modally with no parent and its own context reference.
    ClassBatchDialog batch(m_context);
    batch.exec();
}
