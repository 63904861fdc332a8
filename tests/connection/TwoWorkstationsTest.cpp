#include "../support/TestData.h"
#include "../support/TestServer.h"
#include "core/DataSet.h"
#include "core/DbError.h"
#include "core/collection/CollectionPrep.h"
#include "core/feeitems/MonthFeeItems.h"
#include "core/students/StudentList.h"

#include <QStringList>
#include <functional>
#include <gtest/gtest.h>
#include <latch>
#include <thread>

// Two workstations on one database held by a server: each is a connection of its own.
namespace {

// One server for the whole program; every test makes its own files.
class TwoWorkstations : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server = new TestServer;
        server->start();
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }

    static void connect(Connection& con, const QString& location) {
        con.setDatabase(location);
        con.setUserName(QString::fromLatin1(TestServer::kUser));
        con.setPassword(QString::fromLatin1(TestServer::kPassword));
        con.open();
    }
    // A new file on the server, with the school year 2017 and a grade level, two classes and two fee items.
    QString newSchool(const QString& name) {
        const QString location = server->createDatabase(name);
        Connection con;
        connect(con, location);
        TestData data(con);
        data.add(TestData::SchoolYear{});
        data.add(TestData::GradeLevel{.khoi = "Lá"});
        classA = data.add(TestData::SchoolClass{.lop = "Lá 1"});
        classB = data.add(TestData::SchoolClass{.lop = "Lá 2"});
        meals = data.add(TestData::FeeItem{.maKt = "01", .tenKt = "Tiền ăn", .soBuoi = "C", .mienGiam = "C"});
        tuition = data.add(TestData::FeeItem{.maKt = "02", .tenKt = "Học phí", .soBuoi = "K"});
        con.close();
        return location;
    }

    static TestServer* server;
    qint64 classA = 0, classB = 0, meals = 0, tuition = 0;
};
TestServer* TwoWorkstations::server = nullptr;

// Runs step on each connection in a thread of its own, both let go at the same moment; returns what each
// one threw (empty when both went through).
std::string runAtOnce(Connection& first, Connection& second, const std::function<void(Connection&)>& step) {
    std::latch start(2);
    QString failed[2];
    const auto run = [&](Connection& con, QString& failure) {
        start.arrive_and_wait();
        try {
            step(con);
        } catch (const AppError& e) {
            failure = e.message() + QLatin1Char(' ') + e.details();
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        }
    };
    std::thread a(run, std::ref(first), std::ref(failed[0]));
    std::thread b(run, std::ref(second), std::ref(failed[1]));
    a.join();
    b.join();
    QStringList out;
    for (const QString& f : failed)
        if (!f.isEmpty())
            out << f;
    return out.join(QStringLiteral(" | ")).toStdString();
}

QStringList rowsOf(Connection& con, const QString& sql) {
    QStringList out;
    for (const Row& row : con.query(sql).rows) {
        QStringList cells;
        for (const QVariant& v : row)
            cells << (v.isNull() ? QStringLiteral("<null>") : v.toString());
        out << cells.join(QLatin1Char('|'));
    }
    out.sort();
    return out;
}

// The month's rows without the identifiers a run draws: the same for one run and for two at once exactly
// when no row was made twice or left out.
std::string monthRows(Connection& con, const QString& thang) {
    const QString t = QStringLiteral("'%1'").arg(thang);
    QStringList out;
    out << rowsOf(con, QStringLiteral("select 'DSHS', ID_LOP, HO_TEN, MSHS, NGAY_SINH, MIEN_GIAM, THOI_HOC "
                                      "from DSHS where THANG = %1")
                           .arg(t));
    out << rowsOf(con, QStringLiteral("select 'DSKT', ID_DMKT, NAM, DANH_DAU, SO_BUOI, SO_TIEN, TIEN_KT from "
                                      "DSKT where THANG = %1")
                           .arg(t));
    out << rowsOf(
        con, QStringLiteral("select 'DS_THU', s.MSHS, s.HO_TEN, k.ID_DMKT, t.MSHS, t.SO_TIEN, t.SO_BUOI, "
                            "t.SO_BUOI_NGHI, t.DANH_DAU, t.GIAM_TRU, t.PHAI_THU from DS_THU t join DSHS s on "
                            "s.ID = t.ID_DSHS join DSKT k on k.ID = t.ID_DSKT where t.THANG = %1")
                 .arg(t));
    return out.join(QLatin1Char('\n')).toStdString();
}

