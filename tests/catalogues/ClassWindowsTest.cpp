/*
 * Drives the class catalogue window, its dialog for one class and the dialog for pasting many
 * classes, the way a user would, through mouse clicks, keys and the clipboard. Widgets and data
 * sets are found by objectName with child<>. Each dialog is answered by an onDialog callback armed
 * before the press that opens it, since the press returns only after the modal dialog closes. The
 * fixture sets school year 2017 and adds two grade levels, STT 1 and 2. Results are read back from
 * LOP_HOC and NHAP_NHIEU_LOP as text columns, and boxes lists the messages shown and supplies
 * queued answers such as mrCancel.
 */
#include "CatalogueTestSupport.h"
#include "ui/catalogues/ClassBatchDialog.h"
#include "ui/catalogues/ClassCatalogue.h"
#include "ui/catalogues/ClassDialog.h"
#include "ui/framework/DbGrid.h"
#include "ui/framework/DbWidgets.h"

#include <QClipboard>
#include <QLabel>
#include <QRadioButton>

namespace {
class Classes : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        app->context().setSchoolYear(2017);
        data = std::make_unique<TestData>(app->con());
        nhaTre = data->add(TestData::GradeLevel{.stt = 1, .khoi = "Nhà trẻ"});
        mam = data->add(TestData::GradeLevel{.stt = 2, .khoi = "Mầm"});
    }
    // Adds a LOP_HOC row through TestData and returns its ID. grade may be kNoGradeLevel or the ID
    // of a deleted grade level, to make rows that the window must hide.
    qint64 klass(int nam, qint64 grade, const QVariant& lop, const QVariant& phong = QVariant()) {
        return data->add(TestData::SchoolClass{.grade = grade, .nam = nam, .lop = lop, .phongHoc = phong});
    }
    // NHAP_NHIEU_LOP is this window's own scratch table.
    void scratch(const QVariant& stt, const QString& phong, const QString& lop) {
        app->exec("insert into NHAP_NHIEU_LOP (STT, PHONG_HOC, LOP) values (:STT, :P, :L)",
                  {{"STT", stt}, {"P", phong}, {"L", lop}});
    }
    static QString id(qint64 id) { return QString::number(id); }
    static DataSet* gradeLevels(ClassCatalogue& w) { return child<DataSet>(&w, "qKHOI_LOP"); }
    static DataSet* classes(ClassCatalogue& w) { return child<DataSet>(&w, "qLOP_HOC"); }
    static DbGrid* classGrid(ClassCatalogue& w) { return child<DbGrid>(&w, "cxGrid1"); }
    static DbLookupCombo* gradeCombo(ClassDialog* d) { return child<DbLookupCombo>(d, "cb"); }
    static DbRadioGroup* declaration(ClassDialog* d) { return child<DbRadioGroup>(d, "rbKhai_bao"); }
    static DbLineEdit* classroomEdit(ClassDialog* d) { return child<DbLineEdit>(d, "cxDBTextEdit1"); }
    static DbLineEdit* classNameEdit(ClassDialog* d) { return child<DbLineEdit>(d, "cxDBTextEdit2"); }
    static DataSet* scratchRowsOf(ClassBatchDialog& f) { return child<DataSet>(&f, "qNHAP_NHIEU_LOP"); }
    static DbGrid* scratchGrid(ClassBatchDialog* f) { return child<DbGrid>(f, "dbGrid1"); }
    std::unique_ptr<TestData> data;
    qint64 nhaTre = 0, mam = 0;
    // A grade level no row has.
    static constexpr qint64 kNoGradeLevel = -1;
    // Records are walked in the data set's current order, so comparing the lists checks the order
    // as well as the membership.
    static QStringList ids(DataSet* q) {
        QStringList out;
        for (int i = 0; i < q->recordCount(); ++i)
            out << q->valueAt(i, q->fieldIndex("ID")).toString();
        return out;
    }
    // The text goes through the real clipboard and a Ctrl+V key press, so the grid's own paste
    // handling runs, as it does for a user.
    static void paste(DbGrid* grid, const QString& text) {
        QApplication::clipboard()->setText(text);
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier);
    }
    // Every class as "ID:NAM:grade:classroom:name".
    QStringList allClasses() {
        return column(*app,
                      "select ID || ':' || NAM || ':' || ID_KHOI_LOP || ':' || coalesce(PHONG_HOC, '-') || "
                      "':' || coalesce(LOP, '-') from LOP_HOC order by ID");
    }
};
} // namespace

