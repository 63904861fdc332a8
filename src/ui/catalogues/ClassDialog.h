#pragma once

#include "core/AppContext.h"

#include "ui/framework/BaseWindows.h"

class DataSource;
class DbLineEdit;
class DbLookupCombo;
class DbRadioGroup;
class QGroupBox;
class QLabel;

// "Thêm Lớp học": edits the current class row (ds) under a grade level of the grade list (ds2), or switches
// to entering several classes at once.
class ClassDialog : public BaseDialog {
    Q_OBJECT
    AppContext& m_context;

public:
    ClassDialog(AppContext& context, QWidget* parent = nullptr);

    DataSource* ds;  // the caller sets its data set to the class list
    DataSource* ds2; // and this one to the grade list
    QGroupBox* grpKhai_bao;
    DbRadioGroup* rbKhai_bao; // "Một lớp" / "Nhiều lớp"
    QLabel *lbl1, *lbl2, *lbl3;
    DbLookupCombo* cb;         // "Thuộc khối"
    DbLineEdit* cxDBTextEdit1; // PHONG_HOC
    DbLineEdit* cxDBTextEdit2; // LOP

    void rbKhai_baoClick();
    void btChapNhanClick();
    void leave() override;
    void showNhapNhieuLopF();
};
