/*
 * Tests the base window classes inside a live Qt event loop: the dialog frame BaseDialog (through
 * ThreeFields), the catalogue frame CatalogueWindow with its DbGrid and NavigatorBar, and the
 * plain ModalWindow. The checks cover geometry after finishCreation and the choice of owner
 * window. They also cover keyboard handling that moves focus through posted events, which is why
 * settle() runs before each focus check. Further checks cover Escape and cancel paths, function
 * keys that press navigator buttons, and the save prompt shown when a window with an edited row
 * closes. ListTest helpers seed rows, build the list data set, show windows active and queue
 * message-box answers in boxes.
 */
#include "ui/framework/BaseWindows.h"
#include "Fixtures.h"
#include "ui/framework/DbGrid.h"
#include "ui/framework/NavigatorBar.h"

#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// A dialog with three fields, as the small entry windows have them.
class ThreeFields : public BaseDialog {
public:
    // Children go into clientArea(), and finishCreation() runs last, once every child and
    // connection exists; the catalogue tests likewise call it only after setting columns and data
    // set.
    ThreeFields() {
        auto* layout = new QVBoxLayout(clientArea());
        label = new QLabel("Tên", clientArea());
        // Turned on so the frame test can show finishCreation clearing it.
        label->setAutoFillBackground(true);
        layout->addWidget(label);
        for (QLineEdit*& e : edits) {
            e = new QLineEdit(clientArea());
            layout->addWidget(e);
        }
        // Counts clicks, so tests can tell focusing the button apart from pressing it.
        connect(acceptButton(), &QPushButton::clicked, this, [this] { ++accepted; });
        finishCreation();
    }
    // Counts every showing; the base onShow runs first.
    void onShow() override {
        BaseDialog::onShow();
        ++shows;
    }
    // Records whether the window is still visible when its own step runs, which is after the base
    // leave step.
    void leave() override {
        BaseDialog::leave();
        steps << QString("own step, window visible: %1").arg(isVisible());
    }
    QLabel* label;
    QLineEdit* edits[3];
    int accepted = 0, shows = 0;
    QStringList steps;
};

class BaseFormsTest : public ListTest {};

DbColumn textColumn(const QString& field) {
    DbColumn c;
    c.field = field;
    c.caption = field;
    c.width = 120;
    return c;
}

// Counts presses of key delivered to target while action runs. The filter returns false, so the
// event still goes on to target; a count of 0 means the key was never sent there. The filter is
// removed before the local counter is destroyed.
int countKeys(QObject* target, int key, std::function<void()> action) {
    struct Counter : QObject {
        int key, n = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == key)
                ++n;
            return false;
        }
    } counter;
    counter.key = key;
    target->installEventFilter(&counter);
    action();
    target->removeEventFilter(&counter);
    return counter.n;
}
} // namespace

TEST_F(BaseFormsTest, DialogFrameAndCatalogueFrame) {
    ThreeFields dlg;
    // Sizes and positions set by the frame: the cancel button starts 18 pixels after the accept
    // button ends (27 + 81 + 18 = 126).
    EXPECT_EQ(dlg.size(), QSize(657, 309));
    EXPECT_EQ(dlg.buttonStrip()->height(), 51);
    EXPECT_EQ(dlg.acceptButton()->text(), QString("&Chấp nhận"));
    EXPECT_EQ(dlg.cancelButton()->text(), QString("&Quay ra"));
    EXPECT_EQ(dlg.acceptButton()->geometry(), QRect(27, 11, 81, 30));
    EXPECT_EQ(dlg.cancelButton()->geometry(), QRect(126, 11, 81, 30));
    EXPECT_FALSE(dlg.label->autoFillBackground()) << "FormCreate makes labels transparent";
    showActive(&dlg);
    EXPECT_EQ(QApplication::focusWidget(), dlg.edits[0]) << "fields come before the bottom buttons";
    EXPECT_EQ(dlg.buttonPanel()->width(), 215);
    // The button panel sits flush with the strip's right edge.
    EXPECT_EQ(dlg.buttonPanel()->geometry().right(), dlg.buttonStrip()->width() - 1);
    EXPECT_EQ(dlg.shows, 1);

    CatalogueWindow cat;
    EXPECT_EQ(cat.size(), QSize(711, 488));
    showActive(&cat);
    EXPECT_EQ(cat.buttonStrip()->height(), 53);
    EXPECT_EQ(cat.buttonPanel()->width(), 687);
    EXPECT_EQ(cat.navigator()->size(), QSize(584, 53));
    // The navigator ends 7 pixels short of the panel's right edge.
    EXPECT_EQ(cat.navigator()->geometry().right() + 1 + 7, cat.buttonPanel()->width());
    EXPECT_EQ(cat.navigator()->visibleButtons(), kDefaultVisibleButtons);
    EXPECT_EQ(cat.navigator()->buttonWidth(), 64);
    // The grid is wired to the window's own DataSource.
    EXPECT_EQ(cat.grid()->dataSource(), cat.source());
}

