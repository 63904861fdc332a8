#pragma once

#include "core/AppContext.h"

#include "ui/framework/BaseWindows.h"

class QComboBox;

// "Chọn tháng": sets the current month and opens the monthly screen it was asked for, once what that
// screen needs is declared for the school year. Stays open for another month.
class MonthChooser : public BaseDialog {
    Q_OBJECT
public:
    MonthChooser(AppContext& context, MonthlyScreen screen, QWidget* parent = nullptr);

protected:
    void onShow() override; // lists the school year's months, this month chosen

private:
    void openChosenMonth();

    AppContext& m_context;
    MonthlyScreen m_screen;
    QComboBox* m_monthCombo; // the school year's months in STT order
};

// Opens a monthly screen on the context's month once what it needs is declared for the school year;
// otherwise says what is missing (over parent) and opens nothing.
void openMonthlyScreen(AppContext& context, MonthlyScreen screen, QWidget* parent);
