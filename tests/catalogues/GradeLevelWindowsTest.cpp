/*
 * Exercises the grade-level catalogue window and its dialog, checking the KHOI_LOP table and the
 * "qKHOI_LOP" DataSet after each user path. add() runs the full insert path: it queues a callback
 * that checks the "Thêm Khối lớp" title, types the ordinal number, name and age, and accepts or
 * cancels; then it presses Insert to open the dialog. Rows lacking an ordinal number or a name do
 * not survive a save. Letters in the ordinal number are refused with Error messages while the
 * dialog stays open. grade() writes rows directly, bypassing the window, to set up data or
 * incomplete rows.
 */
#include "CatalogueTestSupport.h"
#include "ui/catalogues/GradeLevelCatalogue.h"
#include "ui/catalogues/GradeLevelDialog.h"
#include "ui/framework/DbGrid.h"
#include "ui/framework/DbWidgets.h"

namespace {
class GradeLevels : public AppTest {
protected:
    // A null stt stores a row without an ordinal number, which the clean-up tests rely on. The
    // return value is the new row's ID.
    qint64 grade(const QVariant& stt, const QString& khoi) {
        return TestData(app->con()).add(TestData::GradeLevel{.stt = stt, .khoi = khoi});
    }
    static DataSet* gradeLevels(GradeLevelCatalogue& w) { return child<DataSet>(&w, "qKHOI_LOP"); }
    static DbLineEdit* ordinalEdit(GradeLevelDialog* d) { return child<DbLineEdit>(d, "cxDBTextEdit1"); }
    static DbLineEdit* nameEdit(GradeLevelDialog* d) { return child<DbLineEdit>(d, "cxDBTextEdit2"); }
    static DbLineEdit* ageEdit(GradeLevelDialog* d) { return child<DbLineEdit>(d, "cxDBTextEdit3"); }
    // Adds a grade level through the bar and the dialog: types the three values, then leaves by accept
    // (true) or "&Quay ra" (false).
    void add(GradeLevelCatalogue& w, const QString& stt, const QString& khoi, const QString& tuoi,
             bool accept) {
        onDialog<GradeLevelDialog>([=](GradeLevelDialog* d) {
            EXPECT_EQ(d->windowTitle(), QString("Thêm Khối lớp"));
            typeText(ordinalEdit(d), stt);
            typeText(nameEdit(d), khoi);
            typeText(ageEdit(d), tuoi);
            click(accept ? d->acceptButton() : d->cancelButton());
        });
        press(w.navigator(), NavigatorButton::Insert);
    }
    // One "STT:KHOI" string per record in the DataSet's current order, e.g. "1:Nhà trẻ".
    QStringList list(GradeLevelCatalogue& w) {
        QStringList out;
        DataSet* q = gradeLevels(w);
        for (int i = 0; i < q->recordCount(); ++i)
            out << q->valueAt(i, q->fieldIndex("STT")).toString() + ":" +
                       q->valueAt(i, q->fieldIndex("KHOI")).toString();
        return out;
    }
};
} // namespace

TEST_F(GradeLevels, ListsByOrdinalNumberInAReadOnlyGrid) {
    grade(3, "Lá");
    grade(1, "Nhà trẻ");
    grade(2, "Mầm");
    GradeLevelCatalogue w(app->context());
    EXPECT_EQ(w.windowTitle(), QString("Khai báo khối lớp"));
    // Rows inserted as 3, 1, 2 come back ordered by STT.
    EXPECT_EQ(list(w), QStringList({"1:Nhà trẻ", "2:Mầm", "3:Lá"}));
    // The grid is not in editing mode, so the list cannot be edited in place.
    EXPECT_FALSE(w.grid()->editing());
    // Only the captions of columns 1 and 2 are checked; column 0's is not.
    ASSERT_EQ(w.grid()->columnCount(), 3);
    EXPECT_EQ(w.grid()->column(1).caption, QString("Tên khối lớp"));
    EXPECT_EQ(w.grid()->column(2).caption, QString("Độ tuổi"));
}

TEST_F(GradeLevels, AddingKeepsCompleteRowsWhicheverWayTheDialogIsLeft) {
    GradeLevelCatalogue w(app->context());
    showActive(&w);
    struct Case {
        const char *stt, *khoi, *tuoi;
        bool accept;
    } cases[] = {
        {"2", "Mầm", "3-4", true},   // accepted
        {"1", "Nhà trẻ", "", false}, // "&Quay ra" saves as well
        {"5", "", "6", true},        // no name: removed by the clean-up
        {"", "Không số", "", true},  // no ordinal number: removed
        {"", "", "", false},         // untouched new row: nothing left
    };
    for (const Case& c : cases)
        add(w, QString::fromUtf8(c.stt), QString::fromUtf8(c.khoi), QString::fromUtf8(c.tuoi), c.accept);
    // Two of the five attempts survive, in STT order. The table and the DataSet agree.
    EXPECT_EQ(column(*app, "select STT || ':' || KHOI from KHOI_LOP order by STT"),
              QStringList({"1:Nhà trẻ", "2:Mầm"}));
    EXPECT_EQ(list(w), QStringList({"1:Nhà trẻ", "2:Mầm"}));
    // The age typed with the accepted row is stored as typed.
    EXPECT_EQ(app->scalar("select TUOI from KHOI_LOP where STT = 2").toString(), QString("3-4"));
    // Identifiers come from the sequence, one per added row.
    EXPECT_EQ(app->count("KHOI_LOP", "ID >= 1"), 2);
    // Two distinct positive IDs for the two surviving rows show that each saved row got its own
    // identifier.
    EXPECT_EQ(app->scalar("select count(distinct ID) from KHOI_LOP").toInt(), 2);
    EXPECT_FALSE(gradeLevels(w)->isEditing());
    EXPECT_EQ(boxes.count(), 0) << boxes.last().toStdString();
}

