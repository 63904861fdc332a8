/*
 * Checks DbGrid bound to a DataSet through a DataSource: the current row following the data set,
 * leaving a row saving it, showing and reading cells by column kind, switching columns on and off,
 * and pasting tab-separated lines. GridTest builds a 600×300 window that holds only the grid. Each
 * test then binds a data set, adds columns, opens the data set and shows the window, in that
 * order. PasteTest adds a DSHS list whose after-insert hook fills the fields a pasted line never
 * carries. Each result is checked both in the data set's buffer and in the database.
 */
#include "Fixtures.h"
#include "core/DbError.h"
#include "ui/framework/DbGrid.h"
#include "ui/main/MainWindow.h"

#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {
// Builds a column whose object name is "col" plus the field and whose caption is the field itself.
// For example, col("SO_TIEN", DbColumn::Money) gives the name "colSO_TIEN", the caption "SO_TIEN"
// and the default width of 100.
DbColumn col(const QString& field, DbColumn::Kind kind = DbColumn::Text, int width = 100) {
    DbColumn c;
    c.name = "col" + field;
    c.field = field;
    c.caption = field;
    c.kind = kind;
    c.width = width;
    return c;
}

// The grid is owned by the window through Qt parenting, so destroying the window also destroys the
// grid. The grid never holds the data set directly, only the shared src member.
class GridTest : public ListTest {
protected:
    void SetUp() override {
        ListTest::SetUp();
        window = std::make_unique<QWidget>();
        window->resize(600, 300);
        // The layout makes the grid fill the window, so visualRect gives real on-screen cells once
        // the window is shown.
        auto* layout = new QVBoxLayout(window.get());
        grid = new DbGrid(window.get());
        layout->addWidget(grid);
    }
    // The data set goes into src first, then the grid is pointed at src. Calling this again only
    // repoints the same src, which is how ValuesShowAndAreReadByKind moves from DSKT to DSHS.
    void bind(DataSet* ds) {
        src.setDataSet(ds);
        grid->setDataSource(&src);
    }
    // Clicks the centre of the cell in viewport coordinates. The window must already be shown, or
    // the rectangle is empty. settle then runs the events the click posted, such as a save and
    // reload, before the caller checks anything.
    void clickRow(int row, int column = 0) {
        const QRect r = grid->visualRect(grid->model()->index(row, column));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
        settle();
    }
    // Types into the editor of the focused cell and leaves it with Enter.
    void typeIntoCell(const QString& text) {
        // Focus plus settle lets the grid open its editor on the current cell. The ASSERT below
        // only returns from this helper, so a missing editor fails the test without stopping the
        // caller.
        grid->setFocus();
        settle();
        auto* editor = qobject_cast<QLineEdit*>(grid->cellEditor());
        ASSERT_NE(editor, nullptr);
        // Clearing the old text first makes the typed text replace the value instead of being
        // added to it.
        editor->selectAll();
        editor->del();
        typeText(editor, text);
        // Return commits the editor. The tests expect it to move on to the next cell afterwards.
        QTest::keyClick(editor, Qt::Key_Return);
        settle();
    }
    // Reads the display role, meaning the formatted text rather than the stored value, for example
    // "1.050.000" for 1050000.
    QString cellText(int row, int column) { return grid->model()->index(row, column).data().toString(); }
    std::unique_ptr<QWidget> window;
    DbGrid* grid = nullptr;
    DataSource src;
};

