/*
 * Tests the month-closing rules: once a month is closed, every write to its figures is refused;
 * months close and reopen in order, and each reopen needs a reason; each closing keeps its totals;
 * and money actions and refusals go to the NHAT_KY journal. The ClosingRules fixture builds one
 * school year with two students and two fee items in September and October 2017. It prepares each
 * month with CollectionPrep and records one receipt per month for student A. Tests then call
 * closing::closeMonth, reopenMonth, monthStatus, reviewMonth and journal::entries, or write SQL
 * directly and read the DbError or AppError message. snapshot() and the journal readers compare
 * state before and after.
 */
#include "../support/TestData.h"
#include "../support/TestDatabase.h"
#include "core/DbError.h"
#include "core/Platform.h"
#include "core/closing/Journal.h"
#include "core/closing/MonthClosing.h"
#include "core/collection/CollectionPrep.h"
#include "core/payments/Receipts.h"

#include <QRegularExpression>
#include <QSysInfo>
#include <gtest/gtest.h>

namespace {

// A journal filter named field by field.
struct filter {
    journal::Filter f;
    filter& kind(const QString& k) {
        f.kind = k;
        return *this;
    }
    filter& code(const QString& c) {
        f.code = c;
        return *this;
    }
    filter& user(const QString& u) {
        f.user = u;
        return *this;
    }
    // Both ends of the range are set together. Passing the same day twice covers that one day.
    filter& days(const QDate& from, const QDate& to) {
        f.from = from;
        f.to = to;
        return *this;
    }
    // The implicit conversion lets a chained filter() go straight to journal::entries. Fields
    // never set keep journal::Filter's defaults, so a bare filter() returns every entry.
    operator journal::Filter() const { return f; }
};

// Two months of one class: September and October with the same two students, a meal item per session and
// a flat fee, both months prepared; a receipt in each month.
class ClosingRules : public ::testing::Test {
protected:
    // The order matters: year, grade level and class come first, then the catalogue items. For
    // each month, the students and month items must exist before CollectionPrep builds that
    // month's lines, and the lines must exist before pay() can take a receipt against the prepared
    // row.
    void SetUp() override {
        TestData data(db.con());
        data.add(TestData::SchoolYear{});
        data.add(TestData::GradeLevel{});
        data.add(TestData::SchoolClass{});
        const qint64 meals = data.add(TestData::FeeItem{.maKt = "01", .tenKt = "Tiền ăn", .soBuoi = "C"});
        const qint64 fee = data.add(TestData::FeeItem{.maKt = "02", .tenKt = "Học phí"});
        for (const char* month : {"09/2017", "10/2017"}) {
            data.inMonth(month);
            data.add(TestData::Student{.hoTen = "Nguyễn Văn An", .mshs = "A"});
            data.add(TestData::Student{.hoTen = "Trần Thị Bình", .mshs = "B"});
            // A per-session item of 20 sessions at 20000 plus a flat 300000 means each student
            // owes 400000 + 300000 = 700000 a month.
            data.add(TestData::MonthFeeItem{.feeItem = meals, .soBuoi = 20, .soTien = 20000});
            data.add(TestData::MonthFeeItem{.feeItem = fee, .soTien = 300000});
            CollectionPrep(db.con(), 2017, month).runAll();
            // Only A pays, 100000 in each month, which gives one receipt per month.
            pay("A", month, 100000);
        }
    }

