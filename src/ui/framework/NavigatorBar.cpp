#include "NavigatorBar.h"

#include "DbGrid.h"
#include "MessageDlg.h"
#include "Messages.h"
#include "core/DataSet.h"

#include <QApplication>
#include <QDataStream>
#include <QEvent>
#include <QFile>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QSvgRenderer>
#include <QVBoxLayout>

static void initFrameworkResources() {
    Q_INIT_RESOURCE(framework);
}

namespace {
struct ButtonInfo {
    const char* glyph;
    const char* caption;
    const char* hint;
};
const ButtonInfo kInfo[kNavigatorButtonCount] = {
    {"TQVNAVPHUCAP", "Phụ cấp", "Nhập phụ cấp"},
    {"TQVNAVGIAMTRU", "Giảm trừ", "Nhập các khoản giảm trừ"},
    {"TQVNAVTNKHAC", "T.nhập khác", "Nhập các khoản thu nhập khác"},
    {"TQVNAVFIRST", "Đầ&u", "Đầu"},
    {"TQVNAVPREVIOUS", "&Trước", "Trước"},
    {"TQVNAVNEXT", "&Sau", "Sau"},
    {"TQVNAVLAST", "&Cuối", "Cuối"},
    {"TQVNAVCOPYRECORD", "&Chép", "Chép dữ liệu và thêm mới"},
    {"TQVNAVINSERT", "&Mới (F4)", "Thêm mới"},
    {"TQVNAVNEWITEM", "&Dòng Ctừ", "Dòng chứng từ"},
    {"TQVNAVEDIT", "Sửa (F3)", "Sửa"},
    {"TQVNAVDELETE", "&Xóa", "Xóa"},
    {"TQVNAVPOST", "&Ghi (F2)", "Ghi"},
    {"TQVNAVCANCEL", "Phục hồi", "Hủy bỏ"},
    {"TQVNAVREFRESH", "Làm mới", "Làm mới"},
    {"TQVNAVLIST", "Danh sách", "Danh sách"},
    {"TQVNAVSEARCH", "Tìm", "Tìm kiếm"},
    {"TQVNAVPRINTPREVIEW", "Xem", "Xem trước khi in"},
    {"TQVNAVPRINT", "In", "In"},
    {"TQVNAVCLOSE", "Thoát", "Thoát"},
    {"TQVNAVBOOK", "Đánh dấu", "Set bookmark"},
    {"TQVNAVGOTO", "Di chuyển", "Goto bookmark"},
};

QPixmap loadGlyph(const QString& name) {
    const QString path = QStringLiteral(":/") + name;
    if (!QFile::exists(path))
        return {};
    QSvgRenderer svg(path);
    if (!svg.isValid())
        return QPixmap(path);
    const QSize size = svg.defaultSize().isValid() ? svg.defaultSize() : QSize(16, 16);
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    svg.render(&p);
    return pm;
}

bool canTakeFocus(const QWidget* w) {
    return w && w->isVisible() && w->isEnabled() && w->focusPolicy() != Qt::NoFocus;
}

QPointer<QWidget> s_waitWindow;
bool s_waitCursor = false;
} // namespace

// ---------------------------------------------------------------------------------------------
// NavigatorBarButton

NavigatorBarButton::NavigatorBarButton(NavigatorButton index, QWidget* parent)
    : QPushButton(parent), m_index(index) {
    setFocusPolicy(Qt::StrongFocus);
}

void NavigatorBarButton::setGlyph(const QPixmap& glyph) {
    m_glyph = glyph;
    update();
}

void NavigatorBarButton::setGlyphLayout(TButtonLayout layout) {
    m_layout = layout;
    update();
}

void NavigatorBarButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QStyleOptionButton opt;
    initStyleOption(&opt);
    opt.text.clear();
    opt.icon = QIcon();
    style()->drawControl(QStyle::CE_PushButtonBevel, &opt, &p, this);

    auto* bar = qobject_cast<NavigatorBar*>(parentWidget());
    const bool barFocus = bar && bar->hasFocus() && bar->focusedButton() == m_index;
    const QRect area = rect().adjusted(3, 3, -3, -3);
    QPixmap glyph = m_glyph;
    if (!glyph.isNull() && !isEnabled())
        glyph = style()->generatedIconPixmap(QIcon::Disabled, glyph, &opt);
    const QString caption = text();
    const int flags = Qt::TextShowMnemonic | Qt::TextWordWrap;
    const QFontMetrics fm(font());
    QRect textRect = area;
    if (!glyph.isNull()) {
        const QSize gs = glyph.deviceIndependentSize().toSize();
        const bool vertical = (m_layout == blGlyphTop || m_layout == blGlyphBottom) &&
                              area.height() >= gs.height() + (caption.isEmpty() ? 0 : fm.height());
        QRect g(QPoint(0, 0), gs);
        if (caption.isEmpty()) {
            g.moveCenter(area.center());
        } else if (vertical) {
            const QRect tr = fm.boundingRect(QRect(0, 0, area.width(), area.height() - gs.height() - 2),
                                             flags | Qt::AlignHCenter, caption);
            const int total = gs.height() + 2 + tr.height();
            const int top = area.top() + qMax(0, (area.height() - total) / 2);
            if (m_layout == blGlyphTop) {
                g.moveTopLeft(QPoint(area.center().x() - gs.width() / 2 + 1, top));
                textRect = QRect(area.left(), g.bottom() + 3, area.width(), area.bottom() - g.bottom() - 2);
            } else {
                textRect = QRect(area.left(), top, area.width(), tr.height());
                g.moveTopLeft(QPoint(area.center().x() - gs.width() / 2 + 1, textRect.bottom() + 3));
            }
        } else {
            const int tw = qMin(fm.horizontalAdvance(QString(caption).remove(QLatin1Char('&'))),
                                area.width() - gs.width() - 3);
            const int total = gs.width() + 3 + tw;
            const int left = area.left() + qMax(0, (area.width() - total) / 2);
            if (m_layout == blGlyphRight) {
                textRect = QRect(left, area.top(), tw, area.height());
                g.moveTopLeft(QPoint(textRect.right() + 4, area.center().y() - gs.height() / 2 + 1));
            } else {
                g.moveTopLeft(QPoint(left, area.center().y() - gs.height() / 2 + 1));
                textRect = QRect(g.right() + 4, area.top(), area.right() - g.right() - 3, area.height());
            }
        }
        p.drawPixmap(g.topLeft(), glyph);
    }
    if (!caption.isEmpty()) {
        p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
        const int align = glyph.isNull() || m_layout == blGlyphTop || m_layout == blGlyphBottom
                              ? Qt::AlignHCenter | (glyph.isNull() ? Qt::AlignVCenter : Qt::AlignTop)
                              : Qt::AlignLeft | Qt::AlignVCenter;
        p.drawText(textRect, flags | align, caption);
    }
    if (hasFocus() || barFocus) {
        QStyleOptionFocusRect fr;
        fr.initFrom(this);
        fr.rect = rect().adjusted(3, 3, -3, -3);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &fr, &p, this);
    }
}

// ---------------------------------------------------------------------------------------------
// NavigatorBar

// The bar's buttons, reached by index or by name.
struct ButtonArray {
    NavigatorBarButton* items[kNavigatorButtonCount] = {};
    NavigatorBarButton*& operator[](int i) { return items[i]; }
    NavigatorBarButton*& operator[](NavigatorButton b) { return items[int(b)]; }
};

struct NavigatorBar::Impl {
    QPointer<DataSource> source;
    QList<QMetaObject::Connection> links;
    QPointer<QWidget> focusControl;
    NavigatorButtonSet visible = kDefaultVisibleButtons;
    QStringList hints, captions;
    bool showCaption = false;
    int buttonWidth = 0, buttonHeight = 0;
    QPoint minBtnSize{20, 18};
    NavigatorButton focused = NavigatorButton::First;
    TButtonLayout layout = blGlyphLeft;
    TNavigatorOrientation orientation = noHorizontal;
    bool confirmDelete = true;
    bool deleteDisabled = false, insertDisabled = false, postDisabled = false;
    bool aligned = true;
    bool showHint = false;
    int checkEdit = 0;
    QByteArray bookmark;
    ButtonArray buttons;
    std::function<void()> handlers[kNavigatorButtonCount];
    std::function<void()> discard;
    bool built = false;
};

