/*
 * Tests the building of VietQR transfer payloads, the memo a fee notice puts in them, the notice's
 * choice between a payload and a reason for having none, and the bank list. Payloads are compared
 * byte for byte with published ones, and requests a bank cannot carry must throw AppError. Each
 * drawn symbol is saved as a PNG and read back with decodeQrImage. banks() is checked for
 * six-digit numbers beginning with 970, with no number and no name used twice.
 */
#include "core/bank/VietQr.h"
#include "QrTools.h"
#include "core/DbError.h"
#include "core/bank/Banks.h"
#include "ui/bank/QrPainting.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace bank;

// Payloads published by libraries written apart from this program, with the CRC their banks' apps accept.
TEST(VietQr, PayloadsMatchPublishedOnesByteForByte) {
    // The TransferRequest fields go in the order bank number, account, amount, memo, as the cases
    // of the refusal test below also show.
    const struct {
        TransferRequest request;
        const char* published;
    } cases[] = {
        {{"970416", "257678859", 1000, "Chuyen tien"},
         "00020101021238530010A0000007270123000697041601092576788590208QRIBFTTA5303704540410005802VN62150811C"
         "huyen "
         "tien6304BBB8"},
        {{"970407", "9796868", 0, "gen by sunary/vietqr"},
         "00020101021138510010A00000072701210006970407010797968680208QRIBFTTA53037045802VN62240820gen by "
         "sunary/vietqr6304BE74"},
    };
    // SCOPED_TRACE attaches the expected payload to any failure, so a mismatch shows which case
    // broke.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.published);
        EXPECT_EQ(vietQrPayload(c.request), QByteArray(c.published));
    }
    // The check value of CRC-16/CCITT-FALSE.
    EXPECT_EQ(crc16CcittFalse("123456789"), 0x29B1);
}

// Each request breaks exactly one rule. A 19-character account is accepted by the drawing test
// below, so the 20-character one marks the limit.
TEST(VietQr, PayloadsRefuseWhatABankCannotCarry) {
    const TransferRequest bad[] = {
        {"97043", "0071001234567", 1000, "HP A T0917"},         // five digits
        {"970436", "0071 001234567", 1000, "HP A T0917"},       // a space
        {"970436", "", 1000, "HP A T0917"},                     // no account
        {"970436", "12345678901234567890", 1000, "HP A T0917"}, // 20 characters
        {"970436", "0071001234567", 1000, "HP Ánh"},            // a mark
        {"970436", "0071001234567", -5, "HP A T0917"},
    };
    // The trace joins account and memo because these two fields are what tell most of the cases
    // apart.
    for (const TransferRequest& r : bad) {
        SCOPED_TRACE(r.account.toStdString() + " " + r.memo.toStdString());
        EXPECT_THROW(vietQrPayload(r), AppError);
    }
}