TEST_F(Classes, OpensOnTheFirstGradeLevelWithOnlyItsClassesOfTheSchoolYear) {
    // The class without a grade level is stored first; it would lead the list if the window did
    // not filter by grade level.
    klass(2017, kNoGradeLevel, "Không khối"); // stored first: the unfiltered list would start with it
    // A2 is stored before A1 with a larger identifier: the list is in identifier order.
    app->exec("alter sequence GEN_ID restart with 500");
    const qint64 a2 = klass(2017, nhaTre, "A2");
    app->exec("alter sequence GEN_ID restart with 200");
    const qint64 a1 = klass(2017, nhaTre, "A1");
    klass(2016, nhaTre, "A0"); // an earlier school year's class is not listed
    const qint64 b1 = klass(2017, mam, "B1");
    ClassCatalogue w(app->context());
    showActive(&w);
    EXPECT_EQ(w.windowTitle(), QString("Khai báo lớp học"));
    EXPECT_EQ(gradeLevels(w)->value("STT").toInt(), 1);
    EXPECT_EQ(ids(classes(w)), QStringList({id(a1), id(a2)}));
    // Neither grid may open in editing mode when the window is first shown.
    EXPECT_FALSE(w.grid()->editing());
    EXPECT_FALSE(classGrid(w)->editing());

    // Choosing the second grade level in the upper grid lists its classes.
    const QModelIndex second = w.grid()->model()->index(1, 1);
    QTest::mouseClick(w.grid()->viewport(), Qt::LeftButton, {}, w.grid()->visualRect(second).center());
    EXPECT_EQ(gradeLevels(w)->value("STT").toInt(), 2);
    EXPECT_EQ(ids(classes(w)), QStringList({id(b1)}));
}

TEST_F(Classes, WithASingleGradeLevelTheListIsStillFiltered) {
    // After the delete, nhaTre is the only grade level left. The classes of the deleted grade
    // level and of no grade level must still stay out of the list.
    app->exec("delete from KHOI_LOP where ID = :id", {{"id", mam}});
    const qint64 a1 = klass(2017, nhaTre, "A1"); // the first class belongs to the only grade level
    klass(2017, kNoGradeLevel, "Không khối");
    klass(2017, mam, "B1"); // its grade level was deleted
    ClassCatalogue w(app->context());
    EXPECT_EQ(ids(classes(w)), QStringList({id(a1)}));
}

TEST_F(Classes, AddingKeepsAClassWithANameOrAClassroom) {
    ClassCatalogue w(app->context());
    showActive(&w);
    struct Case {
        const char *phong, *lop;
        bool accept;
    } cases[] = {
        {"P.1", "", true},       // classroom only: kept
        {"", "", true},          // neither: removed by the clean-up
        {"", "Lớp Lá 1", false}, // "&Quay ra" saves what was typed
        {"", "", false},         // untouched and left: nothing
    };
    for (const Case& c : cases) {
        onDialog<ClassDialog>([&](ClassDialog* d) {
            // A new class starts under the grade level selected in the window, and the combo can
            // still be changed.
            EXPECT_EQ(gradeCombo(d)->currentText(), QString("Nhà trẻ"));
            EXPECT_TRUE(gradeCombo(d)->isEnabled());
            typeText(classroomEdit(d), QString::fromUtf8(c.phong));
            typeText(classNameEdit(d), QString::fromUtf8(c.lop));
            click(c.accept ? d->acceptButton() : d->cancelButton());
        });
        // The callback is armed before the press because the press blocks in the dialog's modal
        // loop.
        press(w.navigator(), NavigatorButton::Insert);
    }
    const QStringList rows =
        column(*app, "select NAM || ':' || ID_KHOI_LOP || ':' || coalesce(PHONG_HOC, '-') || "
                     "':' || coalesce(LOP, '-') from LOP_HOC order by ID");
    EXPECT_EQ(rows,
              QStringList({QString("2017:%1:P.1:-").arg(nhaTre), QString("2017:%1:-:Lớp Lá 1").arg(nhaTre)}));
    EXPECT_EQ(classes(w)->recordCount(), 2);
    // No message box may appear in any of the four cases. On failure, the last box's text is
    // printed.
    EXPECT_EQ(boxes.count(), 0) << boxes.last().toStdString();
}