    // Looks up the DSHS row for a student code and month with bound parameters. Each month has its
    // own row for the same student.
    qint64 rowId(const QString& code, const QString& month) {
        return db.scalar("select ID from DSHS where MSHS = :c and THANG = :t", {{"c", code}, {"t", month}})
            .toLongLong();
    }
    // The payment date is always 20/09/2017, whichever month's row is paid.
    void pay(const QString& code, const QString& month, qint64 amount) {
        collectPayments(db.con(), 2017,
                        {{.studentRowId = rowId(code, month),
                          .amount = amount,
                          .date = QDate(2017, 9, 20),
                          .payer = "Phụ huynh"}});
    }
    // The database's refusal of sql, in the words the program shows.
    QString refusal(const QString& sql) {
        try {
            db.exec(sql);
        } catch (const DbError& e) {
            return e.message();
        }
        // The sentinel makes an accepted write show up in the message comparison instead of
        // passing unnoticed.
        return QStringLiteral("(written)");
    }
    // Every row of the tables a month's figures come from, to compare before and after.
    QString snapshot() {
        QStringList out;
        // Each row becomes its cells joined by '|', and rows are joined by newlines. Ordering by
        // ID makes equal table contents give equal strings.
        for (const char* sql :
             {"select ID, THANG, MSHS, HO_TEN, MIEN_GIAM from DSHS order by ID",
              "select ID, THANG, SO_TIEN, TIEN_KT, DANH_DAU from DSKT order by ID",
              "select ID, THANG, SO_BUOI, SO_BUOI_NGHI, DANH_DAU, GIAM_TRU, SO_TIEN from DS_THU order by ID",
              "select ID, THANG, SO_TIEN, DA_HUY, SO_LAN_IN from PHIEU_THU order by ID",
              "select ID, SO_BUOI, MIEN_GIAM, TEN_KT from DMKT order by ID"})
            for (const Row& r : db.query(sql).rows) {
                QStringList cells;
                for (const QVariant& v : r)
                    cells << v.toString();
                out << cells.join('|');
            }
        return out.join('\n');
    }
    // The kind of every journal entry, with no filter applied.
    QStringList journalKinds() {
        QStringList out;
        for (const journal::Entry& e : journal::entries(db.con(), filter()))
            out << e.kind;
        return out;
    }

