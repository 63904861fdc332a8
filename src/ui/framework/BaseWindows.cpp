#include "BaseWindows.h"

#include "DbGrid.h"
#include "Messages.h"
#include "NavigatorBar.h"
#include "core/DataSet.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {
bool isEnterOrArrow(int key) {
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        return true;
    default:
        return false;
    }
}

// Keys a focused push button takes itself before the window hears of them.
bool buttonKeepsKey(const QWidget* focus, int key) {
    return qobject_cast<const QPushButton*>(focus) && isEnterOrArrow(key);
}

QTableView* gridOf(QWidget* w) {
    return qobject_cast<QTableView*>(w);
}

// The grid itself or its row area.
bool isGridOrRowArea(QWidget* w) {
    return w && (gridOf(w) || gridOf(w->parentWidget()));
}

bool isInsideGrid(QWidget* w) {
    for (; w && !w->isWindow(); w = w->parentWidget())
        if (gridOf(w))
            return true;
    return false;
}

void centreOn(QWidget* w, const QRect& area) {
    const QRect frame = w->frameGeometry();
    w->move(area.center() - QPoint(frame.width() / 2, frame.height() / 2) + (w->pos() - frame.topLeft()));
}
} // namespace

// --- ModalWindow ---------------------------------------------------------------------------------

ModalWindow::ModalWindow(QWidget* parent) : QDialog(parent ? parent : ownerWindow()) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("ModalForm"));
    QFont f = font();
    f.setPixelSize(12);
    setFont(f);
    resize(635, 299);
}

QWidget* ModalWindow::mainWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(w))
            return w;
    return nullptr;
}

QWidget* ModalWindow::ownerWindow() {
    QWidget* w = QApplication::activeWindow();
    if (w && (w->isMinimized() || !w->isVisible() || !w->isEnabled()))
        w = nullptr;
    if (!w) {
        w = mainWindow();
        if (w && (!w->isVisible() || !w->isEnabled()))
            w = nullptr;
    }
    return w;
}

void ModalWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    if (!m_shown) {
        m_shown = true;
        placeOnFirstShow();
    }
    guarded(this, [this] { FormShow(); });
}

void ModalWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool ModalWindow::previewKey(QObject* watched, QEvent* event) {
    auto* w = qobject_cast<QWidget*>(watched);
    const bool mine = w && w->window() == this;
    // Every key press is preceded by its shortcut check and followed by its release: a new key. Keys of a
    // dialog opened by this key's handler must not make the key still on its way here look new again.
    if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyRelease) {
        if (mine)
            m_previewed = nullptr;
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    if (!mine || !isVisible())
        return false;
    // A key a control ignores travels on to its parents; the window sees it once.
    if (event == m_previewed)
        return false;
    m_previewed = event;
    return true;
}

void ModalWindow::postFocusMove(bool forward) {
    QTimer::singleShot(0, this, [this, forward] {
        QWidget* focus = QApplication::focusWidget();
        if (!focus || focus->window() != this)
            return;
        // A cell editor sits right after its grid in the tab order, so stepping back from it would only
        // land on the grid: the move starts from the grid and skips everything inside it.
        QTableView* grid = nullptr;
        for (QWidget* w = focus->parentWidget(); w && w != this; w = w->parentWidget())
            if (auto* g = gridOf(w))
                grid = g;
        if (!grid) {
            focusNextPrevChild(forward);
            return;
        }
        for (QWidget* w = grid;;) {
            w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
            if (!w || w == grid)
                return;
            if (!grid->isAncestorOf(w) && w->window() == this && w->isVisibleTo(this) && w->isEnabled() &&
                (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy()) {
                w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
                return;
            }
        }
    });
}

void ModalWindow::makeLabelsTransparent() {
    for (QLabel* l : findChildren<QLabel*>())
        l->setAutoFillBackground(false);
}

// --- BaseDialog ----------------------------------------------------------------------------------

BaseDialog::BaseDialog(QWidget* parent) : ModalWindow(parent) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    resize(657, 309);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("clientArea"));
    root->addWidget(m_client, 1);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(51);
    root->addWidget(Panel1);
    auto* strip = new QHBoxLayout(Panel1);
    strip->setContentsMargins(0, 0, 0, 0);
    strip->setSpacing(0);
    strip->addStretch(1);
    Panel2 = new QWidget(Panel1);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFixedWidth(215);
    strip->addWidget(Panel2);

    btChapNhan = new QPushButton(QStringLiteral("&Chấp nhận"), Panel2);
    btChapNhan->setObjectName(QStringLiteral("btChapNhan"));
    btChapNhan->setGeometry(27, 11, 81, 30);
    btHuyBo = new QPushButton(QStringLiteral("&Quay ra"), Panel2);
    btHuyBo->setObjectName(QStringLiteral("btHuyBo"));
    btHuyBo->setGeometry(126, 11, 81, 30);
    connect(btHuyBo, &QPushButton::clicked, this, [this] { guarded(this, [this] { btHuyBoClick(); }); });

    qApp->installEventFilter(this);
}

