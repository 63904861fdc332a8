#include "Fixtures.h"
#include "ui/framework/DbWidgets.h"

#include <QRadioButton>
#include <QTest>
#include <QVBoxLayout>

namespace {
class WidgetsTest : public ListTest {
protected:
    void SetUp() override {
        ListTest::SetUp();
        window = std::make_unique<QWidget>();
        layout = new QVBoxLayout(window.get());
    }
    std::unique_ptr<QWidget> window;
    QVBoxLayout* layout = nullptr;
};
} // namespace

TEST_F(WidgetsTest, LineEditTypingEditsTheRow) {
    seed(2);
    auto ds = makeList();
    DataSource src(ds.get());
    auto* khoi = new DbLineEdit(window.get());
    auto* stt = new DbLineEdit(window.get());
    auto* tuoi = new DbLineEdit(window.get());
    layout->addWidget(khoi);
    layout->addWidget(stt);
    layout->addWidget(tuoi);
    khoi->bind(&src, "KHOI");
    stt->bind(&src, "STT");
    tuoi->bind(&src, "TUOI");
    ds->open();
    showActive(window.get());
    EXPECT_EQ(khoi->text(), QString("K1"));
    khoi->setFocus();
    khoi->selectAll();
    typeText(khoi, "Mầm");
    EXPECT_EQ(ds->state(), DataSet::State::Edit);
    EXPECT_EQ(ds->value("KHOI").toString(), QString("Mầm"));
    EXPECT_EQ(khoi->text(), QString("Mầm"));
    // An emptied field that was NULL stays NULL.
    tuoi->setFocus();
    typeText(tuoi, "5");
    QTest::keyClick(tuoi, Qt::Key_Backspace);
    EXPECT_TRUE(ds->value("TUOI").isNull());
    stt->setFocus();
    stt->selectAll();
    typeText(stt, "12");
    EXPECT_EQ(ds->value("STT").toInt(), 12);
    ds->post();
    EXPECT_EQ(ListTest::khoi(1), QString("Mầm"));
    ds->next();
    EXPECT_EQ(khoi->text(), QString("K2"));
    EXPECT_EQ(stt->text(), QString("2"));

    // A number that cannot be read is reported when the edit is left, and not written.
    stt->setFocus();
    stt->selectAll();
    typeText(stt, "1a");
    khoi->setFocus();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().contains("1a"));
    EXPECT_EQ(ds->value("STT").toInt(), 2);
    EXPECT_EQ(stt->text(), QString("1a")) << "kept, to be put right";
}

TEST_F(WidgetsTest, LookupComboMovesItsList) {
    seed(3);
    auto ds = makeList();
    DataSource src(ds.get());
    auto* combo = new DbLookupCombo(window.get());
    layout->addWidget(combo);
    combo->bindList(&src, "KHOI");
    int changes = 0;
    QObject::connect(&src, &DataSource::dataChange, [&](int f) { changes += f < 0; });
    ds->open();
    EXPECT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->currentText(), QString("K1"));
    changes = 0;
    combo->setCurrentIndex(2);
    EXPECT_EQ(ds->recNo(), 2);
    EXPECT_EQ(combo->currentKey().toLongLong(), 3);
    EXPECT_EQ(changes, 1) << "dependent lists reload once";
    combo->setCurrentIndex(2);
    EXPECT_EQ(changes, 1) << "picking the current entry again does nothing";
    ds->first();
    EXPECT_EQ(combo->currentIndex(), 0);
    ds->close();
    EXPECT_EQ(combo->count(), 0);
    EXPECT_FALSE(combo->currentKey().isValid());
}

TEST_F(WidgetsTest, RadioGroupMapsItsItemsToCAndK) {
    TestData data(app->con());
    const qint64 tuition = data.add(TestData::FeeItem{.tenKt = "Học phí", .soBuoi = "K"});
    data.add(TestData::FeeItem{.tenKt = "Ăn", .soBuoi = "C"});
    DataSet ds(&app->con());
    ds.setSQL("select * from DMKT order by ID");
    DataSource src(&ds);
    auto* group = new DbRadioGroup("Theo buổi", "Theo tháng", window.get());
    layout->addWidget(group);
    group->bind(&src, "SO_BUOI");
    ds.open();
    showActive(window.get());
    EXPECT_EQ(group->itemIndex(), 1);
    EXPECT_EQ(group->flag(), QString("K"));
    QTest::mouseClick(group->button(0), Qt::LeftButton);
    EXPECT_EQ(ds.value("SO_BUOI").toString(), QString("C"));
    EXPECT_EQ(ds.state(), DataSet::State::Edit);
    ds.post();
    EXPECT_EQ(app->scalar("select SO_BUOI from DMKT where ID = :id", {{"id", tuition}}).toString(),
              QString("C"));
    ds.next();
    EXPECT_EQ(group->flag(), QString("C"));
    group->setFlag("X");
    EXPECT_EQ(group->itemIndex(), -1);
    EXPECT_EQ(group->flag(), QString());
}
