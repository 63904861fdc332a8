#pragma once

#include "ui/reports/ReportDocument.h"

#include <QPageLayout>
#include <QString>
#include <functional>

class QPagedPaintDevice;

// Writing a report to a file. The file is written beside its final place under another name and only
// takes the name asked for once complete, so a failure never leaves half a file under that name. Each
// returns an empty string on success, else the message to show, naming the file.
QString exportPdf(const ReportDocument& doc, const QString& path);
QString exportExcel(const ReportDocument& doc, const QString& path);

// A PDF of the pages paint draws (false: it could not), written the same way, with the title and page
// layout given.
QString writePdfFile(const QString& path, const QString& title, const QPageLayout& layout,
                     const std::function<bool(QPagedPaintDevice*)>& paint);
