/*
 * Checks NavigatorBar and WaitWindow. The bar tests cover how buttons share a given rectangle;
 * captions, hints and glyphs; which buttons are enabled in each data-set state; the save question
 * asked before a move; failed saves; delete confirmation; handlers that replace built-in steps;
 * closing; bookmarks; and keyboard focus. NavigatorTest puts the bar on a panel inside a host
 * widget, so it never sits directly on a window. bind points the shared DataSource at a data set
 * and the bar at that source. Answers to message boxes are queued with boxes.push before the
 * action that asks, and what was shown is read back afterwards.
 */
#include "Fixtures.h"
#include "ui/framework/NavigatorBar.h"
#include "ui/framework/StyledMessageBox.h"
#include "ui/framework/WaitWindow.h"

#include <QDialog>
#include <QLabel>
#include <QMainWindow>
#include <QTest>
#include <QVBoxLayout>

// Readable failures for the button enum.
void PrintTo(NavigatorButton button, std::ostream* os) {
    *os << int(button);
}

namespace {
class NavigatorTest : public ListTest {
protected:
    // The panel sits between the host and the bar, so Close here has no window it sits on
    // directly.
    void SetUp() override {
        ListTest::SetUp();
        host = std::make_unique<QWidget>();
        panel = new QWidget(host.get());
        nav = new NavigatorBar(panel);
    }
    void bind(DataSet* ds) {
        src.setDataSet(ds);
        nav->setDataSource(&src);
    }
    // Short form used throughout for the bar's button of a given ID.
    QPushButton* b(NavigatorButton id) const { return nav->button(id); }
    std::unique_ptr<QWidget> host;
    QWidget* panel = nullptr;
    NavigatorBar* nav = nullptr;
    DataSource src;
};

// Collects the widths of the visible buttons in enum order and skips the hidden ones.
QList<int> visibleWidths(NavigatorBar* nav) {
    QList<int> widths;
    for (int i = 0; i < kNavigatorButtonCount; ++i)
        if (nav->visibleButtons() & buttonBit(NavigatorButton(i)))
            widths << nav->button(NavigatorButton(i))->width();
    return widths;
}
} // namespace

TEST_F(NavigatorTest, LayoutSpreadsLeftoverPixelsEvenly) {
    // 584 pixels for the nine visible buttons is 64 each with 8 left over. Eight buttons get one
    // extra pixel: 8 × 65 + 64 = 584.
    nav->placeAt(QRect(0, 0, 584, 53));
    EXPECT_EQ(nav->buttonWidth(), 64);
    EXPECT_EQ(visibleWidths(nav), (QList<int>{65, 65, 65, 65, 64, 65, 65, 65, 65}));
    // x adds up the widths, so each visible button must start exactly where the previous one
    // ended, and the total must be the whole 584.
    int x = 0;
    for (int i = 0; i < kNavigatorButtonCount; ++i) {
        QPushButton* button = b(NavigatorButton(i));
        if (nav->visibleButtons() & buttonBit(NavigatorButton(i))) {
            EXPECT_EQ(button->x(), x) << i;
            EXPECT_EQ(button->height(), 53);
            x += button->width();
        } else {
            // Hidden buttons are parked to the right of the bar instead of taking up width.
            EXPECT_GT(button->x(), nav->width()) << "hidden button " << i << " takes no room";
        }
    }
    EXPECT_EQ(x, 584);

    nav->setVisibleButtons(buttonBit(NavigatorButton::First) | buttonBit(NavigatorButton::Prior) |
                           buttonBit(NavigatorButton::Next) | buttonBit(NavigatorButton::Last) |
                           buttonBit(NavigatorButton::Post));
    // 753 pixels for five buttons is 150 each with 3 left over, which go to the first, third and
    // fifth buttons. Post, the fifth, therefore starts at 602.
    nav->placeAt(QRect(0, 0, 753, 48));
    EXPECT_EQ(visibleWidths(nav), (QList<int>{151, 150, 151, 150, 151}));
    EXPECT_EQ(b(NavigatorButton::Post)->x(), 151 + 150 + 151 + 150);
}

