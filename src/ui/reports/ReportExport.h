#pragma once

#include "ui/reports/ReportDocument.h"

#include <QString>

// Writing a report to a file. The file is written beside its final place under another name and only
// takes the name asked for once complete, so a failure never leaves half a file under that name. Each
// returns an empty string on success, else the message to show, naming the file.
QString exportPdf(const ReportDocument& doc, const QString& path);
QString exportExcel(const ReportDocument& doc, const QString& path);
