#include "../support/TestApp.h"
#include "../support/TestData.h"
#include "../support/TestServer.h"
#include "core/AppContext.h"
#include "core/ConnectionFailure.h"
#include "core/DbError.h"
#include "core/OfficeRoles.h"
#include "core/OfficeUsers.h"
#include "core/collection/CollectionPrep.h"
#include "ui/connection/UsersDialog.h"
#include "ui/main/MainWindow.h"
#include "ui/monthly/payments/PaymentsDialog.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {
const QString kSysdba = QString::fromLatin1(TestServer::kUser);
const QString kSysdbaPassword = QString::fromLatin1(TestServer::kPassword);
const QString kCashierRefusal =
    QStringLiteral("Thu ngân chỉ được hủy phiếu thu do chính mình thu trong ngày hôm nay.");

// One server and one database for the program; the users are made once through the program's own user
// management, as the head of an office would.
class RolesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server = new TestServer;
        server->start();
        location = new QString(server->createDatabase(QStringLiteral("roles.fdb")));
        Connection owner, admin;
        connectTo(owner, kSysdba, kSysdbaPassword);
        officeusers::openAdmin(owner, admin);
        officeusers::create(admin, "thungan", "Thu 1", officeroles::kCashier);
        officeusers::create(admin, "THUNGAN2", "Thu 2", officeroles::kCashier);
        officeusers::create(admin, "ketoan1", "Ke toan", officeroles::kAccountant);
        officeusers::create(admin, "HIEUTRUONG", "Hieu truong", officeroles::kHead);
        admin.close();

        TestData data(owner);
        data.add(TestData::SchoolYear{});
        data.add(TestData::GradeLevel{.khoi = "Lá"});
        data.add(TestData::SchoolClass{.lop = "Lá 1"});
        data.add(TestData::Student{.hoTen = "Nguyễn Văn An", .mshs = "A"});
        data.add(TestData::FeeItem{.maKt = "02", .tenKt = "Học phí"});
        data.add(TestData::MonthFeeItem{.soTien = 300000});
        CollectionPrep(owner, 2017, "09/2017").runAll();
        owner.close();
    }
    static void TearDownTestSuite() {
        delete location;
        delete server;
        server = nullptr;
    }

    void SetUp() override {
        connectTo(owner, kSysdba, kSysdbaPassword);
        owner.execute("delete from PHIEU_THU");
        // The server's today: the receipts of the day are those of its date.
        const QDate today = owner.scalar("select current_date from RDB$DATABASE").toDate();
        const qint64 student = owner.scalar("select ID from DSHS where MSHS = 'A'").toLongLong();
        addReceipt(1, student, today, "THUNGAN");
        addReceipt(2, student, today.addDays(-1), "THUNGAN");
        addReceipt(3, student, today, "THUNGAN2");
    }
    void TearDown() override { owner.close(); }

    void addReceipt(int number, qint64 student, const QDate& day, const QString& collector) {
        owner.execute(
            "insert into PHIEU_THU (ID, QUYEN_SO, SO_PHIEU, ID_DSHS, MSHS, THANG, NGAY_THU, SO_TIEN, "
            "NGUOI_NOP, DA_HUY, SO_LAN_IN, NGUOI_THU) values (:id, '01', :n, :hs, 'A', '09/2017', "
            ":d, 100000, 'Mẹ An', 'K', 0, :who)",
            {{"id", number}, {"n", number}, {"hs", student}, {"d", day}, {"who", collector}});
    }
    QString cancelled(int id) {
        return owner.scalar("select DA_HUY from PHIEU_THU where ID = :id", {{"id", id}}).toString();
    }

    static Connection& connectTo(Connection& con, const QString& user, const QString& password) {
        con.setDatabase(*location);
        con.setUserName(user);
        con.setPassword(password);
        con.open();
        return con;
    }

    static TestServer* server;
    static QString* location;
    Connection owner;
    BoxAnswers boxes;
};
TestServer* RolesTest::server = nullptr;
QString* RolesTest::location = nullptr;

// What the engine answered to a statement: empty when it ran.
QString refusalOf(Connection& con, const QString& sql) {
    try {
        con.execute(sql);
        return {};
    } catch (const DbError& e) {
        return e.message();
    }
}
} // namespace

