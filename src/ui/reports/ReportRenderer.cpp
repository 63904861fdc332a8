/*
 * Lays a report out once, in the constructor, as pages of recorded drawing steps, and replays them
 * one page at a time. The constructor walks the sections. The first section, and any section
 * marked to start a new page, opens a new page group headed by the school heading. layoutSection
 * measures text and table rows with the device's own font metrics and appends closures to the last
 * page. It moves m_y down as it goes and calls newPage whenever fits says a block would pass
 * m_bottom. paintPage runs one page's closures and adds its "Trang x/y" footer, numbered within
 * its group; print drives this over every page of a paged device.
 */
#include "ReportRenderer.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QRegularExpression>
#include <algorithm>

namespace {
// Height kept free at the foot of every page for the page number; the constructor sets m_bottom
// this far above the device's bottom edge.
constexpr double kFooterMm = 8;
// Padding inside each table cell on every side.
constexpr double kCellPadMm = 0.6;
// fitText stops shrinking at this point size even if the text still does not fit its width.
constexpr double kSmallestPt = 4.5;
} // namespace

// Worked out once per process by the static lambda. Falls back to the generic family name "Serif"
// when neither named family is installed.
QString ReportRenderer::fontFamily() {
    // Both carry every Vietnamese letter in all four styles; Noto Serif first.
    static const QString family = [] {
        const QStringList families = QFontDatabase::families();
        for (const char* name : {"Noto Serif", "DejaVu Serif"})
            if (families.contains(QLatin1String(name)))
                return QString::fromLatin1(name);
        return QStringLiteral("Serif");
    }();
    return family;
}

// The whole layout is done here, so pageCount and paintPage work on finished pages. Body text is
// 8.5 pt in landscape and 10 pt otherwise.
ReportRenderer::ReportRenderer(const ReportDocument& doc, QPaintDevice* device)
    : m_doc(doc), m_device(device), m_family(fontFamily()) {
    m_width = device->width();
    m_bottom = device->height() - mm(kFooterMm);
    m_bodyPt = doc.orientation == QPageLayout::Landscape ? 8.5 : 10;
    for (int i = 0; i < doc.sections.size(); ++i) {
        const ReportSection& s = doc.sections[i];
        // Every new group repeats the heading, and its pages are numbered from 1 again.
        if (i == 0 || s.startsNewPage) {
            newPage(true);
            addHeading();
        }
        layoutSection(s);
    }
    // A document with no sections would otherwise have no pages; this keeps at least one page with
    // the heading.
    if (m_pages.isEmpty()) {
        newPage(true);
        addHeading();
    }
}

double ReportRenderer::mm(double v) const {
    // Converts millimetres to device units with the vertical logical DPI, which is also used for
    // horizontal sizes. At 1200 dpi, 1 mm is 1200 / 25.4 ≈ 47.2 units.
    return v * m_device->logicalDpiY() / 25.4;
}

QFont ReportRenderer::font(double pt, bool bold, bool italic) const {
    QFont f(m_family);
    f.setPointSizeF(pt);
    f.setBold(bold);
    f.setItalic(italic);
    f.setKerning(false);
    // Binding the font to the device makes its metrics match the resolution it is painted at.
    return QFont(f, m_device);
}

// Changes f in place, so the caller keeps the shrunk size. When wrapping, only the widest single
// word must fit, because the other words can move to new lines. Example: widest word 120 units,
// width 100, 10 pt gives 10 × 0.833 − 0.1 ≈ 8.23 pt on the next pass. The 0.5 floor means one step
// never more than halves the size. The −0.1 keeps each pass shrinking even when the ratio is close
// to 1.
double ReportRenderer::fitText(const QString& text, QFont& f, double width, bool wrap) const {
    if (width <= 0)
        return QFontMetricsF(f, m_device).height();
    for (;;) {
        QFontMetricsF fm(f, m_device);
        double widest = 0;
        if (wrap) {
            static const QRegularExpression space(QStringLiteral("\\s+"));
            for (const QString& word : text.split(space, Qt::SkipEmptyParts))
                widest = std::max(widest, fm.horizontalAdvance(word));
        } else {
            widest = fm.horizontalAdvance(text);
        }
        // Stops once the text fits, or once the floor size is reached. An unwrapped or empty text
        // counts one line of height. Wrapped text is measured in a box 1e6 units tall so its
        // height is never cut short.
        if (widest <= width || f.pointSizeF() <= kSmallestPt) {
            if (!wrap || widest == 0)
                return fm.height();
            return fm.boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap, text).height();
        }
        f.setPointSizeF(std::max(kSmallestPt, f.pointSizeF() * std::max(0.5, width / widest) - 0.1));
    }
}