NavigatorBar::NavigatorBar(QWidget* parent) : QWidget(parent), d(new Impl) {
    initFrameworkResources();
    setFocusPolicy(Qt::NoFocus);
    initButtons();
    initHints();
    initCaptions();
    resize(241, 25);
    d->buttonWidth = d->buttonHeight = 0;
    d->focused = NavigatorButton::First;
    d->confirmDelete = true;
    setShowCaption(true);
    updateMinimumSize();
    ActiveChanged();
}

NavigatorBar::~NavigatorBar() {
    for (const auto& l : d->links)
        disconnect(l);
    delete d;
}

void NavigatorBar::initButtons() {
    int x = 0;
    for (int i = 0; i < kNavigatorButtonCount; ++i) {
        const auto id = NavigatorButton(i);
        auto* b = new NavigatorBarButton(id, this);
        b->setObjectName(QString::fromLatin1(kInfo[i].glyph).mid(6).toLower());
        b->setVisible(d->visible & buttonBit(id));
        b->setEnabled(true);
        b->setGeometry(x, 0, d->minBtnSize.x(), d->minBtnSize.y());
        b->setGlyphLayout(blGlyphTop);
        b->setGlyph(loadGlyph(glyphName(id)));
        connect(b, &QPushButton::clicked, this, [this, id] { clickHandler(id); });
        b->installEventFilter(this);
        d->buttons[i] = b;
        x += d->minBtnSize.x();
    }
    d->buttons[NavigatorButton::Prior]->setAutoRepeatStyle(true);
    d->buttons[NavigatorButton::Next]->setAutoRepeatStyle(true);
    d->built = true;
}

QString NavigatorBar::defaultCaption(NavigatorButton b) {
    return QString::fromUtf8(kInfo[int(b)].caption);
}
QString NavigatorBar::defaultHint(NavigatorButton b) {
    return QString::fromUtf8(kInfo[int(b)].hint);
}
QString NavigatorBar::glyphName(NavigatorButton b) {
    return QString::fromLatin1(kInfo[int(b)].glyph) + QLatin1Char('E');
}

void NavigatorBar::initCaptions() {
    for (int i = 0; i < kNavigatorButtonCount; ++i) {
        QString text;
        if (d->showCaption) {
            text = defaultCaption(NavigatorButton(i));
            if (i < d->captions.size() && !d->captions[i].isEmpty())
                text = d->captions[i];
        }
        d->buttons[i]->setText(text);
    }
}

void NavigatorBar::initHints() {
    for (int i = 0; i < kNavigatorButtonCount; ++i) {
        QString hint = defaultHint(NavigatorButton(i));
        if (i < d->hints.size() && !d->hints[i].isEmpty())
            hint = d->hints[i];
        d->buttons[i]->setToolTip(hint);
    }
}

void NavigatorBar::setCaptions(const QStringList& captions) {
    d->captions = captions;
    initCaptions();
}
QStringList NavigatorBar::captions() const {
    return d->captions;
}

void NavigatorBar::setHints(const QStringList& hints) {
    QStringList defaults;
    for (int i = 0; i < kNavigatorButtonCount; ++i)
        defaults << defaultHint(NavigatorButton(i));
    d->hints = hints.join(QLatin1Char('\n')) == defaults.join(QLatin1Char('\n')) ? QStringList() : hints;
    initHints();
}
QStringList NavigatorBar::hints() const {
    return d->hints;
}

void NavigatorBar::setShowCaption(bool on) {
    if (d->showCaption == on)
        return;
    d->showCaption = on;
    initCaptions();
}
bool NavigatorBar::showCaption() const {
    return d->showCaption;
}

void NavigatorBar::setShowHint(bool on) {
    d->showHint = on;
}
bool NavigatorBar::showHint() const {
    return d->showHint;
}

