#pragma once

#include "core/bank/VietQr.h"

#include <QImage>
#include <QRectF>

class QPainter;

// Paints the symbol in black filling rect (square), the quiet zone of four modules inside it: one path of
// runs, so that a sheet of notices stays small and quick to write.
void paintQr(QPainter& painter, const bank::QrMatrix& matrix, const QRectF& rect);

// The symbol with its quiet zone as an image, modulePixels to a module, for a window.
QImage qrImage(const bank::QrMatrix& matrix, int modulePixels);
