#include "Navigator.h"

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
const ButtonInfo kInfo[kNavButtonCount] = {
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
// TQVNavButton

TQVNavButton::TQVNavButton(TQVNavigateBtn index, QWidget* parent) : QPushButton(parent), m_index(index) {
    setFocusPolicy(Qt::StrongFocus);
}

void TQVNavButton::setGlyph(const QPixmap& glyph) {
    m_glyph = glyph;
    update();
}

void TQVNavButton::setGlyphLayout(TButtonLayout layout) {
    m_layout = layout;
    update();
}

void TQVNavButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QStyleOptionButton opt;
    initStyleOption(&opt);
    opt.text.clear();
    opt.icon = QIcon();
    style()->drawControl(QStyle::CE_PushButtonBevel, &opt, &p, this);

    auto* bar = qobject_cast<TDBQVNavigator*>(parentWidget());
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
// TDBQVNavigator

struct TDBQVNavigator::Impl {
    QPointer<DataSource> source;
    QList<QMetaObject::Connection> links;
    QPointer<QWidget> focusControl;
    TButtonSet visible = kDefaultVisibleButtons;
    QStringList hints, captions;
    bool showCaption = false;
    int buttonWidth = 0, buttonHeight = 0;
    QPoint minBtnSize{20, 18};
    TQVNavigateBtn focused = nbFirst;
    TButtonLayout layout = blGlyphLeft;
    TNavigatorOrientation orientation = noHorizontal;
    bool confirmDelete = true;
    bool deleteDisabled = false, insertDisabled = false, postDisabled = false;
    bool aligned = true;
    bool showHint = false;
    int checkEdit = 0;
    QByteArray bookmark;
    TQVNavButton* buttons[kNavButtonCount] = {};
    bool built = false;
};

TDBQVNavigator::TDBQVNavigator(QWidget* parent) : QWidget(parent), d(new Impl) {
    initFrameworkResources();
    setFocusPolicy(Qt::NoFocus);
    initButtons();
    initHints();
    initCaptions();
    resize(241, 25);
    d->buttonWidth = d->buttonHeight = 0;
    d->focused = nbFirst;
    d->confirmDelete = true;
    setShowCaption(true);
    updateMinimumSize();
    ActiveChanged();
}

TDBQVNavigator::~TDBQVNavigator() {
    for (const auto& l : d->links)
        disconnect(l);
    delete d;
}

void TDBQVNavigator::initButtons() {
    int x = 0;
    for (int i = 0; i < kNavButtonCount; ++i) {
        const auto id = TQVNavigateBtn(i);
        auto* b = new TQVNavButton(id, this);
        b->setObjectName(QString::fromLatin1(kInfo[i].glyph).mid(6).toLower());
        b->setVisible(d->visible & btnBit(id));
        b->setEnabled(true);
        b->setGeometry(x, 0, d->minBtnSize.x(), d->minBtnSize.y());
        b->setGlyphLayout(blGlyphTop);
        b->setGlyph(loadGlyph(glyphName(id)));
        connect(b, &QPushButton::clicked, this, [this, id] { clickHandler(id); });
        b->installEventFilter(this);
        d->buttons[i] = b;
        x += d->minBtnSize.x();
    }
    d->buttons[nbPrior]->setAutoRepeatStyle(true);
    d->buttons[nbNext]->setAutoRepeatStyle(true);
    d->built = true;
}

QString TDBQVNavigator::defaultCaption(TQVNavigateBtn b) {
    return QString::fromUtf8(kInfo[b].caption);
}
QString TDBQVNavigator::defaultHint(TQVNavigateBtn b) {
    return QString::fromUtf8(kInfo[b].hint);
}
QString TDBQVNavigator::glyphName(TQVNavigateBtn b) {
    return QString::fromLatin1(kInfo[b].glyph) + QLatin1Char('E');
}

void TDBQVNavigator::initCaptions() {
    for (int i = 0; i < kNavButtonCount; ++i) {
        QString text;
        if (d->showCaption) {
            text = defaultCaption(TQVNavigateBtn(i));
            if (i < d->captions.size() && !d->captions[i].isEmpty())
                text = d->captions[i];
        }
        d->buttons[i]->setText(text);
    }
}

void TDBQVNavigator::initHints() {
    for (int i = 0; i < kNavButtonCount; ++i) {
        QString hint = defaultHint(TQVNavigateBtn(i));
        if (i < d->hints.size() && !d->hints[i].isEmpty())
            hint = d->hints[i];
        d->buttons[i]->setToolTip(hint);
    }
}

void TDBQVNavigator::setCaptions(const QStringList& captions) {
    d->captions = captions;
    initCaptions();
}
QStringList TDBQVNavigator::captions() const {
    return d->captions;
}

void TDBQVNavigator::setHints(const QStringList& hints) {
    QStringList defaults;
    for (int i = 0; i < kNavButtonCount; ++i)
        defaults << defaultHint(TQVNavigateBtn(i));
    d->hints = hints.join(QLatin1Char('\n')) == defaults.join(QLatin1Char('\n')) ? QStringList() : hints;
    initHints();
}
QStringList TDBQVNavigator::hints() const {
    return d->hints;
}

void TDBQVNavigator::setShowCaption(bool on) {
    if (d->showCaption == on)
        return;
    d->showCaption = on;
    initCaptions();
}
bool TDBQVNavigator::showCaption() const {
    return d->showCaption;
}

void TDBQVNavigator::setShowHint(bool on) {
    d->showHint = on;
}
bool TDBQVNavigator::showHint() const {
    return d->showHint;
}

void TDBQVNavigator::setConfirmDelete(bool on) {
    d->confirmDelete = on;
}
bool TDBQVNavigator::confirmDelete() const {
    return d->confirmDelete;
}

void TDBQVNavigator::setDeleteDisabled(bool on) {
    d->deleteDisabled = on;
    DataChanged();
}
void TDBQVNavigator::setInsertDisabled(bool on) {
    d->insertDisabled = on;
    DataChanged();
}
void TDBQVNavigator::setPostDisabled(bool on) {
    d->postDisabled = on;
    DataChanged();
}
bool TDBQVNavigator::deleteDisabled() const {
    return d->deleteDisabled;
}
bool TDBQVNavigator::insertDisabled() const {
    return d->insertDisabled;
}
bool TDBQVNavigator::postDisabled() const {
    return d->postDisabled;
}

void TDBQVNavigator::setOrientation(TNavigatorOrientation o) {
    // Taken up by the next layout.
    d->orientation = o;
    updateMinimumSize();
}
TNavigatorOrientation TDBQVNavigator::orientation() const {
    return d->orientation;
}

void TDBQVNavigator::setButtonLayout(TButtonLayout layout) {
    if (layout == d->layout)
        return;
    d->layout = layout;
    for (TQVNavButton* b : d->buttons)
        b->setGlyphLayout(layout);
}
TButtonLayout TDBQVNavigator::buttonLayout() const {
    return d->layout;
}

void TDBQVNavigator::setAligned(bool on) {
    d->aligned = on;
    int w = width(), h = height();
    SetSize(w, h);
    if (w != width() || h != height())
        resize(w, h);
}
bool TDBQVNavigator::aligned() const {
    return d->aligned;
}

void TDBQVNavigator::setTabStop(bool on) {
    setFocusPolicy(on ? Qt::StrongFocus : Qt::NoFocus);
}

QString TDBQVNavigator::Version() const {
    const quint32 nr = GetVersionNr();
    return QStringLiteral("%1.%2.%3.%4")
        .arg(nr >> 24)
        .arg((nr >> 16) & 0xff)
        .arg((nr >> 8) & 0xff)
        .arg(nr & 0xff);
}
quint32 TDBQVNavigator::GetVersionNr() {
    return quint32(1) << 24;
}

QPushButton* TDBQVNavigator::GetButtons(TQVNavigateBtn button) const {
    return button >= 0 && button < kNavButtonCount ? d->buttons[button] : nullptr;
}
int TDBQVNavigator::buttonWidth() const {
    return d->buttonWidth;
}
int TDBQVNavigator::buttonHeight() const {
    return d->buttonHeight;
}
QPoint TDBQVNavigator::minBtnSize() const {
    return d->minBtnSize;
}
TQVNavigateBtn TDBQVNavigator::focusedButton() const {
    return d->focused;
}
int TDBQVNavigator::getcheckedit() const {
    return d->checkEdit;
}
QByteArray TDBQVNavigator::BookMark() const {
    return d->bookmark;
}
void TDBQVNavigator::setBookMark(const QByteArray& bookmark) {
    d->bookmark = bookmark;
}

void TDBQVNavigator::setFocusControl(QWidget* w) {
    d->focusControl = w;
}
QWidget* TDBQVNavigator::focusControl() const {
    return d->focusControl;
}

// --- data source ------------------------------------------------------------------------------

void TDBQVNavigator::setDataSource(DataSource* source) {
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

DataSource* TDBQVNavigator::dataSource() const {
    return d->source;
}
DataSet* TDBQVNavigator::dataSet() const {
    return d->source ? d->source->dataSet() : nullptr;
}

// --- enabling ---------------------------------------------------------------------------------

void TDBQVNavigator::DataChanged() {
    DataSet* ds = dataSet();
    const bool a = isEnabled() && ds && ds->active();
    const bool m = a && ds->canModify();
    const bool up = a && !ds->bof();
    const bool down = a && !ds->eof();
    auto set = [this](TQVNavigateBtn b, bool on) { d->buttons[b]->setEnabled(on); };
    set(nbFirst, up);
    set(nbPrior, up);
    set(nbNext, down);
    set(nbLast, down);
    const bool del = m && !(ds->bof() && ds->eof()) && !d->deleteDisabled;
    set(nbDelete, del);
    set(nbInsert, m && !d->insertDisabled);
    set(nbSearch, a);
    set(nbSetBookmark, a);
    set(nbGotoBookMark, a && !d->bookmark.isEmpty());
    set(nbClose, true);
    for (TQVNavigateBtn b : {nbPost, nbNewItem, nbEdit, nbList, nbPhuCap, nbGiamTru, nbTNKhac})
        set(b, del);
}

void TDBQVNavigator::EditingChanged() {
    DataSet* ds = dataSet();
    const bool a = isEnabled() && ds && ds->active();
    const bool m = a && ds->canModify();
    const bool editing = a && ds->isEditing();
    const bool del = d->buttons[nbDelete]->isEnabledTo(this);
    auto set = [this](TQVNavigateBtn b, bool on) { d->buttons[b]->setEnabled(on); };
    set(nbInsert, m);
    set(nbPost, del);
    set(nbCancel, m && editing);
    set(nbRefresh, m && !editing);
    for (TQVNavigateBtn b :
         {nbEdit, nbList, nbPrint, nbPrintPreview, nbCopyRecord, nbPhuCap, nbGiamTru, nbTNKhac})
        set(b, del);
}

void TDBQVNavigator::ActiveChanged() {
    DataSet* ds = dataSet();
    if (isEnabled() && ds && ds->active()) {
        DataChanged();
        EditingChanged();
        return;
    }
    for (int i = 0; i < kNavButtonCount; ++i)
        if (i != nbNewItem && i != nbClose)
            d->buttons[i]->setEnabled(false);
    d->bookmark.clear();
}

void TDBQVNavigator::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange && d->built)
        ActiveChanged();
}