void NavigatorBar::setConfirmDelete(bool on) {
    d->confirmDelete = on;
}
bool NavigatorBar::confirmDelete() const {
    return d->confirmDelete;
}

void NavigatorBar::setDeleteDisabled(bool on) {
    d->deleteDisabled = on;
    DataChanged();
}
void NavigatorBar::setInsertDisabled(bool on) {
    d->insertDisabled = on;
    DataChanged();
}
void NavigatorBar::setPostDisabled(bool on) {
    d->postDisabled = on;
    DataChanged();
}
bool NavigatorBar::deleteDisabled() const {
    return d->deleteDisabled;
}
bool NavigatorBar::insertDisabled() const {
    return d->insertDisabled;
}
bool NavigatorBar::postDisabled() const {
    return d->postDisabled;
}

void NavigatorBar::setOrientation(TNavigatorOrientation o) {
    // Taken up by the next layout.
    d->orientation = o;
    updateMinimumSize();
}
TNavigatorOrientation NavigatorBar::orientation() const {
    return d->orientation;
}

void NavigatorBar::setButtonLayout(TButtonLayout layout) {
    if (layout == d->layout)
        return;
    d->layout = layout;
    for (NavigatorBarButton* b : d->buttons.items)
        b->setGlyphLayout(layout);
}
TButtonLayout NavigatorBar::buttonLayout() const {
    return d->layout;
}

void NavigatorBar::setAligned(bool on) {
    d->aligned = on;
    int w = width(), h = height();
    SetSize(w, h);
    if (w != width() || h != height())
        resize(w, h);
}
bool NavigatorBar::aligned() const {
    return d->aligned;
}

void NavigatorBar::setTabStop(bool on) {
    setFocusPolicy(on ? Qt::StrongFocus : Qt::NoFocus);
}

QString NavigatorBar::Version() const {
    const quint32 nr = GetVersionNr();
    return QStringLiteral("%1.%2.%3.%4")
        .arg(nr >> 24)
        .arg((nr >> 16) & 0xff)
        .arg((nr >> 8) & 0xff)
        .arg(nr & 0xff);
}
quint32 NavigatorBar::GetVersionNr() {
    return quint32(1) << 24;
}

QPushButton* NavigatorBar::button(NavigatorButton button) const {
    const int i = int(button);
    return i >= 0 && i < kNavigatorButtonCount ? d->buttons[i] : nullptr;
}
int NavigatorBar::buttonWidth() const {
    return d->buttonWidth;
}
int NavigatorBar::buttonHeight() const {
    return d->buttonHeight;
}
QPoint NavigatorBar::minBtnSize() const {
    return d->minBtnSize;
}
NavigatorButton NavigatorBar::focusedButton() const {
    return d->focused;
}
int NavigatorBar::lastPromptResult() const {
    return d->checkEdit;
}
QByteArray NavigatorBar::BookMark() const {
    return d->bookmark;
}
void NavigatorBar::setBookMark(const QByteArray& bookmark) {
    d->bookmark = bookmark;
}

void NavigatorBar::setFocusControl(QWidget* w) {
    d->focusControl = w;
}
QWidget* NavigatorBar::focusControl() const {
    return d->focusControl;
}

// --- data source ------------------------------------------------------------------------------

void NavigatorBar::setDataSource(DataSource* source) {
    for (const auto& l : d->links)
        disconnect(l);
    d->links.clear();
    d->source = source;
    if (source) {
        d->links << connect(source, &DataSource::activeChanged, this, [this] { ActiveChanged(); })
                 << connect(source, &DataSource::stateChanged, this, [this] { EditingChanged(); })
                 << connect(source, &DataSource::dataChange, this,
                            [this](int field) {
                                if (field < 0)
                                    DataChanged();
                            })
                 << connect(source, &QObject::destroyed, this, [this] { setDataSource(nullptr); });
    }
    ActiveChanged();
}

DataSource* NavigatorBar::dataSource() const {
    return d->source;
}
DataSet* NavigatorBar::dataSet() const {
    return d->source ? d->source->dataSet() : nullptr;
}

