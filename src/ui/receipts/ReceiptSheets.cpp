/*
 * Draws receipts on paged devices, two half-sheets per page with a dashed cut line between,
 * measuring everything in millimetres through SheetPainter. ReceiptSheets::of expands receipts
 * into copies, one or two parts each. printReceiptSheets walks the copies two per page and hands
 * each to paintReceipt, which draws a transfer as an acknowledgement of money received and any
 * other receipt as the cash voucher. Each layout moves a running y down by the height that each
 * text call returns, and ends with the cancelled stamp over what it drew; receiptDateText supplies
 * the date lines.
 */
#include "ReceiptSheets.h"

#include "core/Clock.h"
#include "core/payments/AmountInWords.h"
#include "ui/receipts/SheetPainter.h"
#include "ui/reports/ReportDocument.h"

#include <QPagedPaintDevice>
#include <QPainter>
#include <algorithm>

namespace {
// Margins in millimetres from the left and right page edges and from the top of each half;
// kFieldPt is the point size of the body fields.
constexpr double kLeftMm = 12, kRightMm = 10, kTopMm = 7;
constexpr double kFieldPt = 11;

// Empty or whitespace-only values print as blankLine(), so the field stays a line to fill in by
// hand instead of vanishing.
QString orBlank(const QString& text) {
    return text.trimmed().isEmpty() ? blankLine() : text;
}

// Draws the stamp centred on (centreX, centreY) in millimetres, rotated 12 degrees
// counter-clockwise, in dark red. Text is laid out from -w/2, so the 120 mm box is centred on the
// translated origin. The reason line is added only when a reason was recorded.
void paintCancelledStamp(SheetPainter& s, const Receipt& r, double centreX, double centreY) {
    QPainter& p = s.painter();
    p.save();
    p.translate(s.mm(centreX), s.mm(centreY));
    p.rotate(-12);
    p.setPen(QPen(QColor(190, 0, 0), s.mm(0.2)));
    const double w = 120;
    double y = -12;
    y += s.text(QStringLiteral("ĐÃ HỦY"), s.font(40, true), -w / 2, y, w, Qt::AlignHCenter);
    if (!r.cancelReason.isEmpty())
        s.text(QStringLiteral("Lý do hủy: ") + r.cancelReason, s.font(10, false, true), -w / 2, y, w,
               Qt::AlignHCenter);
    // restore() undoes the translation and rotation before later drawing on the same painter.
    p.restore();
    p.setPen(Qt::black);
}

// A transfer is no cash voucher: the family gets the school's word that the money reached its account,
// with no cash book number, no cashier and no form number of the cash voucher.
void paintTransferAcknowledgement(SheetPainter& s, const ReceiptSheets& sheets, const ReceiptCopy& copy,
                                  double top, double pageWidth, double halfHeight) {
    const Receipt& r = copy.receipt;
    const SchoolIdentity& id = sheets.identity;
    const double x0 = kLeftMm, w = pageWidth - kLeftMm - kRightMm;
    s.painter().setPen(Qt::black);
    double y = top + kTopMm;
    // The left 60% carries the issuer and the right 40% the number. Both columns start at the same
    // y, and the taller one decides where the title goes.
    const double leftW = w * 0.6, rightX = x0 + w * 0.6, rightW = w * 0.4;
    double yl = y;
    if (!id.superiorBody.trimmed().isEmpty())
        yl += s.text(id.superiorBody, s.font(9), x0, yl, leftW);
    yl += s.text(orBlank(id.schoolName), s.font(9, true), x0, yl, leftW);
    double yr = y;
    yr += s.labelled(QStringLiteral("Số: "), QStringLiteral("%1/%2").arg(r.book).arg(r.number), 9, rightX, yr,
                     rightW);
    if (!copy.part.isEmpty())
        yr += s.text(copy.part, s.font(8.5, false, true), rightX, yr, rightW);
    y = std::max(yl, yr) + 3;
    y += s.text(QStringLiteral("GIẤY XÁC NHẬN ĐÃ NHẬN TIỀN"), s.font(16, true), x0, y, w, Qt::AlignHCenter);
    y += s.text(QStringLiteral("(Nộp bằng chuyển khoản)"), s.font(9.5, false, true), x0, y, w,
                Qt::AlignHCenter);
    // The box is drawn upward from the current y, so it stands at the left, 30 mm wide, beside the
    // two title lines just printed.
    if (r.printsAsCopy()) {
        const QFont f = s.font(11, true);
        const double h = s.height(QStringLiteral("BẢN SAO"), f, 30);
        s.box(QRectF(x0, y - h - 1, 30, h + 2), 0.4);
        s.text(QStringLiteral("BẢN SAO"), f, x0, y - h, 30, Qt::AlignHCenter);
    }
    y += 4;
    const double gap = 2;
    y += gap +
         s.labelled(QStringLiteral("Nhà trường đã nhận tiền của: "), orBlank(r.payer), kFieldPt, x0, y, w);
    y += gap + s.labelled(QStringLiteral("Nộp cho học sinh: "),
                          QStringLiteral("%1 (%2), lớp %3").arg(r.studentName, r.studentCode, r.className),
                          kFieldPt, x0, y, w);
    y += gap + s.labelled(QStringLiteral("Tính vào tháng: "), r.month, kFieldPt, x0, y, w);
    y += gap + s.labelled(QStringLiteral("Ngày tiền về tài khoản: "),
                          r.date.toString(QStringLiteral("dd/MM/yyyy")), kFieldPt, x0, y, w);
    y += gap + s.labelled(QStringLiteral("Số tham chiếu của ngân hàng: "), orBlank(r.bankReference), kFieldPt,
                          x0, y, w);
    y += gap + s.labelled(QStringLiteral("Nội dung: "), orBlank(r.content), kFieldPt, x0, y, w);
    y += gap + s.labelled(QStringLiteral("Số tiền: "), formatAmount(r.amount) + QStringLiteral(" đồng"),
                          kFieldPt, x0, y, w);
    y += gap + s.labelled(QStringLiteral("(Viết bằng chữ): "), amountInWords(r.amount), kFieldPt, x0, y, w);
    y += 3;
    // Dated today, the day of printing, while the field above gives the receipt's own date as the
    // day the money arrived.
    QString dateLine = receiptDateText(Clock::today());
    if (!id.placeName.trimmed().isEmpty())
        dateLine = id.placeName.trimmed() + QStringLiteral(", n") + dateLine.mid(1);
    y += s.text(dateLine, s.font(9.5, false, true), x0 + w / 2, y, w / 2, Qt::AlignHCenter);
    const QString titles[] = {QStringLiteral("KẾ TOÁN"), QStringLiteral("THỦ TRƯỞNG ĐƠN VỊ")};
    const QString names[] = {id.accountant, id.principal};
    const double colW = w / 2;
    double titleH = 0;
    // Two columns of half the width each. The title row is as tall as the taller title, so both
    // notes below start level.
    for (int i = 0; i < 2; ++i)
        titleH =
            std::max(titleH, s.text(titles[i], s.font(9, true), x0 + i * colW, y, colW, Qt::AlignHCenter));
    for (int i = 0; i < 2; ++i)
        s.text(QStringLiteral("(Ký, họ tên)"), s.font(7.5, false, true), x0 + i * colW, y + titleH, colW,
               Qt::AlignHCenter);
    // 18 mm are left blank for signatures above the printed names.
    const double namesY = y + titleH + 18;
    double nameH = 0;
    for (int i = 0; i < 2; ++i)
        if (!names[i].trimmed().isEmpty())
            nameH = std::max(
                nameH, s.text(names[i], s.font(9, true), x0 + i * colW, namesY, colW, Qt::AlignHCenter));
    y = namesY + nameH;
    // The stamp centre lies midway between the top of the half and the end of the drawing, 4 mm
    // lower, but never below the middle of the half. With top 0, halfHeight 148.5 and y 120 it is
    // min(74.25, 64) = 64 mm.
    if (r.cancelled)
        paintCancelledStamp(s, r, x0 + w / 2, std::min(top + halfHeight / 2, (top + y) / 2 + 4));
}

// One receipt in the half of the sheet that starts at top (millimetres), pageWidth wide.
void paintReceipt(SheetPainter& s, const ReceiptSheets& sheets, const ReceiptCopy& copy, double top,
                  double pageWidth, double halfHeight) {
    const Receipt& r = copy.receipt;
    // Transfers take the separate acknowledgement layout and skip everything below.
    if (r.isTransfer()) {
        paintTransferAcknowledgement(s, sheets, copy, top, pageWidth, halfHeight);
        return;
    }
    const SchoolIdentity& id = sheets.identity;
    const double x0 = kLeftMm, w = pageWidth - kLeftMm - kRightMm;
    s.painter().setPen(Qt::black);
    double y = top + kTopMm;

    // The issuer on the left, the form and the regulation on the right.
    const double leftW = w * 0.55, rightX = x0 + w * 0.55, rightW = w * 0.45;
    double yl = y;
    yl += s.labelled(QStringLiteral("Đơn vị: "), orBlank(id.schoolName), 9, x0, yl, leftW);
    yl += s.labelled(QStringLiteral("Mã QHNS: "), orBlank(id.budgetCode), 9, x0, yl, leftW);
    double yr = y;
    yr += s.text(QStringLiteral("Mẫu số: ") + sheets.form.formNumber, s.font(9, true), rightX, yr, rightW,
                 Qt::AlignHCenter);
    yr += s.text(sheets.form.regulation, s.font(7.5, false, true), rightX, yr, rightW, Qt::AlignHCenter);
    if (!copy.part.isEmpty())
        yr += 0.8 + s.text(copy.part, s.font(8.5, false, true), rightX, yr + 0.8, rightW, Qt::AlignHCenter);
    y = std::max(yl, yr) + 2.5;

    // Title and date in the middle, the book, the number and the accounts on the right.
    const double blockW = 44, blockX = x0 + w - blockW, titleX = x0 + blockW, titleW = w - 2 * blockW;
    double yb = y;
    yb += s.labelled(QStringLiteral("Quyển số: "), r.book, 9, blockX, yb, blockW);
    yb += s.labelled(QStringLiteral("Số: "), QString::number(r.number), 9, blockX, yb, blockW);
    yb += s.text(QStringLiteral("Nợ: ……………………"), s.font(9), blockX, yb, blockW);
    yb += s.text(QStringLiteral("Có: ……………………"), s.font(9), blockX, yb, blockW);
    double yt = y;
    yt += s.text(QStringLiteral("PHIẾU THU"), s.font(18, true), titleX, yt, titleW, Qt::AlignHCenter);
    yt += s.text(receiptDateText(r.date), s.font(9.5, false, true), titleX, yt, titleW, Qt::AlignHCenter);
    if (r.printsAsCopy()) {
        // A reprint carries the same number: the mark keeps it from passing for a second original.
        const QFont f = s.font(11, true);
        const double h = s.height(QStringLiteral("BẢN SAO"), f, 30);
        s.box(QRectF(x0, y + 1, 30, h + 2), 0.4);
        s.text(QStringLiteral("BẢN SAO"), f, x0, y + 2, 30, Qt::AlignHCenter);
    }
    // The fields start below whichever ended lower, the title column or the number block.
    y = std::max(yt, yb) + 3.5;

    const double gap = 2;
    y += gap + s.labelled(QStringLiteral("Họ và tên người nộp tiền: "), orBlank(r.payer), kFieldPt, x0, y, w);
    y += gap + s.labelled(QStringLiteral("Địa chỉ: "), orBlank(r.addressLine()), kFieldPt, x0, y, w);
    y += gap + s.labelled(QStringLiteral("Nội dung: "), orBlank(r.content), kFieldPt, x0, y, w);
    y += gap + s.labelled(QStringLiteral("Số tiền: "), formatAmount(r.amount) + QStringLiteral(" đồng"),
                          kFieldPt, x0, y, w);
    y += gap + s.labelled(QStringLiteral("(Viết bằng chữ): "), amountInWords(r.amount), kFieldPt, x0, y, w);
    y += gap + s.text(QStringLiteral("Kèm theo: ……………… chứng từ gốc"), s.font(kFieldPt), x0, y, w);
    y += 3;

    // Five signatures in one row, the printed names of those the school's identity knows.
    const QString titles[] = {QStringLiteral("THỦ TRƯỞNG ĐƠN VỊ"), QStringLiteral("KẾ TOÁN TRƯỞNG"),
                              QStringLiteral("NGƯỜI LẬP"), QStringLiteral("NGƯỜI NỘP"),
                              QStringLiteral("THỦ QUỸ")};
    const QString notes[] = {QStringLiteral("(Ký, họ tên, đóng dấu)"), QStringLiteral("(Ký, họ tên)"),
                             QStringLiteral("(Ký, họ tên)"), QStringLiteral("(Ký, họ tên)"),
                             QStringLiteral("(Ký, họ tên)")};
    const QString names[] = {id.principal, id.accountant, QString(), QString(), id.cashier};
    // Five equal columns. Each row is as tall as its tallest cell, so a title that wraps pushes
    // the notes of every column down alike.
    const double colW = w / 5;
    double titleH = 0, noteH = 0;
    for (int i = 0; i < 5; ++i)
        titleH =
            std::max(titleH, s.text(titles[i], s.font(8.5, true), x0 + i * colW, y, colW, Qt::AlignHCenter));
    for (int i = 0; i < 5; ++i)
        noteH = std::max(noteH, s.text(notes[i], s.font(7.5, false, true), x0 + i * colW, y + titleH, colW,
                                       Qt::AlignHCenter));
    // 16 mm of signing space lie between the notes and the printed names.
    const double namesY = y + titleH + noteH + 16;
    // Starts from the height of one line, so the row keeps its space even when none of the five
    // names is known. Empty names, which always include the preparer and the payer, are left for
    // handwriting.
    double nameH = s.height(QStringLiteral("X"), s.font(9, true), colW);
    for (int i = 0; i < 5; ++i)
        if (!names[i].trimmed().isEmpty())
            nameH = std::max(
                nameH, s.text(names[i], s.font(9, true), x0 + i * colW, namesY, colW, Qt::AlignHCenter));
    y = namesY + nameH + 2;

    // Rich text makes both amounts bold. The amount in words is HTML-escaped before it goes into
    // the markup.
    y += s.rich(QStringLiteral("Đã nhận đủ số tiền: – Bằng số: <b>%1 đồng</b> – Bằng chữ: <b>%2</b>")
                    .arg(formatAmount(r.amount), amountInWords(r.amount).toHtmlEscaped()),
                10, x0, y, w);

    // Across the middle of what was printed, so that no part of it passes for a valid receipt.
    if (r.cancelled)
        paintCancelledStamp(s, r, x0 + w / 2, std::min(top + halfHeight / 2, (top + y) / 2 + 4));
}
} // namespace

