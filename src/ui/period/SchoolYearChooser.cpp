#include "SchoolYearChooser.h"

#include "WindowPlacement.h"
#include "core/AppContext.h"
#include "core/Calendar.h"
#include "ui/framework/Messages.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

SchoolYearChooser::SchoolYearChooser(AppContext& context, QWidget* parent)
    : BaseDialog(parent), m_context(context) {
    setWindowTitle(QStringLiteral("Chọn năm học"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    q1 = new DataSet(&m_context.connection(), this);
    q1->setSQL(QStringLiteral("select nam||' - '||nam2 NAM_HOC from nam_hoc order by nam desc"));
    q1->setReadOnly(true);

    lbl1 = new QLabel(QStringLiteral("Năm học"), clientArea());
    cb1 = new QComboBox(clientArea());
    cb1->setObjectName(QStringLiteral("cb1"));
    lbl1->setBuddy(cb1);

    auto* grid = new QGridLayout(clientArea());
    grid->setContentsMargins(40, 28, 40, 8);
    grid->setHorizontalSpacing(16);
    grid->addWidget(lbl1, 0, 0);
    grid->addWidget(cb1, 0, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(1, 1);

    cancelButton()->hide();
    cancelButton()->setEnabled(false);
    setTabOrder(cb1, acceptButton());
    connect(acceptButton(), &QPushButton::clicked, this,
            [this] { guarded(this, [this] { btChapNhanClick(); }); });

    resize(360, 140);
    guarded(this, [this] { finishCreation(); });
}

void SchoolYearChooser::finishCreation() {
    BaseDialog::finishCreation();
    q1->close();
    q1->open();
    cb1->clear();
    for (int row = 0; row < q1->recordCount(); ++row)
        cb1->addItem(q1->valueAt(row, 0).toString());
    cb1->setCurrentIndex(-1);
}

void SchoolYearChooser::placeOnFirstShow() {
    BaseDialog::placeOnFirstShow();
    centreOnScreen(this);
}

void SchoolYearChooser::btChapNhanClick() {
    const QString text = cb1->currentText();
    if (text.isEmpty()) {
        Messages::information(this, QStringLiteral("Bạn chưa chọn năm học!"));
        return;
    }
    m_context.setSchoolYear(StrToInt(text.left(4)));
    Messages::information(this, QStringLiteral("Đã thực hiện xong!"));
    close();
}
