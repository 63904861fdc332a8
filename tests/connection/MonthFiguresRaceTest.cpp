// The month figures (TONG_THANG) worked out on one workstation while another saves a line: whichever
// commits first, the figures left stored are the ones the lines make, and the saves go through.
#include "../support/TestData.h"
#include "../support/TestServer.h"
#include "core/DataSet.h"
#include "core/DbError.h"
#include "core/collection/CollectionPrep.h"
#include "core/payments/Balances.h"

#include <QElapsedTimer>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <latch>
#include <thread>

namespace {

const QStringList kMonths{QStringLiteral("09/2017"), QStringLiteral("10/2017"), QStringLiteral("11/2017")};
const QString kLastMonth = kMonths.last();

class MonthFiguresRace : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server = new TestServer;
        server->start();
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }

    void SetUp() override {
        location = server->createDatabase(QStringLiteral("race%1.fdb").arg(++s_files));
        Connection con;
        connect(con);
        // Enough students and months that working them out takes a while for a save to fall into.
        TestData data(con);
        data.add(TestData::SchoolYear{});
        data.add(TestData::GradeLevel{});
        const qint64 classes[] = {data.add(TestData::SchoolClass{}), data.add(TestData::SchoolClass{})};
        const qint64 meals = data.add(TestData::FeeItem{.maKt = "01", .soBuoi = "C", .mienGiam = "C"});
        const qint64 tuition = data.add(TestData::FeeItem{.maKt = "02", .soBuoi = "K"});
        for (const QString& month : kMonths) {
            data.add(TestData::MonthFeeItem{.feeItem = meals, .thang = month, .soBuoi = 21, .soTien = 20000});
            data.add(TestData::MonthFeeItem{.feeItem = tuition, .thang = month, .soTien = 150000});
            for (int i = 1; i <= 200; ++i)
                data.add(TestData::Student{.schoolClass = classes[i % 2],
                                           .thang = month,
                                           .mshs = QStringLiteral("HS%1").arg(i, 3, 10, QLatin1Char('0')),
                                           .mienGiam = (i % 4) * 25});
            CollectionPrep prep(con, 2017, month);
            prep.createMissingLines();
            prep.alignSessionsAndDeductions();
            prep.copyAmounts();
        }
        con.execute(QStringLiteral("update DS_THU set DANH_DAU = 'C', SO_BUOI_NGHI = mod(ID, 3)"));
        lines[0] =
            con.scalar(QStringLiteral("select min(ID) from DS_THU where THANG = '09/2017'")).toLongLong();
        lines[1] =
            con.scalar(QStringLiteral("select max(ID) from DS_THU where THANG = '10/2017'")).toLongLong();
    }

    void connect(Connection& con) const {
        con.setDatabase(location);
        con.setUserName(QString::fromLatin1(TestServer::kUser));
        con.setPassword(QString::fromLatin1(TestServer::kPassword));
        con.open();
    }
    static void sumMonths(Connection& con) {
        loadBalances(con, 2017, kLastMonth, 0, BalanceItems::Left, MonthFigures::Summed);
    }
    // The figures of the months marked worked out, as stored, but for students marked out of date.
    static QStringList storedFigures(Connection& con) {
        QStringList out;
        for (const Row& r :
             con
                 .query(QStringLiteral(
                     "select MSHS, KY, PHAI_THU, HOAN_SAU, HOAN_NGAY, DA_THU, CON_NO from "
                     "TONG_THANG x where KY in (select KY from TONG_THANG_DA_TINH) and not exists (select 1 "
                     "from TONG_THANG_CU c where c.MSHS = x.MSHS and c.KY <= x.KY) order by 1, 2"))
                 .rows) {
            QStringList cells;
            for (const QVariant& v : r)
                cells << v.toString();
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
    static void forgetFigures(Connection& con) {
        con.execute(QStringLiteral("delete from TONG_THANG"));
        con.execute(QStringLiteral("delete from TONG_THANG_DA_TINH"));
        con.execute(QStringLiteral("delete from TONG_THANG_CU"));
    }

    static TestServer* server;
    static int s_files;
    QString location;
    qint64 lines[2] = {0, 0}; // a line of the first month, one of the second
};
TestServer* MonthFiguresRace::server = nullptr;
int MonthFiguresRace::s_files = 0;

} // namespace

