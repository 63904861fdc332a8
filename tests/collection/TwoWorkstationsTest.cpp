// Two workstations on one database through a Firebird server of the test's own: each collection sheet holds
// its own pivot, so sheets of the same month or of different months keep each other's flags, and a line
// flagged on both is written once, the second write refused with nothing lost.
#include "../support/TestApp.h"
#include "../support/TestData.h"
#include "../support/TestServer.h"
#include "core/AppContext.h"
#include "core/collection/CollectionPrep.h"
#include "ui/framework/DbGrid.h"
#include "ui/framework/NavigatorBar.h"
#include "ui/monthly/collection/CollectionSheetDialog.h"

#include <QApplication>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>
#include <thread>

namespace {

const QString kSeptember = QStringLiteral("09/2017");
const QString kOctober = QStringLiteral("10/2017");

class TwoWorkstationsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server = new TestServer;
        server->start();
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }

    // One copy of the program: its connection to the server and its open sheet.
    struct Workstation {
        Connection con;
        std::unique_ptr<AppContext> context;
        std::unique_ptr<CollectionSheetDialog> sheet;

        DbGrid* grid() const { return sheet->findChild<DbGrid*>(QStringLiteral("GrdBaseDm")); }
        DataSet* pivotRows() const { return sheet->findChild<DataSet*>(QStringLiteral("qDS_THU2")); }
        NavigatorBar* navigator() const {
            return sheet->findChild<NavigatorBar*>(QStringLiteral("DBQVNavigator1"));
        }
        int rowOf(const QString& code) const {
            DataSet* ds = pivotRows();
            for (int r = 0; r < ds->recordCount(); ++r)
                if (ds->valueAt(r, ds->fieldIndex(QStringLiteral("MSHS"))).toString() == code)
                    return r;
            return -1;
        }
        QString shown(const QString& code, int k) const {
            const QModelIndex cell =
                grid()->model()->index(rowOf(code), grid()->columnIndex(QStringLiteral("THU%1").arg(k)));
            return cell.data().toString();
        }
    };

    void SetUp() override {
        const QString location = server->createDatabase(QStringLiteral("sheet%1.fdb").arg(++s_files));
        for (Workstation* ws : {&a, &b}) {
            ws->con.setDatabase(location);
            ws->con.setUserName(QString::fromLatin1(TestServer::kUser));
            ws->con.setPassword(QString::fromLatin1(TestServer::kPassword));
            ws->con.open();
            ws->context = std::make_unique<AppContext>(ws->con);
            ws->context->setSchoolYear(2017);
        }
        // Two classes, three students and three billed items in September and in October.
        TestData data(a.con);
        data.add(TestData::GradeLevel{.stt = 1, .khoi = "Khối 1"});
        const qint64 classA = data.add(TestData::SchoolClass{.lop = "1A"});
        const qint64 classB = data.add(TestData::SchoolClass{.lop = "1B"});
        struct Item {
            const char* code;
            const char* shortName;
            const char* perSession;
            qint64 amount;
        };
        const Item items[] = {
            {"01", "Tiền ăn", "C", 20000}, {"02", "Học phí", "K", 100000}, {"03", "Xe", "K", 5000}};
        for (const Item& it : items) {
            const qint64 item = data.add(
                TestData::FeeItem{.maKt = it.code, .soBuoi = it.perSession, .vietTat = it.shortName});
            for (const QString& month : {kSeptember, kOctober})
                data.add(TestData::MonthFeeItem{
                    .feeItem = item, .thang = month, .soBuoi = QVariant(21), .soTien = it.amount});
        }
        for (const QString& month : {kSeptember, kOctober}) {
            data.add(TestData::Student{
                .schoolClass = classA, .thang = month, .hoTen = "Nguyễn Văn An", .mshs = "HS01"});
            data.add(TestData::Student{
                .schoolClass = classA, .thang = month, .hoTen = "Trần Thị Bình", .mshs = "HS02"});
            data.add(TestData::Student{
                .schoolClass = classB, .thang = month, .hoTen = "Lê Cường", .mshs = "HS03"});
        }
    }
    void TearDown() override {
        // A sheet opened in front of another belongs to it: the later one goes first.
        for (Workstation* ws : {&b, &a}) {
            if (ws->sheet) {
                boxes.push(mrNo);
                ws->sheet->close();
                ws->sheet.reset();
            }
            ws->con.close();
        }
    }

    void openSheet(Workstation& ws, const QString& month) {
        ws.context->setMonth(month);
        ws.sheet = std::make_unique<CollectionSheetDialog>(*ws.context);
        showActive(ws.sheet.get());
    }
    // Types a flag into a fee cell of the open sheet's upper grid, as a click and a key would.
    void typeFlag(Workstation& ws, const QString& code, int k, const QString& flag) {
        showActive(ws.sheet.get());
        DbGrid* g = ws.grid();
        const QModelIndex cell =
            g->model()->index(ws.rowOf(code), g->columnIndex(QStringLiteral("THU%1").arg(k)));
        ASSERT_TRUE(cell.isValid()) << code.toStdString() << " " << k;
        QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::NoModifier, g->visualRect(cell).center());
        QApplication::processEvents();
        ASSERT_NE(g->cellEditor(), nullptr);
        typeText(g->cellEditor(), flag);
    }
    void pressPost(Workstation& ws) {
        QTest::mouseClick(ws.navigator()->button(NavigatorButton::Post), Qt::LeftButton);
        QApplication::processEvents();
    }
    void pressAccept(Workstation& ws) {
        showActive(ws.sheet.get());
        QTest::mouseClick(ws.sheet->acceptButton(), Qt::LeftButton);
        QApplication::processEvents();
    }
    // Every line of a month whose flag is "K", as "code/k".
    QStringList flaggedK(const QString& month) {
        QStringList out;
        for (const Row& r :
             a.con
                 .query(QStringLiteral(
                            "select t.MSHS, m.MA_KT from DS_THU t join DSKT d on d.ID = t.ID_DSKT join "
                            "DMKT m on m.ID = d.ID_DMKT where t.THANG = :T and t.DANH_DAU = 'K' "
                            "order by t.MSHS, m.MA_KT"),
                        {{"T", month}})
                 .rows)
            out << r[0].toString() + QLatin1Char('/') + QString::number(r[1].toInt());
        return out;
    }

    static TestServer* server;
    static int s_files;
    Workstation a, b;
    BoxAnswers boxes;
};
TestServer* TwoWorkstationsTest::server = nullptr;
int TwoWorkstationsTest::s_files = 0;

