#include "BankReportDocument.h"

#include "ui/reports/MoneyListDocuments.h"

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

QVector<ReportColumn> lineColumns() {
    return {text(QStringLiteral("STT"), 9, true),     text(QStringLiteral("Dòng"), 11, true),
            text(QStringLiteral("Ngày"), 19, true),   text(QStringLiteral("Số tham chiếu"), 28),
            text(QStringLiteral("Người chuyển"), 40), text(QStringLiteral("Nội dung"), 70),
            text(QStringLiteral("Lý do"), 55),        amount(QStringLiteral("Số tiền"), 24)};
}

ReportSection linesSection(const QString& sheet, const QString& heading,
                           const QVector<bank::BankLineRow>& lines, qint64 total) {
    ReportSection s;
    s.sheetName = sheet;
    s.heading = heading;
    s.startsNewPage = false;
    s.signatures = false;
    s.columns = lineColumns();
    int stt = 0;
    for (const bank::BankLineRow& l : lines)
        s.rows.append({{QString::number(++stt), QString::number(l.row), dayText(l.date), l.reference,
                        l.remitter, l.memo, l.reason, ReportCell::number(l.amount)},
                       RowKind::Data});
    s.rows.append({{QString(), QString(), QString(), QString(), QStringLiteral("Cộng"), QString(), QString(),
                    ReportCell::number(total)},
                   RowKind::Total});
    return s;
}
} // namespace

ReportDocument bankReportDocument(const bank::BankReport& report, const SchoolIdentity& identity,
                                  const QDate& date) {
    ReportDocument doc;
    doc.title = QStringLiteral("BẢNG KÊ THU QUA NGÂN HÀNG");
    doc.periodLine = daysLine(report.first, report.last);
    doc.identity = identity;
    doc.date = date;
    doc.orientation = QPageLayout::Landscape;

    ReportSection s;
    s.sheetName = QStringLiteral("Đã ghi nhận");
    if (report.statement) {
        const bank::ImportedStatement& st = *report.statement;
        s.subtitles << QStringLiteral("Sao kê: %1%2, nhập ngày %3")
                           .arg(st.fileName,
                                st.bank.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(st.bank),
                                dayText(st.importedAt.date()));
    }
    s.heading = QStringLiteral("A. CÁC KHOẢN CHUYỂN KHOẢN ĐÃ GHI NHẬN");
    s.signatures = false;
    s.columns = {text(QStringLiteral("STT"), 9, true),     text(QStringLiteral("Ngày"), 19, true),
                 text(QStringLiteral("Số"), 11, true),     text(QStringLiteral("Số tham chiếu"), 28),
                 text(QStringLiteral("Người chuyển"), 44), text(QStringLiteral("Mã HS"), 18, true),
                 text(QStringLiteral("Học sinh"), 44),     text(QStringLiteral("Lớp"), 15, true),
                 text(QStringLiteral("Tháng"), 16, true),  amount(QStringLiteral("Số tiền"), 26)};
    int stt = 0;
    for (const bank::BankTransferRow& t : report.transfers)
        s.rows.append({{QString::number(++stt), dayText(t.date), QString::number(t.number), t.reference,
                        t.remitter, t.code, t.name, t.className, t.month, ReportCell::number(t.amount)},
                       RowKind::Data});
    s.rows.append({{QString(), QString(), QString(), QString(), QStringLiteral("Cộng"), QString(), QString(),
                    QString(), QString(), ReportCell::number(report.transferTotal)},
                   RowKind::Total});
    doc.sections << s;

    doc.sections << linesSection(QStringLiteral("Chưa khớp"),
                                 QStringLiteral("B. CÁC DÒNG SAO KÊ CHƯA GHI NHẬN"), report.unmatched,
                                 report.unmatchedTotal);
    if (!report.earlier.isEmpty())
        doc.sections << linesSection(QStringLiteral("Đã nhập trước"),
                                     QStringLiteral("C. CÁC DÒNG ĐÃ GHI NHẬN TỪ SAO KÊ KHÁC"), report.earlier,
                                     report.earlierTotal);
    ReportSection& last = doc.sections.last();
    const qint64 credit = report.transferTotal + report.unmatchedTotal + report.earlierTotal;
    last.notes << QStringLiteral("Đã ghi nhận: %1 đồng; chưa ghi nhận: %2 đồng%3; cộng: %4 đồng.")
                      .arg(formatAmount(report.transferTotal), formatAmount(report.unmatchedTotal),
                           report.earlier.isEmpty() ? QString()
                                                    : QStringLiteral("; đã ghi nhận từ sao kê khác: %1 đồng")
                                                          .arg(formatAmount(report.earlierTotal)),
                           formatAmount(credit));
    if (report.statement)
        last.notes << QStringLiteral("Tổng số tiền ghi có của sao kê: %1 đồng.")
                          .arg(formatAmount(report.statement->totalCredit));
    last.signatures = true;
    return doc;
}
