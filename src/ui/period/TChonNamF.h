#pragma once

#include "core/DataSet.h"
#include "ui/framework/BaseForms.h"

class QComboBox;
class QLabel;

// "Chọn năm học": makes one of the school years the current one.
class TChonNamF : public TBaseForm {
    Q_OBJECT
public:
    explicit TChonNamF(QWidget* parent = nullptr);

    QLabel* lbl1;
    QComboBox* cb1; // the entries of q1; nothing chosen at first
    DataSet* q1;    // "2017 - 2018", newest first

    void FormCreate() override;
    void btChapNhanClick();

protected:
    void placeOnFirstShow() override; // centred on the desktop
};