TEST_F(TwoWorkstationsTest, SheetsOfTheSameMonthOrOfDifferentMonthsKeepEachOthersFlags) {
    for (const QString& otherMonth : {kSeptember, kOctober}) {
        SCOPED_TRACE(otherMonth.toStdString());
        a.con.execute(QStringLiteral("update DS_THU set DANH_DAU = 'C'"));
        boxes.clear();
        // A types a flag and moves on: the flag is in A's pivot only. B opens its sheet meanwhile, which
        // prepares its month, and types its own.
        openSheet(a, kSeptember);
        typeFlag(a, QStringLiteral("HS01"), 1, QStringLiteral("K"));
        typeFlag(a, QStringLiteral("HS02"), 3, QStringLiteral("K"));
        openSheet(b, otherMonth);
        typeFlag(b, QStringLiteral("HS02"), 2, QStringLiteral("K"));
        // The row A left is in A's pivot; the one A is typing in is still the grid's.
        EXPECT_EQ(a.sheet->pivot().typedCount(), 1);
        EXPECT_EQ(b.shown(QStringLiteral("HS01"), 1), QStringLiteral("C"));
        // A writes with the upper Post, B with Accept; then A accepts too.
        pressPost(a);
        pressAccept(b);
        EXPECT_FALSE(b.sheet->isVisible());
        pressAccept(a);
        EXPECT_FALSE(a.sheet->isVisible());
        EXPECT_EQ(boxes.texts().join("\n").toStdString(), "");
        if (otherMonth == kSeptember) {
            EXPECT_EQ(flaggedK(kSeptember), (QStringList{"HS01/1", "HS02/2", "HS02/3"}));
            EXPECT_EQ(flaggedK(kOctober), QStringList());
        } else {
            EXPECT_EQ(flaggedK(kSeptember), (QStringList{"HS01/1", "HS02/3"}));
            EXPECT_EQ(flaggedK(kOctober), (QStringList{"HS02/2"}));
        }
        // Each month opens again showing what both wrote.
        openSheet(b, kSeptember);
        EXPECT_EQ(b.shown(QStringLiteral("HS01"), 1), QStringLiteral("K"));
        EXPECT_EQ(b.shown(QStringLiteral("HS02"), 3), QStringLiteral("K"));
        b.sheet->close();
        b.sheet.reset();
        a.sheet.reset();
    }
}