void BaseDialog::FormCreate() {
    makeLabelsTransparent();
}

void BaseDialog::btHuyBoClick() {
    close();
}

void BaseDialog::placeOnFirstShow() {
    fixTabOrder();
    if (QWidget* main = mainWindow(); main && main->isVisible())
        centreOn(this, main->frameGeometry());
    else if (QScreen* s = screen())
        centreOn(this, s->availableGeometry());
}

void BaseDialog::fixTabOrder() {
    // Input fields come before the bottom buttons, and the first of them has the focus at first.
    QWidget* first = nullptr;
    QWidget* last = nullptr;
    for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        if (w == Panel1 || Panel1->isAncestorOf(w) || !isAncestorOf(w) || !(w->focusPolicy() & Qt::TabFocus))
            continue;
        if (!first && w->isVisibleTo(this) && w->isEnabled())
            first = w;
        last = w;
    }
    if (!last)
        return;
    QWidget::setTabOrder(last, btChapNhan);
    QWidget::setTabOrder(btChapNhan, btHuyBo);
    QWidget* focus = focusWidget();
    if (first && (!focus || focus == btChapNhan || focus == btHuyBo))
        first->setFocus(Qt::TabFocusReason);
}

bool BaseDialog::FormKeyDown(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Escape)
        close();
    QWidget* focus = QApplication::focusWidget();
    if (!focus || focus->window() != this || key == Qt::Key_Escape)
        return false;
    if (isGridOrRowArea(focus))
        return false;
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Down) {
        postFocusMove(true);
        return true;
    }
    if (key == Qt::Key_Up) {
        postFocusMove(false);
        return true;
    }
    return false;
}

bool BaseDialog::eventFilter(QObject* watched, QEvent* event) {
    if (previewKey(watched, event)) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (!buttonKeepsKey(QApplication::focusWidget(), key->key())) {
            QPointer<QObject> alive(watched);
            bool consumed = false;
            guarded(this, [&] { consumed = FormKeyDown(key); });
            if (consumed || !alive) {
                event->accept();
                return true;
            }
        }
    }
    return ModalWindow::eventFilter(watched, event);
}

void BaseDialog::keyPressEvent(QKeyEvent* event) {
    // The key preview has closed the window already.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    ModalWindow::keyPressEvent(event);
}

// --- CatalogueWindow --------------------------------------------------------------------------------

