#include "MoneyListDocuments.h"

#include "ui/reports/ReportDocuments.h"

namespace {
QString dayText(const QDate& d) {
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

ReportColumn text(const QString& caption, double mm, bool centred = false) {
    return {caption, mm, false, centred};
}
ReportColumn amount(const QString& caption, double mm) {
    return {caption, mm, true, false};
}
ReportCell number(qint64 v) {
    return ReportCell::number(v);
}

ReportDocument base(const QString& title, const QString& periodText, const SchoolIdentity& identity,
                    const QDate& date, QPageLayout::Orientation orientation) {
    ReportDocument doc;
    doc.title = title;
    doc.periodLine = periodText;
    doc.identity = identity;
    doc.date = date;
    doc.orientation = orientation;
    return doc;
}

// The columns of a receipt in the cashier's list; the cancelled ones give the reason instead of the
// collector.
QVector<ReportColumn> receiptColumns(const QString& last) {
    return {text(QStringLiteral("STT"), 9, true),       text(QStringLiteral("Quyển số"), 13, true),
            text(QStringLiteral("Số phiếu"), 12, true), text(QStringLiteral("Ngày thu"), 19, true),
            text(QStringLiteral("Người nộp tiền"), 44), text(QStringLiteral("Mã HS"), 16, true),
            text(QStringLiteral("Học sinh"), 40),       text(QStringLiteral("Lớp"), 13, true),
            amount(QStringLiteral("Số tiền"), 24),      text(last, 34)};
}
ReportRow receiptRow(int stt, const Receipt& r, const QString& last) {
    return {{QString::number(stt), r.book, QString::number(r.number), dayText(r.date), r.payer, r.studentCode,
             r.studentName, r.className, number(r.amount), last},
            RowKind::Data};
}
} // namespace

QString daysLine(const QDate& first, const QDate& last) {
    if (first == last)
        return QStringLiteral("Ngày ") + dayText(first);
    return QStringLiteral("Từ ngày %1 đến ngày %2").arg(dayText(first), dayText(last));
}

ReportDocument cashierDayDocument(const CashierDayReport& report, const SchoolIdentity& identity,
                                  const QDate& date) {
    ReportDocument doc = base(QStringLiteral("BẢNG KÊ THU TIỀN"), daysLine(report.first, report.last),
                              identity, date, QPageLayout::Landscape);
    ReportSection s;
    s.sheetName = QStringLiteral("Phiếu thu");
    s.subtitles = {QStringLiteral("Toàn trường")};
    s.heading = QStringLiteral("A. CÁC PHIẾU THU");
    s.signatures = false;
    if (report.receipts.isEmpty()) {
        s.emptyMessage =
            QStringLiteral("Không có phiếu thu nào (%1).").arg(daysLine(report.first, report.last));
    } else {
        s.columns = receiptColumns(QStringLiteral("Người thu"));
        int stt = 0;
        for (const Receipt& r : report.receipts)
            s.rows << receiptRow(++stt, r, r.collector);
        s.rows.append({{QString(), QString(), QString(), QString(), QStringLiteral("Cộng"), QString(),
                        QString(), QString(), number(report.total), QString()},
                       RowKind::Total});
        s.notes << QStringLiteral("Tổng số: %1 phiếu thu").arg(report.receipts.size());
    }
    doc.sections << s;

    ReportSection c;
    c.sheetName = QStringLiteral("Theo người thu");
    c.heading = QStringLiteral("B. TỔNG THEO NGƯỜI THU");
    c.startsNewPage = false;
    c.signatures = report.cancelled.isEmpty() && report.transfers.isEmpty();
    c.columns = {text(QStringLiteral("STT"), 10, true), text(QStringLiteral("Người thu"), 70),
                 amount(QStringLiteral("Số phiếu"), 25), amount(QStringLiteral("Số tiền"), 35)};
    int stt = 0;
    int count = 0;
    for (const CollectorTotal& t : report.byCollector) {
        c.rows.append({{QString::number(++stt),
                        t.collector.isEmpty() ? QStringLiteral("(không ghi người thu)") : t.collector,
                        number(t.receipts), number(t.amount)},
                       RowKind::Data});
        count += t.receipts;
    }
    c.rows.append({{QString(), QStringLiteral("Cộng"), number(count), number(report.total)}, RowKind::Total});
    doc.sections << c;

    if (!report.cancelled.isEmpty()) {
        ReportSection x;
        x.sheetName = QStringLiteral("Phiếu đã hủy");
        x.heading = QStringLiteral("C. PHIẾU ĐÃ HỦY (không tính vào tổng)");
        x.startsNewPage = false;
        x.columns = receiptColumns(QStringLiteral("Lý do hủy"));
        stt = 0;
        for (const Receipt& r : report.cancelled)
            x.rows << receiptRow(++stt, r, r.cancelReason);
        x.notes << QStringLiteral("Tổng số: %1 phiếu đã hủy").arg(report.cancelled.size());
        x.signatures = report.transfers.isEmpty();
        doc.sections << x;
    }
    if (!report.transfers.isEmpty()) {
        ReportSection t;
        t.sheetName = QStringLiteral("Chuyển khoản");
        t.heading =
            QStringLiteral("%1. THU QUA CHUYỂN KHOẢN (vào tài khoản ngân hàng, không qua quỹ tiền mặt)")
                .arg(report.cancelled.isEmpty() ? QStringLiteral("C") : QStringLiteral("D"));
        t.startsNewPage = false;
        t.columns = receiptColumns(QStringLiteral("Số tham chiếu"));
        stt = 0;
        for (const Receipt& r : report.transfers)
            t.rows << receiptRow(++stt, r, r.bankReference);
        t.rows.append({{QString(), QString(), QString(), QString(), QStringLiteral("Cộng"), QString(),
                        QString(), QString(), number(report.transferTotal), QString()},
                       RowKind::Total});
        t.notes << QStringLiteral("Tiền mặt: %1 đồng; chuyển khoản: %2 đồng; tổng thu: %3 đồng.")
                       .arg(formatAmount(report.total), formatAmount(report.transferTotal),
                            formatAmount(report.total + report.transferTotal));
        doc.sections << t;
    }
    return doc;
}

ReportDocument debtorsDocument(const DebtorsReport& report, const SchoolIdentity& identity,
                               const QDate& date) {
    ReportDocument doc = base(QStringLiteral("DANH SÁCH HỌC SINH CÒN NỢ"), periodLine(report.period),
                              identity, date, QPageLayout::Portrait);
    ReportSection s;
    s.sheetName = QStringLiteral("Còn nợ");
    switch (report.scope.kind) {
    case ScopeKind::Class:
        s.subtitles << QStringLiteral("Lớp: ") + report.scopeName;
        break;
    case ScopeKind::Grade:
        s.subtitles << QStringLiteral("Khối: ") + report.scopeName;
        break;
    case ScopeKind::School:
        s.subtitles << QStringLiteral("Toàn trường");
        break;
    }
    if (report.threshold > 0)
        s.subtitles << QStringLiteral("Học sinh nợ trên %1 đồng").arg(formatAmount(report.threshold));
    if (report.rows.isEmpty()) {
        s.emptyMessage =
            QStringLiteral("Không có học sinh nào còn nợ cuối tháng %1.").arg(report.period.thang);
        s.signatures = false;
        doc.sections << s;
        return doc;
    }
    s.columns = {text(QStringLiteral("STT"), 9, true),          text(QStringLiteral("Mã HS"), 15, true),
                 text(QStringLiteral("Họ và tên"), 37),         text(QStringLiteral("Lớp"), 17, true),
                 text(QStringLiteral("Nợ từ tháng"), 16, true), text(QStringLiteral("Thôi học từ"), 16, true),
                 amount(QStringLiteral("Còn nợ"), 23),          text(QStringLiteral("Người nộp tiền"), 41)};
    int stt = 0;
    qint64 classTotal = 0;
    int classCount = 0;
    for (int i = 0; i < report.rows.size(); ++i) {
        const DebtorRow& r = report.rows[i];
        s.rows.append({{QString::number(++stt), r.code, r.name, r.className, r.owedSince, r.monthLeft,
                        number(r.owed), r.payer},
                       RowKind::Data});
        classTotal += r.owed;
        ++classCount;
        const bool classEnds = i + 1 == report.rows.size() || report.rows[i + 1].classId != r.classId;
        if (classEnds) {
            s.rows.append({{QString(), QString(),
                            QStringLiteral("Cộng lớp %1: %2 học sinh").arg(r.className).arg(classCount),
                            QString(), QString(), QString(), number(classTotal), QString()},
                           RowKind::Subtotal});
            classTotal = 0;
            classCount = 0;
        }
    }
    s.rows.append({{QString(), QString(), QStringLiteral("Tổng cộng"), QString(), QString(), QString(),
                    number(report.total), QString()},
                   RowKind::Total});
    s.notes << QStringLiteral("Tổng số: %1 học sinh còn nợ").arg(report.rows.size());
    doc.sections << s;
    return doc;
}

ReportDocument leaverDebtsDocument(const QVector<LeaverDebt>& leavers, const ReportPeriod& period,
                                   const SchoolIdentity& identity, const QDate& date) {
    ReportDocument doc = base(QStringLiteral("HỌC SINH THÔI HỌC CÒN NỢ HOẶC THỪA TIỀN"), periodLine(period),
                              identity, date, QPageLayout::Portrait);
    ReportSection s;
    s.sheetName = QStringLiteral("Thôi học");
    s.subtitles << QStringLiteral("Số dư cuối tháng %1").arg(period.thang);
    if (leavers.isEmpty()) {
        s.emptyMessage = QStringLiteral("Không có học sinh thôi học nào còn nợ hoặc thừa tiền.");
        s.signatures = false;
        doc.sections << s;
        return doc;
    }
    s.columns = {text(QStringLiteral("STT"), 9, true),          text(QStringLiteral("Mã HS"), 16, true),
                 text(QStringLiteral("Họ và tên"), 50),         text(QStringLiteral("Lớp"), 14, true),
                 text(QStringLiteral("Thôi học từ"), 20, true), amount(QStringLiteral("Còn nợ"), 27),
                 amount(QStringLiteral("Tiền thừa"), 27)};
    qint64 owed = 0, credit = 0;
    int stt = 0;
    for (const LeaverDebt& d : leavers) {
        const qint64 o = d.owed();
        s.rows.append({{QString::number(++stt), d.code, d.name, d.className, d.monthLeft,
                        o > 0 ? number(o) : ReportCell(), o < 0 ? number(-o) : ReportCell()},
                       RowKind::Data});
        (o > 0 ? owed : credit) += o > 0 ? o : -o;
    }
    s.rows.append(
        {{QString(), QString(), QStringLiteral("Cộng"), QString(), QString(), number(owed), number(credit)},
         RowKind::Total});
    s.notes << QStringLiteral("Tổng số: %1 học sinh").arg(leavers.size());
    doc.sections << s;
    return doc;
}

ReportDocument receiptListDocument(const QVector<Receipt>& receipts, const QString& subtitle,
                                   const SchoolIdentity& identity, const QDate& date) {
    ReportDocument doc =
        base(QStringLiteral("DANH SÁCH PHIẾU THU"), QString(), identity, date, QPageLayout::Landscape);
    ReportSection s;
    s.sheetName = QStringLiteral("Phiếu thu");
    s.subtitles << subtitle;
    s.signatures = false;
    s.columns = {text(QStringLiteral("STT"), 9, true),
                 text(QStringLiteral("Quyển số"), 14, true),
                 text(QStringLiteral("Số phiếu"), 12, true),
                 text(QStringLiteral("Ngày thu"), 19, true),
                 text(QStringLiteral("Tháng"), 16, true),
                 text(QStringLiteral("Mã HS"), 16, true),
                 text(QStringLiteral("Học sinh"), 40),
                 text(QStringLiteral("Người nộp tiền"), 44),
                 amount(QStringLiteral("Số tiền"), 24),
                 text(QStringLiteral("Người thu"), 28),
                 amount(QStringLiteral("Số tiền phiếu hủy"), 24),
                 text(QStringLiteral("Lý do hủy"), 36)};
    qint64 total = 0, cancelled = 0;
    int stt = 0;
    for (const Receipt& r : receipts) {
        // A cancelled receipt counts for nothing: its amount stands in a column of its own.
        s.rows.append({{QString::number(++stt), r.book, QString::number(r.number), dayText(r.date), r.month,
                        r.studentCode, r.studentName, r.payer, r.cancelled ? ReportCell() : number(r.amount),
                        r.collector, r.cancelled ? number(r.amount) : ReportCell(),
                        r.cancelled ? r.cancelReason : QString()},
                       RowKind::Data});
        (r.cancelled ? cancelled : total) += r.amount;
    }
    s.rows.append({{QString(), QString(), QString(), QString(), QString(), QString(), QStringLiteral("Cộng"),
                    QString(), number(total), QString(), number(cancelled), QString()},
                   RowKind::Total});
    doc.sections << s;
    return doc;
}
