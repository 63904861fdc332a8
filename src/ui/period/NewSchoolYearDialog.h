#pragma once

#include "core/AppContext.h"

#include "core/Calendar.h"
#include "core/period/SchoolYearData.h"
#include "ui/framework/BaseWindows.h"

class QLabel;
class MonthEdit;

// "Tạo năm học mới": creates (or re-creates) a school year from its first and last month.
class NewSchoolYearDialog : public BaseDialog {
    Q_OBJECT
    AppContext& m_context; // first: members below are built from it

public:
    NewSchoolYearDialog(AppContext& context, QWidget* parent = nullptr);

    QLabel* lbl1;
    MonthEdit* edt1; // first month
    QLabel* lbl2;
    MonthEdit* edt2; // last month
    SchoolYearData data;
    DataSet* qSelAll; // the years that exist, to choose between insert and update

    void btChapNhanClick();

    // Month labels; other windows use them while no such window exists.
    static QString thangnam(int thang, int nam) { return ::thangnam(thang, nam); }
    static QString lastmonth(const QString& m) { return ::lastmonth(m); }
    static QString nextmonth(const QString& m) { return ::nextmonth(m); }

protected:
    void placeOnFirstShow() override; // centred on the desktop
};
