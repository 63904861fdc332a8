/*
 * Drives the fee-item catalogue window and its edit dialog with simulated clicks, keystrokes and
 * navigator presses, then checks the DMKT rows and the catalogue's DataSet. Each test seeds rows
 * through TestData and opens FeeItemCatalogue for the school year the context holds, 2017 from
 * SetUp unless a test changes it. It then queues an onDialog callback before the navigator press
 * (Insert or Edit) that brings up FeeItemDialog, and that callback types the texts, picks radio
 * buttons and leaves the dialog. In the two radio groups, button 0 is stored as "C" and index 1 as
 * "K", as the assertions show. flags() reads back what was stored and codes() reads what the list
 * shows.
 */
#include "CatalogueTestSupport.h"
#include "ui/catalogues/FeeItemCatalogue.h"
#include "ui/catalogues/FeeItemDialog.h"
#include "ui/framework/DbGrid.h"
#include "ui/framework/DbWidgets.h"

#include <QRadioButton>

namespace {
class FeeItems : public AppTest {
protected:
    // Fixes the context's year to 2017 before any window exists. The catalogue takes the year
    // current when it opens, so a test wanting another year must set it before constructing the
    // window.
    void SetUp() override {
        AppTest::SetUp();
        app->context().setSchoolYear(2017);
    }
    // Inserts one DMKT row for year nam and returns its ID. A null QVariant leaves the flag column
    // null, which flags() shows as "-".
    qint64 item(int nam, const QString& ma, const QVariant& soBuoi, const QVariant& mienGiam) {
        return TestData(app->con(), nam)
            .add(TestData::FeeItem{.maKt = ma, .soBuoi = soBuoi, .mienGiam = mienGiam});
    }
    // Every lookup goes by object name, so these helpers depend on the names the catalogue and
    // dialog give their widgets.
    static DataSet* feeItems(FeeItemCatalogue& w) { return child<DataSet>(&w, "q1"); }
    static DbLineEdit* codeEdit(FeeItemDialog* d) { return child<DbLineEdit>(d, "edt1"); }
    static DbLineEdit* nameEdit(FeeItemDialog* d) { return child<DbLineEdit>(d, "edt2"); }
    static DbLineEdit* shortNameEdit(FeeItemDialog* d) { return child<DbLineEdit>(d, "edt3"); }
    static DbRadioGroup* perSession(FeeItemDialog* d) { return child<DbRadioGroup>(d, "opTinh_SB"); }
    static DbRadioGroup* reduction(FeeItemDialog* d) { return child<DbRadioGroup>(d, "opMien_Giam"); }
    // "code:SO_BUOI:MIEN_GIAM" of the year's items in code order; "-" for an empty flag.
    QStringList flags(int nam) {
        // The strings are built in SQL. For example, code A with SO_BUOI 'C' and a null MIEN_GIAM
        // gives "A:C:-". Ordering by MA_KT keeps the list comparable whatever order the rows were
        // inserted in.
        return column(*app,
                      QString("select MA_KT || ':' || coalesce(SO_BUOI, '-') || ':' || coalesce(MIEN_GIAM, "
                              "'-') from DMKT where NAM = %1 order by MA_KT")
                          .arg(nam));
    }
    // Reads MA_KT from each record in the DataSet's own order, which is the order the list shows.
    // An empty DataSet gives an empty list.
    static QStringList codes(DataSet* q) {
        QStringList out;
        for (int i = 0; i < q->recordCount(); ++i)
            out << q->valueAt(i, q->fieldIndex("MA_KT")).toString();
        return out;
    }
};

// The four ways a test leaves the dialog: the accept button, the cancel button, the Escape key, or
// close() standing in for the title-bar close.
enum class Way { Accept, GoBack, Escape, TitleClose };
} // namespace

