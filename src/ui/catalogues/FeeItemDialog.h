#pragma once

#include "ui/framework/BaseWindows.h"

class DataSet;
class DataSource;
class DbLineEdit;
class DbRadioGroup;

// "Thêm các khoản thu": edits the current fee item of the list it is given. The two flags are copied into
// the radio groups on show and back into the row on accept; every way out saves the row, with the chosen
// flags for a new item or one without flags.
class FeeItemDialog : public BaseDialog {
    Q_OBJECT
public:
    explicit FeeItemDialog(DataSet& feeItems, QWidget* parent = nullptr);

    void leave() override;
    void done(int result) override;

protected:
    void onShow() override;

private:
    void saveWithFlagsAndClose();
    void saveRow();

    DataSource* m_source;
    DbLineEdit* m_codeEdit;      // MA_KT
    DbLineEdit* m_nameEdit;      // TEN_KT
    DbLineEdit* m_shortNameEdit; // VIET_TAT
    DbRadioGroup* m_perSession;  // SO_BUOI: "Có" / "Không"
    DbRadioGroup* m_reduction;   // MIEN_GIAM: "Có" / "Không"
};
