#pragma once

#include "core/Connection.h"

#include <QList>
#include <QString>
#include <QStringList>

// Writes a school year: its NAM_HOC row and one THANG row per month of its span.
class SchoolYearData {
public:
    explicit SchoolYearData(Connection& con);

    // Inserts the NAM_HOC row, or updates it when the first calendar year exists already, then
    // replaces the year's months; all in one transaction, so a failure leaves the data as it was.
    // The texts are the four-digit years and two-digit months read from the month inputs.
    void create(const QString& nam1, const QString& nam2, const QString& thang1, const QString& thang2);

    // Inside the caller's transaction: deletes the months of school year nam1 and writes
    // thang1/nam1 .. thang2/nam2 in calendar order with STT 1..n and fresh identifiers.
    void writeMonths(int nam1, int nam2, int thang1, int thang2);

    // Months of the span thang1/nam1 .. thang2/nam2 that belong to other school years, year by year.
    struct TakenMonths {
        QString schoolYear; // "2017 - 2018"
        QStringList months; // in calendar order
    };
    QList<TakenMonths> monthsOfOtherYears(int nam1, int nam2, int thang1, int thang2);

    // Months school year nam1 has now, outside the span, that hold student rows, fee rows or sheet lines:
    // re-creating the year with this span would take them from every window.
    QStringList monthsWithDataOutside(int nam1, int nam2, int thang1, int thang2);

private:
    Connection& m_con;
};
