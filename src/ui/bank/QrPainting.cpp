/*
 * Paints a QR matrix as black rectangles over white, inside a quiet zone four modules wide. Each
 * row is scanned for runs of dark modules. A run that starts in the same column and has the same
 * width as a run ending just above it makes that rectangle one module taller, so solid areas
 * become fewer rectangles. All rectangles are drawn in one drawRects call with antialiasing off.
 * qrImage sizes an image to the symbol plus its quiet zone and paints it through paintQr.
 */
#include "QrPainting.h"

#include <QPainter>
#include <QVector>

#include <vector>

namespace {
constexpr int kQuietZone = 4;
}

void paintQr(QPainter& painter, const bank::QrMatrix& m, const QRectF& rect) {
    // The module size is the shorter side divided by the symbol plus both quiet zones; for
    // example, 25 modules in a 200-unit square gives 200/33 per module.
    const double module = std::min(rect.width(), rect.height()) / (m.size + 2 * kQuietZone);
    const QPointF origin = rect.topLeft() + QPointF(kQuietZone * module, kQuietZone * module);
    // Runs of dark modules, a run the same as the one above it making that one taller.
    struct Run {
        int x, y, width, height;
    };
    std::vector<Run> runs;
    // Indexed by a run's starting column, holding the index in runs of the run that started there
    // in the previous row, or -1.
    std::vector<int> above(size_t(m.size), -1); // the run that ends at a column's start in the row above
    for (int y = 0; y < m.size; ++y) {
        std::vector<int> here(size_t(m.size), -1);
        int x = 0;
        while (x < m.size) {
            if (!m.at(x, y)) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < m.size && m.at(x, y))
                ++x;
            // A run merges only when it matches the run above in width and that run's bottom edge
            // lies on this row; otherwise a new one-row rectangle starts.
            const int prior = above[size_t(start)];
            if (prior >= 0 && runs[size_t(prior)].width == x - start &&
                runs[size_t(prior)].y + runs[size_t(prior)].height == y) {
                ++runs[size_t(prior)].height;
                here[size_t(start)] = prior;
            } else {
                runs.push_back({start, y, x - start, 1});
                here[size_t(start)] = int(runs.size()) - 1;
            }
        }
        // This row's runs become the ones the next row compares against.
        above = std::move(here);
    }
    QVector<QRectF> rects;
    rects.reserve(qsizetype(runs.size()));
    for (const Run& r : runs)
        rects << QRectF(origin.x() + r.x * module, origin.y() + r.y * module, r.width * module,
                        r.height * module);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    // The whole rect is whitened, including any part outside the square the symbol uses.
    painter.fillRect(rect, Qt::white);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawRects(rects);
    painter.restore();
}

QImage qrImage(const bank::QrMatrix& m, int modulePixels) {
    // For example, a 21-module symbol at 4 pixels per module gives (21+8)*4 = 116 pixels a side.
    const int side = (m.size + 2 * kQuietZone) * modulePixels;
    QImage image(side, side, QImage::Format_RGB32);
    QPainter painter(&image);
    paintQr(painter, m, QRectF(0, 0, side, side));
    return image;
}
