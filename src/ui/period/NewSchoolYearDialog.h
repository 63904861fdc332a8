#pragma once

#include "core/AppContext.h"

#include "core/period/SchoolYearData.h"
#include "ui/framework/BaseWindows.h"

class MonthEdit;

// "Tạo năm học mới": creates (or re-creates) a school year from its first and last month.
class NewSchoolYearDialog : public BaseDialog {
    Q_OBJECT
public:
    NewSchoolYearDialog(AppContext& context, QWidget* parent = nullptr);

protected:
    void placeOnFirstShow() override; // centred on the desktop

private:
    void createSchoolYear();

    AppContext& m_context;
    SchoolYearData m_schoolYearData;
    MonthEdit* m_firstMonthEdit;
    MonthEdit* m_lastMonthEdit;
};