TEST_F(RolesTest, EachUserWorksInTheRoleGrantedAndSysdbaInNone) {
    const struct {
        const char* user;
        const char* password;
        const char* role;
    } cases[] = {{"THUNGAN", "Thu 1", officeroles::kCashier},
                 {"ketoan1", "Ke toan", officeroles::kAccountant},
                 {"HIEUTRUONG", "Hieu truong", officeroles::kHead},
                 {"SYSDBA", TestServer::kPassword, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user);
        Connection con;
        connectTo(con, QString::fromLatin1(c.user), QString::fromLatin1(c.password));
        EXPECT_EQ(con.role(), QString::fromLatin1(c.role));
        EXPECT_EQ(con.scalar("select trim(current_role) from RDB$DATABASE").toString(),
                  *c.role ? QString::fromLatin1(c.role) : QStringLiteral("NONE"));
    }
}

// Two connections at once, a cashier's and an accountant's: what each may do, as the database decides it.
TEST_F(RolesTest, TheDatabaseAllowsEachRoleItsPartOnly) {
    Connection cashier, accountant;
    connectTo(cashier, "thungan", "Thu 1");
    connectTo(accountant, "KETOAN1", "Ke toan");
    const QString notPermitted = connectionfailure::sentence(connectionfailure::Kind::NotPermitted);

    const struct {
        const char* what;
        Connection* con;
        const char* sql;
        QString refusal; // empty: allowed
    } cases[] = {
        {"a cashier reads the lines", &cashier, "select count(*) from DS_THU", {}},
        {"a cashier takes money",
         &cashier,
         "insert into PHIEU_THU (ID, QUYEN_SO, SO_PHIEU, MSHS, THANG, NGAY_THU, SO_TIEN, DA_HUY, NGUOI_THU) "
         "values (10, '01', 10, 'A', '09/2017', current_date, 5000, 'K', 'THUNGAN')",
         {}},
        {"a cashier prints", &cashier, "update PHIEU_THU set SO_LAN_IN = 1 where ID = 2", {}},
        {"a cashier cancels its own receipt of today",
         &cashier,
         "update PHIEU_THU set DA_HUY = 'C', LY_DO_HUY = 'Thu nhầm' where ID = 1",
         {}},
        {"a cashier cancels its own receipt of yesterday", &cashier,
         "update PHIEU_THU set DA_HUY = 'C', LY_DO_HUY = 'Thu nhầm' where ID = 2", kCashierRefusal},
        {"a cashier cancels another's receipt of today", &cashier,
         "update PHIEU_THU set DA_HUY = 'C', LY_DO_HUY = 'Thu nhầm' where ID = 3", kCashierRefusal},
        {"a cashier deletes a receipt", &cashier, "delete from PHIEU_THU where ID = 3", notPermitted},
        {"a cashier changes an amount received", &cashier, "update PHIEU_THU set SO_TIEN = 1 where ID = 1",
         notPermitted},
        {"a cashier changes a line", &cashier, "update DS_THU set SO_TIEN = 1", notPermitted},
        {"a cashier adds a student", &cashier, "insert into DSHS (ID, MSHS) values (99, 'Z')", notPermitted},
        {"a cashier changes a fee item", &cashier, "update DMKT set TEN_KT = 'X'", notPermitted},
        {"an accountant changes a line", &accountant, "update DS_THU set SO_TIEN = 300000", {}},
        {"an accountant cancels a cashier's receipt of yesterday",
         &accountant,
         "update PHIEU_THU set DA_HUY = 'C', LY_DO_HUY = 'Sai' where ID = 2",
         {}},
        {"an accountant deletes a receipt", &accountant, "delete from PHIEU_THU where ID = 3", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString refusal = refusalOf(*c.con, QString::fromUtf8(c.sql));
        if (c.refusal.isEmpty())
            EXPECT_TRUE(refusal.isEmpty()) << refusal.toStdString();
        else
            EXPECT_TRUE(refusal.startsWith(c.refusal)) << refusal.toStdString();
    }
    // The refusal names the receipt and who took it; taking a cancellation back is refused alike. The refused
    // statements wrote nothing.
    const QString undo = refusalOf(cashier, "update PHIEU_THU set DA_HUY = 'K' where ID = 2");
    EXPECT_TRUE(undo.startsWith(kCashierRefusal) && undo.contains("01/2") && undo.contains("THUNGAN"))
        << undo.toStdString();
    EXPECT_EQ(cancelled(2), "C");
    EXPECT_EQ(cancelled(1), "C");
    EXPECT_EQ(owner.scalar("select SO_TIEN from PHIEU_THU where ID = 1").toLongLong(), 100000);
    EXPECT_EQ(owner.scalar("select count(*) from DSHS where MSHS = 'Z'").toInt(), 0);
    EXPECT_EQ(owner.scalar("select count(*) from DMKT where TEN_KT = 'X'").toInt(), 0);
    EXPECT_EQ(owner.scalar("select count(*) from PHIEU_THU where ID = 3").toInt(),
              0); // the accountant's delete
}

TEST_F(RolesTest, TheMenusOfEachRoleAreTheOnesItMayUse) {
    const QStringList dataEntries = {"1. Nhập danh sách học sinh", "3. Nhập danh sách thu tiền trong kỳ",
                                     "2. Khai báo các khoản thu", "1. Tạo năm học mới"};
    const struct {
        const char* user;
        const char* password;
        bool changesData;
        bool managesUsers;
    } cases[] = {{"THUNGAN", "Thu 1", false, false},
                 {"KETOAN1", "Ke toan", true, false},
                 {"HIEUTRUONG", "Hieu truong", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user);
        Connection con;
        connectTo(con, QString::fromLatin1(c.user), QString::fromLatin1(c.password));
        AppContext context(con);
        MainWindow window(context);
        for (const QString& caption : dataEntries) {
            QAction* a = window.menuAction(caption);
            ASSERT_NE(a, nullptr) << caption.toStdString();
            EXPECT_EQ(a->isEnabled(), c.changesData) << caption.toStdString();
            if (!c.changesData) {
                EXPECT_EQ(a->toolTip(), officeroles::cashierRefusal());
            }
        }
        EXPECT_TRUE(window.menuAction("4. Thu tiền học sinh")->isEnabled());
        EXPECT_TRUE(window.menuAction("4. Bảng kê thu tiền")->isEnabled());
        QAction* users = window.menuAction("6. Người dùng");
        EXPECT_EQ(users->isEnabled(), c.managesUsers);
        if (!c.managesUsers) {
            EXPECT_TRUE(users->toolTip().contains("Hiệu trưởng / Quản trị"));
        }
        auto* who = window.findChild<QLabel*>("userRoleLabel");
        ASSERT_NE(who, nullptr);
        EXPECT_EQ(who->text(), QStringLiteral("Người dùng %1, vai trò %2")
                                   .arg(QString::fromLatin1(c.user), officeroles::caption(con.role())));
        EXPECT_EQ(boxes.count(), 0) << boxes.texts().join(" | ").toStdString();
    }
}

// The cashier's window: its own receipt of today is cancelled, yesterday's is refused in words and stays.
TEST_F(RolesTest, ACashierCancelsInThePaymentsWindowOnlyItsReceiptsOfToday) {
    Connection con;
    connectTo(con, "THUNGAN", "Thu 1");
    AppContext context(con);
    context.setSchoolYear(2017);
    context.setMonth("09/2017");
    PaymentsDialog w(context);
    showActive(&w);
    auto* students = w.findChild<QTableWidget*>("tbHOC_SINH");
    auto* receipts = w.findChild<QTableWidget*>("tbPHIEU_THU");
    auto* cancel = w.findChild<QPushButton*>("btHuyPhieu");
    ASSERT_TRUE(students && receipts && cancel);
    EXPECT_TRUE(cancel->toolTip().contains("chính mình thu trong ngày hôm nay"));
    students->setCurrentCell(0, PaymentsDialog::Name);
    ASSERT_EQ(receipts->rowCount(), 3);

    // Receipt 1 is the cashier's of today, 2 its own of yesterday.
    const auto rowOfNumber = [&](int number) {
        for (int r = 0; r < receipts->rowCount(); ++r)
            if (receipts->item(r, PaymentsDialog::ReceiptNumber)->text() == QString::number(number))
                return r;
        return -1;
    };
    for (const int number : {1, 2}) {
        receipts->setCurrentCell(rowOfNumber(number), 0);
        whenModal([&](QWidget* modal) {
            typeText(modal->findChild<QLineEdit*>("edLY_DO_HUY"), "Thu nhầm");
            QTest::mouseClick(static_cast<BaseDialog*>(modal)->acceptButton(), Qt::LeftButton);
        });
        QTest::mouseClick(cancel, Qt::LeftButton);
    }
    ASSERT_EQ(boxes.count(), 1) << boxes.texts().join(" | ").toStdString();
    EXPECT_TRUE(boxes.last().startsWith(kCashierRefusal)) << boxes.last().toStdString();
    EXPECT_EQ(cancelled(1), "C");
    EXPECT_EQ(cancelled(2), "K");
}

TEST_F(RolesTest, TheUsersWindowCreatesChangesAndLocksUsers) {
    Connection head;
    connectTo(head, "HIEUTRUONG", "Hieu truong");
    AppContext context(head);
    UsersDialog w(context);
    showActive(&w);
    auto* list = w.findChild<QTableWidget*>("userList");
    auto* name = w.findChild<QLineEdit*>("userNameEdit");
    auto* password = w.findChild<QLineEdit*>("passwordEdit");
    auto* repeat = w.findChild<QLineEdit*>("repeatEdit");
    auto* role = w.findChild<QComboBox*>("roleBox");
    const auto press = [&](const char* button) {
        QTest::mouseClick(w.findChild<QPushButton*>(button), Qt::LeftButton);
    };
    const auto rowOf = [&](const QString& user) {
        for (int r = 0; r < list->rowCount(); ++r)
            if (list->item(r, UsersDialog::Name)->text() == user)
                return r;
        return -1;
    };
    ASSERT_GE(rowOf("THUNGAN2"), 0);
    EXPECT_EQ(list->item(rowOf("THUNGAN2"), UsersDialog::Role)->text(), "Thu ngân");
    ASSERT_EQ(boxes.count(), 0) << boxes.texts().join(" | ").toStdString();

    // Refused before anything reaches the server.
    typeText(name, "Thu Ngân");
    typeText(password, "abc");
    typeText(repeat, "abc");
    press("btTaoMoi");
    name->clear();
    typeText(name, "ketoan2");
    typeText(repeat, "d");
    press("btTaoMoi");
    EXPECT_EQ(boxes.count(), 2);
    EXPECT_TRUE(boxes.texts().at(0).contains("chữ cái không dấu"));
    EXPECT_EQ(boxes.texts().at(1), "Hai lần gõ mật khẩu không giống nhau: hãy gõ lại.");
    EXPECT_LT(rowOf("KETOAN2"), 0);

    repeat->clear();
    typeText(repeat, "abc");
    role->setCurrentIndex(role->findData(QString::fromLatin1(officeroles::kAccountant)));
    press("btTaoMoi");
    ASSERT_GE(rowOf("KETOAN2"), 0);
    EXPECT_EQ(list->item(rowOf("KETOAN2"), UsersDialog::Role)->text(), "Kế toán");
    EXPECT_TRUE(password->text().isEmpty()); // not kept in the window either
    {
        Connection con;
        connectTo(con, "KETOAN2", "abc");
        EXPECT_EQ(con.role(), QString::fromLatin1(officeroles::kAccountant));
    }

    // A new password and the cashier's role.
    list->selectRow(rowOf("KETOAN2"));
    typeText(password, "mới 2");
    typeText(repeat, "mới 2");
    press("btDoiMatKhau");
    role->setCurrentIndex(role->findData(QString::fromLatin1(officeroles::kCashier)));
    press("btDoiVaiTro");
    EXPECT_EQ(list->item(rowOf("KETOAN2"), UsersDialog::Role)->text(), "Thu ngân");
    {
        Connection con;
        EXPECT_THROW(connectTo(con, "KETOAN2", "abc"), DbError);
        connectTo(con, "KETOAN2", "mới 2");
        EXPECT_EQ(con.role(), QString::fromLatin1(officeroles::kCashier));
    }

    // Locked: the sign-in is refused; the head may not lock itself.
    list->selectRow(rowOf("KETOAN2"));
    boxes.clear();
    boxes.push(mrOk);
    press("btKhoa");
    EXPECT_EQ(list->item(rowOf("KETOAN2"), UsersDialog::State)->text(), "Đã khóa");
    {
        Connection con;
        try {
            connectTo(con, "KETOAN2", "mới 2");
            ADD_FAILURE() << "a locked user signed in";
        } catch (const DbError& e) {
            EXPECT_EQ(connectionfailure::classify(e), connectionfailure::Kind::WrongPassword);
        }
    }
    list->selectRow(rowOf("HIEUTRUONG"));
    boxes.push(mrOk);
    press("btKhoa");
    EXPECT_TRUE(boxes.last().startsWith("Không khóa chính người dùng đang đăng nhập"))
        << boxes.last().toStdString();
    EXPECT_EQ(list->item(rowOf("HIEUTRUONG"), UsersDialog::State)->text(), "Đang dùng");
}

// Only the head's role (or the server's administrator) manages users, whatever the window shows.
TEST_F(RolesTest, AnAccountantCannotManageUsersEvenByHand) {
    Connection accountant, admin;
    connectTo(accountant, "KETOAN1", "Ke toan");
    try {
        officeusers::openAdmin(accountant, admin);
        ADD_FAILURE() << "an accountant got the administrators' role";
    } catch (const AppError& e) {
        EXPECT_TRUE(e.message().contains("chưa được quản lý người dùng")) << e.message().toStdString();
    }
    EXPECT_FALSE(refusalOf(accountant, "create user INTRUDER password 'x'").isEmpty());
    EXPECT_FALSE(refusalOf(accountant, "grant QUAN_TRI to KETOAN1").isEmpty());
    Connection again;
    connectTo(again, "KETOAN1", "Ke toan");
    EXPECT_EQ(again.role(), QString::fromLatin1(officeroles::kAccountant));
}
