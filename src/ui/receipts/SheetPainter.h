#pragma once

#include "core/bank/VietQr.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;
class QPaintDevice;

// Paints text on a printed sheet in millimetres, in the serif family the reports use, so that receipts
// and notices look like the rest of what the office prints.
class SheetPainter {
public:
    SheetPainter(QPainter& painter, QPaintDevice* device);

    QPainter& painter() { return m_painter; }
    // While measuring, text and lines only report their size: a layout can see what fits before painting.
    void setMeasuring(bool measuring) { m_measuring = measuring; }
    double mm(double v) const { return v * m_dotsPerMm; }
    QFont font(double pt, bool bold = false, bool italic = false) const;

    // Draws text wrapped in a box width wide from (x, y), all in millimetres; returns the height used.
    double text(const QString& text, const QFont& font, double x, double y, double width,
                int flags = Qt::AlignLeft);
    // Height the text would take, in millimetres.
    double height(const QString& text, const QFont& font, double width) const;
    // "Label: " in the regular face followed by the value in bold, wrapped as one paragraph.
    double labelled(const QString& label, const QString& value, double pt, double x, double y, double width);
    // A paragraph of simple rich text (<b>, <i>) wrapped in width; returns the height used.
    double rich(const QString& html, double pt, double x, double y, double width,
                Qt::Alignment align = Qt::AlignLeft);
    void line(double x1, double y1, double x2, double y2, double widthMm = 0.2,
              Qt::PenStyle style = Qt::SolidLine);
    void box(const QRectF& mmRect, double widthMm = 0.2);
    void fill(const QRectF& mmRect, const QColor& colour);
    // A QR symbol, its quiet zone included, sizeMm square from (x, y).
    void qr(const bank::QrMatrix& matrix, double x, double y, double sizeMm);

private:
    QPainter& m_painter;
    QPaintDevice* m_device;
    double m_dotsPerMm;
    QString m_family;
    bool m_measuring = false;
};
