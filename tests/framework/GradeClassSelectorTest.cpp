#include "ui/framework/GradeClassSelector.h"
#include "Fixtures.h"
#include "ui/framework/DbWidgets.h"

#include <QStringList>

namespace {

QStringList itemsOf(const QComboBox* combo) {
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

class GradeClassSelectorTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        selector = std::make_unique<GradeClassSelector>(
            GradeClassSelector::Names{.gradeCombo = "cbKHOI_LOP", .classCombo = "cbLOP_HOC"},
            GradeClassSelector::Captions{"Thuộc Khối", "Thuộc Lớp"},
            GradeClassSelector::Arrangement::Stacked);
        QObject::connect(selector.get(), &GradeClassSelector::classChanged, [this] {
            ++changes;
            shownOnChange << selector->classCombo()->currentText();
        });
    }
    std::unique_ptr<GradeClassSelector> selector;
    int changes = 0;
    QStringList shownOnChange; // the class shown when the window was told
};

} // namespace

// Each choice of a grade level lists its classes of the school year and tells the window once, with the
// first class already shown; a grade level without classes tells it too, with none.
TEST_F(GradeClassSelectorTest, AGradeLevelListsItsClassesOfTheYear) {
    TestData data(app->con());
    const qint64 la = data.add(TestData::GradeLevel{.khoi = QString("Lá")});
    const qint64 la2 = data.add(TestData::SchoolClass{.grade = la, .lop = QString("Lá 2")});
    data.add(TestData::SchoolClass{.grade = la, .lop = QString("Lá 1")});
    const qint64 choi = data.add(TestData::GradeLevel{.khoi = QString("Chồi")});
    data.add(TestData::SchoolClass{.grade = choi, .lop = QString("Chồi 1")});
    data.add(TestData::SchoolClass{.grade = choi, .nam = 2018, .lop = QString("Chồi năm sau")});
    data.add(TestData::GradeLevel{.khoi = QString("Mầm")});
    selector->setQueries(&app->con(), "select ID, KHOI from KHOI_LOP order by STT",
                         "select ID, LOP from LOP_HOC where ID_KHOI_LOP = :pID and NAM = :pnam order by LOP",
                         data.nam());

    selector->reload();
    EXPECT_EQ(itemsOf(selector->gradeCombo()), QStringList({"Lá", "Chồi", "Mầm"}));
    EXPECT_EQ(itemsOf(selector->classCombo()), QStringList({"Lá 1", "Lá 2"}));
    EXPECT_EQ(shownOnChange, QStringList({"Lá 1"}));

    selector->gradeCombo()->setCurrentIndex(1);
    EXPECT_EQ(itemsOf(selector->classCombo()), QStringList({"Chồi 1"}));
    selector->gradeCombo()->setCurrentIndex(2);
    EXPECT_TRUE(itemsOf(selector->classCombo()).isEmpty());
    EXPECT_FALSE(selector->classId().isValid());
    EXPECT_EQ(shownOnChange, QStringList({"Lá 1", "Chồi 1", ""}));

    selector->choose(la, la2);
    EXPECT_EQ(selector->gradeCombo()->currentText(), "Lá");
    EXPECT_EQ(selector->classCombo()->currentText(), "Lá 2");
    EXPECT_EQ(selector->classId().toLongLong(), la2);
    // What the selector does not list leaves the choice as it is, and the window is not told.
    const int told = changes;
    selector->choose(la, la2 + 1000);
    selector->choose(la + 1000, la2);
    EXPECT_EQ(selector->classCombo()->currentText(), "Lá 2");
    EXPECT_EQ(changes, told);
}

// Classes the window read itself: their grade levels in the classes' order, each once, a class without a
// grade level under an empty one.
TEST_F(GradeClassSelectorTest, ClassesGivenByTheWindowBringTheirGradeLevels) {
    selector->setClasses(QVector<GradeClassSelector::SchoolClass>{
        {11, "Lá 1", 1, "Lá"}, {12, "Lá 2", 1, "Lá"}, {21, "Chồi 1", 2, "Chồi"}, {31, "Lớp ghép", 0, ""}});
    selector->reload();
    EXPECT_EQ(itemsOf(selector->gradeCombo()), QStringList({"Lá", "Chồi", ""}));
    EXPECT_EQ(itemsOf(selector->classCombo()), QStringList({"Lá 1", "Lá 2"}));
    selector->classCombo()->setCurrentIndex(1);
    EXPECT_EQ(selector->classId().toLongLong(), 12);
    selector->gradeCombo()->setCurrentIndex(2);
    EXPECT_EQ(itemsOf(selector->classCombo()), QStringList({"Lớp ghép"}));
    EXPECT_EQ(selector->classId().toLongLong(), 31);
    selector->choose(2, 21);
    EXPECT_EQ(selector->classCombo()->currentText(), "Chồi 1");
    EXPECT_EQ(shownOnChange, QStringList({"Lá 1", "Lá 2", "Lớp ghép", "Chồi 1"}));
}