TEST_F(BaseFormsTest, OwnerIsTheActiveWindowOrTheMainWindow) {
    QMainWindow* main = app->mainWindow();
    // With the main window hidden there is no owner.
    EXPECT_EQ(ModalWindow::ownerWindow(), nullptr) << "hidden main window";
    showActive(main);
    EXPECT_EQ(ModalWindow::ownerWindow(), main);
    ThreeFields first;
    EXPECT_EQ(first.parentWidget(), main);
    showActive(&first);
    ThreeFields second;
    EXPECT_EQ(second.parentWidget(), &first) << "in front of the window that opened it";
    first.setEnabled(false);
    EXPECT_EQ(ModalWindow::ownerWindow(), main) << "never a disabled window";
    // Restores the hidden state that the first check relied on.
    main->hide();
}

TEST_F(BaseFormsTest, DialogKeyboardMovesTheFocusAfterTheKey) {
    ThreeFields dlg;
    dlg.cancelButton()->hide();
    showActive(&dlg);
    dlg.edits[0]->setFocus();
    QTest::keyClick(dlg.edits[0], Qt::Key_Return);
    // Enter acts through a posted event, so focus only moves once settle() runs the queue.
    EXPECT_TRUE(dlg.edits[0]->hasFocus()) << "the move is posted";
    settle();
    EXPECT_TRUE(dlg.edits[1]->hasFocus());
    QTest::keyClick(dlg.edits[1], Qt::Key_Down);
    settle();
    EXPECT_TRUE(dlg.edits[2]->hasFocus());
    // Up moves back one field even with modifiers held.
    QTest::keyClick(dlg.edits[2], Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier);
    settle();
    EXPECT_TRUE(dlg.edits[1]->hasFocus()) << "modifiers are not looked at";
    QTest::keyClick(dlg.edits[1], Qt::Key_Enter, Qt::AltModifier);
    settle();
    EXPECT_TRUE(dlg.edits[2]->hasFocus());
    // Enter in the last field moves on to "&Chấp nhận"; it does not accept.
    QTest::keyClick(dlg.edits[2], Qt::Key_Return);
    settle();
    EXPECT_TRUE(dlg.acceptButton()->hasFocus());
    EXPECT_EQ(dlg.accepted, 0);
    EXPECT_TRUE(dlg.isVisible());
    // Enter on the focused button presses it.
    QTest::keyClick(dlg.acceptButton(), Qt::Key_Return);
    // Pressing the focused button needs no settle: the click happens inside keyClick.
    EXPECT_EQ(dlg.accepted, 1);
    // Escape closes, though "&Quay ra" is hidden.
    dlg.edits[0]->setFocus();
    // Escape rejects the dialog even with a modifier held and the cancel button hidden.
    QTest::keyClick(dlg.edits[0], Qt::Key_Escape, Qt::ShiftModifier);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), int(QDialog::Rejected));
}