TEST_F(FeeItems, AcceptedFlagsComeFromTheRadioGroupsAndTheListIsInCodeOrder) {
    item(2017, "B", "K", "K");
    FeeItemCatalogue w(app->context());
    showActive(&w);
    EXPECT_EQ(w.windowTitle(), QString("Danh mục các khoản thu"));
    onDialog<FeeItemDialog>([&](FeeItemDialog* d) {
        // A new item opens with both groups on index 1, which is stored as "K".
        EXPECT_EQ(perSession(d)->itemIndex(), 1);
        EXPECT_EQ(reduction(d)->itemIndex(), 1);
        // The dialog becomes active a moment after it shows; the focus then goes to the code.
        EXPECT_TRUE(QTest::qWaitFor([&] { return codeEdit(d)->hasFocus(); }));
        typeText(codeEdit(d), "A");
        typeText(nameEdit(d), "Tiền ăn");
        typeText(shortNameEdit(d), "Ăn");
        click(perSession(d)->button(0));
        click(d->acceptButton());
    });
    press(w.navigator(), NavigatorButton::Insert);
    // Only A's per-session group was switched to button 0, so A stores "C:K" while the seeded B
    // keeps "K:K". A is listed before B although B was inserted first.
    EXPECT_EQ(flags(2017), QStringList({"A:C:K", "B:K:K"}));
    EXPECT_EQ(app->scalar("select VIET_TAT from DMKT where MA_KT = 'A'").toString(), QString("Ăn"));
    EXPECT_EQ(codes(feeItems(w)), QStringList({"A", "B"}));
    // The boxes recorder must hold no message. boxes.last() is streamed only to show an unexpected
    // text when the check fails.
    EXPECT_EQ(boxes.count(), 0) << boxes.last().toStdString();
}

TEST_F(FeeItems, EveryWayOutOfANewItemSavesTheTextsAndTheChosenFlags) {
    FeeItemCatalogue w(app->context());
    showActive(&w);
    // Each case leaves a new item a different way and gives the "SO_BUOI:MIEN_GIAM" that must be
    // stored. Cancel, Escape and close all save the chosen flags just as accept does.
    const struct {
        Way way;
        bool perSession, reduction; // chosen "Có"
        const char* expected;
    } cases[] = {
        {Way::Accept, false, false, "K:K"},   {Way::Accept, true, false, "C:K"},
        {Way::GoBack, false, false, "K:K"},   {Way::GoBack, true, true, "C:C"},
        {Way::Escape, false, false, "K:K"},   {Way::Escape, true, false, "C:K"},
        {Way::Escape, false, true, "K:C"},    {Way::TitleClose, false, false, "K:K"},
        {Way::TitleClose, true, true, "C:C"},
    };
    int n = 0;
    for (const auto& c : cases) {
        // The codes M1, M2, … M9 keep each case's row apart, so the query below finds only the row
        // this pass wrote.
        const QString code = QString("M%1").arg(++n);
        onDialog<FeeItemDialog>([&](FeeItemDialog* d) {
            typeText(codeEdit(d), code);
            typeText(nameEdit(d), "Học phí");
            if (c.perSession)
                click(perSession(d)->button(0));
            if (c.reduction)
                click(reduction(d)->button(0));
            switch (c.way) {
            case Way::Accept:
                click(d->acceptButton());
                break;
            case Way::GoBack:
                click(d->cancelButton());
                break;
            case Way::Escape:
                QTest::keyClick(nameEdit(d), Qt::Key_Escape);
                break;
            case Way::TitleClose:
                d->close();
                break;
            }
        });
        press(w.navigator(), NavigatorButton::Insert);
        EXPECT_EQ(
            column(*app, "select coalesce(SO_BUOI, '-') || ':' || coalesce(MIEN_GIAM, '-') from DMKT where "
                         "MA_KT = '" +
                             code + "'"),
            QStringList({QString::fromLatin1(c.expected)}))
            << code.toStdString();
        // After every way out, the DataSet is back out of edit mode, so the next Insert starts a
        // fresh record.
        EXPECT_FALSE(feeItems(w)->isEditing()) << code.toStdString();
    }
    // There are nine cases and there must be nine named rows: no way out drops the new item or
    // writes it twice.
    EXPECT_EQ(app->count("DMKT", "NAM = 2017 and TEN_KT = 'Học phí'"), int(std::size(cases)));
    EXPECT_EQ(boxes.count(), 0) << boxes.last().toStdString();

    // An older item stored without flags opens with "Không" twice; leaving it by Escape stores them, and
    // accepting later stores what is chosen.
    const qint64 old = item(2017, "Z", QVariant(), QVariant());
    // Z was written straight to the database, so the DataSet must be refreshed before locate() can
    // find its ID.
    feeItems(w)->refresh();
    ASSERT_TRUE(feeItems(w)->locate("ID", old));
    onDialog<FeeItemDialog>([&](FeeItemDialog* d) {
        EXPECT_EQ(perSession(d)->itemIndex(), 1);
        EXPECT_EQ(reduction(d)->itemIndex(), 1);
        QTest::keyClick(codeEdit(d), Qt::Key_Escape);
    });
    press(w.navigator(), NavigatorButton::Edit);
    // Z sorts after M1–M9, so last() is the old item. Its nulls were replaced by the "K" defaults
    // the dialog showed, giving "Z:K:K" instead of "Z:-:-".
    EXPECT_EQ(flags(2017).last(), QString("Z:K:K"));
    onDialog<FeeItemDialog>([&](FeeItemDialog* d) {
        click(reduction(d)->button(0));
        click(d->acceptButton());
    });
    press(w.navigator(), NavigatorButton::Edit);
    // Accepting stores only what was changed, here MIEN_GIAM switched to "C".
    EXPECT_EQ(flags(2017).last(), QString("Z:K:C"));
}

