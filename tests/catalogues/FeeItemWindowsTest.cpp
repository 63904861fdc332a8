#include "CatalogueTestSupport.h"
#include "ui/catalogues/FeeItemCatalogue.h"
#include "ui/catalogues/FeeItemDialog.h"
#include "ui/framework/DbGrid.h"
#include "ui/framework/DbWidgets.h"

#include <QRadioButton>

namespace {
class FeeItems : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        app->context().setSchoolYear(2017);
    }
    void item(qint64 id, int nam, const QString& ma, const QVariant& soBuoi, const QVariant& mienGiam) {
        Params p;
        p.set("ID", id);
        p.set("NAM", nam);
        p.set("MA", ma);
        p.set("SB", soBuoi);
        p.set("MG", mienGiam);
        app->exec(
            "insert into DMKT (ID, NAM, MA_KT, TEN_KT, SO_BUOI, MIEN_GIAM) values (:ID, :NAM, :MA, 'Tên "
            "' || :MA, :SB, :MG)",
            p);
    }
    // "code:SO_BUOI:MIEN_GIAM" of the year's items in code order; "-" for an empty flag.
    QStringList flags(int nam) {
        return column(*app,
                      QString("select MA_KT || ':' || coalesce(SO_BUOI, '-') || ':' || coalesce(MIEN_GIAM, "
                              "'-') from DMKT where NAM = %1 order by MA_KT")
                          .arg(nam));
    }
    static QStringList codes(DataSet* q) {
        QStringList out;
        for (int i = 0; i < q->recordCount(); ++i)
            out << q->valueAt(i, q->fieldIndex("MA_KT")).toString();
        return out;
    }
};

enum class Way { Accept, GoBack, Escape, TitleClose };
} // namespace

TEST_F(FeeItems, AcceptedFlagsComeFromTheRadioGroupsAndTheListIsInCodeOrder) {
    item(11, 2017, "B", "K", "K");
    FeeItemCatalogue w(app->context());
    showActive(&w);
    EXPECT_EQ(w.windowTitle(), QString("Danh mục các khoản thu"));
    onDialog<FeeItemDialog>([&](FeeItemDialog* d) {
        EXPECT_EQ(d->opTinh_SB->itemIndex(), 1);
        EXPECT_EQ(d->opMien_Giam->itemIndex(), 1);
        EXPECT_TRUE(d->edt1->hasFocus());
        typeText(d->edt1, "A");
        typeText(d->edt2, "Tiền ăn");
        typeText(d->edt3, "Ăn");
        click(d->opTinh_SB->button(0));
        click(d->acceptButton());
    });
    press(w.navigator(), NavigatorButton::Insert);
    EXPECT_EQ(flags(2017), QStringList({"A:C:K", "B:K:K"}));
    EXPECT_EQ(app->scalar("select VIET_TAT from DMKT where MA_KT = 'A'").toString(), QString("Ăn"));
    EXPECT_EQ(codes(w.q1), QStringList({"A", "B"}));
    EXPECT_EQ(boxes.count(), 0) << boxes.last().toStdString();
}

