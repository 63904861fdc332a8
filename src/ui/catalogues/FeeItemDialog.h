#pragma once

#include "ui/framework/BaseWindows.h"

class DataSource;
class DbLineEdit;
class DbRadioGroup;
class QGroupBox;
class QLabel;

// "Thêm các khoản thu": edits the current fee item of the list it is given through ds1. The two flags are
// copied into the radio groups on show and back into the row on accept; every way out saves the row.
class FeeItemDialog : public BaseDialog {
    Q_OBJECT
public:
    explicit FeeItemDialog(QWidget* parent = nullptr);

    DataSource* ds1; // the caller sets its data set to the fee item list
    QLabel *lbl1, *lbl2, *lbl3;
    DbLineEdit* edt1; // MA_KT
    DbLineEdit* edt2; // TEN_KT
    DbLineEdit* edt3; // VIET_TAT
    QGroupBox* grpTinh_SB;
    QGroupBox* grpMien_Giam;
    DbRadioGroup* opTinh_SB;
    DbRadioGroup* opMien_Giam;

    void btChapNhanClick();
    void leave() override;
    void FormClose();

    void done(int result) override;

protected:
    void onShow() override;
};