TEST_F(FeeItems, ChangingShowsTheStoredFlags) {
    item(2017, "A", "C", "C");
    FeeItemCatalogue w(app->context());
    showActive(&w);
    onDialog<FeeItemDialog>([&](FeeItemDialog* d) {
        // Stored "C" flags open the dialog with index 0 selected in both groups.
        EXPECT_EQ(perSession(d)->itemIndex(), 0);
        EXPECT_EQ(reduction(d)->itemIndex(), 0);
        EXPECT_EQ(codeEdit(d)->text(), QString("A"));
        click(perSession(d)->button(1));
        QTest::keyClick(codeEdit(d), Qt::Key_Escape); // leaving without accept keeps the old flags
    });
    press(w.navigator(), NavigatorButton::Edit);
    // Button 1 was clicked but not accepted, so both stored flags stay "C".
    EXPECT_EQ(flags(2017), QStringList({"A:C:C"}));
}

TEST_F(FeeItems, AnItemWithoutCodeIsWrittenAndDeletedAgain) {
    item(2017, "A", "K", "K");
    FeeItemCatalogue w(app->context());
    showActive(&w);
    onDialog<FeeItemDialog>([&](FeeItemDialog* d) {
        typeText(nameEdit(d), "Không mã");
        click(d->acceptButton());
    });
    press(w.navigator(), NavigatorButton::Insert);
    // The row typed with a name but no code is gone after the save, and only the seeded A is left
    // in both the table and the list.
    EXPECT_EQ(app->count("DMKT"), 1);
    EXPECT_EQ(codes(feeItems(w)), QStringList({"A"}));
}

TEST_F(FeeItems, ASaveNormalisesPerSessionFlagsOfEveryYear) {
    item(2016, "A", "X", "X");
    item(2016, "B", QVariant(), QVariant());
    item(2016, "C", "C", "K");
    item(2016, "D", "c", "C");
    FeeItemCatalogue w(app->context());
    showActive(&w);
    EXPECT_TRUE(feeItems(w)->isEmpty()); // another year's items are not listed
    onDialog<FeeItemDialog>([&](FeeItemDialog* d) {
        typeText(codeEdit(d), "E");
        click(d->acceptButton());
    });
    press(w.navigator(), NavigatorButton::Insert);
    // Saving one 2017 item also rewrites SO_BUOI of the 2016 rows. "X" and lowercase "c" both
    // become "K", "C" stays, and null stays null. MIEN_GIAM is left as it was, "X" included.
    EXPECT_EQ(flags(2016), QStringList({"A:K:X", "B:-:-", "C:C:K", "D:K:C"}));
    EXPECT_EQ(flags(2017), QStringList({"E:K:K"}));
}

TEST_F(FeeItems, TheCatalogueIsThatOfTheYearCurrentWhenItOpens) {
    item(2016, "A16", "K", "K");
    item(2017, "A17", "K", "K");
    app->context().setSchoolYear(2016);
    FeeItemCatalogue w(app->context());
    showActive(&w);
    EXPECT_EQ(codes(feeItems(w)), QStringList({"A16"}));
    onDialog<FeeItemDialog>([&](FeeItemDialog* d) {
        typeText(codeEdit(d), "B16");
        click(d->acceptButton());
    });
    press(w.navigator(), NavigatorButton::Insert);
    // The new row takes 2016, the year the window opened with, not the 2017 set in SetUp.
    EXPECT_EQ(app->scalar("select NAM from DMKT where MA_KT = 'B16'").toInt(), 2016);
    EXPECT_EQ(codes(feeItems(w)), QStringList({"A16", "B16"}));
}