TEST_F(Classes, ChangingAClassKeepsItsGradeLevel) {
    const qint64 a1 = klass(2017, nhaTre, "A1", "P1");
    const qint64 a2 = klass(2017, nhaTre, "A2", "P2");
    ClassCatalogue w(app->context());
    showActive(&w);
    // Records are in ID order, so last() makes A2 the class the dialog edits.
    classes(w)->last();
    onDialog<ClassDialog>([&](ClassDialog* d) {
        // While a class is being edited, its grade level and the single/several choice are locked.
        EXPECT_FALSE(gradeCombo(d)->isEnabled());
        EXPECT_FALSE(declaration(d)->isEnabled());
        EXPECT_EQ(classNameEdit(d)->text(), QString("A2"));
        retype(classNameEdit(d), "Lớp Chồi 2");
        click(d->acceptButton());
    });
    press(w.navigator(), NavigatorButton::Edit);
    EXPECT_EQ(allClasses(), QStringList({QString("%1:2017:%2:P1:A1").arg(a1).arg(nhaTre),
                                         QString("%1:2017:%2:P2:Lớp Chồi 2").arg(a2).arg(nhaTre)}));
}

TEST_F(Classes, PickingAnotherGradeLevelWhileAddingMovesOnlyTheNewClass) {
    klass(2017, nhaTre, "A1", "P1");
    const qint64 b1 = klass(2017, mam, "B1", "P3");
    const QStringList before = allClasses();
    ClassCatalogue w(app->context());
    showActive(&w);
    qint64 newId = 0;
    onDialog<ClassDialog>([&](ClassDialog* d) {
        // The new row's ID is read while the dialog is still open, which shows it is assigned
        // before saving.
        newId = classes(w)->value("ID").toLongLong();
        typeText(classroomEdit(d), "P.9");
        gradeCombo(d)->setFocus();
        // End selects the last grade level. The classroom typed before the change must survive it.
        QTest::keyClick(gradeCombo(d), Qt::Key_End); // the last grade level: "Mầm"
        EXPECT_EQ(gradeCombo(d)->currentText(), QString("Mầm"));
        EXPECT_EQ(classroomEdit(d)->text(), QString("P.9"));
        typeText(classNameEdit(d), "Lớp mới");
        click(d->acceptButton());
    });
    press(w.navigator(), NavigatorButton::Insert);
    ASSERT_NE(newId, 0);
    QStringList expected = before;
    expected << QString("%1:2017:%2:P.9:Lớp mới").arg(newId).arg(mam);
    EXPECT_EQ(allClasses(), expected);
    // The window follows the class to its grade level.
    EXPECT_EQ(gradeLevels(w)->value("ID").toLongLong(), mam);
    EXPECT_EQ(ids(classes(w)), QStringList({id(b1), id(newId)}));
    EXPECT_EQ(classes(w)->value("ID").toLongLong(), newId);
}

