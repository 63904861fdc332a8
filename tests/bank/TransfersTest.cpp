#include "core/bank/Transfers.h"
#include "BankFixture.h"
#include "core/payments/Receipts.h"

namespace {

using bank::MatchGroup;

class TransfersTest : public BankFixture {
protected:
    qint64 transfersInDb() { return db.count("PHIEU_THU", "HINH_THUC = 'CK'"); }
};

// Recorded transfers count as payments by the balances' rule, each student for their share, and take no
// number of the cash book.
TEST_F(TransfersTest, RecordedTransfersArePaymentsOfTheirStudents) {
    const bank::Statement s =
        statementOf({line(1, 300000, "HP HS00123 T1017", "R1", QDate(2017, 10, 3), "NGUYEN VAN X"),
                     line(2, 700000, "HP HS00124 HS00201", "R2", QDate(2017, 10, 4)),
                     line(3, 50000, "CHUYEN TIEN", "R3")});
    const bank::RecordedTransfers r = bank::recordTransfers(db.con(), match(s));

    ASSERT_EQ(r.transfers.size(), 3);
    for (const Receipt& t : r.transfers) {
        EXPECT_TRUE(t.isTransfer());
        EXPECT_EQ(t.book, kTransferBook);
        EXPECT_EQ(t.month, "10/2017");
    }
    EXPECT_EQ(r.transfers[0].payer, "NGUYEN VAN X");
    EXPECT_EQ(r.transfers[0].bankReference, "R1");
    EXPECT_EQ(r.transfers[0].date, QDate(2017, 10, 3));
    EXPECT_EQ(r.transfers[1].payer, "Phụ huynh em Nguyễn Thị Bình");
    EXPECT_EQ((QVector<int>{r.transfers[0].number, r.transfers[1].number, r.transfers[2].number}),
              (QVector<int>{1, 2, 3}));

    const QHash<QString, qint64> paid = {
        {"HS00123", 300000}, {"HS00124", 400000}, {"HS00201", 300000}, {"HS00200", 0}};
    for (auto it = paid.cbegin(); it != paid.cend(); ++it) {
        const StudentBalance b = balanceOf(it.key());
        EXPECT_EQ(b.paid, it.value()) << it.key().toStdString();
        EXPECT_EQ(b.owed(), b.toPay() - it.value());
        EXPECT_EQ(b.owed(), 300000 - it.value());
    }
    // The unmatched line is kept with its reason, and the statement's lines add up to its credit.
    EXPECT_EQ(db.count("SAO_KE"), 1);
    EXPECT_EQ(db.scalar("select sum(SO_TIEN) from SAO_KE_DONG").toLongLong(), s.totalCredit);
    EXPECT_FALSE(db.scalar("select LY_DO from SAO_KE_DONG where DONG = 3").toString().isEmpty());

    // Cash goes on in its own book from where it was.
    const QVector<Receipt> cash = collectPayments(db.con(), 2017,
                                                  {{.studentRowId = rows["HS00200"],
                                                    .amount = 300000,
                                                    .date = QDate(2017, 10, 6),
                                                    .payer = "Mẹ",
                                                    .content = "x"}});
    EXPECT_EQ(cash[0].book, "01");
    EXPECT_EQ(cash[0].number, 1);
    EXPECT_FALSE(cash[0].isTransfer());
    EXPECT_THROW(setCurrentReceiptBook(db.con(), kTransferBook), PaymentError);
}

// A statement read again: what was recorded is shown as such and cannot be recorded twice; a transfer
// cancelled by mistake frees its line.
TEST_F(TransfersTest, LinesRecordedOnceAreKnownAgain) {
    const bank::Statement s =
        statementOf({line(1, 300000, "HP HS00123", "R1"), line(2, 300000, "HP HS00124", "")});
    const bank::RecordedTransfers first = bank::recordTransfers(db.con(), match(s));
    ASSERT_EQ(first.transfers.size(), 2);

    const bank::StatementMatch again = match(s);
    for (const bank::MatchedLine& m : again.lines()) {
        EXPECT_EQ(m.group, MatchGroup::Recorded);
        EXPECT_FALSE(m.chosen);
    }
    EXPECT_THROW(bank::recordTransfers(db.con(), again), PaymentError);

    cancelReceipt(db.con(), first.transfers[0].id, "Nhầm học sinh");
    const bank::StatementMatch afterCancel = match(s);
    EXPECT_EQ(afterCancel.lines()[0].group, MatchGroup::Full);
    EXPECT_EQ(afterCancel.lines()[1].group, MatchGroup::Recorded);
    EXPECT_EQ(balanceOf("HS00123").paid, 0);
}

// "Ghi nhận" writes all of it or nothing: a line recorded meanwhile on another workstation, or a student
// row gone, leaves no statement, no transfer and no number used.
TEST_F(TransfersTest, AllOrNothing) {
    const bank::Statement s =
        statementOf({line(1, 300000, "HP HS00123", "R1"), line(2, 300000, "HP HS00124", "R2")});
    const bank::StatementMatch here = match(s);
    const bank::StatementMatch elsewhere = match(statementOf({line(7, 300000, "HP HS00124", "R2")}));
    bank::recordTransfers(db.con(), elsewhere);
    const qint64 before = transfersInDb();
    try {
        bank::recordTransfers(db.con(), here);
        ADD_FAILURE() << "recorded a line twice";
    } catch (const PaymentError& e) {
        EXPECT_TRUE(e.message().contains("dòng 2")) << e.message().toStdString();
    }
    EXPECT_EQ(transfersInDb(), before);
    EXPECT_EQ(db.count("SAO_KE"), 1);
    EXPECT_EQ(db.scalar("select SO_CUOI from QUYEN_PHIEU where QUYEN_SO = 'CK'").toInt(), 1);

    const bank::StatementMatch gone = match(statementOf({line(1, 300000, "HP HS00123", "R1")}));
    db.exec("delete from DS_THU where ID_DSHS = :id", {{"id", rows["HS00123"]}});
    db.exec("delete from DSHS where ID = :id", {{"id", rows["HS00123"]}});
    EXPECT_THROW(bank::recordTransfers(db.con(), gone), PaymentError);
    EXPECT_EQ(transfersInDb(), before);
    EXPECT_EQ(db.count("SAO_KE"), 1);
    EXPECT_EQ(db.count("SAO_KE_DONG"), 1);
}

} // namespace
