// Closing and the journal through a Firebird server of the test's own, with users of their own: who closed,
// from where, who may re-open, and that nobody's rights reach the journal's rows.
#include "../support/TestData.h"
#include "../support/TestServer.h"
#include "core/DbError.h"
#include "core/closing/Journal.h"
#include "core/closing/MonthClosing.h"
#include "core/collection/CollectionPrep.h"
#include "core/payments/Receipts.h"

#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

constexpr char kAccountant[] = "KETOAN";
constexpr char kHead[] = "HIEUTRUONG";
constexpr char kPassword[] = "mat-khau-1";

class ClosingOnServer : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server = new TestServer;
        server->start();
        server->addUser(kAccountant, kPassword);
        server->addUser(kHead, kPassword);
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }

    void SetUp() override {
        static int files = 0;
        location = server->createDatabase(QStringLiteral("closing%1.fdb").arg(++files));
        attach(admin, TestServer::kUser, TestServer::kPassword);
        // Both may do everything with the data, as the set-up for a server grants; the journal is only read.
        for (const Row& r : admin
                                .query("select trim(RDB$RELATION_NAME) from RDB$RELATIONS where "
                                       "coalesce(RDB$SYSTEM_FLAG, 0) = 0 and RDB$VIEW_BLR is null")
                                .rows) {
            const QString table = r[0].toString();
            const QString rights = table == "NHAT_KY" ? "select" : "all";
            admin.executeRaw(
                QStringLiteral("grant %1 on %2 to %3, %4").arg(rights, table, kAccountant, kHead));
        }
        admin.executeRaw(QStringLiteral("grant usage on sequence GEN_ID to %1, %2").arg(kAccountant, kHead));
        if (admin.scalar("select count(*) from RDB$ROLES where RDB$ROLE_NAME = 'QUAN_TRI'").toInt() == 0)
            admin.executeRaw("create role QUAN_TRI");
        admin.executeRaw(QStringLiteral("grant QUAN_TRI to %1").arg(kHead));

        TestData data(admin);
        data.add(TestData::SchoolYear{});
        data.add(TestData::GradeLevel{});
        data.add(TestData::SchoolClass{});
        data.add(TestData::Student{.mshs = "A"});
        data.add(TestData::FeeItem{.maKt = "01", .tenKt = "Học phí"});
        data.add(TestData::MonthFeeItem{.soTien = 300000});
        CollectionPrep(admin, 2017, "09/2017").runAll();
        attach(accountant, kAccountant, kPassword);
        attach(head, kHead, kPassword);
    }
    void TearDown() override {
        for (Connection* c : {&head, &accountant, &admin})
            c->close();
    }
    void attach(Connection& con, const QString& user, const QString& password) {
        con.setDatabase(location);
        con.setUserName(user);
        con.setPassword(password);
        con.open();
    }
    static QString failure(const std::function<void()>& attempt) {
        try {
            attempt();
        } catch (const AppError& e) {
            return e.message();
        }
        return QStringLiteral("(done)");
    }
    // isql, the engine's own tool, signed in with a role: what any other program could do.
    QString isql(const QString& user, const QString& role, const QString& sql) {
        QProcess p;
        p.start("isql-fb",
                {"-q", "-ch", "UTF8", "-user", user, "-password", kPassword, "-role", role, location});
        p.write((sql + ";\ncommit;\n").toUtf8());
        p.closeWriteChannel();
        EXPECT_TRUE(p.waitForFinished(30000));
        return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    }

    static TestServer* server;
    QString location;
    Connection admin, accountant, head;
};
TestServer* ClosingOnServer::server = nullptr;