// --- enabling ---------------------------------------------------------------------------------

void NavigatorBar::DataChanged() {
    DataSet* ds = dataSet();
    const bool a = isEnabled() && ds && ds->active();
    const bool m = a && ds->canModify();
    const bool up = a && !ds->bof();
    const bool down = a && !ds->eof();
    auto set = [this](NavigatorButton b, bool on) { d->buttons[b]->setEnabled(on); };
    set(NavigatorButton::First, up);
    set(NavigatorButton::Prior, up);
    set(NavigatorButton::Next, down);
    set(NavigatorButton::Last, down);
    const bool del = m && !(ds->bof() && ds->eof()) && !d->deleteDisabled;
    set(NavigatorButton::Delete, del);
    set(NavigatorButton::Insert, m && !d->insertDisabled);
    set(NavigatorButton::Search, a);
    set(NavigatorButton::SetBookmark, a);
    set(NavigatorButton::GotoBookmark, a && !d->bookmark.isEmpty());
    set(NavigatorButton::Close, true);
    for (NavigatorButton b :
         {NavigatorButton::Post, NavigatorButton::NewItem, NavigatorButton::Edit, NavigatorButton::List,
          NavigatorButton::PhuCap, NavigatorButton::GiamTru, NavigatorButton::TNKhac})
        set(b, del);
}

void NavigatorBar::EditingChanged() {
    DataSet* ds = dataSet();
    const bool a = isEnabled() && ds && ds->active();
    const bool m = a && ds->canModify();
    const bool editing = a && ds->isEditing();
    const bool del = d->buttons[NavigatorButton::Delete]->isEnabledTo(this);
    auto set = [this](NavigatorButton b, bool on) { d->buttons[b]->setEnabled(on); };
    set(NavigatorButton::Insert, m);
    set(NavigatorButton::Post, del);
    set(NavigatorButton::Cancel, m && editing);
    set(NavigatorButton::Refresh, m && !editing);
    for (NavigatorButton b : {NavigatorButton::Edit, NavigatorButton::List, NavigatorButton::Print,
                              NavigatorButton::PrintPreview, NavigatorButton::CopyRecord,
                              NavigatorButton::PhuCap, NavigatorButton::GiamTru, NavigatorButton::TNKhac})
        set(b, del);
}

void NavigatorBar::ActiveChanged() {
    DataSet* ds = dataSet();
    if (isEnabled() && ds && ds->active()) {
        DataChanged();
        EditingChanged();
        return;
    }
    for (int i = 0; i < kNavigatorButtonCount; ++i)
        if (i != int(NavigatorButton::NewItem) && i != int(NavigatorButton::Close))
            d->buttons[i]->setEnabled(false);
    d->bookmark.clear();
}

void NavigatorBar::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange && d->built)
        ActiveChanged();
}

// --- layout -----------------------------------------------------------------------------------

void NavigatorBar::CalcMinSize(int& W, int& H) const {
    if (!d->built)
        return;
    int count = 0;
    for (int i = 0; i < kNavigatorButtonCount; ++i)
        if (d->visible & buttonBit(NavigatorButton(i)))
            ++count;
    if (count == 0)
        count = 1;
    if (d->orientation == noHorizontal) {
        W = qMax(W, count * d->minBtnSize.x());
        H = qMax(H, d->minBtnSize.y());
    } else {
        W = qMax(W, d->minBtnSize.x());
        H = qMax(H, count * d->minBtnSize.y());
    }
    if (!d->aligned)
        W = (W / count) * count;
}

