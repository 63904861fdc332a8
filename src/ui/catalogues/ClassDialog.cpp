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

ClassDialog::ClassDialog(AppContext& context, QWidget* parent) : BaseDialog(parent), m_context(context) {
    setObjectName(QStringLiteral("ThemLHF"));
    setWindowTitle(QStringLiteral("Thêm Lớp học"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    ds = new DataSource(this);
    ds2 = new DataSource(this);

    QWidget* area = clientArea();
    auto* grid = new QGridLayout(area);
    grid->setContentsMargins(24, 12, 24, 8);
    grid->setHorizontalSpacing(12);

    grpKhai_bao = new QGroupBox(QStringLiteral("Khai báo"), area);
    rbKhai_bao = new DbRadioGroup(QStringLiteral("Một lớp"), QStringLiteral("Nhiều lớp"));
    rbKhai_bao->setObjectName(QStringLiteral("rbKhai_bao"));
    rbKhai_bao->setItemIndex(0);
    auto* rbLay = new QHBoxLayout(grpKhai_bao);
    rbLay->setContentsMargins(8, 4, 8, 4);
    rbLay->addWidget(rbKhai_bao);

    lbl3 = new QLabel(QStringLiteral("Thuộc khối"), area);
    lbl1 = new QLabel(QStringLiteral("Phòng học"), area);
    lbl2 = new QLabel(QStringLiteral("Tên Lớp học"), area);
    cb = new DbLookupCombo(area);
    cb->setObjectName(QStringLiteral("cb"));
    cb->bindList(ds2, QStringLiteral("KHOI"), QStringLiteral("ID"));
    cxDBTextEdit1 = new DbLineEdit(area);
    cxDBTextEdit2 = new DbLineEdit(area);
    cxDBTextEdit1->setObjectName(QStringLiteral("cxDBTextEdit1"));
    cxDBTextEdit2->setObjectName(QStringLiteral("cxDBTextEdit2"));
    cxDBTextEdit1->bind(ds, QStringLiteral("PHONG_HOC"));
    cxDBTextEdit2->bind(ds, QStringLiteral("LOP"));
    cb->setFixedWidth(297);
    cxDBTextEdit1->setFixedWidth(121);
    cxDBTextEdit2->setFixedWidth(297);

    grid->addWidget(grpKhai_bao, 0, 0, 1, 2);
    QLabel* labels[] = {lbl3, lbl1, lbl2};
    QWidget* inputs[] = {cb, cxDBTextEdit1, cxDBTextEdit2};
    for (int i = 0; i < 3; ++i) {
        labels[i]->setBuddy(inputs[i]);
        grid->addWidget(labels[i], i + 1, 0);
        grid->addWidget(inputs[i], i + 1, 1, Qt::AlignLeft);
    }
    grid->setRowStretch(4, 1);
    setTabOrder(rbKhai_bao->button(0), rbKhai_bao->button(1));
    setTabOrder(rbKhai_bao->button(1), cb);
    setTabOrder(cb, cxDBTextEdit1);
    setTabOrder(cxDBTextEdit1, cxDBTextEdit2);
    setTabOrder(cxDBTextEdit2, acceptButton());
    resize(480, 240);

    connect(rbKhai_bao, &DbRadioGroup::changed, this,
            [this] { guarded(this, [this] { rbKhai_baoClick(); }); });
    connect(acceptButton(), &QPushButton::clicked, this,
            [this] { guarded(this, [this] { btChapNhanClick(); }); });
    finishCreation();
}

void ClassDialog::rbKhai_baoClick() {
    const bool one = rbKhai_bao->itemIndex() != 1;
    QWidget* parts[] = {lbl1, lbl2, lbl3, cb, cxDBTextEdit1, cxDBTextEdit2};
    for (QWidget* w : parts)
        w->setVisible(one);
}

void ClassDialog::btChapNhanClick() {
    DataSet* d = ds->dataSet();
    d->edit();
    d->post();
    close();
    if (rbKhai_bao->itemIndex() == 1) {
        showNhapNhieuLopF();
        d->refresh();
    }
}

void ClassDialog::leave() {
    BaseDialog::leave();
    DataSet* d = ds->dataSet();
    d->edit();
    d->post();
}

void ClassDialog::showNhapNhieuLopF() {
    ClassBatchDialog batch(m_context);
    batch.exec();
}
