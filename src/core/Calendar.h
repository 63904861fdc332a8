#pragma once

#include <QDate>
#include <QString>

// Calendar functions.
int yearOf(const QDate& date);
int monthOf(const QDate& date);
bool isLeapYear(int year);
quint16 daysInMonth(quint16 year, quint16 month);

// Month labels "MM/yyyy".
QString monthLabel(int thang, int nam);
// Throw ConversionError when characters 1-2 or 4-7 of the label are not an integer.
QString previousMonth(const QString& m);
QString nextMonth(const QString& m);
// Reads an integer the strict way the labels need; throws ConversionError naming the text.
int parseInt(const QString& text);