// The student list of one class, as the monthly student window pastes into it.
class PasteTest : public GridTest {
protected:
    void SetUp() override {
        GridTest::SetUp();
        ds = std::make_unique<DataSet>(&app->con());
        // The class ID is fixed at 7. The hook below writes the same ID_LOP, so appended rows stay
        // inside this query's filter.
        ds->setSQL("select * from DSHS where ID_LOP = 7 order by HO_TEN");
        // Every appended row gets a fresh ID, the class, the month and default THOI_HOC and
        // MIEN_GIAM values. Pasted lines carry none of these fields, and a row without an ID is
        // refused by the database, as the grid tests show.
        ds->setHook(DataSet::Hook::AfterInsert, [this](DataSet& d) {
            d.setValue("ID", app->context().newId());
            d.setValue("ID_LOP", 7);
            d.setValue("THANG", "09/2017");
            d.setValue("THOI_HOC", "K");
            d.setValue("MIEN_GIAM", 0);
        });
        bind(ds.get());
        grid->addColumn(col("MSHS"));
        grid->addColumn(col("HO_TEN", DbColumn::Text, 200));
        grid->addColumn(col("NGAY_SINH", DbColumn::Date));
        grid->addColumn(col("MIEN_GIAM", DbColumn::Number));
        // Cell editors are off here. These tests reach the data only through pasting.
        grid->setEditing(false);
        ds->open();
        showActive(window.get());
    }
    std::unique_ptr<DataSet> ds;
};
} // namespace

TEST_F(GridTest, CurrentRowFollowsAndMovesTheDataSet) {
    seed(3);
    auto ds = makeList();
    bind(ds.get());
    grid->addColumn(col("KHOI"));
    grid->setEditing(false);
    ds->open();
    showActive(window.get());
    // Opening the data set puts the grid on its first record.
    EXPECT_EQ(grid->currentIndex().row(), 0);
    ds->setRecNo(2);
    EXPECT_EQ(grid->currentIndex().row(), 2);

    // rowLeft carries the number of the row being left, so the spy below must see row 2.
    QSignalSpy left(grid, &DbGrid::rowLeft);
    clickRow(0);
    EXPECT_EQ(ds->recNo(), 0);
    ASSERT_EQ(left.count(), 1);
    EXPECT_EQ(left[0][0].toInt(), 2);

    // Leaving a row with changes saves it.
    ds->setValue("KHOI", "Đã đổi");
    clickRow(1);
    EXPECT_EQ(ds->recNo(), 1);
    // khoi reads the database rather than the buffer, which proves the row was posted and not just
    // kept in the edit buffer.
    EXPECT_EQ(khoi(1), QString("Đã đổi"));

    // A row that cannot be saved cannot be left: the error shows, the grid goes back to it.
    ds->append();
    ds->setValue("KHOI", "Chưa có ID");
    clickRow(0);
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_EQ(Messages::shown().last().kind, MessageRequest::Error);
    EXPECT_EQ(ds->state(), DataSet::State::Insert);
    // Record 3 is the appended row, after the three seeded ones at 0 to 2.
    EXPECT_EQ(ds->recNo(), 3);
    EXPECT_EQ(grid->currentIndex().row(), 3);

    // Down at the last row: the data set reports its end.
    ds->cancel();
    ds->setRecNo(2);
    EXPECT_FALSE(ds->eof());
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_TRUE(ds->eof());
}

