#include "../support/TestApp.h"
#include "../support/TestData.h"
#include "core/DbError.h"
#include "core/students/PastedStudents.h"
#include "core/students/StudentList.h"

#include <QSet>

using namespace studentlist;

namespace {
class MonthStartTest : public ::testing::Test {
protected:
    void SetUp() override {
        app = std::make_unique<TestApp>(false);
        data = std::make_unique<TestData>(app->con());
        khoi = data->add(TestData::GradeLevel{.stt = 1, .khoi = "Mầm"});
        lopA = data->add(TestData::SchoolClass{.grade = khoi, .lop = "Mầm A"});
        lopB = data->add(TestData::SchoolClass{.grade = khoi, .lop = "Mầm B"});
    }
    // A student of class lop in month thang, still at school unless thoiHoc says otherwise.
    qint64 student(qint64 lop, const QString& thang, const QString& mshs, const QVariant& hoTen,
                   const QVariant& ngaySinh = {}, double mienGiam = 0, const QString& thoiHoc = "K") {
        return data->add(TestData::Student{.schoolClass = lop,
                                           .thang = thang,
                                           .hoTen = hoTen,
                                           .mshs = mshs,
                                           .ngaySinh = ngaySinh,
                                           .mienGiam = mienGiam,
                                           .thoiHoc = thoiHoc});
    }
    qint64 rowsOf(const QString& thang) { return app->count("DSHS", QString("THANG = '%1'").arg(thang)); }
    QueryResult month(const QString& thang) {
        Params p;
        p.set("T", thang);
        return app->query("select ID, ID_LOP, MSHS, HO_TEN, NGAY_SINH, MIEN_GIAM, THOI_HOC from DSHS "
                          "where THANG = :T order by MSHS",
                          p);
    }
    std::unique_ptr<TestApp> app;
    std::unique_ptr<TestData> data;
    qint64 khoi = 0, lopA = 0, lopB = 0;
};
} // namespace

TEST_F(MonthStartTest, FirstMonthOfTheYearCopiesNothingEvenWhenTheMonthBeforeHasStudents) {
    const qint64 oldLop = data->add(TestData::SchoolClass{.grade = khoi, .nam = 2016, .lop = "Cũ"});
    student(oldLop, "08/2017", "HS1", "An");
    const MonthStart s = startMonthFromPrevious(app->con(), 2017, "09/2017");
    EXPECT_FALSE(s.yearHasRows);
    EXPECT_EQ(s.copied, 0);
    EXPECT_EQ(rowsOf("09/2017"), 0);
}

TEST_F(MonthStartTest, SecondMonthCopiesEveryStudentStillAtSchoolOnceWithNewIdentifiers) {
    QSet<qint64> oldIds;
    oldIds << student(lopA, "09/2017", "A1", "Nguyễn Văn An", QDate(2013, 5, 2), 50)
           << student(lopA, "09/2017", "A2", "Trần Thị Bình", QDate(2013, 12, 31), 12.5)
           << student(lopB, "09/2017", "B1", "Lê Cường", QVariant(), 0)
           << student(lopB, "09/2017", "B2", "Đã nghỉ", QDate(2013, 1, 1), 0, "C");
    const MonthStart s = startMonthFromPrevious(app->con(), 2017, "10/2017");
    EXPECT_TRUE(s.yearHasRows);
    EXPECT_FALSE(s.monthHasRows);
    EXPECT_EQ(s.from, "09/2017");
    EXPECT_EQ(s.copied, 3);

    const QueryResult before = month("09/2017");
    const QueryResult after = month("10/2017");
    ASSERT_EQ(after.rows.size(), 3);
    QSet<qint64> newIds;
    for (int i = 0; i < 3; ++i) {
        const Row& src = before.rows[i];
        const Row& dst = after.rows[i];
        newIds << dst[0].toLongLong();
        EXPECT_FALSE(oldIds.contains(dst[0].toLongLong()));
        for (int c = 1; c <= 6; ++c)
            EXPECT_EQ(dst[c], src[c]) << "row " << i << " column " << c;
    }
    EXPECT_EQ(newIds.size(), 3);

    // Opening the month again copies nothing more.
    const MonthStart again = startMonthFromPrevious(app->con(), 2017, "10/2017");
    EXPECT_TRUE(again.monthHasRows);
    EXPECT_EQ(again.copied, 0);
    EXPECT_EQ(rowsOf("10/2017"), 3);
}