TEST_F(BaseFormsTest, GoBackClosesFirstThenRunsTheWindowsOwnSteps) {
    ThreeFields dlg;
    showActive(&dlg);
    // The base leave step hides the window before the override's step runs, so the step records 0.
    dlg.cancelButton()->click();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.steps, QStringList{"own step, window visible: 0"});
    showActive(&dlg);
    EXPECT_EQ(dlg.shows, 2) << "FormShow runs at every showing";
}

TEST_F(BaseFormsTest, PlainModalWindowHasNoKeyboardOfItsOwn) {
    // ModalWindow has no BaseDialog frame: Escape is not handled, so the window stays visible.
    ModalWindow f;
    auto* e = new QLineEdit(&f);
    showActive(&f);
    e->setFocus();
    QTest::keyClick(e, Qt::Key_Escape);
    EXPECT_TRUE(f.isVisible());
}

// Enter typed into a grid cell's editor: a dialog takes it (focus to the next control), a catalogue
// window leaves it to the grid (next cell).
TEST_F(BaseFormsTest, GridCellEditorInADialogVersusACatalogueWindow) {
    seed(2);
    auto ds = makeList();
    DataSource src(ds.get());
    ThreeFields dlg;
    auto* grid = new DbGrid(dlg.clientArea());
    dlg.clientArea()->layout()->addWidget(grid);
    // Puts edits[0] right after the grid in tab order, the control Enter should reach.
    QWidget::setTabOrder(grid, dlg.edits[0]);
    grid->setDataSource(&src);
    grid->addColumn(textColumn("KHOI"));
    grid->addColumn(textColumn("TUOI"));
    ds->open();
    showActive(&dlg);
    grid->setFocus();
    settle();
    auto* editor = qobject_cast<QLineEdit*>(grid->cellEditor());
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    typeText(editor, "Lá");
    // The Return typed into the cell editor never reaches the grid, because the dialog takes it.
    const int gridSaw = countKeys(grid, Qt::Key_Return, [&] { QTest::keyClick(editor, Qt::Key_Return); });
    settle();
    EXPECT_EQ(gridSaw, 0);
    EXPECT_TRUE(dlg.edits[0]->hasFocus());
    // Still on the first cell: the grid did not move on, yet the typed value was committed.
    EXPECT_EQ(grid->currentIndex().column(), 0);
    EXPECT_EQ(ds->value("KHOI").toString(), QString("Lá")) << "the value typed reached the row";
    // Enter on the grid itself is the grid's: next cell.
    grid->setEditing(false);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Return);
    settle();
    EXPECT_TRUE(grid->hasFocus());
    EXPECT_EQ(grid->currentIndex().column(), 1);
    dlg.close();

    CatalogueWindow cat;
    auto list = makeList();
    cat.source()->setDataSet(list.get());
    cat.grid()->addColumn(textColumn("KHOI"));
    cat.grid()->addColumn(textColumn("TUOI"));
    cat.finishCreation();
    list->open();
    showActive(&cat);
    cat.grid()->setFocus();
    settle();
    auto* cellEditor = qobject_cast<QLineEdit*>(cat.grid()->cellEditor());
    ASSERT_NE(cellEditor, nullptr);
    QTest::keyClick(cellEditor, Qt::Key_Return);
    settle();
    // In a catalogue window, Return in the editor moves to the next cell, and focus stays inside
    // the grid, possibly on the new cell's editor.
    EXPECT_EQ(cat.grid()->currentIndex().column(), 1);
    EXPECT_TRUE(cat.grid()->isAncestorOf(QApplication::focusWidget()));
}

