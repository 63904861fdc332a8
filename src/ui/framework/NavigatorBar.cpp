/*
 * Implements a data navigation bar of push buttons bound to a DataSource. A constant table gives
 * each button its glyph, caption, hint, whether it first asks to save a pending edit, and its
 * built-in step. A click goes through clickHandler and pressButton, which commits any open grid
 * editor, emits beforeAction, lets runAction prompt and then run the window's handler or the
 * built-in step, and finally emits afterAction and buttonClicked. Button enabling follows the
 * DataSet through connections to the source's signals, while layoutButtons splits the bar's length
 * evenly among the visible buttons. The bar keeps its own focused-button index for keyboard use,
 * and each button's paintEvent draws the focus frame for it.
 */
#include "NavigatorBar.h"

#include "DbGrid.h"
#include "Messages.h"
#include "StyledMessageBox.h"
#include "core/DataSet.h"

#include <QApplication>
#include <QDataStream>
#include <QEvent>
#include <QFile>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QSvgRenderer>
#include <iterator>

// Q_INIT_RESOURCE has to be used outside any namespace, so it sits in its own global function; it
// registers the "framework" resources that the ":/" glyph paths read.
static void initFrameworkResources() {
    Q_INIT_RESOURCE(framework);
}

// The built-in steps of the buttons; a window's own step (setHandler) runs instead.
struct NavigatorSteps {
    static void first(NavigatorBar&, DataSet& ds) { ds.first(); }
    static void prior(NavigatorBar&, DataSet& ds) { ds.prior(); }
    static void next(NavigatorBar&, DataSet& ds) { ds.next(); }
    static void last(NavigatorBar&, DataSet& ds) { ds.last(); }
    // These are defined further down, after the bar's members, because they reach into bar.m_d for
    // the focus control, the buttons and the bookmark.
    static void insert(NavigatorBar& bar, DataSet& ds);
    static void edit(NavigatorBar& bar, DataSet& ds);
    static void remove(NavigatorBar& bar, DataSet& ds);
    static void post(NavigatorBar& bar, DataSet&);
    static void cancel(NavigatorBar&, DataSet& ds) { ds.cancel(); }
    static void refresh(NavigatorBar&, DataSet& ds) { ds.refresh(); }
    static void close(NavigatorBar& bar, DataSet&);
    static void setBookmark(NavigatorBar& bar, DataSet& ds);
    static void gotoBookmark(NavigatorBar& bar, DataSet& ds);
};