TEST_F(TwoWorkstationsTest, TheSameLineFlaggedOnBothIsWrittenOnceAndTheSecondIsRefusedLosingNothing) {
    openSheet(a, kSeptember);
    openSheet(b, kSeptember);
    typeFlag(a, QStringLiteral("HS01"), 1, QStringLiteral("K"));
    typeFlag(b, QStringLiteral("HS02"), 3, QStringLiteral("K"));
    typeFlag(b, QStringLiteral("HS01"), 1, QStringLiteral("K"));
    pressAccept(a);
    EXPECT_FALSE(a.sheet->isVisible());
    ASSERT_EQ(flaggedK(kSeptember), (QStringList{"HS01/1"}));

    // B read the line before A wrote it: its write is refused, telling whose value the line holds now;
    // nothing of B's is written and the window stays, showing A's flag and still holding B's other one.
    boxes.clear();
    pressPost(b);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().toStdString(), QStringLiteral("Chưa ghi được: máy khác vừa sửa dấu thu của\n"
                                                         "HS01 Nguyễn Văn An, Tiền ăn: nay là K\n"
                                                         "Bảng đã hiện dấu mới; hãy xem lại rồi ghi lại.")
                                              .toStdString());
    EXPECT_TRUE(b.sheet->isVisible());
    EXPECT_EQ(flaggedK(kSeptember), (QStringList{"HS01/1"}));
    EXPECT_EQ(b.shown(QStringLiteral("HS01"), 1), QStringLiteral("K"));
    EXPECT_EQ(b.shown(QStringLiteral("HS02"), 3), QStringLiteral("K"));
    EXPECT_EQ(b.sheet->pivot().typedCount(), 1);

    // Accepted again, the rest goes through and the window closes.
    boxes.clear();
    pressAccept(b);
    EXPECT_EQ(boxes.texts().join("\n").toStdString(), "");
    EXPECT_FALSE(b.sheet->isVisible());
    EXPECT_EQ(flaggedK(kSeptember), (QStringList{"HS01/1", "HS02/3"}));
}

TEST_F(TwoWorkstationsTest, AWriteWaitingOnAnotherWorkstationsUnfinishedWriteOfTheLineIsRefusedOnceThatEnds) {
    // B's pivot is built; then A starts writing HS01's meals line and has not finished when B writes.
    CollectionPivot pb = CollectionPrep(b.con, 2017, kSeptember).runAll();
    const int row = pb.rowOfCode(QStringLiteral("HS01"));
    ASSERT_GE(row, 0);
    pb.setFlag(row, 0, QStringLiteral("K"));
    pb.setFlag(pb.rowOfCode(QStringLiteral("HS03")), 1, QStringLiteral("K"));
    QString refusal;
    bool written = false;
    {
        Transaction held(a.con);
        a.con.execute(QStringLiteral("update DS_THU set DANH_DAU = 'K' where ID = :ID"),
                      {{"ID", pb.students()[row].cells[0].lineId}});
        std::thread other([&] {
            try {
                pb.writeFlags(b.con);
                written = true;
            } catch (const FlagConflict& e) {
                refusal = e.message();
            }
        });
        QThread::msleep(300); // B is most likely waiting on the line by now; the outcome is the same if not
        held.commit();
        other.join();
    }
    EXPECT_FALSE(written);
    EXPECT_TRUE(refusal.contains(QStringLiteral("HS01 Nguyễn Văn An, Tiền ăn: nay là K")))
        << refusal.toStdString();
    EXPECT_EQ(pb.students()[row].cells[0].flag.toString(), QStringLiteral("K"));
    EXPECT_EQ(flaggedK(kSeptember), (QStringList{"HS01/1"}));
    EXPECT_EQ(pb.writeFlags(b.con), 1);
    EXPECT_EQ(flaggedK(kSeptember), (QStringList{"HS01/1", "HS03/2"}));
}

} // namespace
