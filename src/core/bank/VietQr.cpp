/*
 * Builds the VietQR text a banking app reads, and the QR modules that carry it. vietQrPayload
 * checks a TransferRequest, nests the data objects built by field and appends the checksum from
 * crc16CcittFalse. transferMemo builds the ASCII memo with the help of withoutMarks.
 * noticeTransfer decides whether a payment notice gets a QR and builds its payload, and qrMatrix
 * turns any payload into a grid of modules through libqrencode.
 */
#include "VietQr.h"

#include "core/DbError.h"

#include <qrencode.h>

#include <memory>

namespace bank {

namespace {
// One data object: two-digit id, two-digit length, value.
QByteArray field(const char* id, const QByteArray& value) {
    // The length counts bytes and must fit in two digits: field("58", "VN") gives "5802VN". The
    // merchant object stays within it, at most 63 bytes with a 19-character account.
    if (value.size() > 99)
        throw AppError(QStringLiteral("Dữ liệu mã QR quá dài."));
    return QByteArray(id) + QByteArray::number(value.size()).rightJustified(2, '0') + value;
}

// Accepts ASCII letters and digits only; an empty string passes, so callers check for emptiness
// themselves.
bool lettersAndDigits(const QString& s) {
    for (const QChar c : s)
        if (c.unicode() > 127 || !c.isLetterOrNumber())
            return false;
    return true;
}

// NAPAS's account to account service; QRIBFTTC would be to a card.
constexpr char kNapasGuid[] = "A000000727";
constexpr char kToAccount[] = "QRIBFTTA";
} // namespace

// Most significant bit first: each byte is xored into the high half, then eight shifts feed back
// 0x1021 whenever the top bit falls out; "123456789" gives 0x29B1.
quint16 crc16CcittFalse(const QByteArray& data) {
    quint16 crc = 0xFFFF;
    for (const char byte : data) {
        crc ^= quint16(quint8(byte)) << 8;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? quint16((crc << 1) ^ 0x1021) : quint16(crc << 1);
    }
    return crc;
}

QByteArray vietQrPayload(const TransferRequest& r) {
    const QString bin = r.bin.trimmed(), account = r.account.trimmed();
    if (bin.size() != 6 || !lettersAndDigits(bin))
        throw AppError(QStringLiteral("Mã ngân hàng (BIN) «%1» không hợp lệ: cần đúng 6 chữ số.").arg(bin));
    if (account.isEmpty() || account.size() > 19 || !lettersAndDigits(account))
        throw AppError(QStringLiteral("Số tài khoản «%1» không hợp lệ: chỉ gồm chữ số và chữ cái không dấu, "
                                      "tối đa 19 ký tự.")
                           .arg(account));
    for (const QChar c : r.memo)
        if (c.unicode() < 32 || c.unicode() > 126)
            throw AppError(QStringLiteral("Nội dung chuyển khoản «%1» có ký tự có dấu.").arg(r.memo));
    if (r.amount < 0)
        throw AppError(QStringLiteral("Số tiền chuyển khoản không được âm."));

    const QByteArray beneficiary = field("00", bin.toLatin1()) + field("01", account.toLatin1());
    const QByteArray merchant = field("00", kNapasGuid) + field("01", beneficiary) + field("02", kToAccount);
    // The point of initiation is "12" with an amount and "11" without, which leaves the amount to
    // the payer; tag 54 is written only in the first case.
    QByteArray out = field("00", "01") + field("01", r.amount > 0 ? "12" : "11") + field("38", merchant) +
                     field("53", "704");
    if (r.amount > 0)
        out += field("54", QByteArray::number(r.amount));
    out += field("58", "VN");
    if (!r.memo.isEmpty())
        out += field("62", field("08", r.memo.toLatin1()));
    // The CRC tag and length "6304" are part of the checksummed text; the sum follows as four
    // uppercase hex digits, zero-padded, so 0xA3F becomes "0A3F".
    out += "6304";
    return out + QByteArray::number(crc16CcittFalse(out), 16).toUpper().rightJustified(4, '0');
}

QString withoutMarks(const QString& text) {
    QString out;
    out.reserve(text.size());
    // After canonical decomposition the marks are separate characters and are dropped; đ and Đ do
    // not decompose, so they are mapped by hand, and "Ánh" gives "Anh".
    for (const QChar c : text.normalized(QString::NormalizationForm_D)) {
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        if (c == u'đ')
            out += u'd';
        else if (c == u'Đ')
            out += u'D';
        else
            out += c;
    }
    return out;
}

QString transferMemo(const QString& studentCode, const QString& month) {
    QString code;
    for (const QChar c : withoutMarks(studentCode))
        if (c.unicode() < 128 && c.isLetterOrNumber())
            code += c.toUpper();
    if (code.isEmpty())
        return {};
    code.truncate(kMemoLength);
    QString period;
    const QStringList parts = month.split(u'/');
    // "10/2026" gives " T1026" and "3/2026" gives " T0326"; any other form leaves the month out.
    if (parts.size() == 2 && parts[1].size() == 4)
        period = QStringLiteral(" T") + parts[0].rightJustified(2, u'0') + parts[1].right(2);
    // With an 18-character code, "HP " plus code plus month is 27 characters, so the memo is code
    // and month, 24; a 22-character code gives 28, and the code stands alone.
    for (const QString& memo : {QStringLiteral("HP ") + code + period, code + period})
        if (memo.size() <= kMemoLength)
            return memo;
    return code;
}

NoticeTransfer noticeTransfer(const QString& bin, const QString& account, const QString& studentCode,
                              const QString& month, qint64 toPay) {
    NoticeTransfer t;
    if (bin.trimmed().isEmpty() || account.trimmed().isEmpty()) {
        t.whyNone =
            QStringLiteral("Không in mã QR chuyển khoản: nhà trường chưa khai báo tài khoản ngân hàng.");
        return t;
    }
    if (toPay <= 0) {
        t.whyNone = QStringLiteral("Không in mã QR chuyển khoản: không còn khoản phải nộp.");
        return t;
    }
    t.memo = transferMemo(studentCode, month);
    if (t.memo.isEmpty()) {
        t.whyNone = QStringLiteral("Không in mã QR chuyển khoản: học sinh chưa có mã số.");
        return t;
    }
    // Reached only with a bank, an amount due and a memo; an invalid BIN or account still throws
    // AppError from vietQrPayload.
    t.payload = vietQrPayload({bin, account, toPay, t.memo});
    return t;
}

QrMatrix qrMatrix(const QByteArray& data) {
    // Version 0 lets libqrencode pick the smallest symbol that holds the bytes at level M; the
    // unique_ptr frees it on every path.
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(int(data.size()), reinterpret_cast<const unsigned char*>(data.constData()), 0,
                          QR_ECLEVEL_M),
        &QRcode_free);
    if (!code)
        throw AppError(QStringLiteral("Không tạo được mã QR (dữ liệu %1 byte).").arg(data.size()));
    QrMatrix m;
    m.size = code->width;
    m.dark.resize(size_t(m.size) * size_t(m.size));
    for (size_t i = 0; i < m.dark.size(); ++i)
        m.dark[i] = code->data[i] & 1; // the lowest bit is the module's colour
    return m;
}

} // namespace bank