TEST_F(GradeLevels, TextIsStoredAsTypedWhateverItLooksLike) {
    GradeLevelCatalogue w(app->context());
    showActive(&w);
    // "Mầm non" typed with a combining accent is stored in the composed form, like the same name typed
    // composed, so that both read and sort alike.
    const QString nfd = QString::fromUtf8("Mâ\xcc\x80m non");
    // The quote and the statement inside this name must be stored verbatim. The count of 2 below
    // shows that no row was deleted through it.
    const QString sql = QString::fromUtf8("Lá'); delete from KHOI_LOP; --");
    add(w, "1", nfd, "\"3\"", true);
    add(w, "2", sql, "", true);
    EXPECT_EQ(app->scalar("select KHOI from KHOI_LOP where STT = 1").toString(),
              QString::fromUtf8("Mầm non"));
    // Double quotes in the age are kept unchanged.
    EXPECT_EQ(app->scalar("select TUOI from KHOI_LOP where STT = 1").toString(), QString("\"3\""));
    EXPECT_EQ(app->scalar("select KHOI from KHOI_LOP where STT = 2").toString(), sql);
    EXPECT_EQ(app->count("KHOI_LOP"), 2);
}

TEST_F(GradeLevels, LettersInTheOrdinalNumberAreRefusedAndNothingIsLost) {
    grade(1, "Nhà trẻ");
    GradeLevelCatalogue w(app->context());
    showActive(&w);
    // Leaving by accept and by "&Quay ra": both refuse, show why, and keep the dialog with what was typed.
    for (QPushButton* (BaseDialog::*button)() const :
         {&BaseDialog::acceptButton, &BaseDialog::cancelButton}) {
        onDialog<GradeLevelDialog>([&](GradeLevelDialog* d) {
            ordinalEdit(d)->setFocus();
            typeText(ordinalEdit(d), "hai");
            typeText(nameEdit(d), "Mầm");
            boxes.clear();
            click((d->*button)());
            // At least one message must appear, and every message shown must be an Error that
            // quotes the refused text "hai".
            ASSERT_GE(boxes.count(), 1);
            for (const MessageRequest& r : Messages::shown()) {
                EXPECT_EQ(r.kind, MessageRequest::Error);
                EXPECT_TRUE(r.text.contains("hai")) << r.text.toStdString();
            }
            EXPECT_TRUE(d->isVisible());
            EXPECT_EQ(nameEdit(d)->text(), QString("Mầm"));
            // Nothing was written while the ordinal number was refused.
            EXPECT_EQ(app->count("KHOI_LOP"), 1);
            retype(ordinalEdit(d), "2");
            click(d->acceptButton());
        });
        press(w.navigator(), NavigatorButton::Insert);
        EXPECT_EQ(column(*app, "select STT || ':' || KHOI from KHOI_LOP order by STT"),
                  QStringList({"1:Nhà trẻ", "2:Mầm"}));
        // Removes this pass's row directly, so the next pass's check against the two rows holds
        // again. Post is pressed before that pass starts.
        app->exec("delete from KHOI_LOP where STT = 2");
        press(w.navigator(), NavigatorButton::Post);
    }
}

TEST_F(GradeLevels, ChangingEditsTheCurrentRowOnly) {
    grade(1, "Nhà trẻ");
    const qint64 mam = grade(2, "Mầm");
    GradeLevelCatalogue w(app->context());
    showActive(&w);
    gradeLevels(w)->last();
    onDialog<GradeLevelDialog>([&](GradeLevelDialog* d) {
        EXPECT_EQ(nameEdit(d)->text(), QString("Mầm"));
        EXPECT_FALSE(gradeLevels(w)->isEditing()); // edit mode starts with typing
        // retype replaces the name rather than appending to it.
        retype(nameEdit(d), "Chồi");
        click(d->acceptButton());
    });
    press(w.navigator(), NavigatorButton::Edit);
    EXPECT_EQ(column(*app, "select KHOI from KHOI_LOP order by STT"), QStringList({"Nhà trẻ", "Chồi"}));
    // The edit went to the last row only; the first row is unchanged and the current record is
    // still the row with ID mam.
    EXPECT_EQ(gradeLevels(w)->value("ID").toLongLong(), mam);
}