// With twoParts each receipt gets two copies, archive part first, so they land on the upper and
// lower halves of the same sheet. Otherwise each receipt gets one copy with an empty part, and the
// receipts fill the halves in turn. Three receipts give six copies and three sheets with twoParts,
// and three copies and two sheets without.
ReceiptSheets ReceiptSheets::of(const QVector<Receipt>& receipts, bool twoParts,
                                const SchoolIdentity& identity, const ReceiptForm& form) {
    ReceiptSheets out{identity, form, {}};
    for (const Receipt& r : receipts) {
        if (twoParts) {
            out.copies << ReceiptCopy{r, QStringLiteral("Liên 1: Lưu")}
                       << ReceiptCopy{r, QStringLiteral("Liên 2: Giao người nộp tiền")};
        } else {
            out.copies << ReceiptCopy{r, {}};
        }
    }
    return out;
}

QString receiptDateText(const QDate& date) {
    // An invalid date, such as a default-constructed QDate, prints the form's blank date with
    // dotted gaps.
    if (!date.isValid())
        return QStringLiteral("Ngày …… tháng …… năm ……");
    const int m = date.month();
    // Day 7 of month 2 gives '07' and '02'; month 11 stays '11', and month 3 prints as '3'.
    const QString month = m <= 2 ? QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0')) : QString::number(m);
    return QStringLiteral("Ngày %1 tháng %2 năm %3")
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(month)
        .arg(date.year());
}