// The month's bulk steps as the windows run them one after the other: the student list's month start,
// the month's fee items, then (once the office has ticked the items) the collection sheet's lines.
void startMonth(Connection& con) {
    studentlist::startMonthFromPrevious(con, 2017, QStringLiteral("10/2017"));
}
void prepareFeeItems(Connection& con) {
    MonthFeeItems::prepare(con, 2017, QStringLiteral("10/2017"));
}
void billEveryItem(Connection& con) {
    con.execute(QStringLiteral("update DSKT set DANH_DAU = 'C', SO_TIEN = 25000 where THANG = '10/2017'"));
}
void prepareLines(Connection& con) {
    CollectionPrep prep(con, 2017, QStringLiteral("10/2017"));
    prep.removeLinesOfUnlistedStudents();
    prep.createMissingLines();
    prep.removeLinesOfUnbilledItems();
    prep.alignSessionsAndDeductions();
    prep.copyAmounts();
}

} // namespace

// Both workstations run each bulk step of a new month at the same moment; each step ends with the rows one
// workstation alone makes, and neither is shown an error. Repeated over several months' worth of schools,
// so that the two really meet inside the steps.
TEST_F(TwoWorkstations, BulkStepsRunAtOnceMakeTheRowsOfOneRun) {
    const QString single = newSchool(QStringLiteral("single.fdb"));
    const QString shared = newSchool(QStringLiteral("shared.fdb"));
    for (const QString& location : {single, shared}) {
        Connection con;
        connect(con, location);
        TestData data(con);
        for (int i = 1; i <= 40; ++i)
            data.add(TestData::Student{.schoolClass = i % 2 ? classA : classB,
                                       .thang = "09/2017",
                                       .hoTen = QStringLiteral("Học sinh %1").arg(i, 2, 10, QLatin1Char('0')),
                                       .mshs = i % 10 ? QVariant(QStringLiteral("HS%1").arg(i)) : QVariant(),
                                       .mienGiam = (i % 3) * 25,
                                       .thoiHoc = i % 7 ? "K" : "C"});
        con.close();
    }

    Connection alone;
    connect(alone, single);
    startMonth(alone);
    prepareFeeItems(alone);
    billEveryItem(alone);
    prepareLines(alone);
    const std::string expected = monthRows(alone, QStringLiteral("10/2017"));
    ASSERT_EQ(alone.scalar("select count(*) from DSHS where THANG = '10/2017'").toInt(), 35);
    ASSERT_EQ(alone.scalar("select count(*) from DS_THU where THANG = '10/2017'").toInt(), 70);
    alone.close();

    Connection first, second;
    connect(first, shared);
    connect(second, shared);
    const struct {
        const char* step;
        std::function<void(Connection&)> run;
        bool thenBill; // the office ticks the month's items before the sheet is prepared
    } steps[] = {{"student list", startMonth, false},
                 {"fee items", prepareFeeItems, true},
                 {"lines", prepareLines, false}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        EXPECT_EQ(runAtOnce(first, second, s.run), "");
        if (s.thenBill)
            billEveryItem(first);
    }
    EXPECT_EQ(monthRows(second, QStringLiteral("10/2017")), expected);
    first.close();
    second.close();
}

namespace {
// A row read by two workstations, changed by the first and then saved by the second.
struct SameRowCase {
    const char* what;
    QString sql;     // the list as its window reads it
    QString field;   // the column both change
    QString caption; // its caption in the window
    QVariant theirs, mine;
    QString shownTheirs; // how the first one's value is named to the second
};
} // namespace

