#include "SchoolYearChooser.h"

#include "WindowPlacement.h"
#include "core/Calendar.h"
#include "core/period/SchoolYears.h"
#include "ui/framework/Messages.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

SchoolYearChooser::SchoolYearChooser(AppContext& context, QWidget* parent)
    : BaseDialog(parent), m_context(context) {
    setObjectName(QStringLiteral("TChonNamF"));
    setWindowTitle(QStringLiteral("Chọn năm học"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    auto* label = new QLabel(QStringLiteral("Năm học"), clientArea());
    label->setObjectName(QStringLiteral("lbl1"));
    m_yearCombo = new QComboBox(clientArea());
    m_yearCombo->setObjectName(QStringLiteral("cb1"));
    label->setBuddy(m_yearCombo);

    auto* grid = new QGridLayout(clientArea());
    grid->setContentsMargins(40, 28, 40, 8);
    grid->setHorizontalSpacing(16);
    grid->addWidget(label, 0, 0);
    grid->addWidget(m_yearCombo, 0, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(1, 1);

    cancelButton()->hide();
    cancelButton()->setEnabled(false);
    setTabOrder(m_yearCombo, acceptButton());
    connectGuarded(acceptButton(), &QPushButton::clicked, this, [this] { acceptChosenYear(); });

    resize(360, 140);
    guarded(this, [this] { finishCreation(); });
}

void SchoolYearChooser::finishCreation() {
    BaseDialog::finishCreation();
    m_yearCombo->clear();
    m_yearCombo->addItems(schoolyears::labelsNewestFirst(m_context.connection()));
    m_yearCombo->setCurrentIndex(-1);
}

void SchoolYearChooser::placeOnFirstShow() {
    BaseDialog::placeOnFirstShow();
    centreOnScreen(this);
}

void SchoolYearChooser::acceptChosenYear() {
    const QString text = m_yearCombo->currentText();
    if (text.isEmpty()) {
        Messages::information(this, QStringLiteral("Bạn chưa chọn năm học!"));
        return;
    }
    m_context.setSchoolYear(parseInt(text.left(4)));
    Messages::information(this, QStringLiteral("Đã thực hiện xong!"));
    close();
}
