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
        app->exec("alter sequence GEN_ID restart with 1000"); // new rows come after the ones written here
        grade(101, 1, "Nhà trẻ");
        grade(102, 2, "Mầm");
    }
    void grade(qint64 id, int stt, const QString& khoi) {
        Params p;
        p.set("ID", id);
        p.set("STT", stt);
        p.set("KHOI", khoi);
        app->exec("insert into KHOI_LOP (ID, STT, KHOI) values (:ID, :STT, :KHOI)", p);
    }
    void klass(qint64 id, int nam, qint64 khoi, const QVariant& lop, const QVariant& phong = QVariant()) {
        Params p;
        p.set("ID", id);
        p.set("NAM", nam);
        p.set("K", khoi);
        p.set("LOP", lop);
        p.set("P", phong);
        app->exec(
            "insert into LOP_HOC (ID, NAM, ID_KHOI_LOP, LOP, PHONG_HOC) values (:ID, :NAM, :K, :LOP, :P)", p);
    }
    void scratch(const QVariant& stt, const QString& phong, const QString& lop) {
        Params p;
        p.set("STT", stt);
        p.set("P", phong);
        p.set("L", lop);
        app->exec("insert into NHAP_NHIEU_LOP (STT, PHONG_HOC, LOP) values (:STT, :P, :L)", p);
    }
    static QStringList ids(DataSet* q) {
        QStringList out;
        for (int i = 0; i < q->recordCount(); ++i)
            out << q->valueAt(i, q->fieldIndex("ID")).toString();
        return out;
    }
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

TEST_F(Classes, OpensOnTheFirstGradeLevelWithOnlyItsClassesOfEveryYear) {
    klass(150, 2017, 0, "Không khối"); // stored first: the unfiltered list would start with it
    klass(205, 2017, 101, "A2");
    klass(201, 2017, 101, "A1");
    klass(202, 2016, 101, "A0"); // an earlier school year
    klass(203, 2017, 102, "B1");
    ClassCatalogue w(app->context());
    showActive(&w);
    EXPECT_EQ(w.windowTitle(), QString("Khai báo lớp học"));
    EXPECT_EQ(w.qKHOI_LOP->value("STT").toInt(), 1);
    EXPECT_EQ(ids(w.qLOP_HOC), QStringList({"201", "202", "205"}));
    EXPECT_FALSE(w.grid()->editing());
    EXPECT_FALSE(w.cxGrid1->editing());

    // Choosing the second grade level in the upper grid lists its classes.
    const QModelIndex second = w.grid()->model()->index(1, 1);
    QTest::mouseClick(w.grid()->viewport(), Qt::LeftButton, {}, w.grid()->visualRect(second).center());
    EXPECT_EQ(w.qKHOI_LOP->value("STT").toInt(), 2);
    EXPECT_EQ(ids(w.qLOP_HOC), QStringList({"203"}));
}

TEST_F(Classes, WithASingleGradeLevelTheListIsStillFiltered) {
    app->exec("delete from KHOI_LOP where ID = 102");
    klass(201, 2017, 101, "A1"); // the first class belongs to the only grade level
    klass(150, 2017, 0, "Không khối");
    klass(203, 2017, 102, "B1"); // its grade level was deleted
    ClassCatalogue w(app->context());
    EXPECT_EQ(ids(w.qLOP_HOC), QStringList({"201"}));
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
            EXPECT_EQ(d->cb->currentText(), QString("Nhà trẻ"));
            EXPECT_TRUE(d->cb->isEnabled());
            typeText(d->cxDBTextEdit1, QString::fromUtf8(c.phong));
            typeText(d->cxDBTextEdit2, QString::fromUtf8(c.lop));
            click(c.accept ? d->acceptButton() : d->cancelButton());
        });
        press(w.navigator(), NavigatorButton::Insert);
    }
    const QStringList rows =
        column(*app, "select NAM || ':' || ID_KHOI_LOP || ':' || coalesce(PHONG_HOC, '-') || "
                     "':' || coalesce(LOP, '-') from LOP_HOC order by ID");
    EXPECT_EQ(rows, QStringList({"2017:101:P.1:-", "2017:101:-:Lớp Lá 1"}));
    EXPECT_EQ(w.qLOP_HOC->recordCount(), 2);
    EXPECT_EQ(boxes.count(), 0) << boxes.last().toStdString();
}