TEST_F(Classes, SeveralClassesFromThreePastedLines) {
    // The 2016 class shows that the refreshed count at the end covers only 2017 classes.
    klass(2016, nhaTre, "Cũ", "P0");
    ClassCatalogue w(app->context());
    showActive(&w);
    onDialog<ClassDialog>([&](ClassDialog* d) {
        // Button 1 of the declaration group switches the dialog to several classes, which hides
        // the fields of a single class.
        click(declaration(d)->button(1));
        EXPECT_FALSE(gradeCombo(d)->isVisible());
        EXPECT_FALSE(classroomEdit(d)->isVisible());
        EXPECT_FALSE(child<QLabel>(d, "lbl2")->isVisible());
        // Armed inside the first callback, this catches the batch dialog that accepting the first
        // dialog opens.
        onDialog<ClassBatchDialog>([&](ClassBatchDialog* n) {
            EXPECT_EQ(n->windowTitle(), QString("Nhập nhiều lớp"));
            EXPECT_FALSE(n->cancelButton()->isVisible());
            // The lines end in CRLF. The count right after the paste shows that pasted rows are
            // written at once, before any accept.
            paste(scratchGrid(n), "1\tP.101\tLớp Hoa Sen\r\n1\tP.102\tLớp Hoa Mai\r\n2\tP.201\tLớp Chồi\r\n");
            EXPECT_EQ(app->count("NHAP_NHIEU_LOP"), 3);
            click(n->acceptButton());
        });
        click(d->acceptButton());
    });
    press(w.navigator(), NavigatorButton::Insert);
    EXPECT_EQ(boxes.count(), 0) << boxes.last().toStdString();
    EXPECT_EQ(column(*app,
                     "select ID_KHOI_LOP || ':' || PHONG_HOC || ':' || LOP from LOP_HOC where NAM = 2017 "
                     "order by ID"),
              QStringList({id(nhaTre) + ":P.101:Lớp Hoa Sen", id(nhaTre) + ":P.102:Lớp Hoa Mai",
                           id(mam) + ":P.201:Lớp Chồi"}));
    // Four rows: the 2016 class and the three new ones.
    EXPECT_EQ(app->count("LOP_HOC"), 4); // the empty row posted on the way is gone
    EXPECT_EQ(app->count("NHAP_NHIEU_LOP"), 0);
    EXPECT_EQ(classes(w)->recordCount(),
              2); // refreshed: the two new ones of grade 1 (the old class is 2016's)
}

TEST_F(Classes, SaveButtonWithNothingPendingOnlyReloads) {
    const qint64 a1 = klass(2017, nhaTre, "A1");
    ClassCatalogue w(app->context());
    showActive(&w);
    // This row is added behind the window's back, with neither name nor classroom.
    const qint64 blank = klass(2017, nhaTre, QVariant(), QVariant()); // incomplete, behind the window's back
    // F2 with nothing pending only reloads. The blank row must appear and stay, unlike the
    // clean-up done after adding.
    QTest::keyClick(classGrid(w), Qt::Key_F2);
    EXPECT_EQ(ids(classes(w)), QStringList({id(a1), id(blank)}));
    EXPECT_EQ(app->count("LOP_HOC"), 2);
}

TEST_F(Classes, AClassWithStudentsIsKeptAndSaysHowManyAnEmptyOneIsDeletedAfterTheQuestion) {
    const qint64 a1 = klass(2017, nhaTre, "A1");
    const qint64 a2 = klass(2017, nhaTre, "A2");
    const qint64 a3 = klass(2017, nhaTre, "A3");
    // A1: two students in two months, and one without a code in the second; A2: one student all year.
    for (const char* thang : {"10/2017", "09/2017"}) {
        data->add(TestData::Student{.schoolClass = a1, .thang = QString::fromLatin1(thang), .mshs = "HS1"});
        data->add(TestData::Student{.schoolClass = a1, .thang = QString::fromLatin1(thang), .mshs = "HS2"});
    }
    data->add(TestData::Student{.schoolClass = a1, .thang = "10/2017", .mshs = QVariant()});
    for (const char* thang :
         {"09/2017", "10/2017", "11/2017", "12/2017", "01/2018", "02/2018", "03/2018", "04/2018", "05/2018"})
        data->add(TestData::Student{.schoolClass = a2, .thang = QString::fromLatin1(thang), .mshs = "HS9"});
    ClassCatalogue w(app->context());
    showActive(&w);
    const struct {
        qint64 id;
        const char* message;
    } used[] = {
        {a1, "Lớp này có 3 học sinh trong 2 tháng (09/2017, 10/2017), không xóa được!"},
        {a2, "Lớp này có 1 học sinh trong 9 tháng (09/2017 - 05/2018), không xóa được!"},
    };
    for (const auto& u : used) {
        boxes.clear();
        ASSERT_TRUE(classes(w)->locate("ID", u.id));
        press(w.navigator(), NavigatorButton::Delete);
        // A class with students is refused straight away, without the confirmation question first.
        EXPECT_EQ(boxes.texts(), QStringList{QString::fromUtf8(u.message)}); // no question first
    }
    EXPECT_EQ(app->count("LOP_HOC"), 3);
    EXPECT_EQ(app->count("DSHS"), 14);

    ASSERT_TRUE(classes(w)->locate("ID", a3));
    boxes.clear();
    // The queued mrCancel answers the first question. The second press has no queued answer and
    // goes ahead, so the question appears twice in boxes.
    boxes.push(mrCancel);
    press(w.navigator(), NavigatorButton::Delete);
    EXPECT_EQ(app->count("LOP_HOC"), 3);
    press(w.navigator(), NavigatorButton::Delete); // confirmed
    EXPECT_EQ(boxes.texts(), QStringList({"Bạn có chắc chắn xóa không?", "Bạn có chắc chắn xóa không?"}));
    EXPECT_EQ(ids(classes(w)), QStringList({id(a1), id(a2)}));
    EXPECT_EQ(app->count("LOP_HOC", "ID = " + id(a3)), 0);
}

