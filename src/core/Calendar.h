#pragma once

#include <QDate>
#include <QString>

// Calendar functions.
int GetYear(const QDate& date);
int GetMonth(const QDate& date);
bool IsLeapYear(int year);
quint16 DaysInAMonth(quint16 year, quint16 month);

// Month labels "MM/yyyy".
QString thangnam(int thang, int nam);
// Throw ConversionError when characters 1-2 or 4-7 of the label are not an integer.
QString lastmonth(const QString& m);
QString nextmonth(const QString& m);
// Reads an integer the strict way the labels need; throws ConversionError naming the text.
int StrToInt(const QString& text);