TEST_F(MonthStartTest, JanuaryCopiesFromDecemberOfTheYearBefore) {
    student(lopA, "12/2017", "A1", "An");
    student(lopA, "01/2017", "X", "Tháng một năm trước");
    const MonthStart s = startMonthFromPrevious(app->con(), 2017, "01/2018");
    EXPECT_EQ(s.from, "12/2017");
    EXPECT_EQ(s.copied, 1);
    EXPECT_EQ(month("01/2018").rows.value(0).value(3).toString(), "An");
}

TEST_F(MonthStartTest, AMonthStartedByHandCopiesNothingIntoItsEmptyClasses) {
    student(lopA, "09/2017", "A1", "An");
    student(lopB, "09/2017", "B1", "Bình");
    student(lopA, "10/2017", "A9", "Nhập tay");
    EXPECT_EQ(startMonthFromPrevious(app->con(), 2017, "10/2017").copied, 0);
    EXPECT_EQ(rowsOf("10/2017"), 1);
}

TEST_F(MonthStartTest, EmptyValuesAreCopiedTheWayTheRowByRowCopyWroteThem) {
    app->exec("insert into DSHS (ID, ID_LOP, THANG, HO_TEN, THOI_HOC) values (1, " + QString::number(lopA) +
              ", '09/2017', 'Không mã', 'K')");
    startMonthFromPrevious(app->con(), 2017, "10/2017");
    const Row r = month("10/2017").rows.value(0);
    EXPECT_EQ(r.value(2).toString(), QString("")); // MSHS null -> ''
    EXPECT_FALSE(r.value(2).isNull());
    EXPECT_TRUE(r.value(4).isNull());      // no birth date stays empty
    EXPECT_EQ(r.value(5).toDouble(), 0.0); // no reduction -> 0
}

TEST_F(MonthStartTest, ACopyThatFailsLeavesTheMonthEmptyAndTheNextOpeningCopiesEverything) {
    for (int i = 0; i < 10; ++i)
        student(i % 2 ? lopA : lopB, "09/2017", QString("HS%1").arg(i), QString("Học sinh %1").arg(i));
    // A row elsewhere already holds an identifier the copy will draw: the sixth insert fails.
    const qint64 next = app->scalar("select gen_id(GEN_ID, 0) from rdb$database").toLongLong() + 6;
    app->exec(
        QString(
            "insert into DSHS (ID, ID_LOP, THANG, HO_TEN, THOI_HOC) values (%1, 0, '05/2030', 'Chặn', 'C')")
            .arg(next));
    EXPECT_THROW(startMonthFromPrevious(app->con(), 2017, "10/2017"), DbError);
    EXPECT_EQ(rowsOf("10/2017"), 0);
    EXPECT_FALSE(app->con().inTransaction());

    app->exec(QString("delete from DSHS where ID = %1").arg(next));
    EXPECT_EQ(startMonthFromPrevious(app->con(), 2017, "10/2017").copied, 10);
    EXPECT_EQ(rowsOf("10/2017"), 10);
}

