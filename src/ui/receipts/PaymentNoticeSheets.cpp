#include "PaymentNoticeSheets.h"

#include "core/bank/Banks.h"
#include "core/payments/AmountInWords.h"
#include "ui/receipts/SheetPainter.h"
#include "ui/reports/ReportDocument.h"

#include <QPagedPaintDevice>
#include <QPainter>
#include <algorithm>

namespace {
constexpr double kMarginMm = 15, kTopMm = 10, kBottomMm = 10, kGapMm = 8;
constexpr double kRowMm = 5.6, kPadMm = 1.2;
// Large enough for a phone held over the sheet; the payload needs a symbol of about 45 modules.
constexpr double kQrMm = 30;

// What a notice asks to be transferred, and its symbol: made once, as notices are laid out, then painted.
struct NoticeQr {
    bank::NoticeTransfer transfer;
    bank::QrMatrix matrix;
    qint64 amount = 0;
};

// What is left to pay after this month's payments, as the notice's last line of the table says.
qint64 restToPay(const StudentBalance& b) {
    return b.paid != 0 ? b.owed() : b.toPay();
}

QVector<NoticeQr> noticeQrs(const NoticeSheets& sheets) {
    QVector<NoticeQr> out;
    out.reserve(sheets.notices.size());
    const SchoolIdentity& id = sheets.identity;
    for (const PaymentNotice& n : sheets.notices) {
        NoticeQr q;
        q.amount = restToPay(n.balance);
        q.transfer =
            bank::noticeTransfer(id.bankBin, id.accountNumber, n.balance.code, sheets.month, q.amount);
        if (!q.transfer.payload.isEmpty())
            q.matrix = bank::qrMatrix(q.transfer.payload);
        out << q;
    }
    return out;
}

// The transfer block beside the signature: the QR and what it carries, or why there is none; its height.
double paintTransfer(SheetPainter& s, const SchoolIdentity& id, const NoticeQr& q, double x, double y,
                     double w) {
    if (q.transfer.payload.isEmpty())
        return s.text(q.transfer.whyNone, s.font(8.5, false, true), x, y, w);
    s.qr(q.matrix, x, y, kQrMm);
    const double tx = x + kQrMm + 2, tw = w - kQrMm - 2;
    const bank::Bank* b = bank::bankByBin(id.bankBin);
    double h = s.text(QStringLiteral("Chuyển khoản: quét mã bằng ứng dụng ngân hàng"), s.font(8.5, true), tx,
                      y + 2, tw);
    const QFont f = s.font(8.5);
    for (const QString& line : {QStringLiteral("Ngân hàng: ") + (b ? b->shortName : id.bankBin),
                                QStringLiteral("Số tài khoản: ") + id.accountNumber,
                                QStringLiteral("Chủ tài khoản: ") + id.accountHolder,
                                QStringLiteral("Số tiền: %1 đồng").arg(formatAmount(q.amount)),
                                QStringLiteral("Nội dung: ") + q.transfer.memo})
        h += s.text(line, f, tx, y + 2 + h, tw);
    return std::max(kQrMm, h + 2);
}

struct NoticeColumn {
    const char* caption;
    double width;
    bool amount;
};
const NoticeColumn kColumns[] = {{"STT", 9, false},     {"Khoản thu", 55, false}, {"Số buổi", 16, true},
                                 {"Đơn giá", 24, true}, {"Thành tiền", 26, true}, {"Giảm trừ", 24, true},
                                 {"Phải nộp", 26, true}};
constexpr int kColumnCount = int(std::size(kColumns));

// One row of cells; a summary row puts its caption over all columns but the last.
double tableRow(SheetPainter& s, double x, double y, const QStringList& cells, bool bold, bool header) {
    double h = kRowMm;
    const QFont f = s.font(header ? 8.5 : 9, bold || header);
    const bool summary = cells.size() == 2;
    QVector<double> xs, ws;
    QVector<int> flags;
    double at = x;
    for (int c = 0; c < kColumnCount; ++c) {
        if (summary && c < kColumnCount - 1) {
            if (c == 0) {
                double span = 0;
                for (int k = 0; k < kColumnCount - 1; ++k)
                    span += kColumns[k].width;
                xs << at;
                ws << span;
                flags << int(Qt::AlignLeft);
            }
            at += kColumns[c].width;
            continue;
        }
        xs << at;
        ws << kColumns[c].width;
        flags << int(header ? Qt::AlignHCenter : kColumns[c].amount ? Qt::AlignRight : Qt::AlignLeft);
        at += kColumns[c].width;
    }
    for (int c = 0; c < xs.size(); ++c)
        h = std::max(h, s.height(cells.value(c), f, ws[c] - 2 * kPadMm) + 2 * kPadMm);
    for (int c = 0; c < xs.size(); ++c) {
        if (header)
            s.fill(QRectF(xs[c], y, ws[c], h), QColor(235, 235, 235));
        s.box(QRectF(xs[c], y, ws[c], h));
        s.text(cells.value(c), f, xs[c] + kPadMm, y + kPadMm, ws[c] - 2 * kPadMm, flags[c]);
    }
    return h;
}

// One notice from top, the sheet width wide; returns its height. Measures only while the painter does.
double paintNotice(SheetPainter& s, const NoticeSheets& sheets, const PaymentNotice& n, const NoticeQr& qr,
                   double top, double pageWidth) {
    const SchoolIdentity& id = sheets.identity;
    const StudentBalance& b = n.balance;
    const double x0 = kMarginMm, w = pageWidth - 2 * kMarginMm;
    s.painter().setPen(Qt::black);
    double y = top;
    if (!id.superiorBody.trimmed().isEmpty())
        y += s.text(id.superiorBody, s.font(8.5), x0, y, w * 0.6);
    y += s.text(id.schoolName.trimmed().isEmpty() ? blankLine() : id.schoolName, s.font(9, true), x0, y,
                w * 0.6);
    y += 1.5;
    y += s.text(QStringLiteral("GIẤY BÁO NỘP TIỀN"), s.font(13, true), x0, y, w, Qt::AlignHCenter);
    y +=
        s.text(QStringLiteral("Tháng ") + sheets.month, s.font(9.5, false, true), x0, y, w, Qt::AlignHCenter);
    y += 2;
    y += 1 + s.rich(QStringLiteral("Kính gửi phụ huynh em: <b>%1</b> — Mã số HS: <b>%2</b> — Lớp: <b>%3</b>")
                        .arg(b.name.toHtmlEscaped(), b.code.toHtmlEscaped(), n.className.toHtmlEscaped()),
                    10, x0, y, w);
    y += 1 + s.text(QStringLiteral("Nhà trường xin báo các khoản phải nộp tháng %1 như sau (ĐVT: đồng):")
                        .arg(sheets.month),
                    s.font(9.5), x0, y, w);

    QStringList header;
    for (const NoticeColumn& c : kColumns)
        header << QString::fromUtf8(c.caption);
    y += tableRow(s, x0, y, header, false, true);
    int number = 0;
    for (const NoticeLine& line : n.lines) {
        y += tableRow(s, x0, y,
                      {QString::number(++number), line.item,
                       line.perSession ? QString::number(line.sessions) : QString(), formatAmount(line.rate),
                       formatAmount(line.amount), line.deduction ? formatAmount(line.deduction) : QString(),
                       formatAmount(line.due())},
                      false, false);
    }
    const auto summary = [&](const QString& caption, qint64 value, bool bold) {
        y += tableRow(s, x0, y, {caption, formatAmount(value)}, bold, false);
    };
    summary(QStringLiteral("Cộng các khoản tháng này"), b.due, false);
    summary(QStringLiteral("Nợ tháng trước (số âm: tiền thừa)"), b.broughtForward, false);
    summary(QStringLiteral("Trả lại tiền ăn tháng trước"), b.givenBack, false);
    summary(QStringLiteral("Tổng số phải nộp"), b.toPay(), true);
    qint64 rest = b.toPay();
    if (b.paid != 0) {
        summary(QStringLiteral("Đã nộp trong tháng"), b.paid, false);
        summary(QStringLiteral("Còn phải nộp"), b.owed(), true);
        rest = b.owed();
    }
    y += 1;
    if (rest > 0)
        y += s.labelled(QStringLiteral("Bằng chữ: "), amountInWords(rest), 9.5, x0, y, w);
    y += 1.5;
    const double signX = x0 + w * 0.55, signW = w * 0.45;
    const double transferBottom = y + paintTransfer(s, id, qr, x0, y, w * 0.55 - 3);
    y += s.text(dateLine(id.placeName, sheets.date), s.font(9.5, false, true), signX, y, signW,
                Qt::AlignHCenter);
    y += s.text(QStringLiteral("NGƯỜI LẬP"), s.font(9, true), signX, y, signW, Qt::AlignHCenter);
    y += s.text(QStringLiteral("(Ký, họ tên)"), s.font(8, false, true), signX, y, signW, Qt::AlignHCenter);
    y += 12;
    y = std::max(y, transferBottom + 3);
    return y - top;
}

// How tall a notice may be on its sheet: half of what the sheet holds, so that two always share one
// whatever a notice's length (a longer one prints smaller); shorter ones go three or more to a sheet.
double slotHeight(double pageHeight) {
    return (pageHeight - kTopMm - kBottomMm - kGapMm) / 2;
}

// The notices of each sheet, by their index: as many whole notices as fit. heights receives each
// notice's height on paper, scales the size it prints at (1 when it fits its slot).
QVector<QVector<int>> layOut(SheetPainter& s, const NoticeSheets& sheets, const QVector<NoticeQr>& qrs,
                             double pageWidth, double pageHeight, QVector<double>& heights,
                             QVector<double>& scales) {
    s.setMeasuring(true);
    heights.clear();
    scales.clear();
    const double slot = slotHeight(pageHeight);
    for (int i = 0; i < sheets.notices.size(); ++i) {
        const double natural = paintNotice(s, sheets, sheets.notices[i], qrs[i], 0, pageWidth);
        const double scale = natural > slot ? slot / natural : 1.0;
        heights << natural * scale;
        scales << scale;
    }
    s.setMeasuring(false);
    QVector<QVector<int>> out;
    double y = kTopMm;
    const double bottom = pageHeight - kBottomMm;
    for (int i = 0; i < heights.size(); ++i) {
        if (out.isEmpty() || (y + heights[i] > bottom && !out.last().isEmpty())) {
            out.append(QVector<int>());
            y = kTopMm;
        }
        out.last() << i;
        y += heights[i] + kGapMm;
    }
    return out;
}
} // namespace

