#pragma once

#include "core/AppContext.h"

#include "ui/framework/BaseWindows.h"

class QComboBox;

// "Chọn năm học": makes one of the school years the current one.
class SchoolYearChooser : public BaseDialog {
    Q_OBJECT
public:
    SchoolYearChooser(AppContext& context, QWidget* parent = nullptr);

protected:
    void finishCreation() override;   // lists the years
    void placeOnFirstShow() override; // centred on the desktop

private:
    void acceptChosenYear();

    AppContext& m_context;
    QComboBox* m_yearCombo; // "2017 - 2018", newest first; nothing chosen at first
};