TEST_F(MonthStartTest, InsertedStudentsGetTheNewRowDefaultsAndNamelessOnesAreRemoved) {
    // nameless rows of another class and of another month are left to the lists they belong to
    const qint64 otherClass = student(lopB, "09/2017", "OLD", QVariant());
    const qint64 otherMonth = student(lopA, "03/2016", "OLD", QVariant());
    QVector<NewStudent> rows(3);
    rows[0].mshs = "A1";
    rows[0].hoTen = "O'Neil \"Bé\"; drop table DSHS; --";
    rows[0].ngaySinh = QDate(2014, 2, 28);
    rows[1].mshs = "A2"; // no name
    rows[2].hoTen = "Phạm Duy";
    rows[2].mienGiam = 25.5;
    const QVector<qint64> ids = insertStudents(app->con(), lopA, "09/2017", rows);
    ASSERT_EQ(ids.size(), 3);
    const QueryResult r = app->query("select ID, ID_LOP, MSHS, HO_TEN, NGAY_SINH, MIEN_GIAM, THOI_HOC, THANG "
                                     "from DSHS where MSHS is distinct from 'OLD' order by ID");
    ASSERT_EQ(r.rows.size(), 2);
    const QueryResult kept = app->query("select ID from DSHS where MSHS = 'OLD' order by ID");
    ASSERT_EQ(kept.rows.size(), 2);
    EXPECT_EQ(kept.rows[0][0].toLongLong(), otherClass);
    EXPECT_EQ(kept.rows[1][0].toLongLong(), otherMonth);
    EXPECT_EQ(r.rows[0][0].toLongLong(), ids[0]);
    EXPECT_EQ(r.rows[0][3].toString(), rows[0].hoTen.toString());
    EXPECT_EQ(r.rows[0][4].toDate(), QDate(2014, 2, 28));
    EXPECT_EQ(r.rows[0][5].toDouble(), 0.0);
    EXPECT_EQ(r.rows[1][0].toLongLong(), ids[2]);
    EXPECT_TRUE(r.rows[1][2].isNull());
    EXPECT_EQ(r.rows[1][5].toDouble(), 25.5);
    for (const Row& row : r.rows) {
        EXPECT_EQ(row[1].toLongLong(), lopA);
        EXPECT_EQ(row[6].toString(), "K");
        EXPECT_EQ(row[7].toString(), "09/2017");
    }
}

TEST_F(MonthStartTest, InsertingStudentsIsAllOrNothing) {
    QVector<NewStudent> rows(3);
    rows[0].hoTen = "Một";
    rows[1].hoTen = QString(150, u'x'); // wider than the column
    rows[2].hoTen = "Ba";
    EXPECT_THROW(insertStudents(app->con(), lopA, "09/2017", rows), DbError);
    EXPECT_EQ(app->count("DSHS"), 0);
    EXPECT_FALSE(app->con().inTransaction());
}

// ------------------------------------------------------------------------------------------------------------

TEST(PastedValues, BirthDates) {
    struct Case {
        const char* text;
        QDate date; // invalid: refused
    };
    const Case cases[] = {
        {"05/09/2013", QDate(2013, 9, 5)},
        {"5/9/2013", QDate(2013, 9, 5)},
        {"2013-09-05", QDate(2013, 9, 5)},
        {" 31/12/2012 ", QDate(2012, 12, 31)},
        {"29/02/2016", QDate(2016, 2, 29)},
        {"05.09.2013", QDate(2013, 9, 5)},
        {"29/02/2017", QDate()},
        {"31/04/2013", QDate()},
        {"13/13/2013", QDate()},
        {"05/09/13", QDate()},
        {"2013/09", QDate()},
        {"ngày 5", QDate()},
        {"05/09-2013", QDate()},
        {"05/09/0213", QDate()},
        {"", QDate()},
    };
    for (const Case& c : cases) {
        QDate got;
        const bool ok = readBirthDate(QString::fromUtf8(c.text), got);
        EXPECT_EQ(ok, c.date.isValid()) << c.text;
        if (ok) {
            EXPECT_EQ(got, c.date) << c.text;
        }
    }
}

