#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

namespace bank {

// What a transfer QR asks a banking app to fill in: NAPAS's "QR to account" (VietQR), the EMVCo
// merchant-presented payload.
struct TransferRequest {
    QString bin;       // the bank's six digits
    QString account;   // letters and digits
    qint64 amount = 0; // whole đồng; 0 leaves the amount to the payer and the QR reusable
    QString memo;      // plain ASCII, as transferMemo() makes it
};

// The payload, CRC included. Throws AppError when the bank, account or memo cannot be carried.
QByteArray vietQrPayload(const TransferRequest& request);

// CRC-16/CCITT-FALSE (polynomial 0x1021, start 0xFFFF, no reflection, no final xor).
quint16 crc16CcittFalse(const QByteArray& data);

// Text without Vietnamese marks ("Đỗ Thị Ánh" → "Do Thi Anh"): what banking apps keep of a memo.
QString withoutMarks(const QString& text);

// The memo of a student's transfer for a month ("10/2026"): "HP <code> T<MMYY>", at most 25 letters, digits
// and spaces. Marks and other characters of the code are dropped; a long code drops the "HP " first, then the
// month, never a part of the code. Empty when the code has no letter or digit.
QString transferMemo(const QString& studentCode, const QString& month);
inline constexpr int kMemoLength = 25;

// The QR of a payment notice, or why the notice has none.
struct NoticeTransfer {
    QByteArray payload; // empty when there is no QR
    QString memo;
    QString whyNone; // one sentence for the notice when payload is empty
};
NoticeTransfer noticeTransfer(const QString& bin, const QString& account, const QString& studentCode,
                              const QString& month, qint64 toPay);

// A QR symbol's modules, dark or light, row by row, without the quiet zone.
struct QrMatrix {
    int size = 0;
    std::vector<bool> dark;
    bool at(int x, int y) const { return dark[size_t(y) * size_t(size) + size_t(x)]; }
};
// Encodes data as bytes at error correction level M (libqrencode). Throws AppError when it does not fit.
QrMatrix qrMatrix(const QByteArray& data);

} // namespace bank
