#include "WaitWindow.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

namespace {
QPointer<QWidget> s_window;
bool s_busyCursor = false;

QWidget* makeWindow(const QString& shown) {
    auto* w = new QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->setObjectName(QStringLiteral("WaitWindow"));
    QFont f = w->font();
    f.setBold(true);
    f.setPointSize(12);
    w->setFont(f);
    auto* layout = new QVBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* panel = new QLabel(shown, w);
    panel->setAlignment(Qt::AlignCenter);
    panel->setObjectName(QStringLiteral("WaitPanel"));
    QPalette pal = panel->palette();
    pal.setColor(QPalette::WindowText, Qt::red);
    panel->setPalette(pal);
    layout->addWidget(panel);
    // Wide enough for the text in the main window's font, the one the user reads everywhere else.
    QWidget* main = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->inherits("QMainWindow")) {
            main = top;
            break;
        }
    const QFontMetrics fm(main ? main->font() : QApplication::font());
    const QSize size(fm.horizontalAdvance(shown) + 40, 20);
    w->setFixedSize(size);
    if (QScreen* screen = QApplication::primaryScreen())
        w->move(screen->geometry().center() - QPoint(size.width() / 2, size.height() / 2));
    return w;
}

// Puts the window up (or raises the one already up) and lets it paint once; true when it was made here.
bool showWindow(const QString& text) {
    bool made = false;
    if (!s_window) {
        const QString shown = QLatin1Char(' ') +
                              (text.isEmpty() ? QStringLiteral("Đang thực hiện...") : text) +
                              QLatin1Char(' ');
        s_window = makeWindow(shown);
        s_window->show();
        made = true;
    }
    s_window->raise();
    s_window->repaint();
    if (!s_busyCursor) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        s_busyCursor = true;
    }
    QApplication::processEvents();
    return made;
}

void clearWindow() {
    delete s_window.data();
    if (s_busyCursor) {
        QApplication::restoreOverrideCursor();
        s_busyCursor = false;
    }
}
} // namespace

WaitWindow::WaitWindow(const QString& text) : m_text(text) {
    m_opened = showWindow(m_text);
}

WaitWindow::~WaitWindow() {
    if (m_opened)
        clearWindow();
}

void WaitWindow::pause() {
    if (m_opened)
        clearWindow();
}

void WaitWindow::resume() {
    if (m_opened)
        showWindow(m_text);
}

QWidget* WaitWindow::current() {
    return s_window;
}