// A save lands at every point of the summing, through a grid's data set or as a plain statement (as from
// isql-fb): afterwards the figures stored are those worked out again from the lines.
TEST_F(MonthFiguresRace, ALineSavedWhileTheMonthsAreSummedIsNeverLeftOut) {
    Connection summing, saving, checking;
    connect(summing);
    connect(saving);
    connect(checking);
    forgetFigures(checking);
    QElapsedTimer clock;
    clock.start();
    sumMonths(summing);
    const qint64 summingTakes = std::max<qint64>(clock.elapsed(), 10);
    ASSERT_FALSE(storedFigures(checking).isEmpty());

    constexpr int kTries = 60;
    int plainRefused = 0, summed = 0, wentWrong = 0;
    for (int attempt = 0; attempt < kTries; ++attempt) {
        SCOPED_TRACE(attempt);
        forgetFigures(checking);
        const qint64 line = lines[attempt % 2];
        const qint64 deduction = 1000 * (attempt + 1);
        const bool throughGrid = attempt % 4 < 2;
        // From the summing's start to a little past its end.
        const auto delay = std::chrono::milliseconds(summingTakes * (attempt % 12) / 10);
        std::latch start(2);
        QString failure;
        std::thread saver([&] {
            try {
                DataSet row(&saving);
                row.setSQL(QStringLiteral("select * from DS_THU where ID = %1").arg(line));
                row.open();
                start.arrive_and_wait();
                std::this_thread::sleep_for(delay);
                if (throughGrid) {
                    row.setValue(QStringLiteral("GIAM_TRU"), deduction);
                    row.post();
                } else {
                    saving.execute(QStringLiteral("update DS_THU set GIAM_TRU = :g where ID = :id"),
                                   {{"g", deduction}, {"id", line}});
                }
            } catch (const DbError& e) {
                // A plain statement is not tried again: the engine refuses it and nothing of it stays.
                if (!throughGrid && e.isConcurrentUpdate())
                    ++plainRefused;
                else
                    failure = e.message() + QLatin1Char(' ') + e.details();
            } catch (const AppError& e) {
                failure = e.message();
            }
        });
        start.arrive_and_wait();
        sumMonths(summing);
        saver.join();
        EXPECT_EQ(failure.toStdString(), "");

        const QStringList stored = storedFigures(checking);
        summed += stored.isEmpty() ? 0 : 1;
        forgetFigures(checking);
        sumMonths(checking);
        QStringList fromLines = storedFigures(checking);
        // Only the months the race left marked are compared; the others are worked out when next needed.
        QStringList compared;
        for (const QString& row : fromLines)
            for (const QString& s : stored)
                if (s.section(QLatin1Char('|'), 0, 1) == row.section(QLatin1Char('|'), 0, 1)) {
                    compared << row;
                    break;
                }
        QStringList wrong; // student|month|… as stored, beside what the lines make
        for (const QString& row : stored)
            if (!compared.contains(row))
                wrong << row;
        if (stored.size() != compared.size())
            wrong << QStringLiteral("%1 rows stored, %2 made from the lines")
                         .arg(stored.size())
                         .arg(compared.size());
        wentWrong += wrong.isEmpty() ? 0 : 1;
        EXPECT_EQ(wrong.join(QLatin1Char('\n')).toStdString(), "");
    }
    std::printf(
        "%d tries, summing %lld ms; figures left stored in %d, wrong in %d; plain statements refused %d\n",
        kTries, summingTakes, summed, wentWrong, plainRefused);
    EXPECT_GT(summed, 0);
}

// Saves of different students' lines from two workstations at once, while a third works out the months
// again and again: none is refused, and every value saved is stored.
TEST_F(MonthFiguresRace, SavesAtOnceAreNotRefusedWhileTheMonthsAreSummed) {
    Connection summing, first, second;
    connect(summing);
    connect(first);
    connect(second);
    std::atomic<bool> saving{true};
    std::thread summer([&] {
        Connection forgetting;
        connect(forgetting);
        while (saving) {
            try {
                forgetFigures(forgetting);
            } catch (const DbError& e) {
                // Met a save dropping the same figures: they are gone either way.
                if (!e.isConcurrentUpdate())
                    throw;
            }
            sumMonths(summing);
        }
    });
    constexpr int kSaves = 25;
    QString failures[2];
    const auto saveMany = [&](Connection& con, qint64 line, QString& failure) {
        try {
            DataSet row(&con);
            row.setSQL(QStringLiteral("select * from DS_THU where ID = %1").arg(line));
            row.open();
            for (int i = 1; i <= kSaves; ++i) {
                row.setValue(QStringLiteral("GIAM_TRU"), 100 * i);
                row.post();
            }
        } catch (const AppError& e) {
            failure = e.message() + QLatin1Char(' ') + e.details();
        }
    };
    std::thread a(saveMany, std::ref(first), lines[0], std::ref(failures[0]));
    std::thread b(saveMany, std::ref(second), lines[1], std::ref(failures[1]));
    a.join();
    b.join();
    saving = false;
    summer.join();
    EXPECT_EQ(failures[0].toStdString(), "");
    EXPECT_EQ(failures[1].toStdString(), "");
    for (const qint64 line : lines)
        EXPECT_EQ(
            first.scalar(QStringLiteral("select GIAM_TRU from DS_THU where ID = %1").arg(line)).toLongLong(),
            100 * kSaves);
}
