#include "Debtors.h"

#include "core/Connection.h"
#include "core/SqlText.h"
#include "core/payments/Balances.h"
#include "core/payments/LeaverDebts.h"

#include <QHash>
#include <QLocale>
#include <QSet>
#include <algorithm>
#include <functional>

namespace {
// One month's dues per code (TONG_THANG, by its month index), and one month's receipts by their month.
constexpr char kDuesOfMonth[] = "select MSHS, PHAI_THU from TONG_THANG where KY = :pkey";
constexpr char kReceiptsOfMonth[] =
    "select MSHS, NGUOI_NOP, NGAY_THU, ID from PHIEU_THU where THANG = :pthang and MSHS is not null and "
    "coalesce(DA_HUY, 'K') <> 'C' and trim(coalesce(NGUOI_NOP, '')) <> ''";
constexpr char kLatestPayerOf[] =
    "select first 1 NGUOI_NOP from PHIEU_THU where MSHS = :pmshs and coalesce(DA_HUY, 'K') <> 'C' and "
    "trim(coalesce(NGUOI_NOP, '')) <> '' order by NGAY_THU desc, ID desc";
constexpr char kCalendarMonths[] = "select THANG from THANG union select THANG from DSKT";
// The months whose receipts are read together before each family left is asked for on its own.
constexpr int kMonthsReadTogether = 3;

int monthKey(const QString& label) {
    return label.mid(3, 4).toInt() * 100 + label.left(2).toInt();
}

QString monthLabel(int key) {
    return QStringLiteral("%1/%2").arg(key % 100, 2, 10, QLatin1Char('0')).arg(key / 100);
}

bool inScope(const ReportScope& scope, qint64 classId, qint64 gradeId) {
    switch (scope.kind) {
    case ScopeKind::Class:
        return classId == scope.id;
    case ScopeKind::Grade:
        return gradeId == scope.id;
    case ScopeKind::School:
        break;
    }
    return true;
}

QString csvField(const QString& text) {
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    return QLatin1Char('"') + QString(text).replace(QLatin1String("\""), QLatin1String("\"\"")) +
           QLatin1Char('"');
}
} // namespace