// Plain measured height of wrapped text, with no shrinking; addText and the page-fit estimates use
// it.
double ReportRenderer::textBlockHeight(const QString& text, const QFont& f, double width) const {
    return QFontMetricsF(f, m_device).boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap, text).height();
}

// Builds one table row. Each cell gets its text (empty when texts is short), its x and width, its
// font and its alignment. The row height is the tallest fitted cell, plus padding above and below,
// plus 1 mm for the header row or 0.2 mm for any other row. Only the header row is shaded.
ReportRenderer::RowLayout ReportRenderer::layoutRow(const QVector<QString>& texts,
                                                    const ReportSection& section, const QVector<double>& xs,
                                                    const QVector<double>& widths, bool header, bool bold,
                                                    const QVector<double>& columnPt) const {
    RowLayout row;
    const double pad = mm(kCellPadMm);
    double tallest = 0;
    for (int c = 0; c < section.columns.size(); ++c) {
        const ReportColumn& col = section.columns[c];
        CellLayout cell;
        cell.text = texts.value(c);
        cell.x = xs[c];
        cell.width = widths[c];
        // The header row is 0.5 pt smaller than body text and always bold. Other cells take their
        // column's size from columnPt.
        cell.font = font(header ? m_bodyPt - 0.5 : columnPt.value(c, m_bodyPt), header || bold);
        // Figures in amount columns never wrap, so they stay on one line and shrink to fit
        // instead.
        const bool wrap = header || !col.amount;
        cell.flags = Qt::AlignVCenter | (wrap ? int(Qt::TextWordWrap) : 0);
        if (header || col.centred)
            cell.flags |= Qt::AlignHCenter;
        else if (col.amount)
            cell.flags |= Qt::AlignRight;
        else
            cell.flags |= Qt::AlignLeft;
        tallest = std::max(tallest, fitText(cell.text, cell.font, cell.width - 2 * pad, wrap));
        row.cells.append(cell);
    }
    row.height = tallest + 2 * pad + mm(header ? 1.0 : 0.2);
    row.shaded = header;
    return row;
}

// m_groupSizes holds the page count of each group. A new group appends a counter; otherwise the
// page joins the last group. Either way the page takes that counter's current value as its index,
// and m_y goes back to the top.
void ReportRenderer::newPage(bool newGroup) {
    Page page;
    if (newGroup || m_groupSizes.isEmpty())
        m_groupSizes.append(0);
    page.group = int(m_groupSizes.size()) - 1;
    page.indexInGroup = m_groupSizes.last()++;
    m_pages.append(page);
    m_y = 0;
}

// Measures the text now and moves m_y by that height. The drawing is only recorded, with text,
// font and rect captured by value, and runs when the page is painted.
void ReportRenderer::addText(const QString& text, const QFont& f, double x, double width, int flags) {
    const double h = textBlockHeight(text, f, width);
    const QRectF rect(x, m_y, width, h);
    m_pages.last().ops.append([text, f, rect, flags](QPainter& p) {
        p.setFont(f);
        p.drawText(rect, flags | Qt::TextWordWrap, text);
    });
    m_y += h;
}

void ReportRenderer::addRow(const RowLayout& row) {
    // m_y is read into a local before the closure is recorded, because m_y moves on as more is
    // laid out.
    const double y = m_y;
    const double pad = mm(kCellPadMm);
    // Grid lines are at least one device unit wide, so they still show on low-resolution devices.
    const double line = std::max(1.0, mm(0.2));
    m_pages.last().ops.append([row, y, pad, line](QPainter& p) {
        p.setPen(QPen(Qt::black, line));
        for (const CellLayout& cell : row.cells) {
            const QRectF box(cell.x, y, cell.width, row.height);
            if (row.shaded)
                p.fillRect(box, QColor(235, 235, 235));
            p.drawRect(box);
            if (cell.text.isEmpty())
                continue;
            p.setFont(cell.font);
            p.drawText(box.adjusted(pad, pad, -pad, -pad), cell.flags, cell.text);
        }
    });
    m_y += row.height;
}

// The superior body and the school name sit centred in the left half of the page, upper-cased,
// with blankLine() standing in for either when it is empty. The title and the period line span the
// full width.
void ReportRenderer::addHeading() {
    const SchoolIdentity& id = m_doc.identity;
    const double half = m_width * 0.5;
    addText(id.superiorBody.isEmpty() ? blankLine() : id.superiorBody.toUpper(), font(10), 0, half,
            Qt::AlignHCenter);
    addText(id.schoolName.isEmpty() ? blankLine() : id.schoolName.toUpper(), font(10, true), 0, half,
            Qt::AlignHCenter);
    m_y += mm(5);
    addText(m_doc.title, font(15, true), 0, m_width, Qt::AlignHCenter);
    m_y += mm(1);
    addText(m_doc.periodLine, font(11, false, true), 0, m_width, Qt::AlignHCenter);
    m_y += mm(3);
}

