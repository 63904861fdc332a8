#pragma once

#include "core/absences/AbsenceStatistics.h"
#include "core/reports/ReportData.h"
#include "ui/reports/ReportDocument.h"

// Turns the data of each report into the rows, headers and totals that paper and workbook share.
ReportDocument feeItemListDocument(const FeeItemListReport& report, const SchoolIdentity& identity,
                                   const QDate& date);
ReportDocument classCollectionDocument(const ClassCollectionReport& report, const SchoolIdentity& identity,
                                       const QDate& date);
ReportDocument feeStatisticsDocument(const FeeStatisticsReport& report, const SchoolIdentity& identity,
                                     const QDate& date);
ReportDocument absenceStatisticsDocument(const absences::AbsenceStatisticsReport& report,
                                         const SchoolIdentity& identity, const QDate& date);

// "Tháng 09/2017 — Năm học 2017 - 2018"
QString periodLine(const ReportPeriod& period);
// What the page says when the month has nothing to list.
QString monthStateMessage(MonthState state, const QString& thang);
