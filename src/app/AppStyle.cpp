#include "AppStyle.h"

#include <QApplication>
#include <QFont>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

void applyAppStyle(QApplication& app) {
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QPalette pal = app.style()->standardPalette();
    pal.setColor(QPalette::Window, QColor(236, 240, 247));
    pal.setColor(QPalette::Button, QColor(225, 232, 243));
    pal.setColor(QPalette::Highlight, QColor(51, 122, 204));
    app.setPalette(pal);
    QFont f(QStringLiteral("Noto Sans"));
    f.setFamilies({QStringLiteral("Noto Sans"), QStringLiteral("DejaVu Sans")});
    f.setPixelSize(12);
    app.setFont(f);
}