void NavigatorBar::SetSize(int& W, int& H) {
    if (!d->built)
        return;
    CalcMinSize(W, H);
    int count = 0;
    for (int i = 0; i < kNavigatorButtonCount; ++i)
        if (d->visible & buttonBit(NavigatorButton(i)))
            ++count;
    if (count == 0)
        count = 1;
    const bool horizontal = d->orientation == noHorizontal;
    int& length = horizontal ? W : H;
    const int unit = length / count;
    if (horizontal)
        d->buttonWidth = unit;
    else
        d->buttonHeight = unit;
    const int temp = unit * count;
    if (!d->aligned)
        length = temp;
    const int remain = length - temp;
    int space = count / 2;
    int pos = 0;
    for (int i = 0; i < kNavigatorButtonCount; ++i) {
        NavigatorBarButton* b = d->buttons[i];
        if (d->visible & buttonBit(NavigatorButton(i))) {
            int extra = 0;
            if (remain != 0) {
                space -= remain;
                if (space < 0) {
                    space += count;
                    extra = 1;
                }
            }
            if (horizontal)
                b->setGeometry(pos, 0, unit + extra, height());
            else
                b->setGeometry(0, pos, width(), unit + extra);
            pos += unit + extra;
        } else if (horizontal) {
            b->setGeometry(width() + 1, 0, unit, height());
        } else {
            b->setGeometry(0, height() + 1, width(), unit);
        }
    }
}

void NavigatorBar::SetBounds(int left, int top, int width, int height) {
    SetSize(width, height);
    setGeometry(left, top, width, height);
    // A hidden bar hears of its new size only when it shows; its buttons are placed now.
    int w = this->width(), h = this->height();
    SetSize(w, h);
}

void NavigatorBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    int w = width(), h = height();
    SetSize(w, h);
    if (!d->aligned && (w != width() || h != height()))
        resize(w, h);
}

void NavigatorBar::updateMinimumSize() {
    // Layouts keep the bar at least as large as minimumSizeHint(): room for every visible button.
    updateGeometry();
}

QSize NavigatorBar::sizeHint() const {
    int w = 0, h = 0;
    CalcMinSize(w, h);
    return {qMax(w, 241), qMax(h, 25)};
}

QSize NavigatorBar::minimumSizeHint() const {
    int w = 0, h = 0;
    CalcMinSize(w, h);
    return {w, h};
}

void NavigatorBar::setVisibleButtons(NavigatorButtonSet buttons) {
    int w = width(), h = height();
    d->visible = buttons & ((NavigatorButtonSet(1) << kNavigatorButtonCount) - 1);
    applyVisible();
    updateMinimumSize();
    SetSize(w, h);
    if (w != width() || h != height())
        resize(w, h);
    update();
}

NavigatorButtonSet NavigatorBar::visibleButtons() const {
    return d->visible;
}

void NavigatorBar::applyVisible() {
    for (int i = 0; i < kNavigatorButtonCount; ++i)
        d->buttons[i]->setVisible(d->visible & buttonBit(NavigatorButton(i)));
}

// --- clicks -----------------------------------------------------------------------------------

void NavigatorBar::clickHandler(NavigatorButton button) {
    guarded(window(), [this, button] { pressButton(button); });
}

void NavigatorBar::commitFocusedEditor() {
    // A value still in a grid cell's editor belongs to the row before any button acts on it.
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget()) {
        if (auto* grid = qobject_cast<DbGrid*>(w)) {
            grid->commitEditor();
            return;
        }
        if (w->isWindow())
            return;
    }
}

void NavigatorBar::pressButton(NavigatorButton button) {
    DataSet* ds = dataSet();
    if (ds && ds->active()) {
        commitFocusedEditor();
        emit beforeAction(button);
        runAction(button);
        if (isSignalConnected(QMetaMethod::fromSignal(&NavigatorBar::afterAction))) {
            EditingChanged();
            emit afterAction(button);
            EditingChanged();
        }
    }
    if (isSignalConnected(QMetaMethod::fromSignal(&NavigatorBar::buttonClicked))) {
        emit buttonClicked(button);
        EditingChanged();
    }
}

bool NavigatorBar::prompt() {
    d->checkEdit = promptToSave();
    if (d->checkEdit == mrCancel)
        return false;
    // A "Có" whose save did not go through leaves the row pending: the action waits for it.
    DataSet* ds = dataSet();
    if (d->checkEdit == mrYes && ds && ds->isEditing() && ds->isModified())
        return false;
    return true;
}

