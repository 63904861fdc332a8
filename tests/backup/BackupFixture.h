#pragma once

#include "../support/TestData.h"
#include "core/Connection.h"

#include <QDateTime>
#include <QMap>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <ostream>

// Readable failures: gtest prints Qt's strings and these maps as text.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList& list, std::ostream* os) {
    *os << list.size() << " lines: " << list.join(QStringLiteral(" | ")).left(600).toStdString();
}
inline void PrintTo(const QMap<QString, QStringList>& tables, std::ostream* os) {
    for (auto it = tables.constBegin(); it != tables.constEnd(); ++it)
        *os << "\n  " << it.key().toStdString() << ": " << it.value().size() << " rows";
}

namespace backuptest {

// Every row of every table of the program's, sorted: two databases hold the same data when these agree.
inline QMap<QString, QStringList> contents(Connection& con) {
    QMap<QString, QStringList> out;
    const QueryResult tables = con.query("select trim(rdb$relation_name) from rdb$relations where "
                                         "coalesce(rdb$system_flag, 0) = 0 and rdb$view_blr is null");
    for (const Row& table : tables.rows) {
        QStringList rows;
        for (const Row& row :
             con.query(QStringLiteral("select * from \"%1\"").arg(table[0].toString())).rows) {
            QStringList values;
            for (const QVariant& v : row)
                values << (v.isNull() ? QStringLiteral("<null>") : v.toString());
            rows << values.join(QChar(0x1f));
        }
        rows.sort();
        out.insert(table[0].toString(), rows);
    }
    return out;
}

// The rows people typed: the sums worked out into TONG_THANG* are a cache that any window may fill.
inline QMap<QString, QStringList> typedRows(Connection& con) {
    QMap<QString, QStringList> rows = contents(con);
    rows.remove(QStringLiteral("TONG_THANG"));
    rows.remove(QStringLiteral("TONG_THANG_DA_TINH"));
    rows.remove(QStringLiteral("TONG_THANG_CU"));
    return rows;
}

// The environment of a program the test may kill: the engine's lock files in a folder of its own. A process
// killed while it holds one of the engine's shared mutexes (the user mapping's, at attach) leaves it held,
// and every engine using that lock folder afterwards would wait for it for ever.
class OwnLockFolder {
public:
    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("FIREBIRD_LOCK"), m_dir.path());
        return env;
    }

private:
    QTemporaryDir m_dir;
};

// Two school years, students in a month of each, and receipts, one of them cancelled.
inline void fillTwoSchoolYears(Connection& con) {
    for (int year : {2017, 2018}) {
        const QString month = QStringLiteral("10/%1").arg(year);
        TestData data(con, year, month);
        data.add(TestData::SchoolYear{});
        data.add(TestData::GradeLevel{});
        data.add(TestData::SchoolClass{});
        for (int i = 0; i < 3; ++i)
            data.add(TestData::Student{.hoTen = QStringLiteral("Nguyễn Văn Đức %1").arg(i),
                                       .mshs = QStringLiteral("HS%1%2").arg(year).arg(i)});
        data.add(TestData::FeeItem{});
    }
    con.execute("insert into QUYEN_PHIEU (QUYEN_SO, SO_CUOI, DANG_DUNG) values ('01', 3, 'C')");
    for (int n = 1; n <= 3; ++n)
        con.execute("insert into PHIEU_THU (ID, QUYEN_SO, SO_PHIEU, MSHS, THANG, NGAY_THU, SO_TIEN, DA_HUY) "
                    "values (gen_id(GEN_ID, 1), '01', :n, 'HS20180', '10/2018', date '2018-10-05', 150000, "
                    ":huy)",
                    {{"n", n}, {"huy", n == 2 ? "C" : "K"}});
}

inline QDateTime at(const QString& text) {
    return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm"));
}

} // namespace backuptest
