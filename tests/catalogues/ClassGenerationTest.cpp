/*
 * Tests generateClasses, which turns the rows of NHAP_NHIEU_LOP into LOP_HOC rows of a school year
 * under the grade level whose STT each row gives, and readPastedClasses, which turns pasted cells
 * into PastedClass values. The fixture builds a fresh TestApp with two grade levels, STT 1 and 2,
 * fills the scratch table directly, and then checks both tables. The tests cover four outcomes:
 * every row with a known STT becomes one class and the scratch table empties; a database error
 * leaves both tables as they were with no transaction open; unknown STT values are reported before
 * anything is written; and bad pasted values reject the whole paste.
 */
#include "core/catalogues/ClassGeneration.h"
#include "../support/TestApp.h"
#include "../support/TestData.h"
#include "core/DbError.h"

using namespace catalogues;

namespace {
// nhaTre and mauGiaoBe keep the IDs that data.add returns, so tests can compare them with
// LOP_HOC.ID_KHOI_LOP.
class ClassGeneration : public ::testing::Test {
protected:
    void SetUp() override {
        app = std::make_unique<TestApp>(false);
        TestData data(app->con());
        nhaTre = data.add(TestData::GradeLevel{.stt = 1, .khoi = "Nhà trẻ"});
        mauGiaoBe = data.add(TestData::GradeLevel{.stt = 2, .khoi = "Mẫu giáo bé"});
    }
    // NHAP_NHIEU_LOP is the scratch table of this step alone.
    void scratch(const QVariant& stt, const QVariant& phong, const QVariant& lop) {
        // Values are bound as parameters, so a null QVariant leaves that column NULL in the
        // scratch row.
        app->exec("insert into NHAP_NHIEU_LOP (STT, PHONG_HOC, LOP) values (:STT, :PHONG_HOC, :LOP)",
                  {{"STT", stt}, {"PHONG_HOC", phong}, {"LOP", lop}});
    }
    // Ordering by ID lets rows[i] be matched with the i-th scratch row, because the tests expect
    // classes to be inserted in scratch order with growing IDs.
    QueryResult classes() {
        return app->query("select NAM, ID_KHOI_LOP, PHONG_HOC, LOP, ID from LOP_HOC order by ID");
    }
    std::unique_ptr<TestApp> app;
    qint64 nhaTre = 0, mauGiaoBe = 0;
};
} // namespace

TEST_F(ClassGeneration, EveryScratchRowBecomesAClassOfTheYearUnderItsGradeLevel) {
    // Two rows name STT 1 and one names STT 2. One row lacks a classroom and another lacks a class
    // name, so both kinds of gap are covered.
    scratch(1, QString::fromUtf8("P.101"), QString::fromUtf8("Lớp Hoa Sen"));
    scratch(1, QVariant(), QString::fromUtf8("Lớp Hoa Mai"));
    scratch(2, QString::fromUtf8("P.201"), QVariant());
    EXPECT_EQ(generateClasses(app->con(), 2017), 3);

    const QueryResult r = classes();
    ASSERT_EQ(r.rows.size(), 3);
    const qint64 ids[] = {nhaTre, nhaTre, mauGiaoBe};
    const char* rooms[] = {"P.101", "", "P.201"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(r.rows[i][0].toInt(), 2017);
        EXPECT_EQ(r.rows[i][1].toLongLong(), ids[i]);
        EXPECT_EQ(r.rows[i][2].toString(),
                  QString::fromUtf8(rooms[i])); // a missing classroom is stored empty
    }
    EXPECT_EQ(r.rows[0][3].toString(), QString::fromUtf8("Lớp Hoa Sen"));
    // Unlike the classroom, a missing class name stays NULL.
    EXPECT_TRUE(r.rows[2][3].isNull());
    EXPECT_NE(r.rows[0][4], r.rows[1][4]);
    // Generation empties the scratch table, so a second accept cannot create the same classes
    // again.
    EXPECT_EQ(app->count("NHAP_NHIEU_LOP"), 0);

    // Accepting again with an empty scratch table adds nothing.
    EXPECT_EQ(generateClasses(app->con(), 2017), 0);
    EXPECT_EQ(app->count("LOP_HOC"), 3);
}