    TestDatabase db;
};

// Matches the closed-September message for any dd/mm/yyyy date and any non-empty user name.
const QString kClosedSeptember =
    QStringLiteral("^Tháng 09/2017 đã khóa sổ ngày \\d\\d/\\d\\d/\\d{4} bởi .+\\.$");

TEST_F(ClosingRules, AClosedMonthRefusesEveryChangeToItsFiguresAndJournalsTheAttempt) {
    closing::closeMonth(db.con(), 2017, "09/2017");
    const QString before = snapshot();
    const qint64 sept = rowId("A", "09/2017"), oct = rowId("A", "10/2017");
    // The targets of the attempts: the first DS_THU line of A's September row and the first DSKT
    // row of September.
    const QString septLine = QString::number(
        db.scalar("select min(ID) from DS_THU where ID_DSHS = :s", {{"s", sept}}).toLongLong());
    const QString septItem = db.scalar("select min(ID) from DSKT where THANG = '09/2017'").toString();
    const struct {
        const char* what;
        QString sql;
    } attempts[] = {
        {"new student", "insert into DSHS (ID, THANG, MSHS, HO_TEN) values (9001, '09/2017', 'C', 'Mới')"},
        {"student renamed", "update DSHS set HO_TEN = 'Khác' where ID = " + QString::number(sept)},
        {"student's reduction", "update DSHS set MIEN_GIAM = 50 where ID = " + QString::number(sept)},
        {"student deleted", "delete from DSHS where ID = " + QString::number(sept)},
        {"October's row moved to September",
         "update DSHS set THANG = '09/2017' where ID = " + QString::number(oct)},
        {"fee amount", "update DSKT set SO_TIEN = 1 where ID = " + septItem},
        {"fee item removed", "delete from DSKT where ID = " + septItem},
        {"missed sessions", "update DS_THU set SO_BUOI_NGHI = 3 where ID = " + septLine},
        {"line's deduction", "update DS_THU set GIAM_TRU = 5 where ID = " + septLine},
        {"line deleted", "delete from DS_THU where ID = " + septLine},
        {"new line", "insert into DS_THU (ID, ID_DSHS, THANG, MSHS) values (9002, 1, '09/2017', 'A')"},
        {"receipt taken", "insert into PHIEU_THU (ID, QUYEN_SO, SO_PHIEU, THANG, MSHS, SO_TIEN) "
                          "values (9003, 'Z', 1, '09/2017', 'A', 5)"},
        {"receipt cancelled", "update PHIEU_THU set DA_HUY = 'C', LY_DO_HUY = 'x' where THANG = '09/2017'"},
        {"receipt's amount", "update PHIEU_THU set SO_TIEN = 1 where THANG = '09/2017'"},
        {"receipt deleted", "delete from PHIEU_THU where THANG = '09/2017'"},
        {"catalogue item made flat", "update DMKT set SO_BUOI = 'K' where MA_KT = '01'"},
        {"catalogue item reducible", "update DMKT set MIEN_GIAM = 'C' where MA_KT = '02'"},
        {"catalogue item deleted", "delete from DMKT where MA_KT = '02'"},
    };
    // Every attempt must fail with the closed-September message and add exactly one TU_CHOI
    // journal row. The count is read again before each attempt.
    const QRegularExpression closed(kClosedSeptember);
    for (const auto& a : attempts) {
        const qint64 journalled = db.count("NHAT_KY", "LOAI = 'TU_CHOI'");
        const QString message = refusal(a.sql);
        EXPECT_TRUE(closed.match(message).hasMatch()) << a.what << ": " << message.toStdString();
        EXPECT_EQ(db.count("NHAT_KY", "LOAI = 'TU_CHOI'"), journalled + 1) << a.what;
    }
    // The snapshot is unchanged, so no refused write left a trace in DSHS, DSKT, DS_THU, PHIEU_THU
    // or DMKT.
    EXPECT_EQ(snapshot(), before);

    // What changes none of September's figures still goes: a receipt printed again, an item's name, October.
    db.exec("update PHIEU_THU set SO_LAN_IN = SO_LAN_IN + 1 where THANG = '09/2017'");
    db.exec("update DMKT set TEN_KT = 'Tiền ăn trưa' where MA_KT = '01'");
    db.exec("update DS_THU set SO_BUOI_NGHI = 2 where ID_DSHS = :s", {{"s", oct}});
    // The print count went from 0 to 1, so reprinting a receipt of the closed month was accepted.
    EXPECT_EQ(db.scalar("select SO_LAN_IN from PHIEU_THU where THANG = '09/2017'").toInt(), 1);
}

TEST_F(ClosingRules, MonthsCloseInOrderAndReopenOnlyWithAReasonFromTheLastOneBack) {
    const struct {
        const char* what;
        std::function<void()> attempt;
        const char* message;
    } steps[] = {
        {"October before September", [&] { closing::closeMonth(db.con(), 2017, "10/2017"); },
         "Chưa khóa sổ được tháng 10/2017 vì tháng 09/2017 trước nó chưa khóa sổ. Hãy khóa sổ các tháng theo "
         "thứ tự."},
        {"September", [&] { closing::closeMonth(db.con(), 2017, "09/2017"); }, nullptr},
        {"September twice", [&] { closing::closeMonth(db.con(), 2017, "09/2017"); },
         "Tháng 09/2017 đã khóa sổ rồi."},
        {"October", [&] { closing::closeMonth(db.con(), 2017, "10/2017"); }, nullptr},
        {"September re-opened under October", [&] { closing::reopenMonth(db.con(), "09/2017", "Sai số"); },
         "Chưa mở lại được tháng 09/2017 vì tháng 10/2017 sau nó đang khóa sổ. Hãy mở lại các tháng sau "
         "trước."},
        {"no reason", [&] { closing::reopenMonth(db.con(), "10/2017", "   "); },
         "Chưa mở lại sổ tháng 10/2017: hãy ghi lý do mở lại."},
        {"a closing's totals", [&] { db.exec("update KHOA_SO set DA_THU = 0 where THANG = '10/2017'"); },
         "Không sửa được số liệu đã ghi khi khóa sổ tháng 10/2017."},
        {"a closing deleted", [&] { db.exec("delete from KHOA_SO where THANG = '10/2017'"); },
         "Không xóa được lần khóa sổ tháng 10/2017: mọi lần khóa sổ đều phải được giữ lại."},
        {"October re-opened", [&] { closing::reopenMonth(db.con(), "10/2017", " Thu thiếu một phiếu "); },
         nullptr},
        {"October re-opened twice", [&] { closing::reopenMonth(db.con(), "10/2017", "Lại"); },
         "Tháng 10/2017 chưa khóa sổ, không có gì để mở lại."},
        {"a month of no school year", [&] { closing::closeMonth(db.con(), 2017, "07/2030"); },
         "Tháng 07/2030 không thuộc năm học nào, không khóa sổ được."},
    };
    // A step with a message must throw an AppError with exactly that text and leave KHOA_SO's row
    // count and reopen reasons unchanged. A step without a message must not throw.
    for (const auto& s : steps) {
        const qint64 closings = db.count("KHOA_SO");
        // list() joins every closing's month and reopen reason, so a reopen recorded by a refused
        // step would change this string.
        const QString reopened = db.scalar("select list(THANG || LY_DO_MO) from KHOA_SO").toString();
        QString message;
        try {
            s.attempt();
        } catch (const AppError& e) {
            message = e.message();
        }
        if (s.message) {
            EXPECT_EQ(message, QString::fromUtf8(s.message)) << s.what;
            EXPECT_EQ(db.count("KHOA_SO"), closings) << s.what;
            EXPECT_EQ(db.scalar("select list(THANG || LY_DO_MO) from KHOA_SO").toString(), reopened)
                << s.what;
        } else {
            EXPECT_EQ(message, QString()) << s.what;
        }
    }
    // October was closed once and reopened once, so it has one closing that carries the reopen.
    const closing::MonthStatus october = closing::monthStatus(db.con(), "10/2017");
    ASSERT_EQ(october.closings.size(), 1);
    EXPECT_TRUE(october.wasReopened());
    // The reason was stored trimmed: " Thu thiếu một phiếu " reads back without its outer spaces,
    // while a reason of spaces alone was refused.
    EXPECT_EQ(october.closings[0].reason, "Thu thiếu một phiếu");
    EXPECT_EQ(october.closings[0].reopenedBy, platform::computerUserName());
    EXPECT_TRUE(closing::monthStatus(db.con(), "09/2017").isClosed());
    // Each refusal that reached the database is on the journal (the one the program made itself is not).
    EXPECT_EQ(db.count("NHAT_KY", "LOAI = 'TU_CHOI'"), 7);
}

TEST_F(ClosingRules, ReclosingKeepsEachClosingsTotalsAndTheReopenedMonthsChangesAreJournalled) {
    const closing::Closing first = closing::closeMonth(db.con(), 2017, "09/2017");
    EXPECT_EQ(first.number, 1);
    EXPECT_EQ(first.totals.students, 2);
    // Due is 2 × (20 × 20000 + 300000) = 1,400,000. Paid is A's single 100000 receipt, so owed is
    // 1,300,000.
    EXPECT_EQ(first.totals.due, 2 * (20 * 20000 + 300000));
    EXPECT_EQ(first.totals.paid, 100000);
    EXPECT_EQ(first.totals.owed, first.totals.due - 100000);
    EXPECT_EQ(first.totals.receipts, 1);
    EXPECT_EQ(first.closedBy, platform::computerUserName());
    // Each closing records both the computer user and the machine's host name.
    EXPECT_EQ(first.closedFrom, QSysInfo::machineHostName());

    closing::reopenMonth(db.con(), "09/2017", "Học sinh B nghỉ 2 buổi chưa ghi");
    const qint64 line = db.scalar("select t.ID from DS_THU t join DSKT d on d.ID = t.ID_DSKT "
                                  "where t.MSHS = 'B' and t.THANG = '09/2017' and d.SO_BUOI = 20")
                            .toLongLong();
    // These changes are possible only because of the reopen above: B's 20-session line gets 2
    // missed sessions, and B then pays 700000.
    db.exec("update DS_THU set SO_BUOI_NGHI = 2 where ID = :i", {{"i", line}});
    pay("B", "09/2017", 700000);
    const closing::Closing second = closing::closeMonth(db.con(), 2017, "09/2017");

    const closing::MonthStatus s = closing::monthStatus(db.con(), "09/2017");
    ASSERT_EQ(s.closings.size(), 2);
    // The first closing keeps its original totals, and the reopen reason is stored on that first
    // closing.
    EXPECT_EQ(s.closings[0].totals, first.totals);
    EXPECT_EQ(s.closings[0].reason, "Học sinh B nghỉ 2 buổi chưa ghi");
    EXPECT_EQ(second.number, 2);
    EXPECT_EQ(second.totals.paid, 800000);
    EXPECT_EQ(second.totals.receipts, 2);
    // Paid is 100000 + 700000 = 800000 over 2 receipts. Due equals the first closing's due.
    EXPECT_EQ(second.totals.due, first.totals.due);
    EXPECT_TRUE(s.isClosed());

    const QVector<journal::Entry> changed = journal::entries(db.con(), filter().kind("SUA"));
    // The missed-session change in the reopened month produced exactly one SUA entry, whose old
    // and new values show 0 and 2 missed sessions.
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0].code, "B");
    EXPECT_EQ(changed[0].thang, "09/2017");
    EXPECT_EQ(changed[0].text, "Sửa dòng thu khoản Tiền ăn");
    EXPECT_TRUE(changed[0].oldValue.contains("nghỉ 0")) << changed[0].oldValue.toStdString();
    EXPECT_TRUE(changed[0].newValue.contains("nghỉ 2")) << changed[0].newValue.toStdString();
    const QVector<journal::Entry> reopened = journal::entries(db.con(), filter().kind("MO"));
    ASSERT_EQ(reopened.size(), 1);
    EXPECT_TRUE(reopened[0].text.endsWith("Lý do: Học sinh B nghỉ 2 buổi chưa ghi"));
    // There are two KHOA entries, one per closing.
    EXPECT_EQ(journal::entries(db.con(), filter().kind("KHOA")).size(), 2);
    // Changes to a month never closed are not journalled line by line.
    db.exec("update DS_THU set SO_BUOI_NGHI = 1 where MSHS = 'B' and THANG = '10/2017'");
    // The October change adds no SUA entry, since October was never closed.
    EXPECT_EQ(journal::entries(db.con(), filter().kind("SUA")).size(), 1);
}

