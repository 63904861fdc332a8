#pragma once

#include "core/DataSet.h"
#include "ui/framework/BaseWindows.h"

class QComboBox;
class QLabel;

// "Chọn tháng": sets the current month and opens the monthly screen asked for by solieu_pub,
// once what that screen needs is declared for the school year. Stays open for another month.
class MonthChooser : public BaseDialog {
    Q_OBJECT
public:
    explicit MonthChooser(QWidget* parent = nullptr);

    QLabel* lbl1;
    QComboBox* cbTHANG; // the months of qTHANG
    DataSet* qTHANG;    // the months of the current school year in STT order
    DataSet* qCheck;    // one precondition at a time

    void btChapNhanClick();

protected:
    void FormShow() override;
};