TEST_F(GradeLevels, EscapeInTheDialogLeavesTheRowPendingForTheSavePrompt) {
    GradeLevelCatalogue w(app->context());
    showActive(&w);
    onDialog<GradeLevelDialog>([&](GradeLevelDialog* d) {
        typeText(ordinalEdit(d), "1");
        typeText(nameEdit(d), "Lá");
        QTest::keyClick(nameEdit(d), Qt::Key_Escape);
    });
    press(w.navigator(), NavigatorButton::Insert);
    EXPECT_EQ(app->count("KHOI_LOP"), 0);
    // Escape saved nothing: the DataSet stays in Insert state with the typed values pending.
    EXPECT_EQ(gradeLevels(w)->state(), DataSet::State::Insert);
    // "Thoát" asks "Có ghi lại không"; "Có" saves through the window's own save.
    boxes.push(mrYes);
    // The mrYes queued just before answers the save question this Close press raises.
    press(w.navigator(), NavigatorButton::Close);
    EXPECT_EQ(boxes.last(), QString("Có ghi lại không"));
    EXPECT_EQ(column(*app, "select KHOI from KHOI_LOP"), QStringList({"Lá"}));
}

TEST_F(GradeLevels, SaveButtonRunsTheCleanUpAndShowsTheListFromItsFirstRow) {
    const qint64 nhaTre = grade(1, "Nhà trẻ");
    const qint64 mam = grade(2, "Mầm");
    GradeLevelCatalogue w(app->context());
    showActive(&w);
    // Incomplete rows written behind the window's back.
    grade(QVariant(), "Không số");
    grade(4, "");
    gradeLevels(w)->last();
    // F2 on the grid triggers the save. Its clean-up deletes both incomplete rows written behind
    // the window's back and keeps the two complete ones.
    QTest::keyClick(w.grid(), Qt::Key_F2);
    EXPECT_EQ(column(*app, "select ID from KHOI_LOP order by ID"),
              QStringList({QString::number(nhaTre), QString::number(mam)}));
    // After the save the DataSet is on its first record, although last() was called before.
    EXPECT_EQ(gradeLevels(w)->recNo(), 0);
    EXPECT_EQ(gradeLevels(w)->recordCount(), 2);
}

TEST_F(GradeLevels, AGradeLevelWithClassesIsKeptAnEmptyOneIsDeletedAfterTheQuestion) {
    TestData data(app->con());
    const qint64 nhaTre = data.add(TestData::GradeLevel{.stt = 1, .khoi = "Nhà trẻ"});
    const qint64 mam = data.add(TestData::GradeLevel{.stt = 2, .khoi = "Mầm"});
    const qint64 la = data.add(TestData::GradeLevel{.stt = 3, .khoi = "Lá"});
    // Classes of any school year count.
    data.add(TestData::SchoolClass{.grade = nhaTre, .nam = 2016, .lop = "Lớp A"});
    data.add(TestData::SchoolClass{.grade = nhaTre, .nam = 2017, .lop = "Lớp B"});
    data.add(TestData::SchoolClass{.grade = la, .lop = "Lớp C"});
    GradeLevelCatalogue w(app->context());
    showActive(&w);
    const struct {
        qint64 id;
        const char* message;
    } used[] = {
        {nhaTre, "Khối lớp này có 2 lớp học, không xóa được!"},
        {la, "Khối lớp này có 1 lớp học, không xóa được!"},
    };
    // A grade level with classes gets only a count message: 2 for Nhà trẻ, from two school years,
    // and 1 for Lá.
    for (const auto& u : used) {
        boxes.clear();
        ASSERT_TRUE(gradeLevels(w)->locate("ID", u.id));
        press(w.navigator(), NavigatorButton::Delete);
        EXPECT_EQ(boxes.texts(), QStringList{QString::fromUtf8(u.message)}); // no question first
    }
    EXPECT_EQ(app->count("KHOI_LOP"), 3);

    ASSERT_TRUE(gradeLevels(w)->locate("ID", mam));
    boxes.clear();
    // mrCancel answers the first question, so Mầm survives. The second Delete's question goes
    // through and removes it.
    boxes.push(mrCancel);
    press(w.navigator(), NavigatorButton::Delete);
    EXPECT_EQ(app->count("KHOI_LOP"), 3);
    press(w.navigator(), NavigatorButton::Delete); // confirmed
    EXPECT_EQ(boxes.texts(), QStringList({"Bạn có chắc chắn xóa không?", "Bạn có chắc chắn xóa không?"}));
    EXPECT_EQ(column(*app, "select ID from KHOI_LOP order by STT"),
              QStringList({QString::number(nhaTre), QString::number(la)}));
    // The class rows are untouched; all three belong to grade levels that were kept.
    EXPECT_EQ(app->count("LOP_HOC"), 3);
}
