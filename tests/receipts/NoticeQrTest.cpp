#include "../bank/QrTools.h"
#include "ReceiptFixture.h"
#include "core/bank/VietQr.h"
#include "core/payments/Balances.h"
#include "core/payments/PaymentNotices.h"
#include "ui/receipts/ReceiptJobs.h"

#include <QRegularExpression>

namespace {
// The PDF's text in the order it was drawn, blanks squeezed: a wrapped sentence reads whole.
QString flatText(const QString& pdf) {
    return runTool("pdftotext", {"-raw", "-enc", "UTF-8", pdf, "-"}).replace(QRegularExpression("\\s+"), " ");
}

class NoticeQrTest : public ReceiptFixture {
protected:
    void giveTheSchoolAnAccount() {
        SchoolIdentity id = SchoolIdentity::load(app->con());
        id.bankBin = QStringLiteral("970436");
        id.accountNumber = QStringLiteral("0071001234567");
        id.accountHolder = QStringLiteral("TRUONG MAM NON HOA SEN");
        id.save(app->con());
    }
    QString printNotices(const QString& name) {
        const QString path = file(name);
        const QVector<PaymentNotice> notices = loadPaymentNotices(app->con(), 2017, "09/2017", classId);
        EXPECT_EQ(notices.size(), 3);
        EXPECT_TRUE(exportJobPdf(noticeJob(app->con(), "09/2017", "Lá 1", notices), path).isEmpty());
        return path;
    }
};
} // namespace

// A has paid September in full, B part of it, C nothing: B's and C's notices carry a QR each for what is left
// to pay, read back from the printed page and checked tag by tag; A's says why it has none.
TEST_F(NoticeQrTest, EachNoticeCarriesTheQrOfWhatIsLeftToPay) {
    giveTheSchoolAnAccount();
    pay("A", 500000);
    pay("B", 200000);
    const QString pdf = printNotices("notices.pdf");

    QMap<QString, qint64> owed; // by the balances, apart from the notices
    for (const StudentBalance& b : loadBalances(app->con(), 2017, "09/2017", classId))
        owed.insert(b.code, b.owed());
    ASSERT_EQ(owed.value("A"), 0);
    ASSERT_EQ(owed.value("B"), 500000);

    QTemporaryDir pages;
    ASSERT_TRUE(pages.isValid());
    QMap<QString, qint64> amountByMemo;
    for (const QString& scanned : decodeQrPdf(pdf, pages.path())) {
        SCOPED_TRACE(scanned.toStdString());
        const QByteArray payload = scanned.toLatin1();
        const QMap<QString, QByteArray> tags = emvObjects(payload);
        EXPECT_EQ(tags.keys(), QStringList({"00", "01", "38", "53", "54", "58", "62", "63"}));
        EXPECT_EQ(tags.value("00"), "01");
        EXPECT_EQ(tags.value("01"), "12");
        const QMap<QString, QByteArray> merchant = emvObjects(tags.value("38"));
        EXPECT_EQ(merchant.value("00"), "A000000727");
        EXPECT_EQ(merchant.value("02"), "QRIBFTTA");
        const QMap<QString, QByteArray> account = emvObjects(merchant.value("01"));
        EXPECT_EQ(account.value("00"), "970436");
        EXPECT_EQ(account.value("01"), "0071001234567");
        EXPECT_EQ(tags.value("53"), "704");
        EXPECT_EQ(tags.value("58"), "VN");
        // The CRC over everything up to and including its own id and length, worked out here bit by bit.
        quint16 crc = 0xFFFF;
        for (const char byte : payload.left(payload.size() - 4)) {
            crc ^= quint16(quint8(byte)) << 8;
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc & 0x8000) ? quint16((crc << 1) ^ 0x1021) : quint16(crc << 1);
        }
        EXPECT_TRUE(payload.endsWith("6304" + QByteArray::number(crc, 16).toUpper().rightJustified(4, '0')));
        const QByteArray memo = emvObjects(tags.value("62")).value("08");
        amountByMemo.insert(QString::fromLatin1(memo), tags.value("54").toLongLong());
    }
    const QMap<QString, qint64> expected{{"HP B T0917", owed.value("B")}, {"HP C T0917", owed.value("C")}};
    EXPECT_EQ(amountByMemo, expected);

    const QString text = flatText(pdf);
    EXPECT_EQ(text.count("Không in mã QR chuyển khoản: không còn khoản phải nộp."), 1);
    EXPECT_TRUE(text.contains("Số tài khoản: 0071001234567")) << text.toStdString();
    EXPECT_TRUE(text.contains("Chủ tài khoản: TRUONG MAM NON HOA SEN"));
    EXPECT_TRUE(text.contains("Ngân hàng: Vietcombank"));
    EXPECT_TRUE(text.contains("Số tiền: 500.000 đồng Nội dung: HP B T0917"));
}

TEST_F(NoticeQrTest, WithoutTheSchoolsAccountNoNoticeHasAQr) {
    const QString pdf = printNotices("no-account.pdf");
    QTemporaryDir pages;
    ASSERT_TRUE(pages.isValid());
    EXPECT_TRUE(decodeQrPdf(pdf, pages.path()).isEmpty());
    EXPECT_EQ(
        flatText(pdf).count("Không in mã QR chuyển khoản: nhà trường chưa khai báo tài khoản ngân hàng."), 3);
}
