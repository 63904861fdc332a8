#include "QrPainting.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int kQuietZone = 4;
}

void paintQr(QPainter& painter, const bank::QrMatrix& m, const QRectF& rect) {
    const double module = std::min(rect.width(), rect.height()) / (m.size + 2 * kQuietZone);
    const QPointF origin = rect.topLeft() + QPointF(kQuietZone * module, kQuietZone * module);
    QPainterPath path;
    for (int y = 0; y < m.size; ++y) {
        int x = 0;
        while (x < m.size) {
            if (!m.at(x, y)) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < m.size && m.at(x, y))
                ++x;
            path.addRect(
                QRectF(origin.x() + start * module, origin.y() + y * module, (x - start) * module, module));
        }
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(rect, Qt::white);
    painter.fillPath(path, Qt::black);
    painter.restore();
}

QImage qrImage(const bank::QrMatrix& m, int modulePixels) {
    const int side = (m.size + 2 * kQuietZone) * modulePixels;
    QImage image(side, side, QImage::Format_RGB32);
    QPainter painter(&image);
    paintQr(painter, m, QRectF(0, 0, side, side));
    return image;
}