TEST_F(FeeItems, EveryWayOutSavesTheTextsButOnlyAcceptWritesTheFlags) {
    FeeItemCatalogue w(app->context());
    showActive(&w);
    const struct {
        Way way;
        const char* expected;
    } cases[] = {{Way::Accept, "K:K"}, {Way::GoBack, "-:-"}, {Way::Escape, "-:-"}, {Way::TitleClose, "-:-"}};
    int n = 0;
    for (const auto& c : cases) {
        const QString code = QString("M%1").arg(++n);
        onDialog<FeeItemDialog>([&](FeeItemDialog* d) {
            typeText(d->edt1, code);
            typeText(d->edt2, "Học phí");
            switch (c.way) {
            case Way::Accept:
                click(d->acceptButton());
                break;
            case Way::GoBack:
                click(d->cancelButton());
                break;
            case Way::Escape:
                QTest::keyClick(d->edt2, Qt::Key_Escape);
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
        EXPECT_FALSE(w.q1->isEditing()) << code.toStdString();
    }
    EXPECT_EQ(app->count("DMKT", "NAM = 2017 and TEN_KT = 'Học phí'"), 4);

    // An item saved without flags opens with "Không" twice; accepting then stores what is chosen.
    ASSERT_TRUE(w.q1->locate("MA_KT", "M3"));
    onDialog<FeeItemDialog>([&](FeeItemDialog* d) {
        EXPECT_EQ(d->opTinh_SB->itemIndex(), 1);
        EXPECT_EQ(d->opMien_Giam->itemIndex(), 1);
        click(d->opMien_Giam->button(0));
        click(d->acceptButton());
    });
    press(w.navigator(), NavigatorButton::Edit);
    EXPECT_EQ(flags(2017).value(2), QString("M3:K:C"));
}

TEST_F(FeeItems, ChangingShowsTheStoredFlags) {
    item(11, 2017, "A", "C", "C");
    FeeItemCatalogue w(app->context());
    showActive(&w);
    onDialog<FeeItemDialog>([&](FeeItemDialog* d) {
        EXPECT_EQ(d->opTinh_SB->itemIndex(), 0);
        EXPECT_EQ(d->opMien_Giam->itemIndex(), 0);
        EXPECT_EQ(d->edt1->text(), QString("A"));
        click(d->opTinh_SB->button(1));
        QTest::keyClick(d->edt1, Qt::Key_Escape); // leaving without accept keeps the old flags
    });
    press(w.navigator(), NavigatorButton::Edit);
    EXPECT_EQ(flags(2017), QStringList({"A:C:C"}));
}

TEST_F(FeeItems, AnItemWithoutCodeIsWrittenAndDeletedAgain) {
    item(11, 2017, "A", "K", "K");
    FeeItemCatalogue w(app->context());
    showActive(&w);
    onDialog<FeeItemDialog>([&](FeeItemDialog* d) {
        typeText(d->edt2, "Không mã");
        click(d->acceptButton());
    });
    press(w.navigator(), NavigatorButton::Insert);
    EXPECT_EQ(app->count("DMKT"), 1);
    EXPECT_EQ(codes(w.q1), QStringList({"A"}));
}

TEST_F(FeeItems, ASaveNormalisesPerSessionFlagsOfEveryYear) {
    item(11, 2016, "A", "X", "X");
    item(12, 2016, "B", QVariant(), QVariant());
    item(13, 2016, "C", "C", "K");
    item(14, 2016, "D", "c", "C");
    FeeItemCatalogue w(app->context());
    showActive(&w);
    EXPECT_TRUE(w.q1->isEmpty()); // another year's items are not listed
    onDialog<FeeItemDialog>([&](FeeItemDialog* d) {
        typeText(d->edt1, "E");
        click(d->acceptButton());
    });
    press(w.navigator(), NavigatorButton::Insert);
    EXPECT_EQ(flags(2016), QStringList({"A:K:X", "B:-:-", "C:C:K", "D:K:C"}));
    EXPECT_EQ(flags(2017), QStringList({"E:K:K"}));
}

TEST_F(FeeItems, TheCatalogueIsThatOfTheYearCurrentWhenItOpens) {
    item(11, 2016, "A16", "K", "K");
    item(12, 2017, "A17", "K", "K");
    app->context().setSchoolYear(2016);
    FeeItemCatalogue w(app->context());
    showActive(&w);
    EXPECT_EQ(codes(w.q1), QStringList({"A16"}));
    onDialog<FeeItemDialog>([&](FeeItemDialog* d) {
        typeText(d->edt1, "B16");
        click(d->acceptButton());
    });
    press(w.navigator(), NavigatorButton::Insert);
    EXPECT_EQ(app->scalar("select NAM from DMKT where MA_KT = 'B16'").toInt(), 2016);
    EXPECT_EQ(codes(w.q1), QStringList({"A16", "B16"}));
}

TEST_F(FeeItems, DeletingAnItemLeavesTheMonthsRows) {
    item(11, 2017, "A", "K", "K");
    app->exec("insert into DSKT (ID, ID_DMKT, NAM, THANG, DANH_DAU) values (21, 11, 2017, '09/2017', 'C')");
    FeeItemCatalogue w(app->context());
    showActive(&w);
    press(w.navigator(), NavigatorButton::Delete);
    EXPECT_EQ(app->count("DMKT"), 0);
    EXPECT_EQ(app->count("DSKT"), 1);
}

TEST_F(FeeItems, ARowTheDatabaseRefusesKeepsTheDialogOpenWithTheErrorShown) {
    app->exec("alter table DMKT add constraint CK_TEST_MA check (MA_KT <> 'SAI')");
    FeeItemCatalogue w(app->context());
    showActive(&w);
    onDialog<FeeItemDialog>([&](FeeItemDialog* d) {
        typeText(d->edt1, "SAI");
        typeText(d->edt2, "Tiền sách");
        QTest::keyClick(d->edt1, Qt::Key_Escape);
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(Messages::shown().first().kind, MessageRequest::Error);
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(d->edt2->text(), QString("Tiền sách"));
        retype(d->edt1, "S");
        click(d->acceptButton());
    });
    press(w.navigator(), NavigatorButton::Insert);
    EXPECT_EQ(flags(2017), QStringList({"S:K:K"}));
    EXPECT_EQ(app->scalar("select TEN_KT from DMKT").toString(), QString("Tiền sách"));
}