TEST_F(ClosingOnServer, TheServerNamesWhoAndFromWhereAndOnlyTheHeadsRoleReopens) {
    const qint64 student = accountant.scalar("select ID from DSHS where MSHS = 'A'").toLongLong();
    try {
        collectPayments(
            accountant, 2017,
            {{.studentRowId = student, .amount = 100000, .date = QDate(2017, 9, 5), .payer = "P"}});
    } catch (const AppError& e) {
        FAIL() << e.message().toStdString() << "\n" << e.details().toStdString();
    }
    const closing::Closing closed = closing::closeMonth(accountant, 2017, "09/2017");
    EXPECT_EQ(closed.closedBy, kAccountant);
    EXPECT_TRUE(closed.closedFrom.contains("127.0.0.1")) << closed.closedFrom.toStdString();

    // The other connection meets the closing, in words naming who closed it.
    const QString refused =
        failure([&] { head.execute("update DS_THU set SO_TIEN = 1 where THANG = '09/2017'"); });
    EXPECT_TRUE(QRegularExpression("^Tháng 09/2017 đã khóa sổ ngày \\d\\d/\\d\\d/\\d{4} bởi KETOAN\\.$")
                    .match(refused)
                    .hasMatch())
        << refused.toStdString();

    // Re-opening: not the accountant. The head signs in in the role granted to him, so the program never
    // meets him without it.
    EXPECT_EQ(head.role(), QStringLiteral("QUAN_TRI"));
    EXPECT_EQ(failure([&] { closing::reopenMonth(accountant, "09/2017", "Sai số"); }),
              "Chỉ Hiệu trưởng / Quản trị mới được mở lại sổ tháng 09/2017.");
    EXPECT_TRUE(closing::monthStatus(admin, "09/2017").isClosed());
    // The head with the role, from isql: allowed, and the journal says who.
    const QString out =
        isql(kHead, "QUAN_TRI", "update KHOA_SO set LY_DO_MO = 'Thiếu phiếu thu' where THANG = '09/2017'");
    EXPECT_FALSE(out.contains("exception")) << out.toStdString();
    const closing::MonthStatus s = closing::monthStatus(admin, "09/2017");
    ASSERT_TRUE(s.wasReopened()) << out.toStdString();
    EXPECT_EQ(s.closings[0].reopenedBy, kHead);

    QStringList seen;
    for (const journal::Entry& e : journal::entries(admin, {}))
        seen << e.kind + " " + e.user + (e.computer.contains("127.0.0.1") ? " local" : " ?");
    EXPECT_EQ(seen, (QStringList{"THU KETOAN local", "KHOA KETOAN local", "TU_CHOI HIEUTRUONG local",
                                 "TU_CHOI KETOAN local", "MO HIEUTRUONG local"}));
}

TEST_F(ClosingOnServer, NoUserReachesTheJournalsRowsWhileTheTriggersStillWriteThem) {
    // Only reading is granted: the engine refuses the rest before any trigger runs.
    for (const char* sql : {"delete from NHAT_KY", "update NHAT_KY set NGUOI = 'x'",
                            "insert into NHAT_KY (ID, THOI_DIEM, LOAI) values (1, current_timestamp, 'THU')"})
        EXPECT_NE(failure([&] { accountant.execute(sql); }), "(done)") << sql;
    // Even a user granted everything on it: the trigger refuses, and the attempt stays on record.
    admin.executeRaw(QStringLiteral("grant all on NHAT_KY to %1").arg(kHead));
    head.close();
    head.open();
    const qint64 student = head.scalar("select ID from DSHS where MSHS = 'A'").toLongLong();
    collectPayments(head, 2017,
                    {{.studentRowId = student, .amount = 5000, .date = QDate(2017, 9, 5), .payer = "P"}});
    EXPECT_EQ(failure([&] { head.execute("delete from NHAT_KY"); }), "Nhật ký không sửa và không xóa được.");
    EXPECT_EQ(admin.scalar("select list(LOAI || ' ' || NGUOI, ', ') from NHAT_KY").toString(),
              "THU HIEUTRUONG, TU_CHOI HIEUTRUONG");
    // The accountant, who may only read the journal, still has his receipt journalled by the triggers.
    collectPayments(accountant, 2017,
                    {{.studentRowId = student, .amount = 5000, .date = QDate(2017, 9, 5), .payer = "P"}});
    EXPECT_EQ(admin.scalar("select list(LOAI || ' ' || NGUOI, ', ') from NHAT_KY").toString(),
              "THU HIEUTRUONG, TU_CHOI HIEUTRUONG, THU KETOAN");
}

} // namespace