// Lists that reload themselves after every save (the monthly fee items) rebuild the grid while the click
// that left the changed row is still under way: that one click must still land on its cell.
TEST_F(GridTest, AClickThatSavesAndReloadsStillLandsOnItsCell) {
    // Three fee rows with IDs 1 to 3, each ID_DMKT equal to its ID, SO_TIEN 1000, 2000 and 3000,
    // all unticked ('K').
    for (int i = 1; i <= 3; ++i)
        app->exec(
            QString("insert into DSKT (ID, ID_DMKT, THANG, SO_TIEN, DANH_DAU) values (%1, %1, '09/2017', "
                    "%2, 'K')")
                .arg(i)
                .arg(i * 1000));
    DataSet dskt(&app->con());
    dskt.setSQL("select * from DSKT order by ID");
    int reloads = 0;
    // Every post refreshes the data set, so the grid's model is rebuilt in the middle of the click
    // that caused the save. reloads counts the saves.
    dskt.setHook(DataSet::Hook::AfterPost, [&](DataSet& d) {
        ++reloads;
        d.refresh();
    });
    bind(&dskt);
    grid->addColumn(col("DANH_DAU", DbColumn::Check));
    grid->addColumn(col("SO_TIEN", DbColumn::Money));
    dskt.open();
    showActive(window.get());
    // Reads straight from the table by row ID, bypassing the data set's buffer.
    auto stored = [&](const char* field, int id) {
        return app->scalar(QString("select %1 from DSKT where ID = %2").arg(field).arg(id));
    };

    // Row 0 ticked, then row 1's check box: row 0 is saved and reloaded, and row 1 is ticked too.
    clickRow(0, 0);
    ASSERT_EQ(dskt.value("DANH_DAU").toString(), QString("C"));
    // One click both posts row 0 (the first reload) and ticks row 1, whose ID is 2.
    clickRow(1, 0);
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(stored("DANH_DAU", 1).toString(), QString("C"));
    EXPECT_EQ(dskt.recNo(), 1);
    EXPECT_EQ(dskt.value("DANH_DAU").toString(), QString("C")) << "the same click ticks the row it reached";
    EXPECT_EQ(grid->currentIndex(), grid->model()->index(1, 0));

    // An amount still in its editor, then row 2's check box: the amount is saved with row 1's tick.
    grid->setCurrentIndex(grid->model()->index(1, 1));
    settle();
    auto* editor = qobject_cast<QLineEdit*>(grid->cellEditor());
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    editor->del();
    // The dot is the thousands separator, so "5.000" must be read as 5000.
    typeText(editor, "5.000");
    // Leaving row 1 commits the amount still in its editor and posts it together with row 1's
    // tick, in one reload.
    clickRow(2, 0);
    EXPECT_EQ(reloads, 2);
    EXPECT_EQ(stored("SO_TIEN", 2).toLongLong(), 5000);
    EXPECT_EQ(stored("DANH_DAU", 2).toString(), QString("C"));
    EXPECT_EQ(dskt.recNo(), 2);
    EXPECT_EQ(dskt.value("DANH_DAU").toString(), QString("C"));

    // A text cell of another row: the grid ends on that very cell, its editor open.
    clickRow(0, 1);
    EXPECT_EQ(reloads, 3);
    EXPECT_EQ(stored("DANH_DAU", 3).toString(), QString("C"));
    EXPECT_EQ(dskt.recNo(), 0);
    EXPECT_EQ(grid->currentIndex(), grid->model()->index(0, 1));
    EXPECT_NE(grid->cellEditor(), nullptr);
    EXPECT_EQ(dskt.state(), DataSet::State::Browse);
}

// Samples one pixel of the selected first row. With focus on the grid it must differ from the
// colour the test expects for a selected row drawn without focus; with focus on the other widget
// it must equal that colour.
TEST_F(GridTest, SelectedRowTakesTheInactiveColourWithoutTheFocus) {
    seed(2);
    auto ds = makeList();
    bind(ds.get());
    grid->addColumn(col("KHOI", DbColumn::Text, 200));
    grid->setEditing(false);
    auto* other = new QLineEdit(window.get());
    window->layout()->addWidget(other);
    ds->open();
    showActive(window.get());
    // Moving 4 pixels in from the top-right corner keeps the sample inside the cell's borders.
    const QPoint inCell = grid->visualRect(grid->model()->index(0, 0)).topRight() + QPoint(-4, 4);
    // Grabs a fresh render on every call, so each reading reflects the current focus.
    auto colourAt = [&] { return grid->viewport()->grab().toImage().pixelColor(inCell); };
    grid->setFocus();
    settle();
    EXPECT_NE(colourAt(), QColor(166, 202, 240));
    other->setFocus();
    settle();
    EXPECT_EQ(colourAt(), QColor(166, 202, 240));
}