TEST_F(Classes, ChangingAClassKeepsItsGradeLevel) {
    klass(201, 2017, 101, "A1", "P1");
    klass(202, 2017, 101, "A2", "P2");
    ClassCatalogue w(app->context());
    showActive(&w);
    w.qLOP_HOC->last();
    onDialog<ClassDialog>([&](ClassDialog* d) {
        EXPECT_FALSE(d->cb->isEnabled());
        EXPECT_FALSE(d->rbKhai_bao->isEnabled());
        EXPECT_EQ(d->cxDBTextEdit2->text(), QString("A2"));
        retype(d->cxDBTextEdit2, "Lớp Chồi 2");
        click(d->acceptButton());
    });
    press(w.navigator(), NavigatorButton::Edit);
    EXPECT_EQ(allClasses(), QStringList({"201:2017:101:P1:A1", "202:2017:101:P2:Lớp Chồi 2"}));
}

TEST_F(Classes, PickingAnotherGradeLevelWhileAddingMovesOnlyTheNewClass) {
    klass(201, 2017, 101, "A1", "P1");
    klass(203, 2017, 102, "B1", "P3");
    const QStringList before = allClasses();
    ClassCatalogue w(app->context());
    showActive(&w);
    qint64 newId = 0;
    onDialog<ClassDialog>([&](ClassDialog* d) {
        newId = w.qLOP_HOC->value("ID").toLongLong();
        typeText(d->cxDBTextEdit1, "P.9");
        d->cb->setFocus();
        QTest::keyClick(d->cb, Qt::Key_End); // the last grade level: "Mầm"
        EXPECT_EQ(d->cb->currentText(), QString("Mầm"));
        EXPECT_EQ(d->cxDBTextEdit1->text(), QString("P.9"));
        typeText(d->cxDBTextEdit2, "Lớp mới");
        click(d->acceptButton());
    });
    press(w.navigator(), NavigatorButton::Insert);
    ASSERT_NE(newId, 0);
    QStringList expected = before;
    expected << QString("%1:2017:102:P.9:Lớp mới").arg(newId);
    EXPECT_EQ(allClasses(), expected);
    // The window follows the class to its grade level.
    EXPECT_EQ(w.qKHOI_LOP->value("ID").toLongLong(), 102);
    EXPECT_EQ(ids(w.qLOP_HOC), QStringList({"203", QString::number(newId)}));
    EXPECT_EQ(w.qLOP_HOC->value("ID").toLongLong(), newId);
}

