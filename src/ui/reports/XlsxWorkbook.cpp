/*
 * Writes a ReportDocument to an .xlsx file through libxlsxwriter, one worksheet per section.
 * XlsxWorkbook owns the library's workbook handle and closes it exactly once. writeWorkbook builds
 * one shared Formats set, then calls writeSection for each section under a name from sheetName,
 * which keeps names unique across the file. Nothing reaches disk until close() at the end, so its
 * error text is the only report of a failed write.
 */
#include "XlsxWorkbook.h"

#include <QFile>
#include <QSet>
#include <xlsxwriter.h>

// A null handle (the library could not create the workbook) is kept as is; operator bool and
// writeWorkbook test for it. The path is encoded for the local file system.
XlsxWorkbook::XlsxWorkbook(const QString& path)
    : m_workbook(workbook_new(QFile::encodeName(path).constData())) {}

// Reached only when close() was never called; the library's error is discarded here.
XlsxWorkbook::~XlsxWorkbook() {
    if (m_workbook)
        workbook_close(m_workbook);
}

QString XlsxWorkbook::close() {
    if (!m_workbook)
        return QStringLiteral("workbook not created");
    // The member is nulled before closing so that the destructor cannot close the same workbook a
    // second time.
    const lxw_error err = workbook_close(std::exchange(m_workbook, nullptr));
    return err == LXW_NO_ERROR ? QString() : QString::fromUtf8(lxw_strerror(err));
}

namespace {
constexpr char kAmountFormat[] = "#,##0";
constexpr uint8_t kPaperA4 = 9;

// Built once per workbook and shared by every sheet, so the library holds one copy of each format.
struct Formats {
    lxw_format* superior;
    lxw_format* school;
    lxw_format* title;
    lxw_format* period;
    lxw_format* subtitle;
    lxw_format* heading;
    lxw_format* unit;
    lxw_format* header;
    lxw_format* text;
    lxw_format* centred;
    lxw_format* amount;
    lxw_format* boldText;
    lxw_format* boldAmount;
    lxw_format* note;
    lxw_format* message;
    lxw_format* dateLine;
    lxw_format* signTitle;
    lxw_format* signHint;