TEST_F(TwoWorkstations, SavingARowAnotherChangedMeanwhileIsRefusedAndShowsTheirs) {
    const QString location = newSchool(QStringLiteral("same-row.fdb"));
    Connection first, second;
    connect(first, location);
    connect(second, location);
    TestData data(first);
    const qint64 an = data.add(TestData::Student{.schoolClass = classA, .hoTen = "Nguyễn An", .mshs = "A1"});
    const qint64 month = data.add(TestData::MonthFeeItem{.feeItem = meals, .soBuoi = 20, .soTien = 20000});

    const SameRowCase cases[] = {
        {"student list", QStringLiteral("Select * from DSHS where ID = %1").arg(an), "HO_TEN", "Họ và tên",
         QStringLiteral("Nguyễn Văn An"), QStringLiteral("Trần An"), QStringLiteral("«Nguyễn Văn An»")},
        {"month fee items",
         QString::fromLatin1(MonthFeeItems::kMonthList)
             .replace(":pthang", "'09/2017'")
             .replace(":pnam", "2017"),
         "SO_TIEN", "Số tiền", qint64(25000), qint64(30000), QStringLiteral("«25.000»")},
    };
    for (const SameRowCase& c : cases) {
        SCOPED_TRACE(c.what);
        DataSet theirs(&first), mine(&second);
        for (DataSet* ds : {&theirs, &mine}) {
            ds->setSQL(c.sql);
            ds->open();
            ds->setFieldCaption(c.field, c.caption);
            ASSERT_EQ(ds->recordCount(), 1);
        }
        const QVariant read = mine.value(c.field);
        theirs.setValue(c.field, c.theirs);
        theirs.post();

        mine.setValue(c.field, c.mine);
        try {
            mine.post();
            ADD_FAILURE() << "the second save went through";
        } catch (const RowChangedError& e) {
            EXPECT_TRUE(
                e.message().startsWith(QStringLiteral("Dòng này vừa được người khác sửa: %1 nay là %2.")
                                           .arg(c.caption, c.shownTheirs)))
                << e.message().toStdString();
            // What was typed is named, not silently dropped.
            EXPECT_TRUE(e.message().contains(QStringLiteral("Chưa ghi những gì bạn sửa (%1 ").arg(c.caption)))
                << e.message().toStdString();
        }
        EXPECT_FALSE(mine.isEditing());
        EXPECT_EQ(mine.value(c.field).toString(), c.theirs.toString());
        const QString table = c.field == "HO_TEN" ? QStringLiteral("DSHS") : QStringLiteral("DSKT");
        const qint64 id = c.field == "HO_TEN" ? an : month;
        EXPECT_EQ(first.scalar(QStringLiteral("select %1 from %2 where ID = %3").arg(c.field, table).arg(id))
                      .toString(),
                  c.theirs.toString());
        EXPECT_NE(read.toString(), c.theirs.toString());

        // Saved again on the row as it now is, the second one's value goes through.
        mine.setValue(c.field, c.mine);
        mine.post();
        EXPECT_EQ(first.scalar(QStringLiteral("select %1 from %2 where ID = %3").arg(c.field, table).arg(id))
                      .toString(),
                  c.mine.toString());
    }
    first.close();
    second.close();
}

