#include "MonthChooser.h"

#include "core/AppContext.h"
#include "core/Calendar.h"
#include "core/Clock.h"
#include "core/period/MonthlyChecks.h"
#include "ui/framework/Messages.h"
#include "ui/monthly/collection/CollectionSheetDialog.h"
#include "ui/monthly/feeitems/MonthFeeItemsDialog.h"
#include "ui/monthly/students/StudentListDialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

MonthChooser::MonthChooser(AppContext& context, MonthlyScreen screen, QWidget* parent)
    : BaseDialog(parent), m_context(context), m_screen(screen) {
    setWindowTitle(QStringLiteral("Chọn tháng"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    qTHANG = new DataSet(&m_context.connection(), this);
    qTHANG->setSQL(QStringLiteral("select THANG from THANG where nam = :pnam order by STT"));
    qTHANG->setReadOnly(true);
    qCheck = new DataSet(&m_context.connection(), this);
    qCheck->setReadOnly(true);

    lbl1 = new QLabel(QStringLiteral("Chọn tháng"), clientArea());
    cbTHANG = new QComboBox(clientArea());
    cbTHANG->setObjectName(QStringLiteral("cbTHANG"));
    lbl1->setBuddy(cbTHANG);

    auto* grid = new QGridLayout(clientArea());
    grid->setContentsMargins(40, 28, 40, 8);
    grid->setHorizontalSpacing(16);
    grid->addWidget(lbl1, 0, 0);
    grid->addWidget(cbTHANG, 0, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(1, 1);

    cancelButton()->hide();
    setTabOrder(cbTHANG, acceptButton());
    connect(acceptButton(), &QPushButton::clicked, this,
            [this] { guarded(this, [this] { btChapNhanClick(); }); });

    resize(360, 140);
    guarded(this, [this] { finishCreation(); });
}

void MonthChooser::onShow() {
    BaseDialog::onShow();
    cbTHANG->clear();
    qTHANG->close();
    qTHANG->setParam(QStringLiteral("pnam"), m_context.schoolYear());
    qTHANG->open();
    for (int row = 0; row < qTHANG->recordCount(); ++row)
        cbTHANG->addItem(qTHANG->valueAt(row, 0).toString());
    const QDate today = Clock::today();
    // This month when the school year has it; otherwise nothing.
    cbTHANG->setCurrentIndex(cbTHANG->findText(thangnam(GetMonth(today), GetYear(today))));
}

void MonthChooser::btChapNhanClick() {
    m_context.setMonth(cbTHANG->currentText());
    switch (missingForMonthly(*qCheck, m_screen, m_context.schoolYear())) {
    case MonthlyNeed::KhoiLop:
        Messages::information(this, QStringLiteral("Chưa khai báo danh mục khối lớp học!"));
        return;
    case MonthlyNeed::LopHoc:
        Messages::information(this, QStringLiteral("Chưa khai báo danh sách lớp học trong năm nay!"));
        return;
    case MonthlyNeed::DMKT:
        Messages::information(this, QStringLiteral("Chưa Khai báo danh mục các khoản thu trong năm nay!"));
        return;
    case MonthlyNeed::DSHS:
        Messages::information(this, QStringLiteral("Chưa Khai báo danh sách học sinh trong năm nay!"));
        return;
    case MonthlyNeed::Nothing:
        break;
    }
    openScreen();
}

void MonthChooser::openScreen() {
    // The chooser stays open behind the screen, so that another month can follow.
    switch (m_screen) {
    case MonthlyScreen::Students: {
        StudentListDialog screen(m_context);
        screen.exec();
        break;
    }
    case MonthlyScreen::FeeItems: {
        MonthFeeItemsDialog screen(m_context);
        screen.exec();
        break;
    }
    case MonthlyScreen::Collection: {
        CollectionSheetDialog screen(m_context);
        screen.exec();
        break;
    }
    case MonthlyScreen::None:
        break;
    }
}