TEST_F(ClosingRules, MoneyActionsAreJournalledWithWhoAndWhere) {
    const qint64 receipt = db.scalar("select ID from PHIEU_THU where THANG = '10/2017'").toLongLong();
    // Cancels October's receipt, changes A's code in October only, and sets October's per-session
    // price to 25000. The expected list below shows one journal entry for each.
    cancelReceipt(db.con(), receipt, "Thu nhầm");
    db.exec("update DSHS set MSHS = 'A9' where MSHS = 'A' and THANG = '10/2017'");
    db.exec("update DSKT set SO_TIEN = 25000 where THANG = '10/2017' and SO_BUOI = 20");

    QStringList seen;
    for (const journal::Entry& e : journal::entries(db.con(), filter())) {
        seen << QStringLiteral("%1 %2 %3 %4 %5 [%6→%7]")
                    .arg(e.kind, e.thang, e.code, e.amount ? QString::number(*e.amount) : "-", e.text,
                         e.oldValue, e.newValue);
        EXPECT_EQ(e.user, platform::computerUserName());
        EXPECT_EQ(e.computer, QSysInfo::machineHostName());
        // Each entry's time must lie within five minutes of now.
        EXPECT_LE(qAbs(e.at.secsTo(QDateTime::currentDateTime())), 300);
    }
    // The THU entries come from the fixture's two receipts. The DOI_TIEN entry carries no student
    // code, which leaves an empty field between the month and the amount.
    const QStringList expected = {
        "THU 09/2017 A 100000 Phiếu 01/1, người nộp Phụ huynh [→]",
        "THU 10/2017 A 100000 Phiếu 01/2, người nộp Phụ huynh [→]",
        "HUY 10/2017 A 100000 Hủy phiếu 01/2. Lý do: Thu nhầm [→]",
        // Once, though the code is carried to September's rows too.
        "DOI_MSHS 10/2017 A9 - Đổi mã học sinh Nguyễn Văn An [A→A9]",
        "DOI_TIEN 10/2017  25000 Đổi số tiền khoản Tiền ăn [đánh dấu C, số buổi 20, đơn giá 20000, tiền "
        "khoản "
        "thu 0→đánh dấu C, số buổi 20, đơn giá 25000, tiền khoản thu 0]",
    };
    EXPECT_EQ(seen, expected) << seen.join('\n').toStdString();

    // Filters: kind, student code (after the change), user, days.
    EXPECT_EQ(journal::entries(db.con(), filter().kind("HUY")).size(), 1);
    // Filtering by the new code A9 finds only the code-change entry; the receipt entries keep code
    // A.
    EXPECT_EQ(journal::entries(db.con(), filter().code("A9")).size(), 1);
    EXPECT_EQ(journal::entries(db.con(), filter().user("nobody")).size(), 0);
    const QDate today = QDate::currentDate();
    // A range from today to today includes all five entries; a range starting tomorrow includes
    // none.
    EXPECT_EQ(journal::entries(db.con(), filter().days(today, today)).size(), expected.size());
    EXPECT_EQ(journal::entries(db.con(), filter().days(today.addDays(1), today.addDays(2))).size(), 0);
    // The only user on the journal is the current computer user.
    EXPECT_EQ(journal::users(db.con()), QStringList{platform::computerUserName()});
}

