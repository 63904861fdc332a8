#pragma once

#include "core/school/SchoolIdentity.h"

#include <QDate>
#include <QPageLayout>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

// A report as it is printed and exported: the same rows, headers and totals reach the page and the
// workbook, so the two can never disagree.

struct ReportColumn {
    QString caption;
    double widthMm = 20; // share of the table's width on paper; the table always fills the page width
    bool amount = false; // right-aligned, thousands separated, a number in the workbook
    bool centred = false;
};

struct ReportCell {
    QString text;                // what text columns print
    std::optional<qint64> value; // amounts and counts; blank when absent
    ReportCell() = default;
    ReportCell(QString t) : text(std::move(t)) {}
    ReportCell(const char* t) : text(QString::fromUtf8(t)) {}
    static ReportCell number(std::optional<qint64> v) {
        ReportCell c;
        c.value = v;
        return c;
    }
};

enum class RowKind { Data, Subtotal, Total };

struct ReportRow {
    QVector<ReportCell> cells;
    RowKind kind = RowKind::Data;
};

// One table with what surrounds it. A section that starts a new page carries the report's heading again
// and numbers its own pages ("Trang x/y" counts within it).
struct ReportSection {
    QString sheetName;     // the workbook's sheet
    QStringList subtitles; // under the title: the class, the grade
    QString heading;       // a caption over the table, for reports of several tables
    bool startsNewPage = true;
    QVector<ReportColumn> columns;
    QVector<ReportRow> rows; // Total rows come last and stay with what follows them
    QString emptyMessage;    // printed instead of the table when there is nothing to list
    QStringList notes;       // lines under the table ("Tổng số: 35 học sinh")
    bool signatures = true;  // date line and the three signatures
};

struct ReportDocument {
    QString title; // in capitals
    QString periodLine;
    SchoolIdentity identity;
    QDate date; // of the date line
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QVector<ReportSection> sections;
};

// 1050000 -> "1.050.000"
QString formatAmount(qint64 amount);
// "<place>, ngày 05 tháng 3 năm 2023": the day with two digits, the month with two only for 01 and 02.
QString dateLine(const QString& placeName, const QDate& date);
// What an empty identity field prints: a dotted line to fill in by hand.
QString blankLine();