// --- the several-classes window on its own

namespace {
class SeveralClasses : public Classes {
protected:
    QStringList scratchRows() {
        // NULLs are shown as -1 or '-', so they can be told apart from values in the compared
        // lists.
        return column(*app, "select coalesce(STT, -1) || ':' || coalesce(PHONG_HOC, '-') || ':' || "
                            "coalesce(LOP, '-') from NHAP_NHIEU_LOP");
    }
};
} // namespace

TEST_F(SeveralClasses, ALineAboveTheGridSaysThatRowsArePasted) {
    ClassBatchDialog f(app->context());
    showActive(&f);
    auto* hint = child<QLabel>(&f, "lblHint");
    ASSERT_TRUE(hint);
    EXPECT_TRUE(hint->isVisible());
    EXPECT_TRUE(hint->text().contains("Ctrl+V")) << hint->text().toStdString();
    EXPECT_TRUE(hint->text().contains("STT khối lớp, Phòng học, Lớp")) << hint->text().toStdString();
    // The hint must sit wholly above the grid, and the grid must be taller than the hint.
    const QRect grid = scratchGrid(&f)->geometry();
    EXPECT_LE(hint->geometry().bottom(), grid.top());
    EXPECT_GT(grid.height(), hint->geometry().height());
    // As it says: one pasted line per class, in the order of the grid's columns.
    paste(scratchGrid(&f), "1\tP1\tA\n2\tP2\tB");
    EXPECT_EQ(scratchRows(), QStringList({"1:P1:A", "2:P2:B"}));
}

TEST_F(SeveralClasses, PastedRowsOutliveTheWindowButASingleLineStaysPending) {
    {
        ClassBatchDialog f(app->context());
        showActive(&f);
        paste(scratchGrid(&f), "1\tP1\tA\n2\tP2\tB");
        // Escape closes the dialog, but the rows pasted before it are already saved.
        QTest::keyClick(scratchGrid(&f), Qt::Key_Escape);
        EXPECT_FALSE(f.isVisible());
    }
    EXPECT_EQ(scratchRows(), QStringList({"1:P1:A", "2:P2:B"}));
    {
        ClassBatchDialog f(app->context());
        showActive(&f);
        // The reopened dialog holds the two saved rows plus one new row waiting for a paste.
        EXPECT_EQ(scratchRowsOf(f)->recordCount(), 3); // the two rows and the new one waiting for a paste
        // A one-line paste fills the pending row without posting it, so the data set stays in
        // Insert state.
        paste(scratchGrid(&f), "1\tP3\tC");
        EXPECT_EQ(scratchRowsOf(f)->state(), DataSet::State::Insert);
        QTest::keyClick(scratchGrid(&f), Qt::Key_Escape);
    }
    EXPECT_EQ(scratchRows(), QStringList({"1:P1:A", "2:P2:B"})); // the pending line is lost
    {
        ClassBatchDialog f(app->context());
        showActive(&f);
        paste(scratchGrid(&f), "1\tP3\tC");
        click(f.acceptButton()); // accepting saves the pending line first
        EXPECT_FALSE(f.isVisible());
    }
    // Three 2017 classes: the two rows saved earlier and the pending one posted on accept.
    EXPECT_EQ(app->count("LOP_HOC", "NAM = 2017"), 3);
    EXPECT_EQ(app->count("NHAP_NHIEU_LOP"), 0);
}

