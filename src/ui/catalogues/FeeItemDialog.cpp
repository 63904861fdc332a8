#include "FeeItemDialog.h"

#include "core/DataSet.h"
#include "ui/framework/DbWidgets.h"
#include "ui/framework/Messages.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace {
QGroupBox* radioBox(const QString& caption, DbRadioGroup* group, QWidget* parent) {
    auto* box = new QGroupBox(caption, parent);
    auto* lay = new QHBoxLayout(box);
    lay->setContentsMargins(8, 4, 8, 4);
    lay->addWidget(group);
    group->setItemIndex(1);
    return box;
}
} // namespace

FeeItemDialog::FeeItemDialog(QWidget* parent) : BaseDialog(parent) {
    setObjectName(QStringLiteral("ThemKTF"));
    setWindowTitle(QStringLiteral("Thêm các khoản thu"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    ds1 = new DataSource(this);

    QWidget* area = clientArea();
    auto* grid = new QGridLayout(area);
    grid->setContentsMargins(24, 16, 24, 8);
    grid->setHorizontalSpacing(12);
    lbl1 = new QLabel(QStringLiteral("Mã Khoản thu"), area);
    lbl2 = new QLabel(QStringLiteral("Tên Khoản thu"), area);
    lbl3 = new QLabel(QStringLiteral("Tên rút gọn"), area);
    edt1 = new DbLineEdit(area);
    edt2 = new DbLineEdit(area);
    edt3 = new DbLineEdit(area);
    edt1->setObjectName(QStringLiteral("edt1"));
    edt2->setObjectName(QStringLiteral("edt2"));
    edt3->setObjectName(QStringLiteral("edt3"));
    edt1->setFixedWidth(121);
    edt2->setFixedWidth(258);
    edt3->setFixedWidth(258);
    edt1->bind(ds1, QStringLiteral("MA_KT"));
    edt2->bind(ds1, QStringLiteral("TEN_KT"));
    edt3->bind(ds1, QStringLiteral("VIET_TAT"));
    opTinh_SB = new DbRadioGroup(QStringLiteral("Có"), QStringLiteral("Không"));
    opMien_Giam = new DbRadioGroup(QStringLiteral("Có"), QStringLiteral("Không"));
    opTinh_SB->setObjectName(QStringLiteral("opTinh_SB"));
    opMien_Giam->setObjectName(QStringLiteral("opMien_Giam"));
    grpTinh_SB = radioBox(QStringLiteral("Khoản thu có tính theo số buổi không?"), opTinh_SB, area);
    grpMien_Giam = radioBox(QStringLiteral("Khoản thu có được miễn giảm không?"), opMien_Giam, area);

    QLabel* labels[] = {lbl1, lbl2, lbl3};
    DbLineEdit* edits[] = {edt1, edt2, edt3};
    for (int i = 0; i < 3; ++i) {
        labels[i]->setBuddy(edits[i]);
        grid->addWidget(labels[i], i, 0);
        grid->addWidget(edits[i], i, 1, Qt::AlignLeft);
    }
    grid->addWidget(grpTinh_SB, 3, 0, 1, 2);
    grid->addWidget(grpMien_Giam, 4, 0, 1, 2);
    grid->setRowStretch(5, 1);
    // Code, name, per-session choice, short name, reduction choice: the order Enter follows.
    setTabOrder(edt1, edt2);
    setTabOrder(edt2, opTinh_SB->button(0));
    setTabOrder(opTinh_SB->button(0), opTinh_SB->button(1));
    setTabOrder(opTinh_SB->button(1), edt3);
    setTabOrder(edt3, opMien_Giam->button(0));
    setTabOrder(opMien_Giam->button(0), opMien_Giam->button(1));
    setTabOrder(opMien_Giam->button(1), acceptButton());
    resize(460, 300);

    connect(acceptButton(), &QPushButton::clicked, this,
            [this] { guarded(this, [this] { btChapNhanClick(); }); });
    finishCreation();
}

void FeeItemDialog::onShow() {
    BaseDialog::onShow();
    edt1->setFocus();
    DataSet* d = ds1->dataSet();
    const bool open = d && d->active();
    opTinh_SB->setItemIndex(open && d->value(QStringLiteral("SO_BUOI")).toString() == QLatin1String("C") ? 0
                                                                                                         : 1);
    opMien_Giam->setItemIndex(
        open && d->value(QStringLiteral("MIEN_GIAM")).toString() == QLatin1String("C") ? 0 : 1);
}

void FeeItemDialog::btChapNhanClick() {
    DataSet* d = ds1->dataSet();
    d->edit();
    d->setValue(QStringLiteral("SO_BUOI"),
                opTinh_SB->itemIndex() == 1 ? QStringLiteral("K") : QStringLiteral("C"));
    d->setValue(QStringLiteral("MIEN_GIAM"),
                opMien_Giam->itemIndex() == 1 ? QStringLiteral("K") : QStringLiteral("C"));
    d->post();
    d->refresh();
    close();
}

void FeeItemDialog::leave() {
    BaseDialog::leave();
    if (isVisible())
        return; // the row could not be saved on the way out; its error has been shown
    DataSet* d = ds1->dataSet();
    d->edit();
    d->post();
}

void FeeItemDialog::FormClose() {
    DataSet* d = ds1->dataSet();
    if (!d || !d->active())
        return;
    d->edit();
    d->post();
}

// Every way out (accept, go back, Escape, the title bar) passes here. When the row cannot be saved the
// error is shown and the dialog stays open, so that nothing typed is lost.
void FeeItemDialog::done(int result) {
    if (!isVisible()) {
        BaseDialog::done(result);
        return;
    }
    if (guarded(this, [this] { FormClose(); }))
        BaseDialog::done(result);
}