TEST_F(GridTest, ValuesShowAndAreReadByKind) {
    // TIEN_KT is negative to check how a sign is shown. The DSHS row serves the Date and Number
    // checks at the end.
    app->exec("insert into DSKT (ID, THANG, SO_BUOI, SO_TIEN, TIEN_KT, DANH_DAU) "
              "values (1, '09/2017', 22, 1050000, -5000, 'K')");
    app->exec("insert into DSHS (ID, HO_TEN, NGAY_SINH, MIEN_GIAM) values (2, 'An', '2012-03-15', 50)");
    DataSet dskt(&app->con());
    dskt.setSQL("select * from DSKT");
    bind(&dskt);
    grid->addColumn(col("SO_TIEN", DbColumn::Money));
    grid->addColumn(col("TIEN_KT", DbColumn::Money));
    grid->addColumn(col("DANH_DAU", DbColumn::Check));
    grid->addColumn(col("SO_BUOI", DbColumn::Number));
    dskt.open();
    showActive(window.get());
    // Money is shown grouped by dots: 1050000 becomes "1.050.000" and -5000 becomes "-5.000".
    EXPECT_EQ(cellText(0, 0), QString("1.050.000"));
    EXPECT_EQ(cellText(0, 1), QString("-5.000"));
    // A Check column shows through the check-state role, where 'K' means unchecked.
    EXPECT_EQ(grid->model()->index(0, 2).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    EXPECT_EQ(cellText(0, 3), QString("22"));

    // Both "1.250.000" and "1250000" are amounts.
    typeIntoCell("1.250.000");
    EXPECT_EQ(dskt.value("SO_TIEN").toLongLong(), 1250000);
    EXPECT_EQ(grid->currentIndex().column(), 1) << "Enter goes to the next cell";
    typeIntoCell("1250000");
    EXPECT_EQ(dskt.value("TIEN_KT").toLongLong(), 1250000);
    // The amounts sit only in the buffer until this post writes them to the database.
    dskt.post();
    EXPECT_EQ(app->scalar("select TIEN_KT from DSKT").toLongLong(), 1250000);

    // A check cell toggles between "K" and "C".
    EXPECT_EQ(grid->currentIndex().column(), 2);
    // After two Enters the current cell is column 2, the Check column, where Space toggles the
    // value.
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_EQ(dskt.value("DANH_DAU").toString(), QString("C"));
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_EQ(dskt.value("DANH_DAU").toString(), QString("K"));
    // Cancel discards only the toggles. The amounts were already posted above.
    dskt.cancel();

    // What cannot be read is reported and written nowhere; the cell can be typed again.
    grid->setCurrentIndex(grid->model()->index(0, 3));
    // Text that is not a number must raise one error box quoting the text, and the stored 22 must
    // stay.
    typeIntoCell("hai mươi");
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(Messages::shown()[0].kind, MessageRequest::Error);
    EXPECT_TRUE(boxes.last().contains("hai mươi"));
    EXPECT_EQ(dskt.value("SO_BUOI").toInt(), 22);
    grid->setCurrentIndex(grid->model()->index(0, 3));
    typeIntoCell("20");
    EXPECT_EQ(dskt.value("SO_BUOI").toInt(), 20);

    DataSet dshs(&app->con());
    dshs.setSQL("select * from DSHS");
    // The DSKT columns are removed before rebinding, because they name fields that DSHS does not
    // have.
    grid->clearColumns();
    bind(&dshs);
    grid->addColumn(col("NGAY_SINH", DbColumn::Date));
    grid->addColumn(col("MIEN_GIAM", DbColumn::Number));
    dshs.open();
    // The date stored as '2012-03-15' is shown day first.
    EXPECT_EQ(cellText(0, 0), QString("15/03/2012"));
    EXPECT_EQ(cellText(0, 1), QString("50"));
    // Input is read day first and without zero padding, so "1/9/2011" means 1 September 2011. The
    // comma in "12,5" is the decimal separator.
    typeIntoCell("1/9/2011");
    EXPECT_EQ(dshs.value("NGAY_SINH").toDate(), QDate(2011, 9, 1));
    typeIntoCell("12,5");
    EXPECT_DOUBLE_EQ(dshs.value("MIEN_GIAM").toDouble(), 12.5);
}

TEST_F(GridTest, BoldColumnsDrawTheirCellsBold) {
    app->exec("insert into DSKT (ID, ID_DMKT, THANG, SO_TIEN) values (1, 1, '09/2017', 1050000)");
    app->exec("insert into DSKT (ID, ID_DMKT, THANG, SO_TIEN) values (2, 2, '09/2017', 1050000)");
    DataSet dskt(&app->con());
    dskt.setSQL("select * from DSKT order by ID");
    bind(&dskt);
    // The bold column is an exact copy of the plain one apart from the flag, so any difference in
    // ink comes from the font alone.
    DbColumn bold = col("SO_TIEN", DbColumn::Money, 120);
    bold.bold = true;
    grid->addColumn(col("SO_TIEN", DbColumn::Money, 120));
    grid->addColumn(bold);
    dskt.open();
    showActive(window.get());
    // The same amount in both columns: the bold one leaves more ink (row 1 is not selected).
    const QImage shot = grid->viewport()->grab().toImage();
    // Counts pixels darker than mid-grey strictly inside the cell, skipping its border lines.
    auto ink = [&](int column) {
        const QRect r = grid->visualRect(grid->model()->index(1, column));
        int dark = 0;
        for (int y = r.top() + 1; y < r.bottom(); ++y)
            for (int x = r.left() + 1; x < r.right(); ++x)
                dark += qGray(shot.pixel(x, y)) < 128;
        return dark;
    };
    EXPECT_GT(ink(0), 0);
    // Integer arithmetic gives at least 10% more: if ink(0) is 200, ink(1) must exceed 220.
    EXPECT_GT(ink(1), ink(0) * 11 / 10) << ink(0) << " vs " << ink(1);
    // Its editor types bold as well.
    grid->setCurrentIndex(grid->model()->index(0, 1));
    grid->setFocus();
    settle();
    ASSERT_NE(grid->cellEditor(), nullptr);
    EXPECT_TRUE(grid->cellEditor()->font().bold());
    grid->setCurrentIndex(grid->model()->index(0, 0));
    settle();
    ASSERT_NE(grid->cellEditor(), nullptr);
    EXPECT_FALSE(grid->cellEditor()->font().bold());
}

TEST_F(GridTest, LeavingAnUntouchedCellChangesNothing) {
    seed(2);
    auto ds = makeList();
    bind(ds.get());
    grid->addColumn(col("KHOI"));
    grid->addColumn(col("TUOI"));
    ds->open();
    showActive(window.get());
    grid->setFocus();
    settle();
    ASSERT_NE(grid->cellEditor(), nullptr) << "the editor shows at once";
    // Two Returns with no typing pass through both columns. The test expects this to reach the
    // next row without putting the data set into edit.
    QTest::keyClick(grid->cellEditor(), Qt::Key_Return);
    QTest::keyClick(grid->cellEditor(), Qt::Key_Return);
    settle();
    EXPECT_EQ(grid->currentIndex(), grid->model()->index(1, 0)) << "past the last column to the next row";
    EXPECT_EQ(ds->recNo(), 1);
    EXPECT_EQ(ds->state(), DataSet::State::Browse);
}

TEST_F(GridTest, ColumnSwitchesApplyWhileTheGridShows) {
    seed(2);
    auto ds = makeList();
    bind(ds.get());
    grid->addColumn(col("STT", DbColumn::Number));
    grid->addColumn(col("KHOI"));
    grid->addColumn(col("TUOI"));
    ds->open();
    showActive(window.get());
    grid->setFocus();
    settle();
    ASSERT_NE(grid->cellEditor(), nullptr);
    // Turning a column read-only while its editor is open must close that editor. A typed "9" then
    // starts no edit.
    grid->setColumnEditable(0, false);
    settle();
    EXPECT_EQ(grid->cellEditor(), nullptr);
    EXPECT_FALSE(grid->model()->index(0, 0).flags() & Qt::ItemIsEditable);
    QTest::keyClicks(grid, "9");
    EXPECT_EQ(ds->state(), DataSet::State::Browse);

    // Enter from column 0 must skip column 1, which no longer takes focus.
    grid->setColumnFocusable(1, false);
    QTest::keyClick(grid, Qt::Key_Return);
    settle();
    EXPECT_EQ(grid->currentIndex().column(), 2) << "Enter skips the column that takes no focus";
    // Escape closes column 2's editor so the arrow keys reach the grid. Left from column 2 skips
    // the unfocusable column 1 and lands on 0.
    QTest::keyClick(grid->cellEditor(), Qt::Key_Escape);
    QTest::keyClick(grid, Qt::Key_Left);
    EXPECT_EQ(grid->currentIndex().column(), 0);
    // Once column 1 is focusable and editable again, Right must stop on it.
    grid->setColumnFocusable(1, true);
    grid->setColumnEditable(1, true);
    QTest::keyClick(grid, Qt::Key_Right);
    EXPECT_EQ(grid->currentIndex().column(), 1);

    // A read-only grid and a read-only data set open no editor.
    grid->setEditing(false);
    EXPECT_FALSE(grid->model()->index(0, 1).flags() & Qt::ItemIsEditable);
    grid->setEditing(true);
    ds->setReadOnly(true);
    EXPECT_FALSE(grid->model()->index(0, 1).flags() & Qt::ItemIsEditable);
    EXPECT_TRUE(grid->horizontalHeader()->font().bold());
}

TEST_F(PasteTest, TwoLinesAreBothSaved) {
    grid->setPasteEnabled(true);
    // Decomposition splits each accented letter into a base letter plus marks, so the pasted name
    // is longer than the composed one. The size check further down tells the two forms apart.
    const QString nfd = QString("Trần Thị Ngọc").normalized(QString::NormalizationForm_D);
    // Cells are tab-separated in the grid's column order, and lines end with CRLF. The second line
    // leaves the date and the number empty.
    QApplication::clipboard()->setText("HS01\tNguyễn Văn An\t15/03/2012\t50\r\nHS02\t" + nfd + "\t\t\r\n");
    grid->setFocus();
    // Ctrl+V pastes here only because pasting was turned on just above.
    QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(boxes.count(), 0) << boxes.texts().join("; ").toStdString();
    // Browse means both lines were appended and posted, not left pending.
    EXPECT_EQ(ds->state(), DataSet::State::Browse);
    // ID_LOP and THANG come from the after-insert hook, not from the pasted text.
    EXPECT_EQ(app->count("DSHS", "ID_LOP = 7 and THANG = '09/2017'"), 2);
    const QueryResult r = app->query("select MSHS, HO_TEN, NGAY_SINH, MIEN_GIAM from DSHS order by MSHS");
    ASSERT_EQ(r.rows.size(), 2);
    EXPECT_EQ(r.rows[0][1].toString(), QString("Nguyễn Văn An"));
    EXPECT_EQ(r.rows[0][2].toDate(), QDate(2012, 3, 15));
    EXPECT_DOUBLE_EQ(r.rows[0][3].toDouble(), 50);
    EXPECT_EQ(r.rows[1][1].toString(), QString("Trần Thị Ngọc")) << "stored in composed form";
    EXPECT_EQ(r.rows[1][1].toString().size(), QString("Trần Thị Ngọc").size());
    EXPECT_TRUE(r.rows[1][2].isNull()) << "an empty cell leaves the field alone";
    // The 0 comes from the hook's MIEN_GIAM default, because the empty cell wrote nothing.
    EXPECT_DOUBLE_EQ(r.rows[1][3].toDouble(), 0);
}

TEST_F(PasteTest, OneLineStaysPendingFromTheFocusedColumnOn) {
    grid->setCurrentIndex(grid->model()->index(0, 0));
    ds->append();
    ds->setValue("MSHS", "HS00");
    ds->setValue("HO_TEN", "Có sẵn");
    // A posted row already exists, so the count below shows that the pasted line itself was not
    // written.
    ds->post();
    // Pasting starts from the focused column, HO_TEN, so the first cell goes there and MSHS stays
    // null.
    grid->setCurrentIndex(grid->model()->index(0, 1));
    grid->pasteText("Lê Bình\t01/02/2012\n");
    // A single line is appended and filled but not posted. Only the explicit post below stores it.
    EXPECT_EQ(ds->state(), DataSet::State::Insert);
    EXPECT_EQ(ds->value("HO_TEN").toString(), QString("Lê Bình"));
    EXPECT_EQ(ds->value("NGAY_SINH").toDate(), QDate(2012, 2, 1));
    EXPECT_TRUE(ds->value("MSHS").isNull());
    EXPECT_EQ(app->count("DSHS"), 1);
    ds->post();
    EXPECT_EQ(app->count("DSHS"), 2);
}

TEST_F(PasteTest, AnUnreadableValueNamesItsLineAndStopsThere) {
    grid->setPasteEnabled(true);
    QApplication::clipboard()->setText("HS01\tAn\t01/01/2012\nHS02\tBình\t31/02/2012\nHS03\tChi\n");
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().startsWith("Dòng 2")) << boxes.last().toStdString();
    EXPECT_TRUE(boxes.last().contains("31/02/2012"));
    EXPECT_EQ(app->count("DSHS"), 1) << "the first line was saved when the second started";
    EXPECT_EQ(ds->state(), DataSet::State::Insert);
    // The failed line stays in Insert with the cells read before the bad date, such as its MSHS.
    EXPECT_EQ(ds->value("MSHS").toString(), QString("HS02"));
}

