#pragma once

#include <QLineEdit>

// A month input shown and edited as "mm/20yy" (years 2000 to 2099). Only months 01 to 12 can be typed;
// without a value its text is "  /20  ".
class MonthEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit MonthEdit(QWidget* parent = nullptr);

    static const QString EmptyText; // "  /20  "

    // The text as shown: two-digit month, "/", four-digit year, with blanks where nothing was typed.
    QString monthText() const { return displayText(); }
    void setMonth(int thang, int nam); // nam 2000..2099
    void clearMonth();
    // True when both month digits and both year digits are typed.
    bool isComplete() const;
};
