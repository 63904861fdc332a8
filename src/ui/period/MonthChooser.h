#pragma once

#include "core/AppContext.h"

#include "core/DataSet.h"
#include "ui/framework/BaseWindows.h"

class QComboBox;
class QLabel;

// "Chọn tháng": sets the current month and opens the monthly screen asked for by solieu_pub,
// once what that screen needs is declared for the school year. Stays open for another month.
class MonthChooser : public BaseDialog {
    Q_OBJECT
    AppContext& m_context; // first: members below are built from it

public:
    MonthChooser(AppContext& context, MonthlyScreen screen, QWidget* parent = nullptr);

    QLabel* lbl1;
    QComboBox* cbTHANG; // the months of qTHANG
    DataSet* qTHANG;    // the months of the current school year in STT order
    DataSet* qCheck;    // one precondition at a time

    void btChapNhanClick();

private:
    void openScreen();
    MonthlyScreen m_screen;

protected:
    void onShow() override;
};
