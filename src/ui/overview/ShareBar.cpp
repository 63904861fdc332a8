#include "ShareBar.h"

#include <QPainter>
#include <algorithm>

namespace {
// Green once all is collected, amber while part of it is, red while nothing is.
QColor barColour(double share) {
    if (share >= 1.0)
        return QColor(0x3c, 0x9a, 0x4e);
    return share > 0 ? QColor(0xe0, 0x9a, 0x2b) : QColor(0xc8, 0x4b, 0x3c);
}
} // namespace

void paintShareBar(QPainter& painter, const QRect& area, double share, const QString& text,
                   const QPalette& palette) {
    const QRect frame = area.adjusted(3, 3, -3, -3);
    if (frame.width() <= 2 || frame.height() <= 2)
        return;
    share = std::clamp(share, 0.0, 1.0);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(palette.color(QPalette::Mid));
    painter.setBrush(palette.color(QPalette::Base));
    painter.drawRect(frame.adjusted(0, 0, -1, -1));
    const int filled = int((frame.width() - 2) * share);
    if (filled > 0)
        painter.fillRect(QRect(frame.left() + 1, frame.top() + 1, filled, frame.height() - 2),
                         barColour(share));
    painter.setPen(palette.color(QPalette::Text));
    painter.drawText(frame, Qt::AlignCenter, text);
    painter.restore();
}

void ShareBarDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    background.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : nullptr;
    if (style)
        style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);
    const QVariant share = index.data(Qt::UserRole);
    if (!share.isValid())
        return;
    paintShareBar(*painter, option.rect, share.toDouble(), index.data(Qt::DisplayRole).toString(),
                  option.palette);
}

ShareBar::ShareBar(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ShareBar::setShare(double share, const QString& text) {
    m_share = share;
    m_text = text;
    update();
}

QSize ShareBar::sizeHint() const {
    return {240, fontMetrics().height() + 12};
}

void ShareBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintShareBar(painter, rect(), m_share, m_text, palette());
}