TEST_F(NavigatorTest, NoVisibleButtonPlacesEveryButtonOutside) {
    // With nothing visible, the button width becomes the full 300, and every button is hidden and
    // placed past the bar's right edge.
    nav->placeAt(QRect(0, 0, 300, 30));
    nav->setVisibleButtons(0);
    for (int i = 0; i < kNavigatorButtonCount; ++i) {
        EXPECT_FALSE(b(NavigatorButton(i))->isVisibleTo(nav));
        EXPECT_GT(b(NavigatorButton(i))->x(), nav->width());
    }
    EXPECT_EQ(nav->buttonWidth(), 300);
}

TEST_F(NavigatorTest, SizeIsRaisedToTheButtonsAndAFreeBarRoundsToWholeButtons) {
    // A too-small size is raised so each of the nine default buttons is at least 20 wide and the
    // bar at least 18 high.
    EXPECT_EQ(nav->fittedSize(QSize(50, 5)), QSize(9 * 20, 18));
    nav->setAligned(false);
    // A free, unaligned bar drops the remainder: 600 / 9 is 66, with 6 pixels left unused.
    EXPECT_EQ(nav->layoutButtons(QSize(600, 30)).width(), 594); // 9 buttons of 66
    EXPECT_EQ(nav->buttonWidth(), 66);
    nav->setOrientation(NavigatorOrientation::Vertical);
    // Vertically, 100 pixels is raised to nine buttons of the minimum 18 each, which gives 162.
    EXPECT_EQ(nav->layoutButtons(QSize(40, 100)).height(), 9 * 18);
    EXPECT_EQ(nav->buttonHeight(), 18);
}

TEST_F(NavigatorTest, CaptionsHintsAndGlyphs) {
    auto* bar = static_cast<NavigatorBarButton*>(b(NavigatorButton::First));
    // '&' marks the mnemonic letter in a caption.
    EXPECT_EQ(bar->text(), QString("Đầ&u"));
    EXPECT_EQ(b(NavigatorButton::Post)->text(), QString("&Ghi (F2)"));
    EXPECT_EQ(b(NavigatorButton::GotoBookmark)->toolTip(), QString("Goto bookmark"));
    for (int i = 0; i < kNavigatorButtonCount; ++i) {
        // Only these three buttons are expected without a glyph. Every other button must have one.
        const bool none = NavigatorButton(i) == NavigatorButton::PhuCap ||
                          NavigatorButton(i) == NavigatorButton::GiamTru ||
                          NavigatorButton(i) == NavigatorButton::TNKhac;
        EXPECT_EQ(static_cast<NavigatorBarButton*>(b(NavigatorButton(i)))->hasGlyph(), !none) << i;
    }
    // Caption and hint lists are positional, and empty entries keep the defaults, as Prior shows.
    // The sixth caption lands on Next and the fourth hint on First.
    nav->setCaptions({"", "", "", "", "", "Tiếp"});
    EXPECT_EQ(b(NavigatorButton::Next)->text(), QString("Tiếp"));
    EXPECT_EQ(b(NavigatorButton::Prior)->text(), QString("&Trước"));
    nav->setHints({"", "", "", "Về đầu"});
    EXPECT_EQ(b(NavigatorButton::First)->toolTip(), QString("Về đầu"));
    // Hiding captions clears the text. Showing them again must bring back the custom caption, not
    // the default one.
    nav->setShowCaption(false);
    EXPECT_TRUE(b(NavigatorButton::Next)->text().isEmpty());
    nav->setShowCaption(true);
    EXPECT_EQ(b(NavigatorButton::Next)->text(), QString("Tiếp"));
}

