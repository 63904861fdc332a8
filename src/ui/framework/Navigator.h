#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>

class DataSource;
class QPushButton;

enum TQVNavigateBtn : int {
    nbPhuCap, nbGiamTru, nbTNKhac, nbFirst, nbPrior, nbNext, nbLast, nbCopyRecord, nbInsert, nbNewItem,
    nbEdit, nbDelete, nbPost, nbCancel, nbRefresh, nbList, nbSearch, nbPrintPreview, nbPrint, nbClose,
    nbSetBookmark, nbGotoBookMark
};
using TButtonSet = quint32; // bit n for button n
constexpr TButtonSet btnBit(TQVNavigateBtn b) { return TButtonSet(1) << b; }
enum TNavigatorOrientation { noHorizontal, noVertical };
enum TGlyphSize { gsSmall, gsLarge, gsCustom };

// The data navigator bar: up to 22 buttons bound to a data source, with a save prompt before moves.
class TDBQVNavigator : public QWidget {
    Q_OBJECT
public:
    using ENavClick = std::function<void(TDBQVNavigator*, TQVNavigateBtn)>;
    using TNotifyEvent = std::function<void(TDBQVNavigator*)>;

    explicit TDBQVNavigator(QWidget* parent = nullptr);
    ~TDBQVNavigator() override;

    void setDataSource(DataSource* source);
    DataSource* dataSource() const;
    void setFocusControl(QWidget* w);
    void setVisibleButtons(TButtonSet buttons);
    TButtonSet visibleButtons() const;
    void setCaptions(const QStringList& captions);
    void setHints(const QStringList& hints);
    void setShowCaption(bool on);
    void setConfirmDelete(bool on);
    void setDeleteDisabled(bool on);
    void setInsertDisabled(bool on);
    void setPostDisabled(bool on);
    void setOrientation(TNavigatorOrientation o);
    QString Version() const; // "1.0.0.0"
    static quint32 GetVersionNr();

    QPushButton* GetButtons(TQVNavigateBtn button) const;
    int buttonWidth() const;  // ButtonWidth of the last horizontal layout
    int buttonHeight() const; // ButtonHeight of the last vertical layout
    int getcheckedit() const; // result of the last save prompt
    QByteArray BookMark() const;

    // The whole click handling of one button (pressing it calls this).
    virtual void BtnClick(TQVNavigateBtn button);
    // The save prompt "Có ghi lại không"; returns the box's result, 0 when nothing was pending.
    int CheckEdit();

    // Events: a set per-button event replaces that button's built-in step.
    ENavClick BeforeAction, AfterAction, OnClick;
    TNotifyEvent OnBtnPhuCap, OnBtnGiamTru, OnBtnTNKhac, OnBtnFirst, OnBtnPrior, OnBtnNext, OnBtnLast,
        OnBtnCopyRecord, OnBtnInsert, OnBtnNewItem, OnBtnEdit, OnBtnDelete, OnBtnPost, OnBtnCancel, OnBtnRefresh,
        OnBtnList, OnBtnSearch, OnBtnPrintPreview, OnBtnPrint, OnBtnClose, OnBtnSetBookmark, OnBtnGotoBookmark,
        OnDataCancel;

    // The wait window.
    static void WaitWindows(const QString& text = QString());
    static void WaitClear();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Impl;
    Impl* d;
};