// Estimates how tall addSignatures will be, so the final block can be kept on one page. It follows
// the same spacing: 4 mm, the date line, 1 mm, a title, the "(Ký, họ tên)" line, 20 mm, and room
// for two lines of name.
double ReportRenderer::signatureHeight() const {
    const double third = m_width / 3;
    return mm(4) +
           textBlockHeight(dateLine(m_doc.identity.placeName, m_doc.date), font(11, false, true), m_width) +
           mm(1) + textBlockHeight(QStringLiteral("NGƯỜI LẬP BIỂU"), font(11, true), third) +
           textBlockHeight(QStringLiteral("(Ký, họ tên)"), font(10, false, true), third) + mm(20) +
           textBlockHeight(QStringLiteral("Nguyễn"), font(11, true), third) * 2;
}

// The three signature columns are laid out side by side, each starting again at top. bottom keeps
// the deepest one, so whatever follows goes below all three. The date line is right-aligned over
// the right two thirds.
void ReportRenderer::addSignatures() {
    const SchoolIdentity& id = m_doc.identity;
    m_y += mm(4);
    const double third = m_width / 3;
    addText(dateLine(id.placeName, m_doc.date), font(11, false, true), third, 2 * third - mm(5),
            Qt::AlignRight);
    m_y += mm(1);
    const double top = m_y;
    const QString titles[] = {QStringLiteral("NGƯỜI LẬP BIỂU"), QStringLiteral("KẾ TOÁN"),
                              QStringLiteral("HIỆU TRƯỞNG")};
    const QString names[] = {QString(), id.accountant, id.principal};
    double bottom = top;
    for (int i = 0; i < 3; ++i) {
        m_y = top;
        addText(titles[i], font(11, true), i * third, third, Qt::AlignHCenter);
        addText(QStringLiteral("(Ký, họ tên)"), font(10, false, true), i * third, third, Qt::AlignHCenter);
        m_y += mm(20);
        addText(names[i].isEmpty() ? blankLine() : names[i], font(11, true), i * third, third,
                Qt::AlignHCenter);
        bottom = std::max(bottom, m_y);
    }
    m_y = bottom;
}