TEST_F(ClassGeneration, AFailureHalfWayLeavesClassesAndScratchRowsAsTheyWere) {
    // The 2016 class puts one row in LOP_HOC beforehand, so a count of 1 after the failure means
    // none of the 2017 inserts survived.
    TestData(app->con())
        .add(TestData::SchoolClass{.grade = nhaTre, .nam = 2016, .lop = "Cũ", .phongHoc = "P0"});
    // A database that refuses a second class of the same name in a year makes the third insert fail.
    app->exec("alter table LOP_HOC add constraint UQ_TEST_LOP unique (NAM, LOP)");
    scratch(1, "P1", "A");
    scratch(2, "P2", "B");
    // This row repeats the name "A" for 2017, so the unique constraint fails after an earlier
    // insert has already succeeded, which proves the rollback.
    scratch(2, "P3", "A");
    EXPECT_THROW(generateClasses(app->con(), 2017), DbError);
    EXPECT_EQ(app->count("LOP_HOC"), 1);
    EXPECT_EQ(app->count("NHAP_NHIEU_LOP"), 3);
    // The connection must not stay in a transaction after the throw, or later statements would
    // join it.
    EXPECT_FALSE(app->con().inTransaction());

    // Once the offending row is gone, the next accept makes each class exactly once.
    app->exec("delete from NHAP_NHIEU_LOP where PHONG_HOC = 'P3'");
    EXPECT_EQ(generateClasses(app->con(), 2017), 2);
    EXPECT_EQ(app->count("LOP_HOC", "NAM = 2017"), 2);
    EXPECT_EQ(app->count("NHAP_NHIEU_LOP"), 0);
}

TEST_F(ClassGeneration, AGradeNumberWithoutGradeLevelIsRefusedAndNothingChanges) {
    scratch(1, "P1", "A");
    // STT 7 appears twice and 9 once, and neither has a grade level.
    scratch(7, "P7", "B");
    scratch(9, "P9", "C");
    scratch(7, "P8", "D");
    try {
        generateClasses(app->con(), 2017);
        ADD_FAILURE() << "generation accepted grade numbers 7 and 9";
    } catch (const AppError& e) {
        // The message must name 7 before 9, joined by ", ".
        EXPECT_TRUE(e.message().contains("7, 9")) << e.message().toStdString();
    }
    // The check runs before any insert: LOP_HOC is untouched and all four scratch rows remain.
    EXPECT_EQ(app->count("LOP_HOC"), 0);
    EXPECT_EQ(app->count("NHAP_NHIEU_LOP"), 4);
    EXPECT_FALSE(app->con().inTransaction());
}

TEST_F(ClassGeneration, ScratchRowsWithoutGradeNumberMakeNoClass) {
    // A row with a NULL STT is dropped without error, but it still leaves the scratch table. The
    // return value counts only the classes made.
    scratch(QVariant(), "P1", "A");
    scratch(2, "P2", "B");
    EXPECT_EQ(generateClasses(app->con(), 2018), 1);
    EXPECT_EQ(app->count("LOP_HOC", QString("ID_KHOI_LOP = %1 and NAM = 2018").arg(mauGiaoBe)), 1);
    EXPECT_EQ(app->count("NHAP_NHIEU_LOP"), 0);
}

TEST(PastedClasses, ReadsLinesFromTheGivenColumnOn) {
    const QList<QStringList> lines = {
        {" 1 ", "P.101", "Lớp Chồi 1", "extra"}, {}, {"", "", ""}, {"2", "", "Lá"}};
    const QList<PastedClass> r = readPastedClasses(lines, GradeNumberColumn);
    ASSERT_EQ(r.size(), 2); // lines without any value are left out
    EXPECT_EQ(r[0].line, 1);
    EXPECT_EQ(r[0].gradeNumber, QVariant(1));
    EXPECT_EQ(r[0].classroom.toString(), QString("P.101"));
    EXPECT_EQ(r[0].className.toString(), QString::fromUtf8("Lớp Chồi 1"));
    EXPECT_EQ(r[1].line, 4);
    EXPECT_TRUE(r[1].classroom.isNull());

    // Starting at ClassroomColumn, the first cell is the classroom and the grade number is left
    // null.
    const QList<PastedClass> fromRoom = readPastedClasses({{"P.9", "Lớp 9", "ignored"}}, ClassroomColumn);
    ASSERT_EQ(fromRoom.size(), 1);
    EXPECT_TRUE(fromRoom[0].gradeNumber.isNull());
    EXPECT_EQ(fromRoom[0].classroom.toString(), QString("P.9"));
    EXPECT_EQ(fromRoom[0].className.toString(), QString::fromUtf8("Lớp 9"));
}

TEST(PastedClasses, RefusesTheWholePasteForAnUnreadableValue) {
    struct Case {
        QList<QStringList> lines;
        int maxText;
        const char* mentions;
    };
    const Case cases[] = {
        {{{"1", "P1", "A"}, {"hai", "P2", "B"}}, 0, "Dòng 2: \"hai\""},
        {{{"1.5", "P1", "A"}}, 0, "Dòng 1: \"1.5\""},
        {{{"1", "P1", "A"}, {}, {"3a", "P3", "C"}}, 0, "Dòng 3: \"3a\""},
        {{{"1", "P1", "ABCDEF"}}, 5, "Dòng 1: \"ABCDEF\""},
    };
    for (const Case& c : cases) {
        try {
            readPastedClasses(c.lines, GradeNumberColumn, c.maxText);
            ADD_FAILURE() << "accepted " << c.mentions;
        } catch (const ConversionError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.mentions))) << e.message().toStdString();
        }
    }
}
