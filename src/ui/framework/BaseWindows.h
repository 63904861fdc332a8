#pragma once

#include <QDialog>

class QPushButton;
class QKeyEvent;
class DbGrid;
class DataSource;
class NavigatorBar;

// A window shown modally in front of the window that opened it (or the main window).
// Derived windows build their widgets in their constructor, then call FormCreate() last;
// FormShow() runs each time the window is shown. Handlers run inside guarded(): an error is shown
// and the window stays open.
class ModalWindow : public QDialog {
    Q_OBJECT
public:
    explicit ModalWindow(QWidget* parent = nullptr);
    // The owner: the active window when it is visible, enabled and not minimised; else the main window.
    static QWidget* ownerWindow();
    // The program's main window when there is one.
    static QWidget* mainWindow();

protected:
    virtual void FormShow() {}
    void showEvent(QShowEvent* event) override;
    // No keyboard of its own: Escape does not close a plain modal window.
    void keyPressEvent(QKeyEvent* event) override;
    // Where the window goes when it first shows (derived bases centre it).
    virtual void placeOnFirstShow() {}
    // True once for each key press aimed at a control of this window (the window's key preview).
    bool previewKey(QObject* watched, QEvent* event);
    // Asks for the focus to move on once the current key has been handled.
    void postFocusMove(bool forward);
    // Labels show the background they sit on.
    void makeLabelsTransparent();

private:
    const QEvent* m_previewed = nullptr;
    bool m_shown = false;
};

// Dialog base: bottom strip with "&Chấp nhận" and "&Quay ra"; Enter/Down/Up move the focus; Escape closes.
class BaseDialog : public ModalWindow {
    Q_OBJECT
public:
    explicit BaseDialog(QWidget* parent = nullptr);

    QWidget* Panel1;         // bottom strip, 51 px
    QWidget* Panel2;         // right part of the strip, 215 px
    QPushButton* btChapNhan; // no handler in the base
    QPushButton* btHuyBo;    // btHuyBoClick
    // The area above the bottom strip, where a derived window lays out its contents.
    QWidget* clientArea() const { return m_client; }

    virtual void FormCreate();
    virtual void btHuyBoClick(); // closes the window; overrides call this first

protected:
    void FormShow() override {}
    // The dialog keyboard; returns true when the key was consumed.
    virtual bool FormKeyDown(QKeyEvent* event);
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void placeOnFirstShow() override;

private:
    void fixTabOrder();
    QWidget* m_client;
};

// Catalogue base: a grid over SrcDm fills the window; the navigator bar sits in the bottom strip.
class CatalogueWindow : public ModalWindow {
    Q_OBJECT
public:
    explicit CatalogueWindow(QWidget* parent = nullptr);

    DbGrid* GrdBaseDm;            // also the view GrdBaseDmView
    DataSource* SrcDm;            // bound by each catalogue window to its list
    QWidget* Panel1;              // bottom strip, 53 px
    QWidget* Panel2;              // 687 px, right-aligned
    NavigatorBar* DBQVNavigator1; // 584 x 53, nine buttons, OnBtnClose = DBQVNavigator1BtnClose
    QWidget* pnl2;                // 7 px margin right of the bar

    virtual void FormCreate();
    virtual void DBQVNavigator1BtnClose(); // closes the window

protected:
    void FormShow() override; // centres the column headers
    // The catalogue keyboard (function keys press the bar's buttons); never consumes the key.
    virtual void FormKeyDown(QKeyEvent* event);
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void placeOnFirstShow() override;
};