TEST_F(Classes, SeveralClassesFromThreePastedLines) {
    klass(201, 2016, 101, "Cũ", "P0");
    ClassCatalogue w(app->context());
    showActive(&w);
    onDialog<ClassDialog>([&](ClassDialog* d) {
        click(d->rbKhai_bao->button(1));
        EXPECT_FALSE(d->cb->isVisible());
        EXPECT_FALSE(d->cxDBTextEdit1->isVisible());
        EXPECT_FALSE(d->lbl2->isVisible());
        onDialog<ClassBatchDialog>([&](ClassBatchDialog* n) {
            EXPECT_EQ(n->windowTitle(), QString("Nhập nhiều lớp"));
            EXPECT_FALSE(n->cancelButton()->isVisible());
            paste(n->dbGrid1, "1\tP.101\tLớp Hoa Sen\r\n1\tP.102\tLớp Hoa Mai\r\n2\tP.201\tLớp Chồi\r\n");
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
              QStringList({"101:P.101:Lớp Hoa Sen", "101:P.102:Lớp Hoa Mai", "102:P.201:Lớp Chồi"}));
    EXPECT_EQ(app->count("LOP_HOC"), 4); // the empty row posted on the way is gone
    EXPECT_EQ(app->count("NHAP_NHIEU_LOP"), 0);
    EXPECT_EQ(w.qLOP_HOC->recordCount(), 3); // refreshed: the old class and the two new ones of grade 1
}

TEST_F(Classes, SaveButtonWithNothingPendingOnlyReloads) {
    klass(201, 2017, 101, "A1");
    ClassCatalogue w(app->context());
    showActive(&w);
    klass(202, 2017, 101, QVariant(), QVariant()); // incomplete, written behind the window's back
    QTest::keyClick(w.cxGrid1, Qt::Key_F2);
    EXPECT_EQ(ids(w.qLOP_HOC), QStringList({"201", "202"}));
    EXPECT_EQ(app->count("LOP_HOC"), 2);
}

TEST_F(Classes, DeletingAClassLeavesItsStudents) {
    klass(201, 2017, 101, "A1");
    app->exec(
        "insert into DSHS (ID, ID_LOP, THANG, HO_TEN, THOI_HOC) values (301, 201, '09/2017', 'An', 'K')");
    ClassCatalogue w(app->context());
    showActive(&w);
    press(w.navigator(), NavigatorButton::Delete);
    EXPECT_EQ(app->count("LOP_HOC"), 0);
    EXPECT_EQ(app->count("DSHS"), 1);
}

// --- the several-classes window on its own

namespace {
class SeveralClasses : public Classes {
protected:
    QStringList scratchRows() {
        return column(*app, "select coalesce(STT, -1) || ':' || coalesce(PHONG_HOC, '-') || ':' || "
                            "coalesce(LOP, '-') from NHAP_NHIEU_LOP");
    }
};
} // namespace

TEST_F(SeveralClasses, PastedRowsOutliveTheWindowButASingleLineStaysPending) {
    {
        ClassBatchDialog f(app->context());
        showActive(&f);
        paste(f.dbGrid1, "1\tP1\tA\n2\tP2\tB");
        QTest::keyClick(f.dbGrid1, Qt::Key_Escape);
        EXPECT_FALSE(f.isVisible());
    }
    EXPECT_EQ(scratchRows(), QStringList({"1:P1:A", "2:P2:B"}));
    {
        ClassBatchDialog f(app->context());
        showActive(&f);
        EXPECT_EQ(f.qNHAP_NHIEU_LOP->recordCount(), 3); // the two rows and the new one waiting for a paste
        paste(f.dbGrid1, "1\tP3\tC");
        EXPECT_EQ(f.qNHAP_NHIEU_LOP->state(), DataSet::State::Insert);
        QTest::keyClick(f.dbGrid1, Qt::Key_Escape);
    }
    EXPECT_EQ(scratchRows(), QStringList({"1:P1:A", "2:P2:B"})); // the pending line is lost
    {
        ClassBatchDialog f(app->context());
        showActive(&f);
        paste(f.dbGrid1, "1\tP3\tC");
        click(f.acceptButton()); // accepting saves the pending line first
        EXPECT_FALSE(f.isVisible());
    }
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
        paste(f.dbGrid1, QString::fromUtf8(c.text));
        ASSERT_EQ(boxes.count(), 1) << c.text;
        EXPECT_EQ(Messages::shown().first().kind, c.kind);
        EXPECT_TRUE(boxes.last().contains(QString::fromUtf8(c.mentions))) << boxes.last().toStdString();
        EXPECT_EQ(scratchRows(), QStringList({"2:P0:Đã dán"}));
        EXPECT_FALSE(f.qNHAP_NHIEU_LOP->isModified());
    }
}

TEST_F(SeveralClasses, LinesWithoutGradeNumberAndEmptyLinesMakeNoRow) {
    ClassBatchDialog f(app->context());
    showActive(&f);
    const QString nfd = QString::fromUtf8("Lo\xcc\x9b\xcc\x81p"); // "Lớp" decomposed
    paste(f.dbGrid1, "\tP1\tKhông khối\r\n\r\n2\tP2\t" + nfd + " 'x'; drop table LOP_HOC\r\n");
    EXPECT_EQ(scratchRows(), QStringList({"2:P2:Lớp 'x'; drop table LOP_HOC"}));
    EXPECT_EQ(boxes.count(), 0) << boxes.last().toStdString();
}

TEST_F(SeveralClasses, AGradeNumberWithoutGradeLevelStopsTheGenerationUntilItsRowIsDeleted) {
    scratch(1, "P1", "A");
    scratch(9, "P9", "Z"); // its grade level was deleted after the paste
    ClassBatchDialog f(app->context());
    showActive(&f);
    click(f.acceptButton());
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().contains("9")) << boxes.last().toStdString();
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(app->count("LOP_HOC"), 0);
    EXPECT_EQ(app->count("NHAP_NHIEU_LOP"), 2);

    ASSERT_TRUE(f.qNHAP_NHIEU_LOP->locate("STT", 9));
    boxes.push(mrCancel);
    QTest::keyClick(f.dbGrid1, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(app->count("NHAP_NHIEU_LOP"), 2);
    QTest::keyClick(f.dbGrid1, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(boxes.last(), QString("Bạn có chắc chắn xóa không?"));
    EXPECT_EQ(scratchRows(), QStringList({"1:P1:A"}));

    click(f.acceptButton());
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(column(*app, "select ID_KHOI_LOP || ':' || LOP from LOP_HOC"), QStringList({"101:A"}));
    EXPECT_EQ(app->count("NHAP_NHIEU_LOP"), 0);
}
