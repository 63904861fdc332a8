#pragma once

#include <QPoint>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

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
enum class NavigatorOrientation { Horizontal, Vertical };
// Where a button's glyph stands relative to its caption.
enum class GlyphLayout { Left, Right, Top, Bottom };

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
    void setGlyphLayout(GlyphLayout layout);
    GlyphLayout glyphLayout() const { return m_layout; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    NavigatorButton m_index;
    QPixmap m_glyph;
    GlyphLayout m_layout = GlyphLayout::Top;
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
    void setOrientation(NavigatorOrientation orientation);
    NavigatorOrientation orientation() const;
    void setButtonLayout(GlyphLayout layout);
    GlyphLayout buttonLayout() const;
    // Whether a parent layout places the bar (true) or the bar sits where it was put (false); a free bar
    // rounds its length down to whole buttons.
    void setAligned(bool on);
    bool aligned() const;
    // The bar itself as a tab stop (none of the program's bars is one).
    void setTabStop(bool on);
    bool tabStop() const { return focusPolicy() != Qt::NoFocus; }

    QPushButton* button(NavigatorButton button) const;
    int buttonWidth() const;  // button width of the last horizontal layout
    int buttonHeight() const; // button height of the last vertical layout
    QSize minimumButtonSize() const;
    NavigatorButton focusedButton() const;
    int lastPromptResult() const; // result of the last save prompt
    // The row "Đánh dấu" remembered, until "Di chuyển" goes back to it (empty when none).
    QByteArray bookmark() const;
    void setBookmark(const QByteArray& bookmark);

    // A proposed size raised to what the visible buttons need (a free bar rounds its length down to
    // whole buttons).
    QSize fittedSize(QSize proposed) const;
    // Lays the buttons out for a proposed size; returns the size the bar should take (fittedSize()).
    QSize layoutButtons(QSize proposed);
    // Places the bar; a free bar is first brought to a size its buttons fit.
    void placeAt(const QRect& bounds);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The whole click handling of one button (pressing it calls this).
    virtual void pressButton(NavigatorButton button);
    // The save prompt "Có ghi lại không"; returns the box's result, 0 when nothing was pending.
    int promptToSave();

    // A window's own step for a button, run in place of the built-in one. The Post step also answers
    // "Có" in the save prompt.
    void setHandler(NavigatorButton button, std::function<void()> handler);
    // Runs on "Không" in the save prompt instead of dropping the edit.
    void setDiscardHandler(std::function<void()> handler);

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
    friend struct NavigatorSteps;
    // Enabling rules, run on the data source's notifications: moves and changes after a data change,
    // the editing buttons after a state change, everything when the data set opens or closes.
    void updateDataButtons();
    void updateEditingButtons();
    void updateAllButtons();
    void initButtons();
    void initCaptions();
    void initHints();
    void applyVisible();
    void updateMinimumSize();
    void runAction(NavigatorButton button);
    bool prompt();
    void defaultSave();
    void focusIfPossible(QWidget* w);
    void commitFocusedEditor();
    void clickHandler(NavigatorButton button);
    struct Impl;
    std::unique_ptr<Impl> m_d;
};
