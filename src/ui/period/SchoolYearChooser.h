#pragma once

#include "core/AppContext.h"

#include "core/DataSet.h"
#include "ui/framework/BaseWindows.h"

class QComboBox;
class QLabel;

// "Chọn năm học": makes one of the school years the current one.
class SchoolYearChooser : public BaseDialog {
    Q_OBJECT
    AppContext& m_context; // first: members below are built from it

public:
    SchoolYearChooser(AppContext& context, QWidget* parent = nullptr);

    QLabel* lbl1;
    QComboBox* cb1; // the entries of q1; nothing chosen at first
    DataSet* q1;    // "2017 - 2018", newest first

    void finishCreation() override;
    void btChapNhanClick();

protected:
    void placeOnFirstShow() override; // centred on the desktop
};