CatalogueWindow::CatalogueWindow(QWidget* parent) : ModalWindow(parent) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    resize(711, 488);
    SrcDm = new DataSource(this);
    SrcDm->setObjectName(QStringLiteral("SrcDm"));

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    GrdBaseDm = new DbGrid(this);
    GrdBaseDm->setObjectName(QStringLiteral("GrdBaseDm"));
    GrdBaseDm->setDataSource(SrcDm);
    root->addWidget(GrdBaseDm, 1);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(53);
    root->addWidget(Panel1);
    auto* strip = new QHBoxLayout(Panel1);
    strip->setContentsMargins(0, 0, 0, 0);
    strip->setSpacing(0);
    strip->addStretch(1);
    Panel2 = new QWidget(Panel1);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFixedWidth(687);
    strip->addWidget(Panel2);
    auto* inner = new QHBoxLayout(Panel2);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(0);
    inner->addStretch(1);
    DBQVNavigator1 = new NavigatorBar(Panel2);
    DBQVNavigator1->setObjectName(QStringLiteral("DBQVNavigator1"));
    DBQVNavigator1->setFixedSize(584, 53);
    DBQVNavigator1->setDataSource(SrcDm);
    DBQVNavigator1->setVisibleButtons(kDefaultVisibleButtons);
    DBQVNavigator1->setHandler(NavigatorButton::Close, [this] { DBQVNavigator1BtnClose(); });
    inner->addWidget(DBQVNavigator1);
    pnl2 = new QWidget(Panel2);
    pnl2->setObjectName(QStringLiteral("pnl2"));
    pnl2->setFixedWidth(7);
    inner->addWidget(pnl2);

    qApp->installEventFilter(this);
}

void CatalogueWindow::FormCreate() {
    makeLabelsTransparent();
}

void CatalogueWindow::FormShow() {
    GrdBaseDm->setHeaderAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
}

void CatalogueWindow::DBQVNavigator1BtnClose() {
    close();
}

void CatalogueWindow::placeOnFirstShow() {
    if (QScreen* s = screen())
        centreOn(this, s->availableGeometry());
}

void CatalogueWindow::FormKeyDown(QKeyEvent* event) {
    NavigatorBar* nav = DBQVNavigator1;
    auto press = [this, nav](NavigatorButton b, bool always) {
        QPushButton* button = nav->GetButtons(b);
        if (always || (button->isVisibleTo(nav) && button->isEnabled()))
            guarded(this, [nav, b] { nav->BtnClick(b); });
    };
    switch (event->key()) {
    case Qt::Key_Escape:
        press(NavigatorButton::Close, true);
        return;
    case Qt::Key_PageUp:
        press(NavigatorButton::Prior, false);
        return;
    case Qt::Key_PageDown:
        press(NavigatorButton::Next, false);
        return;
    case Qt::Key_F2:
        press(NavigatorButton::Post, false);
        return;
    case Qt::Key_F3:
        press(NavigatorButton::Edit, false);
        return;
    case Qt::Key_F4:
        press(NavigatorButton::Insert, false);
        return;
    default:
        break;
    }
    QWidget* focus = QApplication::focusWidget();
    if (!focus || focus->window() != this || isInsideGrid(focus))
        return;
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Down)
        postFocusMove(true);
    else if (key == Qt::Key_Up)
        postFocusMove(false);
}

bool CatalogueWindow::eventFilter(QObject* watched, QEvent* event) {
    if (previewKey(watched, event)) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (!buttonKeepsKey(QApplication::focusWidget(), key->key())) {
            QPointer<QObject> alive(watched);
            const bool wasVisible = isVisible();
            FormKeyDown(key);
            // A window the key closed, or a control it removed, has nothing left to hand the key to.
            if (!alive || (wasVisible && !isVisible())) {
                event->accept();
                return true;
            }
        }
    }
    return ModalWindow::eventFilter(watched, event);
}

void CatalogueWindow::keyPressEvent(QKeyEvent* event) {
    // Escape goes through the bar's "Thoát" (key preview), never straight to the dialog.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    ModalWindow::keyPressEvent(event);
}

void CatalogueWindow::closeEvent(QCloseEvent* event) {
    // Closing from the title bar must not drop a typed row unasked.
    DataSet* ds = SrcDm->dataSet();
    if (ds && ds->isEditing() && ds->isModified() && isVisible()) {
        int answer = 0;
        const bool ok = guarded(this, [&] { answer = DBQVNavigator1->CheckEdit(); });
        if (!ok || answer == mrCancel || (ds->isEditing() && ds->isModified())) {
            event->ignore();
            return;
        }
    }
    ModalWindow::closeEvent(event);
}