// The cases show that transferMemo upper-cases the code, keeps only its ASCII letters and digits
// ("Đ-Ánh 7" gives "DANH7") and pads a one-digit month ("1/2027" gives "T0127"). When the text is
// too long, "HP " goes first: 19 + 1 + 5 = 25 characters still fit. For a 20-character code even
// that would be 26, so the month goes too, which makes kMemoLength 25. A code with nothing left
// gives an empty memo.
TEST(VietQr, TheMemoCarriesTheWholeCodeInPlainAscii) {
    const struct {
        const char* code;
        const char* month;
        const char* memo;
    } cases[] = {
        {"HS00123", "10/2026", "HP HS00123 T1026"},
        {"hs-001.23", "09/2017", "HP HS00123 T0917"},
        {"Đ-Ánh 7", "1/2027", "HP DANH7 T0127"},
        {"ABCDEFGHIJKLMNOPQRS", "10/2026", "ABCDEFGHIJKLMNOPQRS T1026"}, // 25 without "HP "
        {"ABCDEFGHIJKLMNOPQRST", "10/2026", "ABCDEFGHIJKLMNOPQRST"},     // the month goes before the code
        {"--", "10/2026", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // The code is read as UTF-8 because it may carry marks, while the month is plain ASCII.
        const QString memo = transferMemo(QString::fromUtf8(c.code), QString::fromLatin1(c.month));
        EXPECT_EQ(memo, QString::fromLatin1(c.memo));
        EXPECT_LE(memo.size(), kMemoLength);
    }
}

// noticeTransfer takes bank number, account, student code, month and the amount still to pay. It
// returns either a payload with its memo, or an empty payload with whyNone saying why. Each case
// here removes one input in turn: the account, a positive amount, then the code.
TEST(VietQr, ANoticeHasNoQrWithoutAnAccountOrAnAmount) {
    EXPECT_TRUE(noticeTransfer("", "", "A", "09/2017", 500000).payload.isEmpty());
    EXPECT_TRUE(
        noticeTransfer("970436", "", "A", "09/2017", 500000).whyNone.contains("chưa khai báo tài khoản"));
    // Both zero and a credit (a negative rest) count as nothing to pay, so neither gets a QR.
    for (const qint64 rest : {0LL, -100000LL}) {
        const NoticeTransfer t = noticeTransfer("970436", "0071001234567", "A", "09/2017", rest);
        EXPECT_TRUE(t.payload.isEmpty());
        EXPECT_TRUE(t.whyNone.contains("không còn khoản phải nộp"));
    }
    EXPECT_TRUE(
        noticeTransfer("970436", "0071001234567", "", "09/2017", 1000).whyNone.contains("chưa có mã số"));
    const NoticeTransfer t = noticeTransfer("970436", "0071001234567", "A", "09/2017", 500000);
    EXPECT_EQ(t.memo, "HP A T0917");
    // The amount owed goes into EMV object 54 as plain digits: 500000 becomes "500000".
    EXPECT_EQ(emvObjects(t.payload).value("54"), "500000");
}

// The symbol drawn from the payload is read back by an independent reader, whatever the payload's length.
TEST(VietQr, TheDrawnSymbolReadsBackAsThePayload) {
    // The PNGs are written to a temporary directory, which is removed when dir goes out of scope.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The three payloads cover a usual one, the longest account and memo with a twelve-digit
    // amount, and a minimal one with amount 0 and an empty memo.
    const QByteArray payloads[] = {
        vietQrPayload({"970436", "0071001234567", 1250000, "HP HS00123 T1026"}),
        vietQrPayload({"970418", "1234567890123456789", 999999999999, "ABCDEFGHIJKLMNOPQRSTUVWXY"}),
        vietQrPayload({"970405", "1", 0, ""}),
    };
    int i = 0;
    for (const QByteArray& payload : payloads) {
        SCOPED_TRACE(payload.toStdString());
        // Numbering the files keeps each payload's image apart from the others in the same
        // directory.
        const QString png = dir.filePath(QStringLiteral("qr%1.png").arg(i++));
        ASSERT_TRUE(qrImage(qrMatrix(payload), 4).save(png));
        // The reader must find exactly one symbol, and its text must equal the payload read as
        // Latin-1.
        EXPECT_EQ(decodeQrImage(png), QStringList{QString::fromLatin1(payload)});
    }
}

TEST(Banks, EveryBankHasOneSixDigitNumberAndOneName) {
    // Bins and lower-cased names seen so far are collected, so each bank is checked only against
    // the banks listed before it, and names are compared without regard to case.
    QStringList bins, names;
    for (const Bank& b : banks()) {
        EXPECT_EQ(b.bin.size(), 6) << b.shortName.toStdString();
        EXPECT_TRUE(b.bin.startsWith("970")) << b.shortName.toStdString();
        EXPECT_FALSE(bins.contains(b.bin)) << b.bin.toStdString();
        EXPECT_FALSE(names.contains(b.shortName.toLower())) << b.shortName.toStdString();
        bins << b.bin;
        names << b.shortName.toLower();
    }
    EXPECT_EQ(bankByBin("970436")->shortName, "Vietcombank");
    // bankByShortName finds "Vietinbank" from the lower-case "vietinbank", while bankByBin gives
    // nullptr for a number no bank has.
    EXPECT_EQ(bankByShortName("vietinbank")->bin, "970415");
    EXPECT_EQ(bankByBin("123456"), nullptr);
}
