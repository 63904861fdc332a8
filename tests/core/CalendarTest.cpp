#include "core/Calendar.h"
#include "core/DbError.h"

#include <gtest/gtest.h>

TEST(Calendar, MonthLabels) {
    struct Case {
        const char* op;
        QString in;
        QString out;
    };
    const Case cases[] = {
        {"thangnam", "9 2017", "09/2017"},  {"thangnam", "10 2017", "10/2017"},
        {"thangnam", "12 2017", "12/2017"}, {"last", "01/2018", "12/2017"},
        {"next", "12/2017", "01/2018"},     {"next", "09/2017", "10/2017"},
        {"last", "10/2017", "09/2017"},     {"last", "12/2017", "11/2017"},
        {"next", "01/2018", "02/2018"},     {"next", "09-2017", "10/2017"},
        {"last", "03x2020", "02/2020"},
    };
    for (const Case& c : cases) {
        QString got;
        const QString op = QString::fromLatin1(c.op);
        if (op == QLatin1String("thangnam")) {
            const QStringList p = c.in.split(u' ');
            got = monthLabel(p[0].toInt(), p[1].toInt());
        } else if (op == QLatin1String("last")) {
            got = previousMonth(c.in);
        } else {
            got = nextMonth(c.in);
        }
        EXPECT_EQ(got, c.out) << c.op << " " << c.in.toStdString();
    }
}

TEST(Calendar, DaysAndLeapYears) {
    struct Case {
        int year, month, days;
    };
    const Case cases[] = {{2016, 2, 29}, {2100, 2, 28},  {2000, 2, 29}, {2017, 2, 28},
                          {2017, 9, 30}, {2017, 12, 31}, {1900, 2, 28}, {2017, 4, 30}};
    for (const Case& c : cases)
        EXPECT_EQ(daysInMonth(quint16(c.year), quint16(c.month)), c.days) << c.year << "-" << c.month;
    EXPECT_TRUE(isLeapYear(2016));
    EXPECT_TRUE(isLeapYear(2000));
    EXPECT_FALSE(isLeapYear(1900));
    EXPECT_FALSE(isLeapYear(2017));
    EXPECT_EQ(yearOf(QDate(2017, 9, 5)), 2017);
    EXPECT_EQ(monthOf(QDate(2017, 9, 5)), 9);
}

TEST(Calendar, MalformedLabelIsAConversionError) {
    for (const QString& bad : {QString(), QStringLiteral("ab/2017"), QStringLiteral("09/20x7")}) {
        try {
            previousMonth(bad);
            ADD_FAILURE() << "no error for '" << bad.toStdString() << "'";
        } catch (const ConversionError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("is not a valid integer value")));
        }
        EXPECT_THROW(nextMonth(bad), ConversionError);
    }
}