TEST_F(ClosingRules, NoJournalRowCanBeChangedOrDeletedAndTheAttemptIsJournalled) {
    // list(..., ';') joins the ID, kind and text of every journal row. Refused attempts add rows
    // after these, so the later check uses startsWith.
    const QString before = db.scalar("select list(ID || LOAI || NOI_DUNG, ';') from NHAT_KY").toString();
    ASSERT_FALSE(before.isEmpty());
    for (const char* sql : {"delete from NHAT_KY", "update NHAT_KY set NOI_DUNG = 'x'",
                            "update NHAT_KY set NGUOI = 'ai đó' where LOAI = 'THU'"})
        EXPECT_EQ(refusal(sql), "Nhật ký không sửa và không xóa được.") << sql;
    EXPECT_TRUE(
        db.scalar("select list(ID || LOAI || NOI_DUNG, ';') from NHAT_KY").toString().startsWith(before));
    // Each refused statement adds one TU_CHOI row: one "Xóa dòng nhật ký" for the delete and two
    // "Sửa dòng nhật ký" for the two updates.
    EXPECT_EQ(db.count("NHAT_KY", "LOAI = 'TU_CHOI' and NOI_DUNG starting with 'Xóa dòng nhật ký'"), 1);
    EXPECT_EQ(db.count("NHAT_KY", "LOAI = 'TU_CHOI' and NOI_DUNG starting with 'Sửa dòng nhật ký'"), 2);

    // A row written by hand still carries the true time, user and computer, whatever it gave.
    db.exec(
        "insert into NHAT_KY (ID, THOI_DIEM, NGUOI, MAY, LOAI) values (1, '2001-01-01', 'x', 'y', 'THU')");
    // The row with the highest ID is the one just inserted. Its time is later than the year given,
    // and its user is the current user instead of 'x'.
    const QueryResult r =
        db.query("select THOI_DIEM, NGUOI, MAY from NHAT_KY where ID = (select max(ID) from "
                 "NHAT_KY)");
    EXPECT_GT(r.rows[0][0].toDateTime().date().year(), 2001);
    EXPECT_EQ(r.rows[0][1].toString(), platform::computerUserName());
}

