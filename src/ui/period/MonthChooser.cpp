#include "MonthChooser.h"

#include "core/AppContext.h"
#include "core/Calendar.h"
#include "core/Clock.h"
#include "core/period/MonthlyChecks.h"
#include "core/period/SchoolYears.h"
#include "ui/framework/Messages.h"
#include "ui/monthly/absences/AbsenceSheetDialog.h"
#include "ui/monthly/collection/CollectionSheetDialog.h"
#include "ui/monthly/feeitems/MonthFeeItemsDialog.h"
#include "ui/monthly/students/StudentListDialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

MonthChooser::MonthChooser(AppContext& context, MonthlyScreen screen, QWidget* parent)
    : BaseDialog(parent), m_context(context), m_screen(screen) {
    setObjectName(QStringLiteral("TChonThangF"));
    setWindowTitle(QStringLiteral("Chọn tháng"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    auto* label = new QLabel(QStringLiteral("Chọn tháng"), clientArea());
    label->setObjectName(QStringLiteral("lbl1"));
    m_monthCombo = new QComboBox(clientArea());
    m_monthCombo->setObjectName(QStringLiteral("cbTHANG"));
    label->setBuddy(m_monthCombo);

    auto* grid = new QGridLayout(clientArea());
    grid->setContentsMargins(40, 28, 40, 8);
    grid->setHorizontalSpacing(16);
    grid->addWidget(label, 0, 0);
    grid->addWidget(m_monthCombo, 0, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(1, 1);

    cancelButton()->hide();
    setTabOrder(m_monthCombo, acceptButton());
    connectGuarded(acceptButton(), &QPushButton::clicked, this, [this] { openChosenMonth(); });

    resize(360, 140);
    guarded(this, [this] { finishCreation(); });
}

void MonthChooser::onShow() {
    BaseDialog::onShow();
    m_monthCombo->clear();
    m_monthCombo->addItems(schoolyears::monthsOf(m_context.connection(), m_context.schoolYear()));
    const QDate today = Clock::today();
    // This month when the school year has it; otherwise nothing.
    m_monthCombo->setCurrentIndex(m_monthCombo->findText(monthLabel(monthOf(today), yearOf(today))));
}

void MonthChooser::openChosenMonth() {
    // Every monthly screen reads its month: without one it could only fail.
    if (m_monthCombo->currentText().isEmpty()) {
        Messages::information(this, QStringLiteral("Bạn chưa chọn tháng!"));
        return;
    }
    m_context.setMonth(m_monthCombo->currentText());
    // The chooser stays open behind the screen, so that another month can follow.
    openMonthlyScreen(m_context, m_screen, this);
}

void openMonthlyScreen(AppContext& context, MonthlyScreen screen, QWidget* parent) {
    switch (missingForMonthly(context.connection(), screen, context.schoolYear())) {
    case MonthlyNeed::GradeLevels:
        Messages::information(parent, QStringLiteral("Chưa khai báo danh mục khối lớp học!"));
        return;
    case MonthlyNeed::Classes:
        Messages::information(parent, QStringLiteral("Chưa khai báo danh sách lớp học trong năm nay!"));
        return;
    case MonthlyNeed::FeeItems:
        Messages::information(parent, QStringLiteral("Chưa Khai báo danh mục các khoản thu trong năm nay!"));
        return;
    case MonthlyNeed::Students:
        Messages::information(parent, QStringLiteral("Chưa Khai báo danh sách học sinh trong năm nay!"));
        return;
    case MonthlyNeed::Nothing:
        break;
    }
    switch (screen) {
    case MonthlyScreen::Students: {
        StudentListDialog window(context);
        window.exec();
        break;
    }
    case MonthlyScreen::FeeItems: {
        MonthFeeItemsDialog window(context);
        window.exec();
        break;
    }
    case MonthlyScreen::Collection: {
        CollectionSheetDialog window(context);
        window.exec();
        break;
    }
    case MonthlyScreen::Absences: {
        AbsenceSheetDialog window(context);
        window.exec();
        break;
    }
    case MonthlyScreen::None:
        break;
    }
}
