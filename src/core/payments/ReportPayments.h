#pragma once

#include "core/reports/ReportData.h"

class Connection;

// Once the school records payments (a receipt exists, cancelled or not), the class list and the statistics
// show what was paid and what is owed next to what is due, with the payments window's figures.
bool paymentsRecorded(Connection& con);

// Fills in the class list's money: each student's balance and the numbers of the month's receipts
// (cancelled ones left out), with the sums per class and for the scope. Leaves a report that has nothing
// to list, or a school that records no payments, as it is. A fixed number of statements.
void addPayments(Connection& con, ClassCollectionReport& report);

// Fills in the statistics' money: what of each item is settled and still due, the rows that take the
// items to the students' balances, and each class's, grade's and the school's figures and status.
void addPayments(Connection& con, FeeStatisticsReport& report);