TEST_F(ClosingRules, TheReviewNamesWhatIsStillOpen) {
    closing::MonthReview r = closing::reviewMonth(db.con(), 2017, "09/2017");
    EXPECT_FALSE(r.sheetOutOfDate);
    // In a fresh September, A's receipt is unprinted, and both students owe: A paid 100000 of
    // 700000 and B paid nothing.
    EXPECT_EQ(r.openMatters(), (QStringList{"1 phiếu thu chưa in.", "2 học sinh còn nợ."}));

    pay("B", "09/2017", 800000); // 100.000 more than owed
    db.exec("update PHIEU_THU set SO_LAN_IN = 1");
    // B's 800000 against 700000 owed is one overpayment and A still owes. Setting the print count
    // marks every receipt as printed, and raising the flat fee after preparation leaves the sheet
    // out of date.
    db.exec("update DSKT set SO_TIEN = 350000 where THANG = '09/2017' and SO_TIEN = 300000");
    r = closing::reviewMonth(db.con(), 2017, "09/2017");
    EXPECT_EQ(r.openMatters(), (QStringList{"Danh sách thu tiền chưa được lập lại sau lần thay đổi gần nhất.",
                                            "1 học sinh còn nợ.", "1 học sinh nộp thừa (số dư âm)."}));

    // A transfer read in from the bank for a day of the month and left unmatched, read in twice; a debit
    // and another month's line are not the month's; once recorded, nothing is left.
    db.exec("insert into SAO_KE (ID, TEN_TEP) values (1, 'a.xlsx')");
    db.exec("insert into SAO_KE (ID, TEN_TEP) values (2, 'b.xlsx')");
    // Rows 11 and 21 are the same September transfer, read from two files. Row 12 is dated
    // October.
    db.exec("insert into SAO_KE_DONG (ID, ID_SAO_KE, NGAY, SO_TIEN, THAM_CHIEU) values "
            "(11, 1, '2017-09-12', 500000, 'FT1')");
    db.exec("insert into SAO_KE_DONG (ID, ID_SAO_KE, NGAY, SO_TIEN, THAM_CHIEU) values "
            "(21, 2, '2017-09-12', 500000, 'FT1')");
    db.exec("insert into SAO_KE_DONG (ID, ID_SAO_KE, NGAY, SO_TIEN, THAM_CHIEU) values "
            "(12, 1, '2017-10-02', 300000, 'FT2')");
    const QString unmatched = "1 dòng chuyển khoản trong sao kê ngân hàng chưa được ghi nhận.";
    // The two copies of the September transfer count as one unmatched line. The October row is not
    // counted for September.
    EXPECT_TRUE(closing::reviewMonth(db.con(), 2017, "09/2017").openMatters().contains(unmatched));
    db.exec(
        "insert into PHIEU_THU (ID, QUYEN_SO, SO_PHIEU, MSHS, THANG, NGAY_THU, SO_TIEN, HINH_THUC, "
        "ID_SAO_KE_DONG, SO_LAN_IN) values (9001, 'CK', 1, 'B', '09/2017', '2017-09-12', 0, 'CK', 21, 1)");
    // Receipt 9001 links to row 21, the second copy, and that clears the unmatched matter for both
    // copies.
    EXPECT_FALSE(closing::reviewMonth(db.con(), 2017, "09/2017").openMatters().contains(unmatched));
}

} // namespace