void NavigatorBar::runAction(NavigatorButton button) {
    DataSet* ds = dataSet();
    auto withEvent = [this, button](const std::function<void()>& builtIn) {
        if (const auto& own = d->handlers[int(button)])
            own();
        else if (builtIn)
            builtIn();
    };
    switch (button) {
    case NavigatorButton::PhuCap:
        if (prompt())
            withEvent(nullptr);
        break;
    case NavigatorButton::GiamTru:
        if (prompt())
            withEvent(nullptr);
        break;
    case NavigatorButton::TNKhac:
        if (prompt())
            withEvent(nullptr);
        break;
    case NavigatorButton::First:
        if (prompt())
            withEvent([ds] { ds->first(); });
        break;
    case NavigatorButton::Prior:
        if (prompt())
            withEvent([ds] { ds->prior(); });
        break;
    case NavigatorButton::Next:
        if (prompt())
            withEvent([ds] { ds->next(); });
        break;
    case NavigatorButton::Last:
        if (prompt())
            withEvent([ds] { ds->last(); });
        break;
    case NavigatorButton::CopyRecord:
        if (prompt())
            withEvent([ds] { ds->first(); });
        break;
    case NavigatorButton::Insert:
        if (prompt())
            withEvent([this, ds] {
                ds->append();
                focusIfPossible(d->focusControl);
            });
        break;
    case NavigatorButton::NewItem:
        withEvent(nullptr);
        break;
    case NavigatorButton::Edit:
        withEvent([this, ds] {
            ds->edit();
            focusIfPossible(d->focusControl);
        });
        break;
    case NavigatorButton::Delete:
        withEvent([this] { builtInDelete(); });
        break;
    case NavigatorButton::Post:
        withEvent([this] {
            defaultSave();
            focusIfPossible(d->buttons[NavigatorButton::Insert]);
        });
        break;
    case NavigatorButton::Cancel:
        withEvent([ds] { ds->cancel(); });
        break;
    case NavigatorButton::Refresh:
        withEvent([ds] { ds->refresh(); });
        break;
    case NavigatorButton::List:
        if (prompt())
            withEvent(nullptr);
        break;
    case NavigatorButton::Search:
        if (prompt())
            withEvent(nullptr);
        break;
    case NavigatorButton::PrintPreview:
        if (prompt())
            withEvent(nullptr);
        break;
    case NavigatorButton::Print:
        if (prompt())
            withEvent(nullptr);
        break;
    case NavigatorButton::Close:
        if (prompt())
            withEvent([this] {
                QWidget* p = parentWidget();
                if (p && p->isWindow())
                    p->close();
            });
        break;
    case NavigatorButton::SetBookmark:
        withEvent([this, ds] {
            QByteArray mark;
            QDataStream out(&mark, QIODevice::WriteOnly);
            const int id = ds->fieldIndex(QStringLiteral("ID"));
            out << qint32(ds->recNo()) << (id >= 0 ? ds->value(id) : QVariant());
            d->bookmark = mark;
            d->buttons[NavigatorButton::GotoBookmark]->setEnabled(true);
        });
        break;
    case NavigatorButton::GotoBookmark:
        withEvent([this, ds] {
            if (d->bookmark.isEmpty())
                return;
            QDataStream in(d->bookmark);
            qint32 row = -1;
            QVariant key;
            in >> row >> key;
            // Forgotten after the move, so the move's own notification still sees it.
            if (!(key.isValid() && !key.isNull() && ds->locate(QStringLiteral("ID"), key)) && row >= 0 &&
                row < ds->recordCount())
                ds->setRecNo(row);
            d->bookmark.clear();
        });
        break;
    }
}

void NavigatorBar::focusIfPossible(QWidget* w) {
    if (canTakeFocus(w))
        w->setFocus(Qt::OtherFocusReason);
}

void NavigatorBar::defaultSave() {
    // A failed write keeps the row pending and reaches the caller, which must not carry on.
    DataSet* ds = dataSet();
    ds->edit();
    ds->post();
}

