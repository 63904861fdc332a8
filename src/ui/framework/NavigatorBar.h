#pragma once

#include <QPoint>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QWidget>
#include <functional>

class DataSource;
class DataSet;
class QPushButton;

enum class NavigatorButton : int {
    PhuCap,
    GiamTru,
    TNKhac,
    First,
    Prior,
    Next,
    Last,
    CopyRecord,
    Insert,
    NewItem,
    Edit,
    Delete,
    Post,
    Cancel,
    Refresh,
    List,
    Search,
    PrintPreview,
    Print,
    Close,
    SetBookmark,
    GotoBookmark
};
constexpr int kNavigatorButtonCount = int(NavigatorButton::GotoBookmark) + 1;
using NavigatorButtonSet = quint32; // bit n for button n
constexpr NavigatorButtonSet buttonBit(NavigatorButton b) {
    return NavigatorButtonSet(1) << int(b);
}
enum TNavigatorOrientation { noHorizontal, noVertical };
enum TGlyphSize { gsSmall, gsLarge, gsCustom };
// Where a button's glyph stands relative to its caption.
enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };

// The buttons a bar shows unless told otherwise.
constexpr NavigatorButtonSet kDefaultVisibleButtons =
    buttonBit(NavigatorButton::First) | buttonBit(NavigatorButton::Prior) | buttonBit(NavigatorButton::Next) |
    buttonBit(NavigatorButton::Last) | buttonBit(NavigatorButton::Insert) | buttonBit(NavigatorButton::Edit) |
    buttonBit(NavigatorButton::Delete) | buttonBit(NavigatorButton::Post) | buttonBit(NavigatorButton::Close);

// One button of the bar; draws its glyph and caption itself (the caption may wrap).
class NavigatorBarButton : public QPushButton {
    Q_OBJECT
public:
    NavigatorBarButton(NavigatorButton index, QWidget* parent);
    NavigatorButton index() const { return m_index; }
    void setGlyph(const QPixmap& glyph);
    bool hasGlyph() const { return !m_glyph.isNull(); }
    void setGlyphLayout(TButtonLayout layout);
    TButtonLayout glyphLayout() const { return m_layout; }
    // Marks a button that repeats while held (kept for its own sake; nothing acts on it).
    void setAutoRepeatStyle(bool on) { m_repeatStyle = on; }
    bool autoRepeatStyle() const { return m_repeatStyle; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    NavigatorButton m_index;
    QPixmap m_glyph;
    TButtonLayout m_layout = blGlyphTop;
    bool m_repeatStyle = false;
};

// The data navigator bar: up to 22 buttons bound to a data source, with a save prompt before moves.
// All handlers of the bar (button clicks, keys) run inside guarded().
class NavigatorBar : public QWidget {
    Q_OBJECT
public:
    explicit NavigatorBar(QWidget* parent = nullptr);
    ~NavigatorBar() override;

    void setDataSource(DataSource* source);
    DataSource* dataSource() const;
    DataSet* dataSet() const; // the data set behind the source, or null
    void setFocusControl(QWidget* w);
    QWidget* focusControl() const;
    void setVisibleButtons(NavigatorButtonSet buttons);
    NavigatorButtonSet visibleButtons() const;
    void setCaptions(const QStringList& captions);
    QStringList captions() const;
    void setHints(const QStringList& hints);
    QStringList hints() const;
    void setShowCaption(bool on);
    bool showCaption() const;
    // Hints (tool tips) show only where the window switches them on.
    void setShowHint(bool on);
    bool showHint() const;
    void setConfirmDelete(bool on);
    bool confirmDelete() const;
    void setDeleteDisabled(bool on);
    void setInsertDisabled(bool on);
    void setPostDisabled(bool on);
    bool deleteDisabled() const;
    bool insertDisabled() const;
    bool postDisabled() const;
    void setOrientation(TNavigatorOrientation o);
    TNavigatorOrientation orientation() const;
    void setButtonLayout(TButtonLayout layout);
    TButtonLayout buttonLayout() const;
    // Whether a parent layout places the bar (true) or the bar sits where it was put (false); a free bar
    // rounds its length down to whole buttons.
    void setAligned(bool on);
    bool aligned() const;
    // The bar itself as a tab stop (none of the program's bars is one).
    void setTabStop(bool on);
    bool tabStop() const { return focusPolicy() != Qt::NoFocus; }
    QString Version() const; // "1.0.0.0"
    static quint32 GetVersionNr();

    QPushButton* button(NavigatorButton button) const;
    int buttonWidth() const;  // ButtonWidth of the last horizontal layout
    int buttonHeight() const; // ButtonHeight of the last vertical layout
    QPoint minBtnSize() const;
    NavigatorButton focusedButton() const;
    int lastPromptResult() const; // result of the last save prompt
    QByteArray BookMark() const;
    void setBookMark(const QByteArray& bookmark);

    // Raises a proposed size to what the visible buttons need.
    void CalcMinSize(int& W, int& H) const;
    // Lays the buttons out for a proposed size (which CalcMinSize may raise first).
    void SetSize(int& W, int& H);
    // Places the bar; a free bar is first brought to a size its buttons fit.
    void SetBounds(int left, int top, int width, int height);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The whole click handling of one button (pressing it calls this).
    virtual void pressButton(NavigatorButton button);
    // The save prompt "Có ghi lại không"; returns the box's result, 0 when nothing was pending.
    int promptToSave();

    // Enabling rules; the bar runs them on the data source's notifications.
    void DataChanged();
    void EditingChanged();
    void ActiveChanged();

    // A window's own step for a button, run in place of the built-in one. The Post step also answers
    // "Có" in the save prompt.
    void setHandler(NavigatorButton button, std::function<void()> handler);
    // Runs on "Không" in the save prompt instead of dropping the edit.
    void setDiscardHandler(std::function<void()> handler);

    // The wait window.
    static void WaitWindows(const QString& text = QString());
    static void WaitClear();
    static QWidget* waitWindow(); // the open wait window, or null

    static QString defaultCaption(NavigatorButton button);
    static QString defaultHint(NavigatorButton button);
    static QString glyphName(NavigatorButton button); // resource name of the small glyph

signals:
    // Around a button's step while the data set is open; buttonClicked follows every click.
    void beforeAction(NavigatorButton button);
    void afterAction(NavigatorButton button);
    void buttonClicked(NavigatorButton button);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void initButtons();
    void initCaptions();
    void initHints();
    void applyVisible();
    void updateMinimumSize();
    void runAction(NavigatorButton button);
    bool prompt();
    void defaultSave();
    void builtInDelete();
    void focusIfPossible(QWidget* w);
    void commitFocusedEditor();
    void clickHandler(NavigatorButton button);
    struct Impl;
    Impl* d;
};
