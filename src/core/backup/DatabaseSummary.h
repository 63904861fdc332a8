#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

class Connection;

// What a database holds, enough to tell two copies apart and to show a person what a backup contains.
struct DatabaseSummary {
    int schemaVersion = 0;
    QMap<QString, qint64> rows; // every table of the program's, by name
    QList<int> schoolYears;     // first calendar year of each, oldest first
    QString lastMonth;          // "MM/YYYY" of the latest month with students; empty when none
    qint64 receipts = 0;        // receipts not cancelled

    // Read in one snapshot, so the figures belong together.
    static DatabaseSummary read(Connection& con);
    // Whether a table's rows are compared: not TONG_THANG_CU, the month figures still to work out, which
    // any save adds to and which is not what people typed.
    static bool counted(const QString& table);

    // "2017-2018, 2018-2019", or "không có".
    QString schoolYearsText() const;
    // One line for a person: school years, last month, receipts.
    QString describe() const;
    // Where other differs from this one, one line each in the office's words; empty when they agree.
    QStringList differencesFrom(const DatabaseSummary& other) const;
};