void NavigatorBar::builtInDelete() {
    if (d->confirmDelete && !Messages::confirm(window(), QStringLiteral("Bạn có chắc chắn xóa không?")))
        return;
    dataSet()->remove();
}

int NavigatorBar::promptToSave() {
    DataSource* src = d->source;
    const DataSet::State st = src ? src->state() : DataSet::State::Inactive;
    if (st != DataSet::State::Edit && st != DataSet::State::Insert)
        return 0;
    const int result = MessageDlgEx(mbYes, QStringLiteral("Có ghi lại không"), mtConfirmation,
                                    mbYes | mbNo | mbCancel, QStringLiteral("Chú ý"));
    if (result == mrYes) {
        if (const auto& save = d->handlers[int(NavigatorButton::Post)]) {
            save();
        } else {
            defaultSave();
            focusIfPossible(d->buttons[NavigatorButton::Insert]);
        }
    } else if (result == mrNo) {
        if (d->discard)
            d->discard();
        else if (DataSet* ds = dataSet())
            ds->cancel();
    }
    return result;
}

// --- the bar's own keyboard ---------------------------------------------------------------------

void NavigatorBar::keyPressEvent(QKeyEvent* event) {
    const NavigatorButton old = d->focused;
    switch (event->key()) {
    case Qt::Key_Left: {
        int i = int(d->focused);
        while (i > int(NavigatorButton::PhuCap)) {
            --i;
            if (d->visible & buttonBit(NavigatorButton(i)))
                break;
        }
        d->focused = NavigatorButton(i);
        break;
    }
    case Qt::Key_Right:
        for (int i = int(d->focused) + 1; i <= int(NavigatorButton::GotoBookmark); ++i) {
            if (d->visible & buttonBit(NavigatorButton(i))) {
                d->focused = NavigatorButton(i);
                break;
            }
        }
        break;
    case Qt::Key_Space:
        if (d->buttons[d->focused]->isEnabled()) {
            const NavigatorButton b = d->focused;
            guarded(window(), [this, b] { pressButton(b); });
        }
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    d->buttons[old]->update();
    d->buttons[d->focused]->update();
    event->accept();
}

void NavigatorBar::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    d->buttons[d->focused]->update();
}

void NavigatorBar::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    d->buttons[d->focused]->update();
}

bool NavigatorBar::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ToolTip && !d->showHint && qobject_cast<NavigatorBarButton*>(watched))
        return true;
    if (event->type() == QEvent::MouseButtonPress) {
        if (auto* b = qobject_cast<NavigatorBarButton*>(watched); b && b->parentWidget() == this) {
            const NavigatorButton old = d->focused;
            d->focused = b->index();
            if (tabStop() && !hasFocus() && isEnabled() && isVisible()) {
                setFocus(Qt::MouseFocusReason);
            } else if (hasFocus()) {
                d->buttons[old]->update();
                b->update();
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// --- wait window ------------------------------------------------------------------------------

void NavigatorBar::WaitWindows(const QString& text) {
    const QString shown =
        QLatin1Char(' ') + (text.isEmpty() ? QStringLiteral("Đang thực hiện...") : text) + QLatin1Char(' ');
    if (!s_waitWindow) {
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
        // Width from the main window's font, as the office machines' windows have always been sized.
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
        w->show();
        s_waitWindow = w;
    }
    s_waitWindow->raise();
    s_waitWindow->repaint();
    if (!s_waitCursor) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        s_waitCursor = true;
    }
    QApplication::processEvents();
}

void NavigatorBar::WaitClear() {
    if (s_waitWindow) {
        delete s_waitWindow.data();
        s_waitWindow = nullptr;
    }
    if (s_waitCursor) {
        QApplication::restoreOverrideCursor();
        s_waitCursor = false;
    }
}

QWidget* NavigatorBar::waitWindow() {
    return s_waitWindow;
}

void NavigatorBar::setHandler(NavigatorButton button, std::function<void()> handler) {
    d->handlers[int(button)] = std::move(handler);
}

void NavigatorBar::setDiscardHandler(std::function<void()> handler) {
    d->discard = std::move(handler);
}
