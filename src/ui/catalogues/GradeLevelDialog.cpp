#include "GradeLevelDialog.h"

#include "core/DataSet.h"
#include "ui/framework/DbGrid.h"
#include "ui/framework/DbWidgets.h"
#include "ui/framework/Messages.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

GradeLevelDialog::GradeLevelDialog(QWidget* parent) : BaseDialog(parent) {
    setObjectName(QStringLiteral("ThemKLF"));
    setWindowTitle(QStringLiteral("Thêm Khối lớp"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    ds = new DataSource(this);

    auto* grid = new QGridLayout(clientArea());
    grid->setContentsMargins(24, 20, 24, 8);
    grid->setHorizontalSpacing(12);
    lbl1 = new QLabel(QStringLiteral("STT"), clientArea());
    lbl2 = new QLabel(QStringLiteral("Tên Khối lớp"), clientArea());
    lbl3 = new QLabel(QStringLiteral("Độ tuổi học sinh"), clientArea());
    cxDBTextEdit1 = new DbLineEdit(clientArea());
    cxDBTextEdit2 = new DbLineEdit(clientArea());
    cxDBTextEdit3 = new DbLineEdit(clientArea());
    cxDBTextEdit1->setObjectName(QStringLiteral("cxDBTextEdit1"));
    cxDBTextEdit2->setObjectName(QStringLiteral("cxDBTextEdit2"));
    cxDBTextEdit3->setObjectName(QStringLiteral("cxDBTextEdit3"));
    cxDBTextEdit1->setFixedWidth(121);
    cxDBTextEdit2->setFixedWidth(297);
    cxDBTextEdit3->setFixedWidth(121);
    cxDBTextEdit1->bind(ds, QStringLiteral("STT"));
    cxDBTextEdit2->bind(ds, QStringLiteral("KHOI"));
    cxDBTextEdit3->bind(ds, QStringLiteral("TUOI"));
    QLabel* labels[] = {lbl1, lbl2, lbl3};
    DbLineEdit* edits[] = {cxDBTextEdit1, cxDBTextEdit2, cxDBTextEdit3};
    for (int i = 0; i < 3; ++i) {
        labels[i]->setBuddy(edits[i]);
        grid->addWidget(labels[i], i, 0);
        grid->addWidget(edits[i], i, 1, Qt::AlignLeft);
    }
    grid->setRowStretch(3, 1);
    setTabOrder(cxDBTextEdit1, cxDBTextEdit2);
    setTabOrder(cxDBTextEdit2, cxDBTextEdit3);
    setTabOrder(cxDBTextEdit3, acceptButton());
    resize(460, 190);

    connect(acceptButton(), &QPushButton::clicked, this,
            [this] { guarded(this, [this] { btChapNhanClick(); }); });
    finishCreation();
}

// The box keeps a number it cannot read without writing it to the row: saving then would drop the row
// (or keep the old number) behind the user's back, so the reason is shown and nothing is saved.
void GradeLevelDialog::checkTyped() {
    DataSet* d = ds->dataSet();
    const int f = d && d->active() ? d->fieldIndex(QStringLiteral("STT")) : -1;
    if (f >= 0)
        DbGrid::readValue(cxDBTextEdit1->text(), DbColumn::Number, &d->fields()[f]);
}

void GradeLevelDialog::btChapNhanClick() {
    checkTyped();
    DataSet* d = ds->dataSet();
    d->edit();
    d->post();
    d->refresh();
    close();
}

void GradeLevelDialog::leave() {
    checkTyped();
    BaseDialog::leave();
    DataSet* d = ds->dataSet();
    d->edit();
    d->post();
}