TEST_F(PasteTest, PastingIsOffUnlessTheWindowTurnsItOn) {
    QApplication::clipboard()->setText("HS01\tAn\n");
    grid->setFocus();
    // With pasting off and no handler set, Ctrl+V adds nothing.
    QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(ds->recordCount(), 0);
    QList<QStringList> got;
    // A handler receives the clipboard split into lines of cells. The trailing newline adds no
    // empty line, and the data set stays untouched.
    grid->setPasteHandler([&](const QList<QStringList>& lines) { got = lines; });
    QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(got, (QList<QStringList>{{"HS01", "An"}}));
    EXPECT_EQ(ds->recordCount(), 0);
}

// A typed date that is not a date is reported once and stays in its cell, selected, to be put right.
TEST_F(GridTest, ATypedDateThatIsNotADateStaysInItsCellSelected) {
    app->exec("insert into DSHS (ID, HO_TEN, NGAY_SINH) values (2, 'An', '2012-03-15')");
    DataSet dshs(&app->con());
    dshs.setSQL("select * from DSHS");
    bind(&dshs);
    grid->addColumn(col("NGAY_SINH", DbColumn::Date));
    grid->addColumn(col("HO_TEN"));
    dshs.open();
    showActive(window.get());
    // 31 February cannot be read. The error box must appear once, and the stored date must stay 15
    // March.
    typeIntoCell("31/02/2012");
    ASSERT_EQ(boxes.count(), 1) << boxes.texts().join(" | ").toStdString();
    EXPECT_TRUE(boxes.last().contains("31/02/2012"));
    auto* editor = qobject_cast<QLineEdit*>(grid->cellEditor());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(grid->currentIndex().column(), 0);
    EXPECT_EQ(editor->text(), QString("31/02/2012"));
    // The whole bad text stays selected, so typing replaces it at once.
    EXPECT_EQ(editor->selectedText(), QString("31/02/2012"));
    EXPECT_EQ(dshs.value("NGAY_SINH").toDate(), QDate(2012, 3, 15));
    // Put right, it is read and Enter goes on.
    editor->selectAll();
    editor->del();
    typeText(editor, "28/02/2012");
    // A valid date is read, Enter moves on to HO_TEN, and no second box appears.
    QTest::keyClick(editor, Qt::Key_Return);
    settle();
    EXPECT_EQ(dshs.value("NGAY_SINH").toDate(), QDate(2012, 2, 28));
    EXPECT_EQ(grid->currentIndex().column(), 1);
    EXPECT_EQ(boxes.count(), 1);
}