bool printReceiptSheets(const ReceiptSheets& sheets, QPagedPaintDevice* device) {
    QPainter painter;
    // Returns false when painting cannot start on the device.
    if (!painter.begin(device))
        return false;
    SheetPainter s(painter, device);
    // Device pixels divided by the pixels in one millimetre give the page size in millimetres, the
    // unit every paint call here takes.
    const double pageWidth = device->width() / s.mm(1), pageHeight = device->height() / s.mm(1);
    const double half = pageHeight / 2;
    // At least one sheet is painted, so an empty set still yields one page with the cut line.
    // Sheet n takes copies 2n and 2n+1, and an odd count leaves the last lower half blank.
    for (int sheet = 0; sheet < std::max(1, sheets.sheetCount()); ++sheet) {
        // Each sheet after the first needs a new page, and a failure there ends the call with
        // false.
        if (sheet > 0 && !device->newPage())
            return false;
        for (int i = 0; i < 2; ++i) {
            const int at = sheet * 2 + i;
            if (at < sheets.copies.size())
                paintReceipt(s, sheets, sheets.copies[at], i * half, pageWidth, half);
        }
        // Every sheet gets the cut line across its middle, 5 mm in from each edge.
        s.line(5, half, pageWidth - 5, half, 0.2, Qt::DashLine);
    }
    // The result is whether end() finished the painting.
    return painter.end();
}