TEST_F(SeveralClasses, BadPastesAreRefusedWholeAndKeepWhatWasSaved) {
    scratch(2, "P0", "Đã dán");
    ClassBatchDialog f(app->context());
    showActive(&f);
    struct Case {
        const char* text;
        MessageRequest::Kind kind;
        const char* mentions;
    } cases[] = {
        {"1\tP1\tA\nhai\tP2\tB", MessageRequest::Error, "Dòng 2: \"hai\""},
        {"1\tP1\tA\n\n1x\tP3\tC", MessageRequest::Error, "Dòng 3: \"1x\""},
        {"1\tP1\tA\n7\tP7\tG", MessageRequest::Information, "dòng 2 (số 7)"},
    };
    for (const Case& c : cases) {
        boxes.clear();
        paste(scratchGrid(&f), QString::fromUtf8(c.text));
        ASSERT_EQ(boxes.count(), 1) << c.text;
        EXPECT_EQ(Messages::shown().first().kind, c.kind);
        EXPECT_TRUE(boxes.last().contains(QString::fromUtf8(c.mentions))) << boxes.last().toStdString();
        // After every refused paste, only the row saved before the dialog opened remains, and
        // nothing is left pending.
        EXPECT_EQ(scratchRows(), QStringList({"2:P0:Đã dán"}));
        EXPECT_FALSE(scratchRowsOf(f)->isModified());
    }
}

TEST_F(SeveralClasses, LinesWithoutGradeNumberAndEmptyLinesMakeNoRow) {
    ClassBatchDialog f(app->context());
    showActive(&f);
    // The decomposed form must be stored composed, as the expected text shows.
    const QString nfd = QString::fromUtf8("Lo\xcc\x9b\xcc\x81p"); // "Lớp" decomposed
    paste(scratchGrid(&f), "\tP1\tKhông khối\r\n\r\n2\tP2\t" + nfd + " 'x'; drop table LOP_HOC\r\n");
    // The line without a grade number and the empty line are skipped without a message. The quote
    // and semicolon reach the column as plain text.
    EXPECT_EQ(scratchRows(), QStringList({"2:P2:Lớp 'x'; drop table LOP_HOC"}));
    EXPECT_EQ(boxes.count(), 0) << boxes.last().toStdString();
}

TEST_F(SeveralClasses, AGradeNumberWithoutGradeLevelStopsTheGenerationUntilItsRowIsDeleted) {
    scratch(1, "P1", "A");
    // The accept below must stop on this row's number 9 while keeping the dialog open.
    scratch(9, "P9", "Z"); // its grade level was deleted after the paste
    ClassBatchDialog f(app->context());
    showActive(&f);
    click(f.acceptButton());
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().contains("9")) << boxes.last().toStdString();
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(app->count("LOP_HOC"), 0);
    EXPECT_EQ(app->count("NHAP_NHIEU_LOP"), 2);

    // The cursor must be on the offending row before Ctrl+Delete. The first question is answered
    // with the queued mrCancel, and the second goes ahead.
    ASSERT_TRUE(scratchRowsOf(f)->locate("STT", 9));
    boxes.push(mrCancel);
    QTest::keyClick(scratchGrid(&f), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(app->count("NHAP_NHIEU_LOP"), 2);
    QTest::keyClick(scratchGrid(&f), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(boxes.last(), QString("Bạn có chắc chắn xóa không?"));
    EXPECT_EQ(scratchRows(), QStringList({"1:P1:A"}));

    // With the row gone, accepting makes the one remaining class and closes the dialog.
    click(f.acceptButton());
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(column(*app, "select ID_KHOI_LOP || ':' || LOP from LOP_HOC"),
              QStringList({id(nhaTre) + ":A"}));
    EXPECT_EQ(app->count("NHAP_NHIEU_LOP"), 0);
}