TEST(PastedValues, Reductions) {
    struct Case {
        const char* text;
        double value; // negative: refused
    };
    // Whole percentages only: the collection sheet applies whole percentages.
    const Case cases[] = {{"50", 50}, {"50%", 50},      {"50 %", 50},   {"12,5", -1}, {"12.5", -1},
                          {"0", 0},   {"100", 100},     {"100%", 100},  {"101", -1},  {"150", -1},
                          {"-5", -1}, {"năm mươi", -1}, {"12,5,1", -1}, {"%", -1},    {"", -1}};
    for (const Case& c : cases) {
        double got = -1;
        const bool ok = readReduction(QString::fromUtf8(c.text), got);
        EXPECT_EQ(ok, c.value >= 0) << c.text;
        if (ok) {
            EXPECT_DOUBLE_EQ(got, c.value) << c.text;
        }
    }
}

TEST(PastedValues, LinesAreReadFromTheFocusedColumnOn) {
    const QString nfd = QString("Nguyễn Thị Ánh").normalized(QString::NormalizationForm_D);
    const QList<QStringList> lines = {
        {"A1", nfd, "5/9/2013", "50%"},
        {"", "", "", ""},                  // skipped
        {"A2", " Trần \"Bé\" ', -- ", ""}, // trimmed, stored as typed
        {"A3"},                            // short line: no name
        {"A4", "Lê", "", "", "ignored"},
    };
    const PastedRows r = readPastedStudents(lines, {"MSHS", "HO_TEN", "NGAY_SINH", "MIEN_GIAM"});
    ASSERT_TRUE(r.ok()) << r.problems.join('\n').toStdString();
    ASSERT_EQ(r.rows.size(), 4);
    EXPECT_EQ(r.lineOf, (QVector<int>{1, 3, 4, 5}));
    EXPECT_EQ(r.rows[0].hoTen.toString(), QString("Nguyễn Thị Ánh").normalized(QString::NormalizationForm_C));
    EXPECT_EQ(r.rows[0].ngaySinh.toDate(), QDate(2013, 9, 5));
    EXPECT_EQ(r.rows[0].mienGiam.toDouble(), 50.0);
    EXPECT_EQ(r.rows[1].hoTen.toString(), QString("Trần \"Bé\" ', --"));
    EXPECT_TRUE(r.rows[1].ngaySinh.isNull());
    EXPECT_TRUE(r.rows[1].mienGiam.isNull());
    EXPECT_TRUE(r.rows[2].hoTen.isNull());

    // Pasted with the name column focused: the first value is the name.
    const PastedRows n =
        readPastedStudents({{"Hồ Xuân", "01/06/2014"}}, {"HO_TEN", "NGAY_SINH", "MIEN_GIAM"});
    ASSERT_EQ(n.rows.size(), 1);
    EXPECT_TRUE(n.rows[0].mshs.isNull());
    EXPECT_EQ(n.rows[0].hoTen.toString(), QString("Hồ Xuân"));
    EXPECT_EQ(n.rows[0].ngaySinh.toDate(), QDate(2014, 6, 1));
}

TEST(PastedValues, EveryUnreadableValueIsNamedWithItsLine) {
    const QList<QStringList> lines = {
        {"A1", "An", "01/02/2013", "0"},
        {"A2", "Bình", "31/02/2013", "0"},
        {"A3", "Chi", "01/02/2013", "mười"},
        {QString(21, u'9'), "Dũng", "", ""},
    };
    const PastedRows r = readPastedStudents(lines, {"MSHS", "HO_TEN", "NGAY_SINH", "MIEN_GIAM"},
                                            {{"MSHS", 20}, {"HO_TEN", 100}});
    ASSERT_EQ(r.problems.size(), 3);
    EXPECT_TRUE(r.problems[0].startsWith("Dòng 2:") && r.problems[0].contains("\"31/02/2013\""))
        << r.problems[0].toStdString();
    EXPECT_TRUE(r.problems[1].startsWith("Dòng 3:") && r.problems[1].contains("\"mười\""));
    EXPECT_TRUE(r.problems[2].startsWith("Dòng 4:") && r.problems[2].contains("20"));
    const QString msg = pasteRefusedMessage(r.problems);
    EXPECT_TRUE(msg.contains("Dòng 2:") && msg.contains("Chưa dán dòng nào"));
}
