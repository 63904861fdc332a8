#pragma once

#include <QDate>

// Today's date; tests set their own.
class Clock {
public:
    static QDate today();
    static void setToday(const QDate& date); // an invalid date returns to the system clock
};