namespace {
using BuiltInStep = void (*)(NavigatorBar&, DataSet&);

// One button of the bar: its glyph (resource base name), caption, hint, whether a pending edit is asked
// about first ("Có ghi lại không"), and its built-in step (none for the buttons only a window fills).
struct ButtonEntry {
    NavigatorButton button;
    // Base name of the resource. glyphName appends 'E' to it, and initButtons drops its first six
    // characters for the object name, so "TQVNAVFIRST" loads ":/TQVNAVFIRSTE" and names the button
    // "first".
    const char* glyph;
    const char* caption;
    const char* hint;
    // runAction checks this before anything else; when it is false (Edit, Delete, Post, Cancel and
    // others) the step runs without the save prompt.
    bool promptsToSave;
    // When this is null the button does nothing unless setHandler gave it a handler.
    BuiltInStep step;
};

// entry() indexes this table by the NavigatorButton value, so the rows must keep enum order; the
// two static_asserts below check the count and the order.
constexpr ButtonEntry kButtons[] = {
    {NavigatorButton::PhuCap, "TQVNAVPHUCAP", "Phụ cấp", "Nhập phụ cấp", true, nullptr},
    {NavigatorButton::GiamTru, "TQVNAVGIAMTRU", "Giảm trừ", "Nhập các khoản giảm trừ", true, nullptr},
    {NavigatorButton::TNKhac, "TQVNAVTNKHAC", "T.nhập khác", "Nhập các khoản thu nhập khác", true, nullptr},
    {NavigatorButton::First, "TQVNAVFIRST", "Đầ&u", "Đầu", true, &NavigatorSteps::first},
    {NavigatorButton::Prior, "TQVNAVPREVIOUS", "&Trước", "Trước", true, &NavigatorSteps::prior},
    {NavigatorButton::Next, "TQVNAVNEXT", "&Sau", "Sau", true, &NavigatorSteps::next},
    {NavigatorButton::Last, "TQVNAVLAST", "&Cuối", "Cuối", true, &NavigatorSteps::last},
    // "Chép" has no copy of its own: it goes to the first row.
    {NavigatorButton::CopyRecord, "TQVNAVCOPYRECORD", "&Chép", "Chép dữ liệu và thêm mới", true,
     &NavigatorSteps::first},
    {NavigatorButton::Insert, "TQVNAVINSERT", "&Mới (F4)", "Thêm mới", true, &NavigatorSteps::insert},
    {NavigatorButton::NewItem, "TQVNAVNEWITEM", "&Dòng Ctừ", "Dòng chứng từ", false, nullptr},
    {NavigatorButton::Edit, "TQVNAVEDIT", "Sửa (F3)", "Sửa", false, &NavigatorSteps::edit},
    {NavigatorButton::Delete, "TQVNAVDELETE", "&Xóa", "Xóa", false, &NavigatorSteps::remove},
    {NavigatorButton::Post, "TQVNAVPOST", "&Ghi (F2)", "Ghi", false, &NavigatorSteps::post},
    {NavigatorButton::Cancel, "TQVNAVCANCEL", "Phục hồi", "Hủy bỏ", false, &NavigatorSteps::cancel},
    {NavigatorButton::Refresh, "TQVNAVREFRESH", "Làm mới", "Làm mới", false, &NavigatorSteps::refresh},
    {NavigatorButton::List, "TQVNAVLIST", "Danh sách", "Danh sách", true, nullptr},
    {NavigatorButton::Search, "TQVNAVSEARCH", "Tìm", "Tìm kiếm", true, nullptr},
    {NavigatorButton::PrintPreview, "TQVNAVPRINTPREVIEW", "Xem", "Xem trước khi in", true, nullptr},
    {NavigatorButton::Print, "TQVNAVPRINT", "In", "In", true, nullptr},
    {NavigatorButton::Close, "TQVNAVCLOSE", "Thoát", "Thoát", true, &NavigatorSteps::close},
    {NavigatorButton::SetBookmark, "TQVNAVBOOK", "Đánh dấu", "Set bookmark", false,
     &NavigatorSteps::setBookmark},
    {NavigatorButton::GotoBookmark, "TQVNAVGOTO", "Di chuyển", "Goto bookmark", false,
     &NavigatorSteps::gotoBookmark},
};
static_assert(std::size(kButtons) == kNavigatorButtonCount);

// This runs at compile time, so moving a row breaks the build instead of mixing up buttons at run
// time.
constexpr bool inButtonOrder() {
    for (int i = 0; i < kNavigatorButtonCount; ++i)
        if (int(kButtons[i].button) != i)
            return false;
    return true;
}
static_assert(inButtonOrder(), "the table is indexed by NavigatorButton");

// There is no range check here; the caller must pass a real enumerator.
const ButtonEntry& entry(NavigatorButton button) {
    return kButtons[int(button)];
}

// A missing resource gives a null pixmap, which paintEvent treats as "no glyph". A file that is
// not valid SVG is loaded as a raster image instead. An SVG with no default size is drawn at
// 16x16.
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

// focusIfPossible uses this so that setFocus is never called on a null, hidden, disabled or
// unfocusable widget.
bool canTakeFocus(const QWidget* w) {
    return w && w->isVisible() && w->isEnabled() && w->focusPolicy() != Qt::NoFocus;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// NavigatorBarButton

NavigatorBarButton::NavigatorBarButton(NavigatorButton index, QWidget* parent)
    : QPushButton(parent), m_index(index) {
    // The button can take focus itself, and paintEvent then draws the focus frame.
    setFocusPolicy(Qt::StrongFocus);
}

void NavigatorBarButton::setGlyph(const QPixmap& glyph) {
    m_glyph = glyph;
    update();
}

void NavigatorBarButton::setGlyphLayout(GlyphLayout layout) {
    m_layout = layout;
    update();
}

// The style draws only the bevel; text and icon are cleared from the option so it leaves them out,
// and the glyph and caption are then placed by hand according to m_layout.
void NavigatorBarButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QStyleOptionButton opt;
    initStyleOption(&opt);
    opt.text.clear();
    opt.icon = QIcon();
    style()->drawControl(QStyle::CE_PushButtonBevel, &opt, &p, this);

    // The bar itself can hold focus (setTabStop) while its focused index names this button; in
    // that case this button draws the focus frame too.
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
        // Top or Bottom is used only when the area fits the glyph plus one line of text, otherwise
        // the side-by-side branch runs. Example: 16 px glyph, 13 px font, 19 px area: 29 > 19, so
        // the glyph sits beside the caption.
        const bool vertical = (m_layout == GlyphLayout::Top || m_layout == GlyphLayout::Bottom) &&
                              area.height() >= gs.height() + (caption.isEmpty() ? 0 : fm.height());
        QRect g(QPoint(0, 0), gs);
        if (caption.isEmpty()) {
            g.moveCenter(area.center());
        } else if (vertical) {
            // Measures the wrapped caption in the full width and in the height left after the
            // glyph and a 2 px gap.
            const QRect tr = fm.boundingRect(QRect(0, 0, area.width(), area.height() - gs.height() - 2),
                                             flags | Qt::AlignHCenter, caption);
            const int total = gs.height() + 2 + tr.height();
            // Centres the block of glyph, gap and text vertically; qMax pins it to the top when
            // the block is taller than the area.
            const int top = area.top() + qMax(0, (area.height() - total) / 2);
            if (m_layout == GlyphLayout::Top) {
                g.moveTopLeft(QPoint(area.center().x() - gs.width() / 2 + 1, top));
                textRect = QRect(area.left(), g.bottom() + 3, area.width(), area.bottom() - g.bottom() - 2);
            } else {
                textRect = QRect(area.left(), top, area.width(), tr.height());
                g.moveTopLeft(QPoint(area.center().x() - gs.width() / 2 + 1, textRect.bottom() + 3));
            }
        } else {
            // Mnemonic '&' markers are not drawn, so they are removed before measuring. The width
            // is capped so the glyph, a 3 px gap and the text fit: with a 60 px area and a 16 px
            // glyph, the text gets at most 41 px.
            const int tw = qMin(fm.horizontalAdvance(QString(caption).remove(QLatin1Char('&'))),
                                area.width() - gs.width() - 3);
            const int total = gs.width() + 3 + tw;
            const int left = area.left() + qMax(0, (area.width() - total) / 2);
            // Right puts the text first and the glyph after it. The else branch, which also takes
            // Top or Bottom when they did not fit, puts the glyph first.
            if (m_layout == GlyphLayout::Right) {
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
        // With no glyph, or with Top or Bottom, the text is centred horizontally: vertically
        // centred when alone, top-aligned in its strip next to a glyph. Beside a glyph it is
        // left-aligned and vertically centred.
        const int align = glyph.isNull() || m_layout == GlyphLayout::Top || m_layout == GlyphLayout::Bottom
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
    // These stay null until initButtons fills them.
    NavigatorBarButton* items[kNavigatorButtonCount] = {};
    // Neither overload checks the range.
    NavigatorBarButton*& operator[](int i) { return items[i]; }
    NavigatorBarButton*& operator[](NavigatorButton b) { return items[int(b)]; }
};

struct NavigatorBar::Impl {
    // A QPointer reads as null once the source is destroyed.
    QPointer<DataSource> source;
    // Connections to the current source, cut when the source changes and in the destructor.
    QList<QMetaObject::Connection> links;
    // The widget that receives focus after Insert or Edit.
    QPointer<QWidget> focusControl;
    NavigatorButtonSet visible = kDefaultVisibleButtons;
    // Per-index overrides; an empty or missing entry falls back to the table's default.
    QStringList hints, captions;
    bool showCaption = false;
    // Only the value for the current orientation is updated by layoutButtons; the other keeps its
    // last value.
    int buttonWidth = 0, buttonHeight = 0;
    // The per-button minimum that fittedSize multiplies by the visible count.
    QSize minButtonSize{20, 18};
    // The bar's own keyboard cursor, moved by arrow keys and mouse presses and kept apart from Qt
    // focus.
    NavigatorButton focused = NavigatorButton::First;
    GlyphLayout layout = GlyphLayout::Left;
    NavigatorOrientation orientation = NavigatorOrientation::Horizontal;
    bool confirmDelete = true;
    bool deleteDisabled = false, insertDisabled = false, postDisabled = false;
    // When false, the bar's length is cut down to a whole multiple of the visible count.
    bool aligned = true;
    // While false, eventFilter swallows the buttons' tooltip events.
    bool showHint = false;
    int lastPromptResult = 0;
    // Serialized row number and ID value; an empty array means no bookmark.
    QByteArray bookmark;
    ButtonArray buttons;
    // Window-supplied handlers, one per button, that run instead of the built-in step.
    std::function<void()> handlers[kNavigatorButtonCount];
    // Runs instead of ds->cancel() when the save prompt is answered "No".
    std::function<void()> discard;
    // Keeps layout and changeEvent from touching buttons before initButtons has created them.
    bool built = false;
};

// The buttons have to exist before hints and captions are set. showCaption starts false, so the
// first initCaptions leaves every text empty, and setShowCaption(true) gets past its early return
// to fill the captions in. With no source yet, updateAllButtons disables everything except NewItem
// and Close.
NavigatorBar::NavigatorBar(QWidget* parent) : QWidget(parent), m_d(std::make_unique<Impl>()) {
    initFrameworkResources();
    setFocusPolicy(Qt::NoFocus);
    initButtons();
    initHints();
    initCaptions();
    resize(241, 25);
    m_d->buttonWidth = m_d->buttonHeight = 0;
    m_d->focused = NavigatorButton::First;
    m_d->confirmDelete = true;
    setShowCaption(true);
    updateMinimumSize();
    updateAllButtons();
}

// The source signals connect to lambdas that read m_d. Qt drops connections to a destroyed context
// only in the QObject destructor, which runs after m_d is gone, so they are cut here first.
NavigatorBar::~NavigatorBar() {
    for (const auto& l : m_d->links)
        disconnect(l);
}

// The buttons start side by side at the minimum size, each showing its glyph above its caption;
// layoutButtons later gives them their real geometry.
void NavigatorBar::initButtons() {
    int x = 0;
    for (int i = 0; i < kNavigatorButtonCount; ++i) {
        const auto id = NavigatorButton(i);
        auto* b = new NavigatorBarButton(id, this);
        b->setObjectName(QString::fromLatin1(kButtons[i].glyph).mid(6).toLower());
        b->setVisible(m_d->visible & buttonBit(id));
        b->setEnabled(true);
        b->setGeometry(x, 0, m_d->minButtonSize.width(), m_d->minButtonSize.height());
        b->setGlyphLayout(GlyphLayout::Top);
        b->setGlyph(loadGlyph(glyphName(id)));
        connect(b, &QPushButton::clicked, this, [this, id] { clickHandler(id); });
        // The filter lets eventFilter suppress tooltips and move the focused index on mouse
        // presses.
        b->installEventFilter(this);
        m_d->buttons[i] = b;
        x += m_d->minButtonSize.width();
    }
    m_d->built = true;
}

QString NavigatorBar::defaultCaption(NavigatorButton b) {
    return QString::fromUtf8(entry(b).caption);
}
QString NavigatorBar::defaultHint(NavigatorButton b) {
    return QString::fromUtf8(entry(b).hint);
}
QString NavigatorBar::glyphName(NavigatorButton b) {
    return QString::fromLatin1(entry(b).glyph) + QLatin1Char('E');
}

// With captions off, every button gets empty text. Otherwise an override replaces the default only
// when it is non-empty at that index, so a short list keeps the defaults for the later buttons.
void NavigatorBar::initCaptions() {
    for (int i = 0; i < kNavigatorButtonCount; ++i) {
        QString text;
        if (m_d->showCaption) {
            text = defaultCaption(NavigatorButton(i));
            if (i < m_d->captions.size() && !m_d->captions[i].isEmpty())
                text = m_d->captions[i];
        }
        m_d->buttons[i]->setText(text);
    }
}

// Hints are always set, even when captions are hidden.
void NavigatorBar::initHints() {
    for (int i = 0; i < kNavigatorButtonCount; ++i) {
        QString hint = defaultHint(NavigatorButton(i));
        if (i < m_d->hints.size() && !m_d->hints[i].isEmpty())
            hint = m_d->hints[i];
        m_d->buttons[i]->setToolTip(hint);
    }
}

void NavigatorBar::setCaptions(const QStringList& captions) {
    m_d->captions = captions;
    initCaptions();
}
QStringList NavigatorBar::captions() const {
    return m_d->captions;
}

void NavigatorBar::setHints(const QStringList& hints) {
    QStringList defaults;
    for (int i = 0; i < kNavigatorButtonCount; ++i)
        defaults << defaultHint(NavigatorButton(i));
    // Joining both lists with newlines compares them line by line; a list equal to the defaults is
    // stored as empty, so hints() reports no overrides.
    m_d->hints = hints.join(QLatin1Char('\n')) == defaults.join(QLatin1Char('\n')) ? QStringList() : hints;
    initHints();
}
QStringList NavigatorBar::hints() const {
    return m_d->hints;
}

void NavigatorBar::setShowCaption(bool on) {
    if (m_d->showCaption == on)
        return;
    m_d->showCaption = on;
    initCaptions();
}
bool NavigatorBar::showCaption() const {
    return m_d->showCaption;
}

void NavigatorBar::setShowHint(bool on) {
    m_d->showHint = on;
}
bool NavigatorBar::showHint() const {
    return m_d->showHint;
}

void NavigatorBar::setConfirmDelete(bool on) {
    m_d->confirmDelete = on;
}
bool NavigatorBar::confirmDelete() const {
    return m_d->confirmDelete;
}

// All three flags feed the enabling rules in updateDataButtons, which re-runs at once.
void NavigatorBar::setDeleteDisabled(bool on) {
    m_d->deleteDisabled = on;
    updateDataButtons();
}
void NavigatorBar::setInsertDisabled(bool on) {
    m_d->insertDisabled = on;
    updateDataButtons();
}
void NavigatorBar::setPostDisabled(bool on) {
    m_d->postDisabled = on;
    updateDataButtons();
}
bool NavigatorBar::deleteDisabled() const {
    return m_d->deleteDisabled;
}
bool NavigatorBar::insertDisabled() const {
    return m_d->insertDisabled;
}
bool NavigatorBar::postDisabled() const {
    return m_d->postDisabled;
}

void NavigatorBar::setOrientation(NavigatorOrientation o) {
    // Taken up by the next layout.
    m_d->orientation = o;
    // updateGeometry makes parent layouts ask for the new minimumSizeHint, which depends on the
    // orientation.
    updateMinimumSize();
}
NavigatorOrientation NavigatorBar::orientation() const {
    return m_d->orientation;
}

void NavigatorBar::setButtonLayout(GlyphLayout layout) {
    if (layout == m_d->layout)
        return;
    m_d->layout = layout;
    // m_d->layout starts as Left, which the early return above compares against.
    for (NavigatorBarButton* b : m_d->buttons.items)
        b->setGlyphLayout(layout);
}
GlyphLayout NavigatorBar::buttonLayout() const {
    return m_d->layout;
}

// Re-runs the layout and resizes the bar when the aligned rule changes its fitted size.
void NavigatorBar::setAligned(bool on) {
    m_d->aligned = on;
    const QSize fitted = layoutButtons(size());
    if (fitted != size())
        resize(fitted);
}
bool NavigatorBar::aligned() const {
    return m_d->aligned;
}

// With focus on the bar, keyPressEvent moves the focused index and Space presses that button.
void NavigatorBar::setTabStop(bool on) {
    setFocusPolicy(on ? Qt::StrongFocus : Qt::NoFocus);
}

QPushButton* NavigatorBar::button(NavigatorButton button) const {
    const int i = int(button);
    // Out-of-range values give nullptr instead of indexing past the array.
    return i >= 0 && i < kNavigatorButtonCount ? m_d->buttons[i] : nullptr;
}
int NavigatorBar::buttonWidth() const {
    return m_d->buttonWidth;
}
int NavigatorBar::buttonHeight() const {
    return m_d->buttonHeight;
}
QSize NavigatorBar::minimumButtonSize() const {
    return m_d->minButtonSize;
}
NavigatorButton NavigatorBar::focusedButton() const {
    return m_d->focused;
}
int NavigatorBar::lastPromptResult() const {
    return m_d->lastPromptResult;
}
QByteArray NavigatorBar::bookmark() const {
    return m_d->bookmark;
}
// gotoBookmark reads this back as a qint32 row followed by a QVariant key.
void NavigatorBar::setBookmark(const QByteArray& bookmark) {
    m_d->bookmark = bookmark;
}

void NavigatorBar::setFocusControl(QWidget* w) {
    m_d->focusControl = w;
}
QWidget* NavigatorBar::focusControl() const {
    return m_d->focusControl;
}

// --- data source ------------------------------------------------------------------------------

void NavigatorBar::setDataSource(DataSource* source) {
    // The old links are cut first, so a previous source can no longer update this bar.
    for (const auto& l : m_d->links)
        disconnect(l);
    m_d->links.clear();
    m_d->source = source;
    if (source) {
        m_d->links << connect(source, &DataSource::activeChanged, this, [this] { updateAllButtons(); })
                   << connect(source, &DataSource::stateChanged, this, [this] { updateEditingButtons(); })
                   << connect(source, &DataSource::dataChange, this,
                              [this](int field) {
                                  // dataChange with a negative field is treated as a record-level
                                  // change that can move bof/eof, so the navigation buttons are
                                  // recomputed; field-level changes leave them alone.
                                  if (field < 0)
                                      updateDataButtons();
                              })
                   << connect(source, &QObject::destroyed, this, [this] { setDataSource(nullptr); });
    }
    // This runs even for a null source, disabling the buttons and dropping the bookmark.
    updateAllButtons();
}

DataSource* NavigatorBar::dataSource() const {
    return m_d->source;
}
DataSet* NavigatorBar::dataSet() const {
    return m_d->source ? m_d->source->dataSet() : nullptr;
}

// --- enabling ---------------------------------------------------------------------------------

void NavigatorBar::updateDataButtons() {
    // Enabling comes from active, canModify and bof/eof. While bof() is true First and Prior are
    // off; while eof() is true Next and Last are off.
    DataSet* ds = dataSet();
    const bool a = isEnabled() && ds && ds->active();
    const bool m = a && ds->canModify();
    const bool up = a && !ds->bof();
    const bool down = a && !ds->eof();
    auto set = [this](NavigatorButton b, bool on) { m_d->buttons[b]->setEnabled(on); };
    set(NavigatorButton::First, up);
    set(NavigatorButton::Prior, up);
    set(NavigatorButton::Next, down);
    set(NavigatorButton::Last, down);
    // bof and eof both true mean there is no record, so Delete stays off even on a modifiable set.
    const bool del = m && !(ds->bof() && ds->eof()) && !m_d->deleteDisabled;
    set(NavigatorButton::Delete, del);
    set(NavigatorButton::Insert, m && !m_d->insertDisabled);
    set(NavigatorButton::Search, a);
    set(NavigatorButton::SetBookmark, a);
    set(NavigatorButton::GotoBookmark, a && !m_d->bookmark.isEmpty());
    set(NavigatorButton::Close, true);
    // These buttons follow Delete's rule exactly, so deleteDisabled also turns them off.
    for (NavigatorButton b :
         {NavigatorButton::Post, NavigatorButton::NewItem, NavigatorButton::Edit, NavigatorButton::List,
          NavigatorButton::PhuCap, NavigatorButton::GiamTru, NavigatorButton::TNKhac})
        set(b, del);
}

// This runs on every state change. It reads Delete's state, as set by updateDataButtons, through
// isEnabledTo(this), so the bar's own enabled ancestors do not count. Cancel is on only while
// editing, and Refresh only while not.
void NavigatorBar::updateEditingButtons() {
    DataSet* ds = dataSet();
    const bool a = isEnabled() && ds && ds->active();
    const bool m = a && ds->canModify();
    const bool editing = a && ds->isEditing();
    const bool del = m_d->buttons[NavigatorButton::Delete]->isEnabledTo(this);
    auto set = [this](NavigatorButton b, bool on) { m_d->buttons[b]->setEnabled(on); };
    set(NavigatorButton::Insert, m);
    set(NavigatorButton::Post, del);
    set(NavigatorButton::Cancel, m && editing);
    set(NavigatorButton::Refresh, m && !editing);
    for (NavigatorButton b : {NavigatorButton::Edit, NavigatorButton::List, NavigatorButton::Print,
                              NavigatorButton::PrintPreview, NavigatorButton::CopyRecord,
                              NavigatorButton::PhuCap, NavigatorButton::GiamTru, NavigatorButton::TNKhac})
        set(b, del);
}

void NavigatorBar::updateAllButtons() {
    DataSet* ds = dataSet();
    if (isEnabled() && ds && ds->active()) {
        updateDataButtons();
        updateEditingButtons();
        return;
    }
    // NewItem and Close keep their previous state, so Close stays usable with no data.
    for (int i = 0; i < kNavigatorButtonCount; ++i)
        if (i != int(NavigatorButton::NewItem) && i != int(NavigatorButton::Close))
            m_d->buttons[i]->setEnabled(false);
    // A bookmark is dropped whenever the data becomes unusable.
    m_d->bookmark.clear();
}

void NavigatorBar::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Enabling the bar again recomputes every button from the data instead of turning them all on.
    if (event->type() == QEvent::EnabledChange && m_d->built)
        updateAllButtons();
}

// --- layout -----------------------------------------------------------------------------------

namespace {
int visibleCount(NavigatorButtonSet visible) {
    int count = 0;
    for (int i = 0; i < kNavigatorButtonCount; ++i)
        if (visible & buttonBit(NavigatorButton(i)))
            ++count;
    // Returns at least 1, so the layout divisions never divide by zero when no button is visible.
    return count == 0 ? 1 : count;
}
} // namespace

// Grows the proposed size to fit count minimum buttons along the axis and one across it. Example:
// 22 visible, 20x18 minimum, horizontal: width at least 440, height at least 18.
QSize NavigatorBar::fittedSize(QSize proposed) const {
    if (!m_d->built)
        return proposed;
    const int count = visibleCount(m_d->visible);
    int w = proposed.width(), h = proposed.height();
    if (m_d->orientation == NavigatorOrientation::Horizontal) {
        w = qMax(w, count * m_d->minButtonSize.width());
        h = qMax(h, m_d->minButtonSize.height());
    } else {
        w = qMax(w, m_d->minButtonSize.width());
        h = qMax(h, count * m_d->minButtonSize.height());
    }
    if (!m_d->aligned)
        w = (w / count) * count;
    return {w, h};
}

QSize NavigatorBar::layoutButtons(QSize proposed) {
    if (!m_d->built)
        return proposed;
    QSize size = fittedSize(proposed);
    const int count = visibleCount(m_d->visible);
    const bool horizontal = m_d->orientation == NavigatorOrientation::Horizontal;
    int length = horizontal ? size.width() : size.height();
    // The unit is the floor share of each visible button; the rest of the division is handed out
    // below.
    const int unit = length / count;
    if (horizontal)
        m_d->buttonWidth = unit;
    else
        m_d->buttonHeight = unit;
    const int whole = unit * count;
    if (!m_d->aligned)
        length = whole;
    if (horizontal)
        size.setWidth(length);
    else
        size.setHeight(length);
    // The pixels left over go one each to buttons spread along the bar.
    const int remain = length - whole;
    // The remainder is spread by an error accumulator. Example: length 445, count 22: unit 20,
    // remain 5, space starts at 11, and the 3rd, 7th, 12th, 16th and 20th visible buttons get 21
    // px. When not aligned, remain is 0.
    int space = count / 2;
    int pos = 0;
    for (int i = 0; i < kNavigatorButtonCount; ++i) {
        NavigatorBarButton* b = m_d->buttons[i];
        if (m_d->visible & buttonBit(NavigatorButton(i))) {
            int extra = 0;
            if (remain != 0) {
                space -= remain;
                if (space < 0) {
                    space += count;
                    extra = 1;
                }
            }
            // The cross-axis size comes from the current height() or width(), not from the
            // computed size, which is why placeAt lays out twice.
            if (horizontal)
                b->setGeometry(pos, 0, unit + extra, height());
            else
                b->setGeometry(0, pos, width(), unit + extra);
            pos += unit + extra;
        } else if (horizontal) {
            // Hidden buttons are also moved just past the bar's edge.
            b->setGeometry(width() + 1, 0, unit, height());
        } else {
            b->setGeometry(0, height() + 1, width(), unit);
        }
    }
    return size;
}

void NavigatorBar::placeAt(const QRect& bounds) {
    setGeometry(QRect(bounds.topLeft(), layoutButtons(bounds.size())));
    // A hidden bar hears of its new size only when it shows; its buttons are placed now.
    layoutButtons(size());
}

// Only in non-aligned mode is the bar resized to the truncated size; the resize raises another
// resizeEvent, where the fitted size already matches and the recursion stops.
void NavigatorBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const QSize fitted = layoutButtons(size());
    if (!m_d->aligned && fitted != size())
        resize(fitted);
}

void NavigatorBar::updateMinimumSize() {
    // Layouts keep the bar at least as large as minimumSizeHint(): room for every visible button.
    updateGeometry();
}

QSize NavigatorBar::sizeHint() const {
    // Never smaller than the 241x25 the constructor starts with.
    return fittedSize(QSize(0, 0)).expandedTo(QSize(241, 25));
}

QSize NavigatorBar::minimumSizeHint() const {
    return fittedSize(QSize(0, 0));
}

void NavigatorBar::setVisibleButtons(NavigatorButtonSet buttons) {
    // Bits at or above kNavigatorButtonCount are dropped.
    m_d->visible = buttons & ((NavigatorButtonSet(1) << kNavigatorButtonCount) - 1);
    applyVisible();
    updateMinimumSize();
    const QSize fitted = layoutButtons(size());
    if (fitted != size())
        resize(fitted);
    update();
}

NavigatorButtonSet NavigatorBar::visibleButtons() const {
    return m_d->visible;
}

void NavigatorBar::applyVisible() {
    for (int i = 0; i < kNavigatorButtonCount; ++i)
        m_d->buttons[i]->setVisible(m_d->visible & buttonBit(NavigatorButton(i)));
}

// --- clicks -----------------------------------------------------------------------------------

void NavigatorBar::clickHandler(NavigatorButton button) {
    guarded(window(), [this, button] { pressButton(button); });
}

// Walks up from the focused widget and stops at the first DbGrid, which commits its editor, or at
// the first window, so a grid in another window is never touched.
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

// The before and after events and the action run only with an active DataSet, but buttonClicked is
// emitted in every case. Editing buttons are refreshed before afterAction so its listeners see the
// current enabling, and again afterwards to show their changes; isSignalConnected skips this when
// nobody listens.
void NavigatorBar::pressButton(NavigatorButton button) {
    DataSet* ds = dataSet();
    if (ds && ds->active()) {
        commitFocusedEditor();
        emit beforeAction(button);
        runAction(button);
        if (isSignalConnected(QMetaMethod::fromSignal(&NavigatorBar::afterAction))) {
            updateEditingButtons();
            emit afterAction(button);
            updateEditingButtons();
        }
    }
    if (isSignalConnected(QMetaMethod::fromSignal(&NavigatorBar::buttonClicked))) {
        emit buttonClicked(button);
        updateEditingButtons();
    }
}

// Stores the answer for lastPromptResult; "Annuler" aside, Cancel stops the action, as does a Yes
// whose save left the row still modified.
bool NavigatorBar::prompt() {
    m_d->lastPromptResult = promptToSave();
    if (m_d->lastPromptResult == mrCancel)
        return false;
    // A "Có" whose save did not go through leaves the row pending: the action waits for it.
    DataSet* ds = dataSet();
    if (m_d->lastPromptResult == mrYes && ds && ds->isEditing() && ds->isModified())
        return false;
    return true;
}

// A pending edit is asked about first only for buttons flagged in the table. A window handler wins
// over the built-in step. Dereferencing dataSet() relies on pressButton calling this only with an
// active DataSet.
void NavigatorBar::runAction(NavigatorButton button) {
    const ButtonEntry& e = entry(button);
    if (e.promptsToSave && !prompt())
        return;
    if (const auto& own = m_d->handlers[int(button)])
        own();
    else if (e.step)
        e.step(*this, *dataSet());
}

void NavigatorSteps::insert(NavigatorBar& bar, DataSet& ds) {
    ds.append();
    // After appending, the window's focus control gets focus if it can take it.
    bar.focusIfPossible(bar.m_d->focusControl);
}

void NavigatorSteps::edit(NavigatorBar& bar, DataSet& ds) {
    ds.edit();
    bar.focusIfPossible(bar.m_d->focusControl);
}

void NavigatorSteps::remove(NavigatorBar& bar, DataSet& ds) {
    // With confirmDelete off, the row is removed without asking.
    if (bar.m_d->confirmDelete &&
        !Messages::confirm(bar.window(), QStringLiteral("Bạn có chắc chắn xóa không?")))
        return;
    ds.remove();
}

void NavigatorSteps::post(NavigatorBar& bar, DataSet&) {
    bar.defaultSave();
    // After saving, focus moves to the Insert button so the next entry can start from there.
    bar.focusIfPossible(bar.m_d->buttons[NavigatorButton::Insert]);
}

void NavigatorSteps::close(NavigatorBar& bar, DataSet&) {
    // Only a bar placed directly on its window closes it.
    QWidget* p = bar.parentWidget();
    if (p && p->isWindow())
        p->close();
}

// Stores the record number and, when an "ID" field exists, its value, which stays an invalid
// QVariant otherwise. GotoBookmark is enabled at once instead of waiting for the next recompute.
void NavigatorSteps::setBookmark(NavigatorBar& bar, DataSet& ds) {
    QByteArray mark;
    QDataStream out(&mark, QIODevice::WriteOnly);
    const int id = ds.fieldIndex(QStringLiteral("ID"));
    out << qint32(ds.recNo()) << (id >= 0 ? ds.value(id) : QVariant());
    bar.m_d->bookmark = mark;
    bar.m_d->buttons[NavigatorButton::GotoBookmark]->setEnabled(true);
}

// The ID lookup is tried first when the key is valid and non-null; only if it fails does the
// stored row number apply, and only when it is in range. Otherwise the record does not move.
void NavigatorSteps::gotoBookmark(NavigatorBar& bar, DataSet& ds) {
    if (bar.m_d->bookmark.isEmpty())
        return;
    QDataStream in(bar.m_d->bookmark);
    qint32 row = -1;
    QVariant key;
    in >> row >> key;
    // Forgotten after the move, so the move's own notification still sees it.
    if (!(key.isValid() && !key.isNull() && ds.locate(QStringLiteral("ID"), key)) && row >= 0 &&
        row < ds.recordCount())
        ds.setRecNo(row);
    bar.m_d->bookmark.clear();
}

void NavigatorBar::focusIfPossible(QWidget* w) {
    if (canTakeFocus(w))
        w->setFocus(Qt::OtherFocusReason);
}

void NavigatorBar::defaultSave() {
    // A failed write keeps the row pending and reaches the caller, which must not carry on.
    DataSet* ds = dataSet();
    // Calls edit before post so the post also covers a row that was not yet in an edit state.
    ds->edit();
    ds->post();
}

// Returns 0 without asking when there is no source or its state is neither Edit nor Insert. Yes
// runs the Post handler or the built-in post, including its move of focus to Insert. No runs the
// discard handler or ds->cancel(). Cancel changes nothing.
int NavigatorBar::promptToSave() {
    DataSource* src = m_d->source;
    const DataSet::State st = src ? src->state() : DataSet::State::Inactive;
    if (st != DataSet::State::Edit && st != DataSet::State::Insert)
        return 0;
    const int result = styledMessage(mbYes, QStringLiteral("Có ghi lại không"), mtConfirmation,
                                     mbYes | mbNo | mbCancel, QStringLiteral("Chú ý"));
    if (result == mrYes) {
        if (const auto& save = m_d->handlers[int(NavigatorButton::Post)]) {
            save();
        } else if (DataSet* ds = dataSet()) {
            NavigatorSteps::post(*this, *ds);
        }
    } else if (result == mrNo) {
        if (m_d->discard)
            m_d->discard();
        else if (DataSet* ds = dataSet())
            ds->cancel();
    }
    return result;
}

// --- the bar's own keyboard ---------------------------------------------------------------------

void NavigatorBar::keyPressEvent(QKeyEvent* event) {
    const NavigatorButton old = m_d->focused;
    switch (event->key()) {
    // Left walks back to the nearest visible button; when none before it is visible, it stops at
    // PhuCap whether shown or not. Example: focused on Next with Prior hidden, it lands on First.
    case Qt::Key_Left: {
        int i = int(m_d->focused);
        while (i > int(NavigatorButton::PhuCap)) {
            --i;
            if (m_d->visible & buttonBit(NavigatorButton(i)))
                break;
        }
        m_d->focused = NavigatorButton(i);
        break;
    }
    // Right moves to the next visible button and stays put when there is none.
    case Qt::Key_Right:
        for (int i = int(m_d->focused) + 1; i <= int(NavigatorButton::GotoBookmark); ++i) {
            if (m_d->visible & buttonBit(NavigatorButton(i))) {
                m_d->focused = NavigatorButton(i);
                break;
            }
        }
        break;
    case Qt::Key_Space:
        // Space presses the focused button only when it is enabled, through the same guarded path
        // as a click.
        if (m_d->buttons[m_d->focused]->isEnabled()) {
            const NavigatorButton b = m_d->focused;
            guarded(window(), [this, b] { pressButton(b); });
        }
        break;
    default:
        // Other keys go to QWidget unaccepted, so they can still reach the parent.
        QWidget::keyPressEvent(event);
        return;
    }
    // Both the old and the new button repaint, so the focus frame moves.
    m_d->buttons[old]->update();
    m_d->buttons[m_d->focused]->update();
    event->accept();
}

void NavigatorBar::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // The focused button draws the bar's focus frame, so it repaints when the bar gains or loses
    // focus.
    m_d->buttons[m_d->focused]->update();
}

