#pragma once

#include "ui/framework/BaseWindows.h"

class DataSource;
class DbLineEdit;
class QLabel;

// "Thêm Khối lớp": edits the current row of the grade list it is given through ds.
class GradeLevelDialog : public BaseDialog {
    Q_OBJECT
public:
    explicit GradeLevelDialog(QWidget* parent = nullptr);

    DataSource* ds; // the caller sets its data set to the grade list
    QLabel *lbl1, *lbl2, *lbl3;
    DbLineEdit* cxDBTextEdit1; // STT
    DbLineEdit* cxDBTextEdit2; // KHOI
    DbLineEdit* cxDBTextEdit3; // TUOI

    void btChapNhanClick();
    void leave() override;

private:
    void checkTyped();
};