    explicit Formats(lxw_workbook* wb) {
        // Font-level format: bold, italic, horizontal alignment and size. Titles and notes use it
        // directly; table cells build on it.
        auto make = [wb](bool bold, bool italic, uint8_t align, double size = 11) {
            lxw_format* f = workbook_add_format(wb);
            if (bold)
                format_set_bold(f);
            if (italic)
                format_set_italic(f);
            if (align)
                format_set_align(f, align);
            format_set_font_size(f, size);
            return f;
        };
        // Table cell: a thin border and vertical centring. Amounts get the thousands-grouped
        // number format; text wraps instead.
        auto cell = [&](bool bold, uint8_t align, bool isAmount) {
            lxw_format* f = make(bold, false, align);
            format_set_border(f, LXW_BORDER_THIN);
            // The library keeps vertical alignment apart from the horizontal one that make() set,
            // so this does not replace it.
            format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
            if (isAmount)
                format_set_num_format(f, kAmountFormat);
            else
                format_set_text_wrap(f);
            return f;
        };
        superior = make(false, false, LXW_ALIGN_LEFT);
        school = make(true, false, LXW_ALIGN_LEFT);
        title = make(true, false, LXW_ALIGN_CENTER, 14);
        period = make(false, true, LXW_ALIGN_CENTER);
        subtitle = make(true, false, LXW_ALIGN_CENTER);
        heading = make(true, false, LXW_ALIGN_LEFT);
        unit = make(false, true, LXW_ALIGN_RIGHT);
        header = cell(true, LXW_ALIGN_CENTER, false);
        format_set_bg_color(header, 0xEBEBEB);
        text = cell(false, LXW_ALIGN_LEFT, false);
        centred = cell(false, LXW_ALIGN_CENTER, false);
        amount = cell(false, LXW_ALIGN_RIGHT, true);
        boldText = cell(true, LXW_ALIGN_LEFT, false);
        boldAmount = cell(true, LXW_ALIGN_RIGHT, true);
        note = make(false, false, LXW_ALIGN_LEFT);
        message = make(false, true, LXW_ALIGN_LEFT, 12);
        dateLine = make(false, true, LXW_ALIGN_RIGHT);
        signTitle = make(true, false, LXW_ALIGN_CENTER);
        signHint = make(false, true, LXW_ALIGN_CENTER);
    }
};

// Sheet names: at most 31 characters, none of []:*?/\, unique without regard to case.
QString sheetName(QString name, QSet<QString>& used) {
    // Each character Excel forbids in sheet names becomes '-', and the result is trimmed and cut
    // to 31 characters. A name that is empty or starts with an apostrophe is replaced by a fixed
    // one.
    for (QChar c : {u'[', u']', u':', u'*', u'?', u'/', u'\\'})
        name.replace(c, u'-');
    name = name.trimmed().left(31);
    if (name.isEmpty() || name.startsWith(u'\''))
        name = QStringLiteral("Trang");
    QString candidate = name;
    // Duplicates are compared in lower case and get " (2)", " (3)" and so on, with the base
    // shortened to fit. A second 31-character name becomes its first 27 characters plus " (2)",
    // which is 31 characters again.
    for (int i = 2; used.contains(candidate.toLower()); ++i) {
        const QString suffix = QStringLiteral(" (%1)").arg(i);
        candidate = name.left(31 - suffix.size()) + suffix;
    }
    used.insert(candidate.toLower());
    return candidate;
}

QByteArray utf8(const QString& s) {
    return s.toUtf8();
}

void writeMerged(lxw_worksheet* ws, int row, int firstCol, int lastCol, const QString& text, lxw_format* f) {
    if (lastCol > firstCol)
        worksheet_merge_range(ws, row, firstCol, row, lastCol, utf8(text).constData(), f);
    else
        worksheet_write_string(ws, row, firstCol, utf8(text).constData(), f);
}

void writeSection(lxw_workbook* wb, const Formats& fm, const ReportDocument& doc, const ReportSection& s,
                  const QString& name) {
    lxw_worksheet* ws = workbook_add_worksheet(wb, utf8(name).constData());
    // lastCol is clamped to 0 for a section with no columns. wideCol makes the title rows span at
    // least columns 0 to 5.
    const int lastCol = std::max(0, int(s.columns.size()) - 1);
    const int wideCol = std::max(lastCol, 5); // title rows span at least a few columns
    const SchoolIdentity& id = doc.identity;
    // Layout from the top: superior body, school name, a gap, title, period, subtitles, optional
    // heading, another gap, then the table.
    int row = 0;
    worksheet_write_string(
        ws, row++, 0, utf8(id.superiorBody.isEmpty() ? blankLine() : id.superiorBody.toUpper()).constData(),
        fm.superior);
    worksheet_write_string(ws, row++, 0,
                           utf8(id.schoolName.isEmpty() ? blankLine() : id.schoolName.toUpper()).constData(),
                           fm.school);
    ++row;
    writeMerged(ws, row++, 0, wideCol, doc.title, fm.title);
    writeMerged(ws, row++, 0, wideCol, doc.periodLine, fm.period);
    for (const QString& line : s.subtitles)
        writeMerged(ws, row++, 0, wideCol, line, fm.subtitle);
    if (!s.heading.isEmpty())
        worksheet_write_string(ws, row++, 0, utf8(s.heading).constData(), fm.heading);
    ++row;

    worksheet_set_paper(ws, kPaperA4);
    if (doc.orientation == QPageLayout::Landscape)
        worksheet_set_landscape(ws);
    else
        worksheet_set_portrait(ws);
    // One page wide and as many pages tall as needed. The footer prints the page number over the
    // page count, centred.
    worksheet_fit_to_pages(ws, 1, 0);
    worksheet_set_footer(ws, "&CTrang &P/&N");

    // A section with an empty message shows only that message: no table, notes or signatures.
    if (s.columns.isEmpty() || !s.emptyMessage.isEmpty()) {
        worksheet_write_string(ws, row++, 0, utf8(s.emptyMessage).constData(), fm.message);
        worksheet_set_column(ws, 0, 0, 12, nullptr);
        return;
    }

    worksheet_write_string(ws, row++, lastCol, "ĐVT: đồng", fm.unit);
    const int headerRow = row;
    // Widths start at 6. Header captions wrap, so only their longest word sets the width: "Số
    // tiền" gives max(6, 4 + 2) = 6.
    QVector<int> widths(s.columns.size(), 6);
    for (int c = 0; c < s.columns.size(); ++c) {
        const QString& caption = s.columns[c].caption;
        worksheet_write_string(ws, row, c, utf8(caption).constData(), fm.header);
        for (const QString& word : caption.split(u' ', Qt::SkipEmptyParts))
            widths[c] = std::max(widths[c], int(word.size()) + 2);
    }
    // The header row repeats at the top of each printed page.
    worksheet_repeat_rows(ws, headerRow, headerRow);
    ++row;
    for (const ReportRow& r : s.rows) {
        const bool bold = r.kind != RowKind::Data;
        for (int c = 0; c < s.columns.size(); ++c) {
            const ReportColumn& col = s.columns[c];
            // A row shorter than the columns yields a default cell here, which becomes a bordered
            // blank so the grid stays unbroken.
            const ReportCell cell = r.cells.value(c);
            if (cell.value) {
                // Totals go in as numbers, not formulas: a viewer that does not recalculate shows them.
                worksheet_write_number(ws, row, c, double(*cell.value), bold ? fm.boldAmount : fm.amount);
                widths[c] = std::max(widths[c], int(formatAmount(*cell.value).size()) + 2);
            } else if (!cell.text.isEmpty()) {
                lxw_format* f = bold ? fm.boldText : (col.centred ? fm.centred : fm.text);
                worksheet_write_string(ws, row, c, utf8(cell.text).constData(), f);
                // Text widens its column by at most 45 characters; longer text wraps.
                widths[c] = std::max(widths[c], std::min(45, int(cell.text.size()) + 2));
            } else {
                worksheet_write_blank(ws, row, c, bold ? fm.boldText : fm.text);
            }
        }
        ++row;
    }
    // Widths are set only after all rows, because each one depends on every cell in its column.
    for (int c = 0; c < widths.size(); ++c)
        worksheet_set_column(ws, c, c, widths[c], nullptr);
    for (const QString& note : s.notes)
        worksheet_write_string(ws, row++, 0, utf8(note).constData(), fm.note);
    if (!s.signatures)
        return;
    ++row;
    // The date line spans the last five columns of the title width.
    writeMerged(ws, row++, std::max(0, wideCol - 4), wideCol, dateLine(id.placeName, doc.date), fm.dateLine);
    // The signing area is split into thirds. With wideCol = 5 this gives {0, 1, 4}, so the blocks
    // span 0–0, 1–3 and 4–5. Names go four rows below the hint, leaving room to sign.
    const int thirds[3] = {0, wideCol / 3, (2 * wideCol) / 3 + 1};
    const char* titles[3] = {"NGƯỜI LẬP BIỂU", "KẾ TOÁN", "HIỆU TRƯỞNG"};
    const QString names[3] = {QString(), id.accountant, id.principal};
    for (int i = 0; i < 3; ++i) {
        const int last = i < 2 ? thirds[i + 1] - 1 : wideCol;
        writeMerged(ws, row, thirds[i], last, QString::fromUtf8(titles[i]), fm.signTitle);
        writeMerged(ws, row + 1, thirds[i], last, QStringLiteral("(Ký, họ tên)"), fm.signHint);
        writeMerged(ws, row + 5, thirds[i], last, names[i].isEmpty() ? blankLine() : names[i], fm.signTitle);
    }
}
} // namespace

QString writeWorkbook(const ReportDocument& doc, const QString& path) {
    XlsxWorkbook workbook(path);
    // A failed workbook_new is reported before any format or sheet is added.
    if (!workbook)
        return QStringLiteral("cannot create the workbook");
    const Formats formats(workbook.get());
    QSet<QString> used;
    for (const ReportSection& s : doc.sections)
        writeSection(workbook.get(), formats, doc, s, sheetName(s.sheetName, used));
    return workbook.close();
}