// A save writes the columns it changed and checks only those: two people changing different columns of one
// row both keep their change. Deleting a row checks every column: a row changed meanwhile stays.
TEST_F(TwoWorkstations, DifferentColumnsBothStayAndAChangedRowIsNotDeleted) {
    const QString location = newSchool(QStringLiteral("columns.fdb"));
    Connection first, second;
    connect(first, location);
    connect(second, location);
    const qint64 an =
        TestData(first).add(TestData::Student{.schoolClass = classA, .hoTen = "Nguyễn An", .mshs = "A1"});
    const QString sql = QStringLiteral("Select * from DSHS where ID = %1").arg(an);
    DataSet theirs(&first), mine(&second);
    for (DataSet* ds : {&theirs, &mine}) {
        ds->setSQL(sql);
        ds->open();
    }
    theirs.setValue("NGAY_SINH", QDate(2013, 5, 1));
    theirs.post();
    mine.setValue("HO_TEN", QStringLiteral("Nguyễn Văn An"));
    mine.post();
    const Row stored =
        first.query(QStringLiteral("select HO_TEN, NGAY_SINH from DSHS where ID = %1").arg(an)).rows[0];
    EXPECT_EQ(stored[0].toString(), QStringLiteral("Nguyễn Văn An"));
    EXPECT_EQ(stored[1].toDate(), QDate(2013, 5, 1));

    // The second one still has the birth date it read: deleting would throw the first one's change away.
    theirs.refresh();
    theirs.setValue("THOI_HOC", QStringLiteral("C"));
    theirs.post();
    EXPECT_THROW(mine.remove(), RowChangedError);
    EXPECT_EQ(first.scalar(QStringLiteral("select count(*) from DSHS where ID = %1").arg(an)).toInt(), 1);
    ASSERT_EQ(mine.recordCount(), 1);
    EXPECT_EQ(mine.value("THOI_HOC").toString(), QStringLiteral("C"));
    // Read again, it goes.
    mine.remove();
    EXPECT_EQ(first.scalar(QStringLiteral("select count(*) from DSHS where ID = %1").arg(an)).toInt(), 0);
    // Saving the row the other one has deleted: refused, and the list no longer shows it.
    theirs.setValue("HO_TEN", QStringLiteral("An"));
    try {
        theirs.post();
        ADD_FAILURE() << "a deleted row was saved";
    } catch (const RowChangedError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Dòng này vừa bị người khác xóa.")))
            << e.message().toStdString();
    }
    EXPECT_EQ(theirs.recordCount(), 0);
    EXPECT_EQ(first.scalar(QStringLiteral("select count(*) from DSHS where ID = %1").arg(an)).toInt(), 0);
    first.close();
    second.close();
}

// The engine's own refusal of a row changed after the saving transaction began is told in words and leaves
// what was typed pending; saved again, the row read earlier is refused as changed.
TEST_F(TwoWorkstations, TheEnginesUpdateConflictIsToldInWordsAndKeepsTheTypedRow) {
    const QString location = newSchool(QStringLiteral("conflict.fdb"));
    Connection first, second;
    connect(first, location);
    connect(second, location);
    const qint64 an =
        TestData(first).add(TestData::Student{.schoolClass = classA, .hoTen = "Nguyễn An", .mshs = "A1"});
    DataSet mine(&second);
    mine.setSQL(QStringLiteral("Select * from DSHS where ID = %1").arg(an));
    mine.open();
    mine.setValue("HO_TEN", QStringLiteral("Trần An"));

    // A bulk step of the second workstation is under way when the first one's change is committed.
    second.beginTransaction();
    first.execute(QStringLiteral("update DSHS set HO_TEN = 'An' where ID = %1").arg(an));
    try {
        mine.post();
        ADD_FAILURE() << "the save went through";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.isConcurrentUpdate());
        EXPECT_EQ(e.message(),
                  QStringLiteral("Không ghi được: dữ liệu này đang được sửa hoặc vừa được sửa trên "
                                 "máy khác. Hãy làm lại."));
        EXPECT_FALSE(e.details().isEmpty());
    }
    second.rollback();
    EXPECT_TRUE(mine.isEditing());
    EXPECT_EQ(mine.value("HO_TEN").toString(), QStringLiteral("Trần An"));

    EXPECT_THROW(mine.post(), RowChangedError);
    EXPECT_EQ(mine.value("HO_TEN").toString(), QStringLiteral("An"));
    first.close();
    second.close();
}
