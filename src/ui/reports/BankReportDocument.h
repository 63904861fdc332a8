#pragma once

#include "core/bank/BankReport.h"
#include "ui/reports/ReportDocument.h"

// "Bảng kê thu qua ngân hàng": the transfers recorded and the statement lines left, with totals that
// reconcile to what the bank credited.
ReportDocument bankReportDocument(const bank::BankReport& report, const SchoolIdentity& identity,
                                  const QDate& date);