// In a dialog, Enter, Down and Up typed into a grid cell's editor go to the control after or before the
// grid in tab order, never back to the grid, and the grid does not hear of them.
TEST_F(BaseFormsTest, DialogKeysInAGridCellEditorLeaveTheGrid) {
    seed(2);
    auto ds = makeList();
    DataSource src(ds.get());
    ThreeFields dlg;
    auto* grid = new DbGrid(dlg.clientArea());
    dlg.clientArea()->layout()->addWidget(grid);
    // Tab order is edits[0], grid, edits[1], so Up should land on edits[0], and Down or Return on
    // edits[1].
    QWidget::setTabOrder(dlg.edits[0], grid);
    QWidget::setTabOrder(grid, dlg.edits[1]);
    grid->setDataSource(&src);
    grid->addColumn(textColumn("KHOI"));
    ds->open();
    showActive(&dlg);
    const struct {
        Qt::Key key;
        QLineEdit* lands;
        const char* typed;
    } cases[] = {
        {Qt::Key_Up, dlg.edits[0], "Lên"},
        {Qt::Key_Down, dlg.edits[1], "Xuống"},
        {Qt::Key_Return, dlg.edits[1], "Tiếp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        grid->setFocus();
        settle();
        auto* editor = qobject_cast<QLineEdit*>(grid->cellEditor());
        ASSERT_NE(editor, nullptr);
        // Each case replaces the first row's KHOI; selecting all first makes the typed text the
        // whole value.
        editor->selectAll();
        typeText(editor, QString::fromUtf8(c.typed));
        const int gridSaw = countKeys(grid, c.key, [&] { QTest::keyClick(editor, c.key); });
        settle();
        EXPECT_EQ(gridSaw, 0);
        EXPECT_TRUE(c.lands->hasFocus())
            << "focus on " << QApplication::focusWidget()->metaObject()->className();
        // Down does not move to the next record: the row stays 0 and holds what was typed.
        EXPECT_EQ(ds->recNo(), 0);
        EXPECT_EQ(ds->value("KHOI").toString(), QString::fromUtf8(c.typed));
    }
}

TEST_F(BaseFormsTest, CatalogueFunctionKeysPressEnabledVisibleButtons) {
    seed(3);
    auto list = makeList();
    CatalogueWindow cat;
    cat.source()->setDataSet(list.get());
    cat.grid()->addColumn(textColumn("KHOI"));
    cat.grid()->setEditing(false);
    cat.finishCreation();
    list->open();
    NavigatorBar* nav = cat.navigator();
    QStringList pressed;
    nav->setHandler(NavigatorButton::Post, [&] { pressed << "post"; });
    nav->setHandler(NavigatorButton::Edit, [&] { pressed << "edit"; });
    nav->setHandler(NavigatorButton::Insert, [&] { pressed << "insert"; });
    nav->setHandler(NavigatorButton::Next, [&] { pressed << "next"; });
    nav->setHandler(NavigatorButton::Prior, [&] { pressed << "prior"; });
    showActive(&cat);
    cat.grid()->setFocus();
    QWidget* grid = cat.grid();
    // F2, F3, F4 and Page Down press post, edit, insert and next; the modifiers are ignored.
    QTest::keyClick(grid, Qt::Key_F2);
    QTest::keyClick(grid, Qt::Key_F3, Qt::ShiftModifier);
    QTest::keyClick(grid, Qt::Key_F4, Qt::ControlModifier);
    QTest::keyClick(grid, Qt::Key_PageDown, Qt::AltModifier);
    EXPECT_EQ(pressed, (QStringList{"post", "edit", "insert", "next"}));
    // At the beginning "&Trước" is disabled: Page Up presses nothing, and the grid still gets the key.
    pressed.clear();
    list->first();
    // At the first record the prior button is disabled.
    const int seen = countKeys(grid, Qt::Key_PageUp, [&] { QTest::keyClick(grid, Qt::Key_PageUp); });
    EXPECT_TRUE(pressed.isEmpty());
    EXPECT_EQ(seen, 1);
    // Hidden buttons are not pressed either.
    nav->setVisibleButtons(kDefaultVisibleButtons & ~buttonBit(NavigatorButton::Post));
    QTest::keyClick(grid, Qt::Key_F2);
    EXPECT_TRUE(pressed.isEmpty());
    // No key is consumed: the grid sees F4 after the bar's button ran.
    EXPECT_EQ(countKeys(grid, Qt::Key_F4, [&] { QTest::keyClick(grid, Qt::Key_F4); }), 1);
    EXPECT_EQ(pressed, QStringList{"insert"});
}

TEST_F(BaseFormsTest, AFunctionKeyWhoseButtonOpensADialogPressesItOnce) {
    seed(1);
    auto list = makeList();
    CatalogueWindow cat;
    cat.source()->setDataSet(list.get());
    cat.grid()->addColumn(textColumn("KHOI"));
    cat.grid()->setEditing(false);
    cat.finishCreation();
    list->open();
    int inserts = 0;
    // As the catalogue windows do: the button's handler runs a dialog that is typed into and accepted.
    cat.navigator()->setHandler(NavigatorButton::Insert, [&] {
        ++inserts;
        ThreeFields dlg;
        QObject::connect(dlg.acceptButton(), &QPushButton::clicked, &dlg, &QDialog::accept);
        QTimer::singleShot(0, &dlg, [&dlg] {
            showActive(&dlg);
            dlg.edits[0]->setFocus();
            typeText(dlg.edits[0], "x");
            QTest::keyClick(dlg.edits[0], Qt::Key_Return);
            dlg.acceptButton()->click();
        });
        // exec blocks until the accept connection above closes the dialog.
        dlg.exec();
    });
    showActive(&cat);
    cat.grid()->setFocus();
    QTest::keyClick(cat.grid(), Qt::Key_F4);
    settle();
    // One F4 ran the handler once, even with a nested loop and a Return typed inside it.
    EXPECT_EQ(inserts, 1);
}

TEST_F(BaseFormsTest, EscapeClosesACatalogueWindowThroughTheBar) {
    seed(2);
    auto list = makeList();
    CatalogueWindow cat;
    cat.source()->setDataSet(list.get());
    cat.grid()->addColumn(textColumn("KHOI"));
    cat.finishCreation();
    showActive(&cat);
    // The list is not open: the bar acts on nothing, so Escape closes nothing.
    QTest::keyClick(cat.grid(), Qt::Key_Escape);
    EXPECT_TRUE(cat.isVisible());
    list->open();
    list->setValue("KHOI", "Đang sửa");
    // boxes queues the answer the next message box returns; mrCancel keeps the row in edit and the
    // window open.
    boxes.push(mrCancel);
    QTest::keyClick(cat.grid(), Qt::Key_Escape);
    EXPECT_EQ(boxes.texts(), QStringList{"Có ghi lại không"});
    EXPECT_TRUE(cat.isVisible()) << "\"&Hủy bỏ\" keeps the window open";
    EXPECT_EQ(list->state(), DataSet::State::Edit);
    // "Thoát" hidden: Escape still presses it.
    cat.navigator()->setVisibleButtons(buttonBit(NavigatorButton::First));
    // mrYes saves the edited row and the window closes with Rejected; the stored value reads back
    // as typed.
    boxes.push(mrYes);
    QTest::keyClick(cat.grid(), Qt::Key_Escape, Qt::ControlModifier);
    EXPECT_FALSE(cat.isVisible());
    EXPECT_EQ(cat.result(), int(QDialog::Rejected));
    EXPECT_EQ(khoi(1), QString("Đang sửa"));
}

TEST_F(BaseFormsTest, TitleBarCloseOfACatalogueAsksAboutATypedRow) {
    seed(1);
    auto list = makeList();
    CatalogueWindow cat;
    cat.source()->setDataSet(list.get());
    list->open();
    showActive(&cat);
    list->setValue("KHOI", "Mới gõ");
    // Closing with an edited row asks first; mrCancel stops the close.
    boxes.push(mrCancel);
    cat.close();
    EXPECT_TRUE(cat.isVisible());
    // mrNo closes and drops the edit, so the stored value is still the seeded K1.
    boxes.push(mrNo);
    cat.close();
    EXPECT_FALSE(cat.isVisible());
    EXPECT_EQ(khoi(1), QString("K1"));
}