DebtorsReport loadDebtors(Connection& con, const ReportPeriod& period, const ReportScope& scope,
                          qint64 threshold) {
    DebtorsReport report;
    report.period = period;
    report.scope = scope;
    report.threshold = threshold;
    QHash<qint64, int> gradeOrder;
    int order = 0;
    for (const NamedId& g : gradesOfYear(con))
        gradeOrder.insert(g.id, order++);
    QHash<qint64, ClassInfo> classes;
    for (const ClassInfo& c : classesOfYear(con, period.nam)) {
        classes.insert(c.id, c);
        if (scope.kind == ScopeKind::Class && c.id == scope.id)
            report.scopeName = c.name;
    }
    if (scope.kind == ScopeKind::Grade)
        for (const NamedId& g : gradesOfYear(con))
            if (g.id == scope.id)
                report.scopeName = g.name;

    for (const StudentBalance& b :
         loadBalances(con, period.nam, period.thang, 0, BalanceItems::Left, MonthFigures::Summed)) {
        const ClassInfo c = classes.value(b.classId);
        if (b.owed() <= threshold || !inScope(scope, b.classId, c.gradeId))
            continue;
        DebtorRow r;
        r.code = b.code;
        r.name = b.name;
        r.classId = b.classId;
        r.className = c.name;
        r.gradeId = c.gradeId;
        r.gradeName = c.gradeName;
        r.monthLeft = b.left ? period.thang : QString();
        r.owed = b.owed();
        report.rows << r;
    }
    // Students who left before this month are in no list of it; their debts are still the school's.
    for (const LeaverDebt& d : leaverDebts(con, period.thang)) {
        if (d.monthLeft == period.thang || d.owed() <= threshold || !inScope(scope, d.classId, d.gradeId))
            continue;
        DebtorRow r;
        r.code = d.code;
        r.name = d.name;
        r.classId = d.classId;
        r.className = d.className;
        r.gradeId = d.gradeId;
        r.gradeName = d.gradeName;
        r.monthLeft = d.monthLeft;
        r.owed = d.owed();
        report.rows << r;
    }
    std::stable_sort(report.rows.begin(), report.rows.end(), [&](const DebtorRow& a, const DebtorRow& b) {
        const int ga = gradeOrder.value(a.gradeId, order), gb = gradeOrder.value(b.gradeId, order);
        return std::tie(ga, a.className, a.code) < std::tie(gb, b.className, b.code);
    });
    if (report.rows.isEmpty())
        return report;

    // The stored months up to this one, newest first.
    const int key = monthKey(period.thang);
    QVector<std::pair<int, QString>> months;
    for (const Row& r : con.query(sqlText(kCalendarMonths)).rows)
        if (monthKey(r[0].toString()) <= key)
            months.append({monthKey(r[0].toString()), r[0].toString()});
    std::sort(months.begin(), months.end(), std::greater<>());

    // Money settles the oldest debt first, so what is owed is made of the latest dues: walking back from
    // this month, the debt goes back to the month in which the dues summed since reach it. Most families
    // are settled within a month or two of walking.
    QHash<QString, qint64> left; // what is still to be matched with dues, per code
    for (const DebtorRow& r : report.rows)
        left.insert(r.code, r.owed);
    QHash<QString, int> since;
    if (sumMonthsThrough(con, period.thang)) {
        PreparedStatement dues(con, sqlText(kDuesOfMonth));
        for (const auto& [k, label] : months) {
            if (left.isEmpty())
                break;
            dues.setParam(QStringLiteral("pkey"), k);
            for (const Row& r : dues.execute().rows) {
                const auto it = left.find(r[0].toString());
                if (it == left.end())
                    continue;
                *it -= r[1].toLongLong();
                if (*it <= 0) {
                    since.insert(it.key(), k);
                    left.erase(it);
                }
            }
        }
    }
    // The payer of each family's latest receipt: the last few months' receipts together, then one family at a
    // time for those who paid nothing in them.
    QHash<QString, QString> payers;
    QSet<QString> toFind;
    for (const DebtorRow& r : report.rows)
        toFind.insert(r.code);
    for (int i = 0; i < std::min<int>(kMonthsReadTogether, int(months.size())) && !toFind.isEmpty(); ++i) {
        QHash<QString, std::pair<QDate, qint64>> latest;
        for (const Row& r : con.query(sqlText(kReceiptsOfMonth), {{"pthang", months[i].second}}).rows) {
            const QString code = r[0].toString();
            if (!toFind.contains(code))
                continue;
            const std::pair<QDate, qint64> at{r[2].toDate(), r[3].toLongLong()};
            if (!latest.contains(code) || latest.value(code) < at) {
                latest.insert(code, at);
                payers.insert(code, r[1].toString().trimmed());
            }
        }
        for (auto it = latest.cbegin(); it != latest.cend(); ++it)
            toFind.remove(it.key());
    }
    if (!toFind.isEmpty()) {
        PreparedStatement payer(con, sqlText(kLatestPayerOf));
        for (const QString& code : std::as_const(toFind)) {
            payer.setParam(QStringLiteral("pmshs"), code);
            const QueryResult r = payer.execute();
            if (!r.rows.isEmpty())
                payers.insert(code, r.rows[0][0].toString().trimmed());
        }
    }
    for (DebtorRow& r : report.rows) {
        if (since.contains(r.code))
            r.owedSince = monthLabel(since.value(r.code));
        r.payer = payers.value(r.code);
        if (r.payer.isEmpty())
            r.payer = QStringLiteral("Phụ huynh em ") + r.name;
        report.total += r.owed;
    }
    return report;
}

QString debtorMessage(const DebtorRow& row, const QString& thang) {
    const QLocale vietnamese(QLocale::Vietnamese);
    QString text = QStringLiteral("Kính gửi phụ huynh em %1 (lớp %2): tiền học tháng %3, còn nợ %4 đồng")
                       .arg(row.name, row.className, thang, vietnamese.toString(row.owed));
    if (!row.owedSince.isEmpty() && row.owedSince != thang)
        text += QStringLiteral(" (nợ từ tháng %1)").arg(row.owedSince);
    return text + QStringLiteral(". Kính mong phụ huynh thu xếp nộp cho nhà trường. Xin cảm ơn.");
}

QByteArray debtorMessagesCsv(const DebtorsReport& report) {
    QString text = QStringLiteral("Mã học sinh,Họ và tên,Lớp,Còn nợ,Tin nhắn\r\n");
    for (const DebtorRow& r : report.rows)
        text += QStringList{csvField(r.code), csvField(r.name), csvField(r.className),
                            QString::number(r.owed), csvField(debtorMessage(r, report.period.thang))}
                    .join(QLatin1Char(',')) +
                QStringLiteral("\r\n");
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}
