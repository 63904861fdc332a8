#include "NewSchoolYearDialog.h"

#include "MonthEdit.h"
#include "WindowPlacement.h"
#include "ui/framework/Messages.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

NewSchoolYearDialog::NewSchoolYearDialog(AppContext& context, QWidget* parent)
    : BaseDialog(parent), m_context(context), data(m_context.connection()), qSelAll(&data.qSelAll) {
    setWindowTitle(QStringLiteral("Tạo năm học mới"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    lbl1 = new QLabel(QStringLiteral("Từ tháng"), clientArea());
    edt1 = new MonthEdit(clientArea());
    lbl2 = new QLabel(QStringLiteral("Đến tháng"), clientArea());
    edt2 = new MonthEdit(clientArea());
    lbl1->setBuddy(edt1);
    lbl2->setBuddy(edt2);
    edt1->setObjectName(QStringLiteral("edt1"));
    edt2->setObjectName(QStringLiteral("edt2"));
    edt1->setMonth(1, 2000);
    edt2->setMonth(12, 2000);

    auto* grid = new QGridLayout(clientArea());
    grid->setContentsMargins(40, 24, 40, 8);
    grid->setHorizontalSpacing(16);
    grid->addWidget(lbl1, 0, 0);
    grid->addWidget(edt1, 0, 1);
    grid->addWidget(lbl2, 1, 0);
    grid->addWidget(edt2, 1, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(2, 1);

    cancelButton()->hide();
    cancelButton()->setEnabled(false);
    setTabOrder(edt1, edt2);
    setTabOrder(edt2, acceptButton());
    connect(acceptButton(), &QPushButton::clicked, this,
            [this] { guarded(this, [this] { btChapNhanClick(); }); });

    resize(360, 170);
    guarded(this, [this] { finishCreation(); });
}

void NewSchoolYearDialog::placeOnFirstShow() {
    BaseDialog::placeOnFirstShow();
    centreOnScreen(this);
}

void NewSchoolYearDialog::btChapNhanClick() {
    const QString t1 = edt1->monthText(), t2 = edt2->monthText();
    // A half-typed month cannot be read either: ask for the whole of it.
    if (t1 == MonthEdit::EmptyText || t2 == MonthEdit::EmptyText || !edt1->isComplete() ||
        !edt2->isComplete()) {
        Messages::information(this, QStringLiteral("Hãy nhập đầy đủ thông tin cho năm học!"));
        return;
    }
    const QString nam1 = t1.mid(3, 4), nam2 = t2.mid(3, 4);
    const QString thang1 = t1.mid(0, 2), thang2 = t2.mid(0, 2);
    // Fixed-width digit texts: text order is number order.
    if (nam1 > nam2 || (nam1 == nam2 && thang1 > thang2)) {
        Messages::information(this, QStringLiteral("Thông tin đã nhập chưa chính xác, hãy kiểm tra lại!"));
        return;
    }
    data.create(nam1, nam2, thang1, thang2);
    Messages::information(this,
                          QStringLiteral("Đã tạo thành công năm học ") + nam1 + QStringLiteral(" - ") + nam2);
    close();
}