// --- layout -----------------------------------------------------------------------------------

void TDBQVNavigator::CalcMinSize(int& W, int& H) const {
    if (!d->built)
        return;
    int count = 0;
    for (int i = 0; i < kNavButtonCount; ++i)
        if (d->visible & btnBit(TQVNavigateBtn(i)))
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

void TDBQVNavigator::SetSize(int& W, int& H) {
    if (!d->built)
        return;
    CalcMinSize(W, H);
    int count = 0;
    for (int i = 0; i < kNavButtonCount; ++i)
        if (d->visible & btnBit(TQVNavigateBtn(i)))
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
    for (int i = 0; i < kNavButtonCount; ++i) {
        TQVNavButton* b = d->buttons[i];
        if (d->visible & btnBit(TQVNavigateBtn(i))) {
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

void TDBQVNavigator::SetBounds(int left, int top, int width, int height) {
    SetSize(width, height);
    setGeometry(left, top, width, height);
    // A hidden bar hears of its new size only when it shows; its buttons are placed now.
    int w = this->width(), h = this->height();
    SetSize(w, h);
}

void TDBQVNavigator::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    int w = width(), h = height();
    SetSize(w, h);
    if (!d->aligned && (w != width() || h != height()))
        resize(w, h);
}

void TDBQVNavigator::updateMinimumSize() {
    // Layouts keep the bar at least as large as minimumSizeHint(): room for every visible button.
    updateGeometry();
}

QSize TDBQVNavigator::sizeHint() const {
    int w = 0, h = 0;
    CalcMinSize(w, h);
    return {qMax(w, 241), qMax(h, 25)};
}

QSize TDBQVNavigator::minimumSizeHint() const {
    int w = 0, h = 0;
    CalcMinSize(w, h);
    return {w, h};
}

void TDBQVNavigator::setVisibleButtons(TButtonSet buttons) {
    int w = width(), h = height();
    d->visible = buttons & ((TButtonSet(1) << kNavButtonCount) - 1);
    applyVisible();
    updateMinimumSize();
    SetSize(w, h);
    if (w != width() || h != height())
        resize(w, h);
    update();
}

TButtonSet TDBQVNavigator::visibleButtons() const {
    return d->visible;
}

void TDBQVNavigator::applyVisible() {
    for (int i = 0; i < kNavButtonCount; ++i)
        d->buttons[i]->setVisible(d->visible & btnBit(TQVNavigateBtn(i)));
}

// --- clicks -----------------------------------------------------------------------------------

void TDBQVNavigator::clickHandler(TQVNavigateBtn button) {
    guarded(window(), [this, button] { BtnClick(button); });
}

void TDBQVNavigator::commitFocusedEditor() {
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

void TDBQVNavigator::BtnClick(TQVNavigateBtn button) {
    DataSet* ds = dataSet();
    if (ds && ds->active()) {
        commitFocusedEditor();
        if (BeforeAction)
            BeforeAction(this, button);
        runAction(button);
        if (AfterAction) {
            EditingChanged();
            AfterAction(this, button);
            EditingChanged();
        }
    }
    if (OnClick) {
        OnClick(this, button);
        EditingChanged();
    }
}

bool TDBQVNavigator::prompt() {
    d->checkEdit = CheckEdit();
    if (d->checkEdit == mrCancel)
        return false;
    // A "Có" whose save did not go through leaves the row pending: the action waits for it.
    DataSet* ds = dataSet();
    if (d->checkEdit == mrYes && ds && ds->isEditing() && ds->isModified())
        return false;
    return true;
}

void TDBQVNavigator::runAction(TQVNavigateBtn button) {
    DataSet* ds = dataSet();
    auto withEvent = [this](const TNotifyEvent& event, const std::function<void()>& builtIn) {
        if (event)
            event(this);
        else if (builtIn)
            builtIn();
    };
    switch (button) {
    case nbPhuCap:
        if (prompt())
            withEvent(OnBtnPhuCap, nullptr);
        break;
    case nbGiamTru:
        if (prompt())
            withEvent(OnBtnGiamTru, nullptr);
        break;
    case nbTNKhac:
        if (prompt())
            withEvent(OnBtnTNKhac, nullptr);
        break;
    case nbFirst:
        if (prompt())
            withEvent(OnBtnFirst, [ds] { ds->first(); });
        break;
    case nbPrior:
        if (prompt())
            withEvent(OnBtnPrior, [ds] { ds->prior(); });
        break;
    case nbNext:
        if (prompt())
            withEvent(OnBtnNext, [ds] { ds->next(); });
        break;
    case nbLast:
        if (prompt())
            withEvent(OnBtnLast, [ds] { ds->last(); });
        break;
    case nbCopyRecord:
        if (prompt())
            withEvent(OnBtnCopyRecord, [ds] { ds->first(); });
        break;
    case nbInsert:
        if (prompt())
            withEvent(OnBtnInsert, [this, ds] {
                ds->append();
                focusIfPossible(d->focusControl);
            });
        break;
    case nbNewItem:
        withEvent(OnBtnNewItem, nullptr);
        break;
    case nbEdit:
        withEvent(OnBtnEdit, [this, ds] {
            ds->edit();
            focusIfPossible(d->focusControl);
        });
        break;
    case nbDelete:
        withEvent(OnBtnDelete, [this] { builtInDelete(); });
        break;
    case nbPost:
        withEvent(OnBtnPost, [this] {
            defaultSave();
            focusIfPossible(d->buttons[nbInsert]);
        });
        break;
    case nbCancel:
        withEvent(OnBtnCancel, [ds] { ds->cancel(); });
        break;
    case nbRefresh:
        withEvent(OnBtnRefresh, [ds] { ds->refresh(); });
        break;
    case nbList:
        if (prompt())
            withEvent(OnBtnList, nullptr);
        break;
    case nbSearch:
        if (prompt())
            withEvent(OnBtnSearch, nullptr);
        break;
    case nbPrintPreview:
        if (prompt())
            withEvent(OnBtnPrintPreview, nullptr);
        break;
    case nbPrint:
        if (prompt())
            withEvent(OnBtnPrint, nullptr);
        break;
    case nbClose:
        if (prompt())
            withEvent(OnBtnClose, [this] {
                QWidget* p = parentWidget();
                if (p && p->isWindow())
                    p->close();
            });
        break;
    case nbSetBookmark:
        withEvent(OnBtnSetBookmark, [this, ds] {
            QByteArray mark;
            QDataStream out(&mark, QIODevice::WriteOnly);
            const int id = ds->fieldIndex(QStringLiteral("ID"));
            out << qint32(ds->recNo()) << (id >= 0 ? ds->value(id) : QVariant());
            d->bookmark = mark;
            d->buttons[nbGotoBookMark]->setEnabled(true);
        });
        break;
    case nbGotoBookMark:
        withEvent(OnBtnGotoBookmark, [this, ds] {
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

void TDBQVNavigator::focusIfPossible(QWidget* w) {
    if (canTakeFocus(w))
        w->setFocus(Qt::OtherFocusReason);
}

void TDBQVNavigator::defaultSave() {
    // A failed write keeps the row pending and reaches the caller, which must not carry on.
    DataSet* ds = dataSet();
    ds->edit();
    ds->post();
}

void TDBQVNavigator::builtInDelete() {
    if (d->confirmDelete && !Messages::confirm(window(), QStringLiteral("Bạn có chắc chắn xóa không?")))
        return;
    dataSet()->remove();
}

int TDBQVNavigator::CheckEdit() {
    DataSource* src = d->source;
    const DataSet::State st = src ? src->state() : DataSet::State::Inactive;
    if (st != DataSet::State::Edit && st != DataSet::State::Insert)
        return 0;
    const int result = MessageDlgEx(mbYes, QStringLiteral("Có ghi lại không"), mtConfirmation,
                                    mbYes | mbNo | mbCancel, QStringLiteral("Chú ý"));
    if (result == mrYes) {
        if (OnBtnPost) {
            OnBtnPost(this);
        } else {
            defaultSave();
            focusIfPossible(d->buttons[nbInsert]);
        }
    } else if (result == mrNo) {
        if (OnDataCancel)
            OnDataCancel(this);
        else if (DataSet* ds = dataSet())
            ds->cancel();
    }
    return result;
}

// --- the bar's own keyboard ---------------------------------------------------------------------

void TDBQVNavigator::keyPressEvent(QKeyEvent* event) {
    const TQVNavigateBtn old = d->focused;
    switch (event->key()) {
    case Qt::Key_Left: {
        int i = d->focused;
        while (i > nbPhuCap) {
            --i;
            if (d->visible & btnBit(TQVNavigateBtn(i)))
                break;
        }
        d->focused = TQVNavigateBtn(i);
        break;
    }
    case Qt::Key_Right:
        for (int i = d->focused + 1; i <= nbGotoBookMark; ++i) {
            if (d->visible & btnBit(TQVNavigateBtn(i))) {
                d->focused = TQVNavigateBtn(i);
                break;
            }
        }
        break;
    case Qt::Key_Space:
        if (d->buttons[d->focused]->isEnabled()) {
            const TQVNavigateBtn b = d->focused;
            guarded(window(), [this, b] { BtnClick(b); });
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

void TDBQVNavigator::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    d->buttons[d->focused]->update();
}

void TDBQVNavigator::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    d->buttons[d->focused]->update();
}

bool TDBQVNavigator::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ToolTip && !d->showHint && qobject_cast<TQVNavButton*>(watched))
        return true;
    if (event->type() == QEvent::MouseButtonPress) {
        if (auto* b = qobject_cast<TQVNavButton*>(watched); b && b->parentWidget() == this) {
            const TQVNavigateBtn old = d->focused;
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

void TDBQVNavigator::WaitWindows(const QString& text) {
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

void TDBQVNavigator::WaitClear() {
    if (s_waitWindow) {
        delete s_waitWindow.data();
        s_waitWindow = nullptr;
    }
    if (s_waitCursor) {
        QApplication::restoreOverrideCursor();
        s_waitCursor = false;
    }
}

QWidget* TDBQVNavigator::waitWindow() {
    return s_waitWindow;
}