TEST_F(FeeItems, AnItemTheMonthsBillIsKeptAndSaysWhereAnUnusedOneIsDeletedAfterTheQuestion) {
    const qint64 a = item(2017, "A", "K", "K");
    const qint64 b = item(2017, "B", "K", "K");
    const qint64 c = item(2017, "C", "K", "K");
    // Written out of calendar order: the message lists them in order.
    for (const char* thang : {"11/2017", "09/2017", "10/2017"})
        TestData(app->con()).add(TestData::MonthFeeItem{.feeItem = a, .thang = QString::fromLatin1(thang)});
    // B's seven months run consecutively and the message gives them as a first–last range. A's
    // three months are listed one by one.
    for (const char* thang : {"09/2017", "10/2017", "11/2017", "12/2017", "01/2018", "02/2018", "03/2018"})
        TestData(app->con()).add(TestData::MonthFeeItem{.feeItem = b, .thang = QString::fromLatin1(thang)});
    FeeItemCatalogue w(app->context());
    showActive(&w);
    const struct {
        qint64 id;
        const char* message;
    } used[] = {
        {a, "Khoản thu này đã có trong 3 tháng (09/2017, 10/2017, 11/2017), không xóa được!"},
        {b, "Khoản thu này đã có trong 7 tháng (09/2017 - 03/2018), không xóa được!"},
    };
    // For an item already in some month, Delete shows only one Information message, giving the
    // count and the months. Nothing is deleted.
    for (const auto& u : used) {
        boxes.clear();
        ASSERT_TRUE(feeItems(w)->locate("ID", u.id));
        press(w.navigator(), NavigatorButton::Delete);
        EXPECT_EQ(boxes.texts(), QStringList{QString::fromUtf8(u.message)}); // no question first
        EXPECT_EQ(Messages::shown().value(0).kind, MessageRequest::Information);
    }
    EXPECT_EQ(app->count("DMKT"), 3);
    // All three items and all 3 + 7 month rows remain.
    EXPECT_EQ(app->count("DSKT"), 10);

    ASSERT_TRUE(feeItems(w)->locate("ID", c));
    boxes.clear();
    // The queued mrCancel answers the first confirmation, so nothing is deleted. The second
    // press's confirmation goes through, and C is removed.
    boxes.push(mrCancel);
    press(w.navigator(), NavigatorButton::Delete);
    EXPECT_EQ(app->count("DMKT"), 3);
    press(w.navigator(), NavigatorButton::Delete); // confirmed
    EXPECT_EQ(boxes.texts(), QStringList({"Bạn có chắc chắn xóa không?", "Bạn có chắc chắn xóa không?"}));
    EXPECT_EQ(codes(feeItems(w)), QStringList({"A", "B"}));
    EXPECT_EQ(app->count("DMKT", QString("ID = %1").arg(c)), 0);
}

TEST_F(FeeItems, ARowTheDatabaseRefusesKeepsTheDialogOpenWithTheErrorShown) {
    // The check constraint makes the database refuse MA_KT 'SAI', so the save that Escape triggers
    // fails.
    app->exec("alter table DMKT add constraint CK_TEST_MA check (MA_KT <> 'SAI')");
    FeeItemCatalogue w(app->context());
    showActive(&w);
    onDialog<FeeItemDialog>([&](FeeItemDialog* d) {
        typeText(codeEdit(d), "SAI");
        typeText(nameEdit(d), "Tiền sách");
        QTest::keyClick(codeEdit(d), Qt::Key_Escape);
        // The refusal shows a single Error box and keeps the dialog open with the typed name, so
        // the code can be corrected and accepted in the same dialog.
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(Messages::shown().first().kind, MessageRequest::Error);
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(nameEdit(d)->text(), QString("Tiền sách"));
        retype(codeEdit(d), "S");
        click(d->acceptButton());
    });
    press(w.navigator(), NavigatorButton::Insert);
    // Only the corrected row is stored, with default "K" flags and the name typed before the
    // failure.
    EXPECT_EQ(flags(2017), QStringList({"S:K:K"}));
    EXPECT_EQ(app->scalar("select TEN_KT from DMKT").toString(), QString("Tiền sách"));
}
