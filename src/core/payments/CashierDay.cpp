#include "CashierDay.h"

#include <QMap>

CashierDayReport loadCashierDay(Connection& con, const QDate& first, const QDate& last) {
    CashierDayReport report;
    report.first = first;
    report.last = last;
    QMap<QString, CollectorTotal> byName;
    for (const Receipt& r : receiptsOfDays(con, first, last)) {
        if (r.cancelled) {
            report.cancelled << r;
            continue;
        }
        if (r.isTransfer()) {
            report.transfers << r;
            report.transferTotal += r.amount;
            continue;
        }
        report.receipts << r;
        report.total += r.amount;
        CollectorTotal& t = byName[r.collector];
        t.collector = r.collector;
        ++t.receipts;
        t.amount += r.amount;
    }
    for (const CollectorTotal& t : std::as_const(byName))
        if (!t.collector.isEmpty())
            report.byCollector << t;
    if (byName.contains(QString()))
        report.byCollector << byName.value(QString());
    return report;
}