void ReportRenderer::layoutSection(const ReportSection& s) {
    for (const QString& line : s.subtitles)
        addText(line, font(11, true), 0, m_width, Qt::AlignHCenter);
    if (!s.subtitles.isEmpty())
        m_y += mm(2);
    if (!s.heading.isEmpty()) {
        const QFont hf = font(11, true);
        // A section heading moves to a new page unless at least 30 mm of space would remain under
        // it.
        if (!fits(textBlockHeight(s.heading, hf, m_width) + mm(30)))
            newPage(false);
        m_y += mm(2);
        addText(s.heading, hf, 0, m_width, Qt::AlignLeft);
        m_y += mm(1);
    }
    // A section with no columns, or with an empty-state message, prints only that message and its
    // notes; no table is drawn.
    if (s.columns.isEmpty() || !s.emptyMessage.isEmpty()) {
        m_y += mm(8);
        addText(s.emptyMessage, font(12, false, true), mm(10), m_width - mm(20), Qt::AlignHCenter);
        m_y += mm(4);
        for (const QString& note : s.notes)
            addText(note, font(m_bodyPt), 0, m_width, Qt::AlignLeft);
        return;
    }

    // Column widths are shared out in proportion to widthMm. Example: columns of 20 and 60 mm on a
    // 2000-unit page come out as 500 and 1500 units.
    double totalMm = 0;
    for (const ReportColumn& c : s.columns)
        totalMm += c.widthMm;
    QVector<double> xs, widths;
    double x = 0;
    for (const ReportColumn& c : s.columns) {
        xs.append(x);
        widths.append(m_width * c.widthMm / totalMm);
        x += widths.last();
    }
    QVector<QString> captions;
    for (const ReportColumn& c : s.columns)
        captions.append(c.caption);
    QVector<QVector<QString>> texts;
    texts.reserve(s.rows.size());
    for (const ReportRow& r : s.rows) {
        QVector<QString> rowTexts;
        for (int c = 0; c < s.columns.size(); ++c) {
            // A row with fewer cells than columns gets default cells for the rest. Cells holding a
            // value are printed through formatAmount.
            const ReportCell cell = r.cells.value(c);
            rowTexts.append(cell.value ? formatAmount(*cell.value) : cell.text);
        }
        texts.append(rowTexts);
    }
    // Figures print in one size across the table: the size the widest of them fits its column in.
    QVector<double> columnPt(s.columns.size(), m_bodyPt);
    const double pad = mm(kCellPadMm);
    // For each amount column, the longest data figure by character count, ignoring totals rows,
    // sets the column's unwrapped fitted size.
    for (int c = 0; c < s.columns.size(); ++c) {
        if (!s.columns[c].amount)
            continue;
        QString widest;
        for (int r = 0; r < texts.size(); ++r)
            if (s.rows[r].kind == RowKind::Data && texts[r][c].size() > widest.size())
                widest = texts[r][c];
        QFont f = font(m_bodyPt);
        fitText(widest, f, widths[c] - 2 * pad, false);
        columnPt[c] = f.pointSizeF();
    }
    double figurePt = m_bodyPt;
    for (int c = 0; c < s.columns.size(); ++c)
        if (s.columns[c].amount)
            figurePt = std::min(figurePt, columnPt[c]);
    for (int c = 0; c < s.columns.size(); ++c)
        if (s.columns[c].amount)
            columnPt[c] = figurePt;
    const RowLayout header = layoutRow(captions, s, xs, widths, true, true, columnPt);
    QVector<RowLayout> rows;
    rows.reserve(s.rows.size());
    for (int r = 0; r < texts.size(); ++r)
        rows.append(layoutRow(texts[r], s, xs, widths, false, s.rows[r].kind != RowKind::Data, columnPt));
    // The trailing run of Total rows becomes the tail. Together with the notes and the signatures
    // it forms finalBlock, which is never split across pages.
    int tailStart = int(s.rows.size());
    while (tailStart > 0 && s.rows[tailStart - 1].kind == RowKind::Total)
        --tailStart;
    const QFont noteFont = font(m_bodyPt);
    double finalBlock = 0;
    for (int i = tailStart; i < rows.size(); ++i)
        finalBlock += rows[i].height;
    for (const QString& note : s.notes)
        finalBlock += mm(1.5) + textBlockHeight(note, noteFont, m_width);
    if (s.signatures)
        finalBlock += signatureHeight();

    const QFont unitFont = font(9, false, true);
    const double unitHeight = textBlockHeight(QStringLiteral("ĐVT: đồng"), unitFont, m_width);
    const double firstRow = rows.isEmpty() ? 0 : rows.first().height;
    // Keeps the unit line, the header and the first row together on one page.
    if (!fits(unitHeight + header.height + firstRow))
        newPage(false);
    addText(QStringLiteral("ĐVT: đồng"), unitFont, 0, m_width, Qt::AlignRight);
    addRow(header);
    // Every page break inside the table repeats the header row at the top of the new page.
    auto breakPage = [&] {
        newPage(false);
        addRow(header);
    };
    for (int i = 0; i < tailStart; ++i) {
        const bool last = i == tailStart - 1;
        if (!fits(rows[i].height + (last ? finalBlock : 0)))
            breakPage(); // the last row goes over with the totals, so the totals page is never bare
        addRow(rows[i]);
    }
    // With no body rows at all, only the final block itself has to fit.
    if (tailStart == 0 && !fits(finalBlock))
        breakPage();
    // The tail rows are added without further checks; the break decided above keeps them on the
    // same page as the notes and signatures.
    for (int i = tailStart; i < rows.size(); ++i)
        addRow(rows[i]);
    for (const QString& note : s.notes) {
        m_y += mm(1.5);
        addText(note, noteFont, 0, m_width, Qt::AlignLeft);
    }
    if (s.signatures)
        addSignatures();
}

// Replays the page's recorded steps between save and restore, so pen and font changes do not leak
// to the caller. The footer sits under m_bottom and shows the page's place in its group and the
// group's size.
void ReportRenderer::paintPage(QPainter& painter, int page) const {
    const Page& p = m_pages.at(page);
    painter.save();
    painter.setPen(Qt::black);
    for (const Op& op : p.ops)
        op(painter);
    const QFont f = font(8, false, true);
    painter.setFont(f);
    const double footerTop = m_bottom + mm(2);
    painter.drawText(QRectF(0, footerTop, m_width, mm(kFooterMm) - mm(2)), Qt::AlignHCenter | Qt::AlignBottom,
                     QStringLiteral("Trang %1/%2").arg(p.indexInGroup + 1).arg(m_groupSizes.value(p.group)));
    painter.restore();
}

// The renderer is built only after begin succeeds, so its layout uses the device as the painter
// opened it. newPage is called before every page except the first. The result is painter.end's.
bool ReportRenderer::print(const ReportDocument& doc, QPagedPaintDevice* device) {
    QPainter painter;
    if (!painter.begin(device))
        return false;
    ReportRenderer renderer(doc, device);
    for (int i = 0; i < renderer.pageCount(); ++i) {
        if (i > 0)
            device->newPage();
        renderer.paintPage(painter, i);
    }
    return painter.end();
}