// The enabled state of the nine catalogue buttons and of Cancel/Refresh in each situation.
TEST_F(NavigatorTest, EnablingFollowsTheDataSet) {
    seed(3);
    struct Case {
        const char* name;
        std::function<void(DataSet&)> prepare;
        bool first, prior, next, last, insert, edit, del, post, cancel, refresh;
    };
    // One row per data-set state, giving the expected enabled state of each button in the order of
    // the Case fields.
    const Case cases[] = {
        {"empty modifiable", [](DataSet&) {}, false, false, false, false, true, false, false, false, false,
         true},
        {"read-only", [](DataSet& d) { d.setReadOnly(true); }, false, false, true, true, false, false, false,
         false, false, false},
        {"at the beginning", [](DataSet& d) { d.first(); }, false, false, true, true, true, true, true, true,
         false, true},
        {"at the end", [](DataSet& d) { d.last(); }, true, true, false, false, true, true, true, true, false,
         true},
        {"in the middle", [](DataSet& d) { d.setRecNo(1); }, true, true, true, true, true, true, true, true,
         false, true},
        {"editing", [](DataSet& d) { d.edit(); }, false, false, true, true, true, true, true, true, true,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // "ID < 0" gives the empty list. Every other case sees the three seeded grade levels.
        auto ds = makeList(QString(c.name) == "empty modifiable" ? "ID < 0" : QString());
        if (QString(c.name) == "read-only")
            ds->setReadOnly(true);
        bind(ds.get());
        ds->open();
        // prepare runs after open, because moving or editing needs an open data set.
        c.prepare(*ds);
        EXPECT_EQ(b(NavigatorButton::First)->isEnabled(), c.first);
        EXPECT_EQ(b(NavigatorButton::Prior)->isEnabled(), c.prior);
        EXPECT_EQ(b(NavigatorButton::Next)->isEnabled(), c.next);
        EXPECT_EQ(b(NavigatorButton::Last)->isEnabled(), c.last);
        EXPECT_EQ(b(NavigatorButton::Insert)->isEnabled(), c.insert);
        EXPECT_EQ(b(NavigatorButton::Edit)->isEnabled(), c.edit);
        EXPECT_EQ(b(NavigatorButton::Delete)->isEnabled(), c.del);
        EXPECT_EQ(b(NavigatorButton::Post)->isEnabled(), c.post);
        EXPECT_EQ(b(NavigatorButton::Cancel)->isEnabled(), c.cancel);
        EXPECT_EQ(b(NavigatorButton::Refresh)->isEnabled(), c.refresh);
        EXPECT_TRUE(b(NavigatorButton::Close)->isEnabled());
        // Detaching the data set keeps src from holding a pointer to the data set destroyed at the
        // end of this iteration.
        src.setDataSet(nullptr);
    }
}

TEST_F(NavigatorTest, ClosedDataSetOrDisabledBarLeavesOnlyNewItemAndClose) {
    seed(2);
    auto ds = makeList();
    bind(ds.get());
    ds->open();
    // A bookmark is set first so the test can show that disabling the bar clears it.
    nav->pressButton(NavigatorButton::SetBookmark);
    EXPECT_FALSE(nav->bookmark().isEmpty());
    nav->setEnabled(false);
    for (int i = 0; i < kNavigatorButtonCount; ++i) {
        const bool keeps =
            NavigatorButton(i) == NavigatorButton::NewItem || NavigatorButton(i) == NavigatorButton::Close;
        // isEnabledTo(nav) checks each button's own state relative to the bar, which is disabled
        // itself.
        EXPECT_EQ(b(NavigatorButton(i))->isEnabledTo(nav), keeps) << i;
    }
    EXPECT_TRUE(nav->bookmark().isEmpty());
    nav->setEnabled(true);
    EXPECT_TRUE(b(NavigatorButton::Next)->isEnabled());
    EXPECT_TRUE(b(NavigatorButton::Post)->isEnabled());
    // Goto Bookmark stays off because disabling the bar cleared the bookmark.
    EXPECT_FALSE(b(NavigatorButton::GotoBookmark)->isEnabled());
    ds->close();
    // A closed data set turns off moves and Insert, and only Close stays usable.
    EXPECT_FALSE(b(NavigatorButton::Next)->isEnabled());
    EXPECT_FALSE(b(NavigatorButton::Insert)->isEnabled());
    EXPECT_TRUE(b(NavigatorButton::Close)->isEnabled());
    // The switch is set while the data set is closed, and must still take effect once it reopens.
    nav->setDeleteDisabled(true);
    ds->open();
    EXPECT_FALSE(b(NavigatorButton::Delete)->isEnabled());
    EXPECT_FALSE(b(NavigatorButton::Post)->isEnabled()) << "post follows delete's state";
}

TEST_F(NavigatorTest, SavePromptBeforeNext) {
    seed(3);
    auto ds = makeList();
    bind(ds.get());
    ds->open();

    // Nothing pending: no question.
    nav->pressButton(NavigatorButton::Next);
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(nav->lastPromptResult(), 0);
    EXPECT_EQ(ds->recNo(), 1);

    // "&Hủy bỏ": the row stays in edit state, on the same row.
    ds->setValue("KHOI", "Sửa 2");
    // The queued Cancel answers the save question. The row stays in Edit and the bar does not
    // move.
    boxes.push(mrCancel);
    nav->pressButton(NavigatorButton::Next);
    ASSERT_EQ(boxes.count(), 1);
    const MessageRequest asked = Messages::shown().last();
    EXPECT_EQ(asked.kind, MessageRequest::Styled);
    EXPECT_EQ(asked.text, QString("Có ghi lại không"));
    EXPECT_EQ(asked.title, QString("Chú ý"));
    EXPECT_EQ(asked.buttons, MsgDlgButtons(mbYes | mbNo | mbCancel));
    EXPECT_EQ(asked.defaultButton, mbYes);
    EXPECT_EQ(nav->lastPromptResult(), mrCancel);
    EXPECT_EQ(ds->state(), DataSet::State::Edit);
    EXPECT_EQ(ds->recNo(), 1);

    // "&Không": the change is dropped and the bar moves on.
    boxes.push(mrNo);
    nav->pressButton(NavigatorButton::Next);
    EXPECT_EQ(nav->lastPromptResult(), mrNo);
    EXPECT_EQ(ds->recNo(), 2);
    EXPECT_EQ(khoi(2), QString("K2"));

    // "Có": saved, then the move.
    ds->prior();
    ds->setValue("KHOI", "Sửa 2");
    boxes.push(mrYes);
    nav->pressButton(NavigatorButton::Next);
    EXPECT_EQ(nav->lastPromptResult(), mrYes);
    EXPECT_EQ(ds->recNo(), 2);
    EXPECT_EQ(khoi(2), QString("Sửa 2"));
}

TEST_F(NavigatorTest, YesRunsTheWindowsOwnSaveInsteadOfTheDefault) {
    seed(2);
    auto ds = makeList();
    bind(ds.get());
    ds->open();
    int saves = 0;
    // This handler stands in for the default save when the question is answered Yes. It must leave
    // the row posted for the move to go ahead.
    nav->setHandler(NavigatorButton::Post, [&] {
        ++saves;
        ds->edit();
        ds->post();
    });
    ds->setValue("KHOI", "Mới");
    boxes.push(mrYes);
    nav->pressButton(NavigatorButton::Next);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(ds->recNo(), 1);
    EXPECT_EQ(khoi(1), QString("Mới"));

    // A save of the window's own that refuses the row (it says why and returns) keeps the bar where it is.
    nav->setHandler(NavigatorButton::Post, [&] { Messages::information(nullptr, "Chưa nhập tên"); });
    ds->setValue("KHOI", "");
    boxes.push(mrYes);
    nav->pressButton(NavigatorButton::Prior);
    EXPECT_EQ(boxes.last(), QString("Chưa nhập tên"));
    EXPECT_EQ(ds->recNo(), 1);
    EXPECT_EQ(ds->state(), DataSet::State::Edit);
}

// A save that fails is shown and stops the move or close that asked for it; the typed row stays.
TEST_F(NavigatorTest, FailedSaveShowsTheErrorAndStopsTheAction) {
    seed(2);
    QDialog window;
    // Because the bar sits directly on the dialog, Close would really close it if the save went
    // through.
    auto* bar = new NavigatorBar(&window); // directly on the window: "Thoát" closes it
    auto ds = makeList();
    src.setDataSet(ds.get());
    bar->setDataSource(&src);
    ds->open();
    window.show();
    ds->append(); // no ID: the database refuses the row
    ds->setValue("KHOI", "Không lưu được");
    // For each button, one click raises the save question (answered Yes) and then the error, so
    // exactly two boxes appear. The unsaved row must survive with its text, and the dialog must
    // stay open.
    for (NavigatorButton button : {NavigatorButton::First, NavigatorButton::Close}) {
        SCOPED_TRACE(int(button));
        boxes.clear();
        boxes.push(mrYes);
        bar->button(button)->click();
        ASSERT_EQ(boxes.count(), 2);
        EXPECT_EQ(Messages::shown()[1].kind, MessageRequest::Error);
        EXPECT_FALSE(Messages::shown()[1].text.isEmpty());
        EXPECT_EQ(ds->state(), DataSet::State::Insert);
        EXPECT_EQ(ds->value("KHOI").toString(), QString("Không lưu được"));
        // Record 2 is the appended row, after the two seeded ones.
        EXPECT_EQ(ds->recNo(), 2);
        EXPECT_TRUE(window.isVisible());
    }
    EXPECT_EQ(app->count("KHOI_LOP"), 2);
    // The same through "&Ghi (F2)": shown, nothing else happens.
    boxes.clear();
    // Post asks no question, so only the error box appears.
    bar->button(NavigatorButton::Post)->click();
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_EQ(ds->state(), DataSet::State::Insert);
}

TEST_F(NavigatorTest, DeleteAsksUnlessToldNotTo) {
    seed(3);
    auto ds = makeList();
    bind(ds.get());
    ds->open();
    QStringList events;
    QObject::connect(nav, &NavigatorBar::beforeAction,
                     [&](NavigatorButton b) { events << QString("before %1").arg(int(b)); });
    QObject::connect(nav, &NavigatorBar::afterAction,
                     [&](NavigatorButton b) { events << QString("after %1").arg(int(b)); });
    QObject::connect(nav, &NavigatorBar::buttonClicked,
                     [&](NavigatorButton b) { events << QString("click %1").arg(int(b)); });

    // Cancel keeps all three rows. The before, after and click signals still fire, in that order,
    // for the Delete button, whose value the test expects to be 11.
    boxes.push(mrCancel);
    nav->pressButton(NavigatorButton::Delete);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(Messages::shown()[0].kind, MessageRequest::Confirmation);
    EXPECT_EQ(boxes.last(), QString("Bạn có chắc chắn xóa không?"));
    EXPECT_EQ(app->count("KHOI_LOP"), 3);
    EXPECT_EQ(events, (QStringList{"before 11", "after 11", "click 11"}));

    // Ok deletes the current row, which is the first seeded grade level.
    boxes.push(mrOk);
    nav->pressButton(NavigatorButton::Delete);
    EXPECT_EQ(app->count("KHOI_LOP"), 2);
    EXPECT_EQ(app->count("KHOI_LOP", QString("ID = %1").arg(gradeId(1))), 0);

    boxes.clear();
    // With confirmation off, Delete removes a row without any box.
    nav->setConfirmDelete(false);
    nav->pressButton(NavigatorButton::Delete);
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(app->count("KHOI_LOP"), 1);
}

TEST_F(NavigatorTest, ClosedDataSetRunsOnlyOnClick) {
    seed(1);
    auto ds = makeList();
    bind(ds.get());
    int before = 0, after = 0, clicks = 0, closes = 0;
    QObject::connect(nav, &NavigatorBar::beforeAction, [&](NavigatorButton) { ++before; });
    QObject::connect(nav, &NavigatorBar::afterAction, [&](NavigatorButton) { ++after; });
    QObject::connect(nav, &NavigatorBar::buttonClicked, [&](NavigatorButton) { ++clicks; });
    nav->setHandler(NavigatorButton::Close, [&] { ++closes; });
    // On a closed data set, pressing Close only emits buttonClicked: no before or after signal,
    // and the handler does not run.
    nav->pressButton(NavigatorButton::Close);
    EXPECT_EQ(before + after + closes, 0);
    EXPECT_EQ(clicks, 1);
    ds->open();
    // Once the data set is open, the before signal, the handler, the after signal and the click
    // each happen once.
    nav->pressButton(NavigatorButton::Close);
    EXPECT_EQ(before, 1);
    EXPECT_EQ(after, 1);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(clicks, 2);
}

TEST_F(NavigatorTest, ButtonEventsReplaceTheBuiltInSteps) {
    seed(3);
    auto ds = makeList();
    bind(ds.get());
    ds->open();
    int nexts = 0, inserts = 0;
    // A handler replaces the button's built-in step, so the data set neither moves nor enters
    // Insert.
    nav->setHandler(NavigatorButton::Next, [&] { ++nexts; });
    nav->setHandler(NavigatorButton::Insert, [&] { ++inserts; });
    nav->pressButton(NavigatorButton::Next);
    nav->pressButton(NavigatorButton::Insert);
    EXPECT_EQ(nexts, 1);
    EXPECT_EQ(inserts, 1);
    EXPECT_EQ(ds->recNo(), 0);
    EXPECT_EQ(ds->state(), DataSet::State::Browse);
    // Built-in steps of the buttons left alone.
    nav->pressButton(NavigatorButton::Last);
    EXPECT_EQ(ds->recNo(), 2);
    nav->pressButton(NavigatorButton::Edit);
    EXPECT_EQ(ds->state(), DataSet::State::Edit);
    nav->pressButton(NavigatorButton::Cancel);
    EXPECT_EQ(ds->state(), DataSet::State::Browse);
    // After Copy Record the test expects the data set on record 0.
    nav->pressButton(NavigatorButton::CopyRecord);
    EXPECT_EQ(ds->recNo(), 0);
}

TEST_F(NavigatorTest, CloseOnlyClosesTheWindowItSitsOnDirectly) {
    seed(1);
    auto ds = makeList();
    ds->open();
    src.setDataSet(ds.get());
    QDialog direct, nested;
    // Both bars share one source. Only the bar whose parent is the dialog itself closes it; the
    // one on a panel inside a dialog leaves it open.
    auto* onWindow = new NavigatorBar(&direct);
    auto* onPanel = new NavigatorBar(new QWidget(&nested));
    onWindow->setDataSource(&src);
    onPanel->setDataSource(&src);
    direct.show();
    nested.show();
    onPanel->pressButton(NavigatorButton::Close);
    EXPECT_TRUE(nested.isVisible());
    onWindow->pressButton(NavigatorButton::Close);
    EXPECT_FALSE(direct.isVisible());
}

TEST_F(NavigatorTest, BookmarkReturnsToTheRowOnce) {
    seed(3);
    auto ds = makeList();
    bind(ds.get());
    ds->open();
    ds->setRecNo(1);
    // Goto Bookmark is off until a bookmark exists.
    EXPECT_FALSE(b(NavigatorButton::GotoBookmark)->isEnabled());
    nav->pressButton(NavigatorButton::SetBookmark);
    EXPECT_TRUE(b(NavigatorButton::GotoBookmark)->isEnabled());
    ds->last();
    // Going to the bookmark returns to record 1 and uses the bookmark up.
    nav->pressButton(NavigatorButton::GotoBookmark);
    EXPECT_EQ(ds->recNo(), 1);
    EXPECT_TRUE(nav->bookmark().isEmpty());
    EXPECT_TRUE(b(NavigatorButton::GotoBookmark)->isEnabled()) << "until the next data-change notification";
    // Last sends a data-change notification. After it, the empty bookmark disables the button, and
    // pressing it leaves the data set on record 2.
    ds->last();
    nav->pressButton(NavigatorButton::GotoBookmark);
    EXPECT_EQ(ds->recNo(), 2);
    EXPECT_FALSE(b(NavigatorButton::GotoBookmark)->isEnabled());
}

TEST_F(NavigatorTest, BarKeyboardWhenItIsATabStop) {
    seed(3);
    auto ds = makeList();
    bind(ds.get());
    ds->open();
    // The bar takes keyboard focus only as a tab stop. Only three buttons are visible in 300
    // pixels.
    nav->setTabStop(true);
    nav->setVisibleButtons(buttonBit(NavigatorButton::First) | buttonBit(NavigatorButton::Next) |
                           buttonBit(NavigatorButton::Last));
    host->resize(400, 60);
    nav->placeAt(QRect(0, 0, 300, 40));
    showActive(host.get());
    nav->setFocus();
    EXPECT_EQ(nav->focusedButton(), NavigatorButton::First);
    QTest::keyClick(nav, Qt::Key_Right);
    EXPECT_EQ(nav->focusedButton(), NavigatorButton::Next);
    // Space presses the focused button, which is Next here.
    QTest::keyClick(nav, Qt::Key_Space);
    EXPECT_EQ(ds->recNo(), 1);
    QTest::keyClick(nav, Qt::Key_Right);
    QTest::keyClick(nav, Qt::Key_Right);
    EXPECT_EQ(nav->focusedButton(), NavigatorButton::Last) << "nothing visible further right";
    QTest::keyClick(nav, Qt::Key_Left);
    QTest::keyClick(nav, Qt::Key_Left);
    EXPECT_EQ(nav->focusedButton(), NavigatorButton::First);
    QTest::keyClick(nav, Qt::Key_Left);
    EXPECT_EQ(nav->focusedButton(), NavigatorButton::PhuCap)
        << "the search stops at the first button, hidden or not";
    // A mouse click moves the bar's focus to that button and runs its step.
    QTest::mouseClick(b(NavigatorButton::Last), Qt::LeftButton);
    EXPECT_EQ(nav->focusedButton(), NavigatorButton::Last);
    EXPECT_EQ(ds->recNo(), 2);
}

TEST_F(NavigatorTest, WaitWindowShowsOnceWithItsFirstText) {
    QMainWindow main;
    {
        // The first WaitWindow shows a window with the default text padded by a space on each
        // side, and sets the wait cursor.
        WaitWindow wait;
        QWidget* w = WaitWindow::current();
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->isVisible());
        auto* label = w->findChild<QLabel*>("WaitPanel");
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), QString(" Đang thực hiện... "));
        EXPECT_EQ(w->height(), 20);
        // The width is the label text's advance in the main window's font plus 40, and the height
        // is fixed at 20.
        EXPECT_EQ(w->width(), QFontMetrics(main.font()).horizontalAdvance(label->text()) + 40);
        EXPECT_TRUE(w->font().bold());
        EXPECT_EQ(w->font().pointSize(), 12);
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        {
            // A nested wait window reuses the window already shown and keeps its text. Destroying
            // it leaves that window up.
            WaitWindow inner("Đã thực hiện xong");
            EXPECT_EQ(WaitWindow::current(), w);
            EXPECT_EQ(label->text(), QString(" Đang thực hiện... "));
        }
        EXPECT_EQ(WaitWindow::current(), w) << "the first wait window takes it down";

        // Down while a message box is answered, back up after it.
        wait.pause();
        EXPECT_EQ(WaitWindow::current(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        wait.resume();
        ASSERT_NE(WaitWindow::current(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    // Leaving the outermost scope removes the window and restores the cursor.
    EXPECT_EQ(WaitWindow::current(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    {
        // A first wait window given its own text shows that text, padded the same way.
        WaitWindow wait("Đã thực hiện xong");
        EXPECT_EQ(WaitWindow::current()->findChild<QLabel*>("WaitPanel")->text(),
                  QString(" Đã thực hiện xong "));
    }
    EXPECT_EQ(WaitWindow::current(), nullptr);
}