void NavigatorBar::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    m_d->buttons[m_d->focused]->update();
}

bool NavigatorBar::eventFilter(QObject* watched, QEvent* event) {
    // While showHint is off, the buttons' tooltip events are eaten here.
    if (event->type() == QEvent::ToolTip && !m_d->showHint && qobject_cast<NavigatorBarButton*>(watched))
        return true;
    if (event->type() == QEvent::MouseButtonPress) {
        // A press moves the bar's focused index to the pressed button; with tab stop on, the bar
        // also takes focus. The event is not consumed, so the button still gets its click.
        if (auto* b = qobject_cast<NavigatorBarButton*>(watched); b && b->parentWidget() == this) {
            const NavigatorButton old = m_d->focused;
            m_d->focused = b->index();
            if (tabStop() && !hasFocus() && isEnabled() && isVisible()) {
                setFocus(Qt::MouseFocusReason);
            } else if (hasFocus()) {
                m_d->buttons[old]->update();
                b->update();
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void NavigatorBar::setHandler(NavigatorButton button, std::function<void()> handler) {
    // Passing an empty function restores the built-in step, because runAction tests the handler as
    // a bool.
    m_d->handlers[int(button)] = std::move(handler);
}

// An empty function brings back ds->cancel() for a "No" answer.
void NavigatorBar::setDiscardHandler(std::function<void()> handler) {
    m_d->discard = std::move(handler);
}
