#include "NewSchoolYearDialog.h"

#include "MonthEdit.h"
#include "WindowPlacement.h"
#include "ui/framework/Messages.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

NewSchoolYearDialog::NewSchoolYearDialog(AppContext& context, QWidget* parent)
    : BaseDialog(parent), m_context(context), m_schoolYearData(m_context.connection()) {
    setObjectName(QStringLiteral("TTaoNamF"));
    setWindowTitle(QStringLiteral("Tạo năm học mới"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    auto* fromLabel = new QLabel(QStringLiteral("Từ tháng"), clientArea());
    fromLabel->setObjectName(QStringLiteral("lbl1"));
    m_firstMonthEdit = new MonthEdit(clientArea());
    auto* toLabel = new QLabel(QStringLiteral("Đến tháng"), clientArea());
    toLabel->setObjectName(QStringLiteral("lbl2"));
    m_lastMonthEdit = new MonthEdit(clientArea());
    fromLabel->setBuddy(m_firstMonthEdit);
    toLabel->setBuddy(m_lastMonthEdit);
    m_firstMonthEdit->setObjectName(QStringLiteral("edt1"));
    m_lastMonthEdit->setObjectName(QStringLiteral("edt2"));
    m_firstMonthEdit->setMonth(1, 2000);
    m_lastMonthEdit->setMonth(12, 2000);

    auto* grid = new QGridLayout(clientArea());
    grid->setContentsMargins(40, 24, 40, 8);
    grid->setHorizontalSpacing(16);
    grid->addWidget(fromLabel, 0, 0);
    grid->addWidget(m_firstMonthEdit, 0, 1);
    grid->addWidget(toLabel, 1, 0);
    grid->addWidget(m_lastMonthEdit, 1, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(2, 1);

    cancelButton()->hide();
    cancelButton()->setEnabled(false);
    setTabOrder(m_firstMonthEdit, m_lastMonthEdit);
    setTabOrder(m_lastMonthEdit, acceptButton());
    connectGuarded(acceptButton(), &QPushButton::clicked, this, [this] { createSchoolYear(); });

    resize(360, 170);
    guarded(this, [this] { finishCreation(); });
}

void NewSchoolYearDialog::placeOnFirstShow() {
    BaseDialog::placeOnFirstShow();
    centreOnScreen(this);
}

void NewSchoolYearDialog::createSchoolYear() {
    const QString from = m_firstMonthEdit->monthText(), to = m_lastMonthEdit->monthText();
    // A half-typed month cannot be read either: ask for the whole of it.
    if (from == MonthEdit::EmptyText || to == MonthEdit::EmptyText || !m_firstMonthEdit->isComplete() ||
        !m_lastMonthEdit->isComplete()) {
        Messages::information(this, QStringLiteral("Hãy nhập đầy đủ thông tin cho năm học!"));
        return;
    }
    const QString nam1 = from.mid(3, 4), nam2 = to.mid(3, 4);
    const QString thang1 = from.mid(0, 2), thang2 = to.mid(0, 2);
    // Fixed-width digit texts: text order is number order.
    if (nam1 > nam2 || (nam1 == nam2 && thang1 > thang2)) {
        Messages::information(this, QStringLiteral("Thông tin đã nhập chưa chính xác, hãy kiểm tra lại!"));
        return;
    }
    m_schoolYearData.create(nam1, nam2, thang1, thang2);
    Messages::information(this,
                          QStringLiteral("Đã tạo thành công năm học ") + nam1 + QStringLiteral(" - ") + nam2);
    close();
}
