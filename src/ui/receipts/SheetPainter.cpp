#include "SheetPainter.h"

#include "ui/bank/QrPainting.h"
#include "ui/reports/ReportRenderer.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QTextDocument>
#include <QTextOption>

SheetPainter::SheetPainter(QPainter& painter, QPaintDevice* device)
    : m_painter(painter), m_device(device), m_dotsPerMm(device->logicalDpiY() / 25.4),
      m_family(ReportRenderer::fontFamily()) {}

QFont SheetPainter::font(double pt, bool bold, bool italic) const {
    QFont f(m_family);
    f.setPointSizeF(pt);
    f.setBold(bold);
    f.setItalic(italic);
    f.setKerning(false);
    return QFont(f, m_device);
}

double SheetPainter::height(const QString& text, const QFont& f, double width) const {
    const QFontMetricsF fm(f, m_device);
    return fm.boundingRect(QRectF(0, 0, mm(width), 1e7), Qt::TextWordWrap, text).height() / m_dotsPerMm;
}

double SheetPainter::text(const QString& text, const QFont& f, double x, double y, double width, int flags) {
    const double h = height(text, f, width);
    if (m_measuring)
        return h;
    m_painter.setFont(f);
    m_painter.drawText(QRectF(mm(x), mm(y), mm(width), mm(h) + 1), flags | Qt::TextWordWrap, text);
    return h;
}

double SheetPainter::labelled(const QString& label, const QString& value, double pt, double x, double y,
                              double width) {
    return rich(QStringLiteral("%1<b>%2</b>").arg(label.toHtmlEscaped(), value.toHtmlEscaped()), pt, x, y,
                width);
}

double SheetPainter::rich(const QString& html, double pt, double x, double y, double width,
                          Qt::Alignment align) {
    // One paragraph in two faces: a rich-text layout on the device itself, so that it measures as it paints.
    QTextDocument doc;
    doc.documentLayout()->setPaintDevice(m_device);
    doc.setDocumentMargin(0);
    doc.setDefaultFont(font(pt));
    QTextOption option = doc.defaultTextOption();
    option.setAlignment(align);
    doc.setDefaultTextOption(option);
    doc.setTextWidth(mm(width));
    doc.setHtml(html);
    if (m_measuring)
        return doc.size().height() / m_dotsPerMm;
    m_painter.save();
    m_painter.translate(mm(x), mm(y));
    doc.drawContents(&m_painter);
    m_painter.restore();
    return doc.size().height() / m_dotsPerMm;
}

void SheetPainter::line(double x1, double y1, double x2, double y2, double widthMm, Qt::PenStyle style) {
    if (m_measuring)
        return;
    QPen pen(Qt::black, std::max(1.0, mm(widthMm)));
    pen.setStyle(style);
    m_painter.setPen(pen);
    m_painter.drawLine(QPointF(mm(x1), mm(y1)), QPointF(mm(x2), mm(y2)));
}

void SheetPainter::box(const QRectF& r, double widthMm) {
    if (m_measuring)
        return;
    m_painter.setPen(QPen(Qt::black, std::max(1.0, mm(widthMm))));
    m_painter.setBrush(Qt::NoBrush);
    m_painter.drawRect(QRectF(mm(r.x()), mm(r.y()), mm(r.width()), mm(r.height())));
}

void SheetPainter::fill(const QRectF& r, const QColor& colour) {
    if (!m_measuring)
        m_painter.fillRect(QRectF(mm(r.x()), mm(r.y()), mm(r.width()), mm(r.height())), colour);
}

void SheetPainter::qr(const bank::QrMatrix& matrix, double x, double y, double sizeMm) {
    if (!m_measuring)
        paintQr(m_painter, matrix, QRectF(mm(x), mm(y), mm(sizeMm), mm(sizeMm)));
}