bool printPaymentNotices(const NoticeSheets& sheets, QPagedPaintDevice* device) {
    const QVector<NoticeQr> qrs = noticeQrs(sheets);
    QPainter painter;
    if (!painter.begin(device))
        return false;
    SheetPainter s(painter, device);
    const double pageWidth = device->width() / s.mm(1), pageHeight = device->height() / s.mm(1);
    QVector<double> heights, scales;
    const QVector<QVector<int>> pages = layOut(s, sheets, qrs, pageWidth, pageHeight, heights, scales);
    for (int page = 0; page < pages.size(); ++page) {
        if (page > 0 && !device->newPage())
            return false;
        double y = kTopMm;
        for (int k = 0; k < pages[page].size(); ++k) {
            const int i = pages[page][k];
            if (k > 0)
                s.line(5, y - kGapMm / 2, pageWidth - 5, y - kGapMm / 2, 0.2, Qt::DashLine);
            // A notice printed smaller keeps its top and stays centred across the sheet.
            painter.save();
            painter.translate(s.mm(pageWidth / 2), s.mm(y));
            painter.scale(scales[i], scales[i]);
            painter.translate(-s.mm(pageWidth / 2), -s.mm(y));
            paintNotice(s, sheets, sheets.notices[i], qrs[i], y, pageWidth);
            painter.restore();
            y += heights[i] + kGapMm;
        }
    }
    return painter.end();
}
