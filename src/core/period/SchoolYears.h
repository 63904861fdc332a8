#pragma once

#include <QString>
#include <QStringList>

class Connection;

// Reading the school years (NAM_HOC) for the main window's caption and the year chooser.
namespace schoolyears {

// The first calendar year of the newest school year; 0 when there is none.
int latest(Connection& con);

// The two calendar years of a school year as stored, empty when the year does not exist.
struct Span {
    QString first, second;
};
Span span(Connection& con, int year);

// "2018 - 2019", newest first.
QStringList labelsNewestFirst(Connection& con);

} // namespace schoolyears
