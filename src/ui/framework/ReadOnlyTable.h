#pragma once

#include <QString>

class QTableWidget;
class QTableWidgetItem;
class QWidget;

// Plain tables that show figures read from the database (payments, receipts, receipt books): whole rows
// selected, nothing edited in place, compact rows without row numbers.
QTableWidget* makeReadOnlyTable(QWidget* parent, const char* objectName, const char* const* captions,
                                const int* widths, int count);

// A cell that can be selected but not edited; amounts aligned right.
QTableWidgetItem* readOnlyCell(const QString& text, bool amount = false);
