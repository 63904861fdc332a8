#pragma once

#include "ui/reports/ReportDocument.h"

#include <QString>

struct lxw_workbook;

// Owns one libxlsxwriter workbook: closed exactly once, by close() or, discarding its result, when dropped.
class XlsxWorkbook {
public:
    explicit XlsxWorkbook(const QString& path);
    ~XlsxWorkbook();
    XlsxWorkbook(const XlsxWorkbook&) = delete;
    XlsxWorkbook& operator=(const XlsxWorkbook&) = delete;

    lxw_workbook* get() const { return m_workbook; }
    explicit operator bool() const { return m_workbook != nullptr; }
    // Writes the file; the library's error text, empty when it went well.
    QString close();

private:
    lxw_workbook* m_workbook = nullptr;
};

// The report as a workbook: one sheet per section, the same headers, rows and totals as on paper, amounts
// as numbers. Returns the library's error text, empty when the file was written.
QString writeWorkbook(const ReportDocument& doc, const QString& path);
