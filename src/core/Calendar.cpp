#include "Calendar.h"

#include "DbError.h"

int yearOf(const QDate& date) {
    return date.year();
}

int monthOf(const QDate& date) {
    return date.month();
}

bool isLeapYear(int year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

quint16 daysInMonth(quint16 year, quint16 month) {
    static const quint16 days[2][12] = {{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
                                        {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}};
    if (month < 1 || month > 12)
        return 0;
    const int leap = (month == 2 && isLeapYear(year)) ? 1 : 0;
    return days[leap][month - 1];
}

QString monthLabel(int thang, int nam) {
    if (thang < 10)
        return QStringLiteral("0%1/%2").arg(thang).arg(nam);
    return QStringLiteral("%1/%2").arg(thang).arg(nam);
}

int parseInt(const QString& text) {
    bool ok = false;
    const int v = text.trimmed() == text ? text.toInt(&ok) : 0;
    if (!ok)
        throw ConversionError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return v;
}

namespace {
void readLabel(const QString& m, int& thang, int& nam) {
    thang = parseInt(m.mid(0, 2));
    nam = parseInt(m.mid(3, 4));
}
} // namespace

QString previousMonth(const QString& m) {
    int thang, nam;
    readLabel(m, thang, nam);
    return thang == 1 ? monthLabel(12, nam - 1) : monthLabel(thang - 1, nam);
}

QString nextMonth(const QString& m) {
    int thang, nam;
    readLabel(m, thang, nam);
    return thang == 12 ? monthLabel(1, nam + 1) : monthLabel(thang + 1, nam);
}
