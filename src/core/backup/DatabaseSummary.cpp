#include "DatabaseSummary.h"

#include "core/Connection.h"
#include "core/Flags.h"
#include "core/SchemaUpgrade.h"
#include "core/SqlText.h"

#include <algorithm>

namespace {
constexpr char kTables[] = "select trim(RDB$RELATION_NAME) from RDB$RELATIONS "
                           "where coalesce(RDB$SYSTEM_FLAG, 0) = 0 and RDB$VIEW_BLR is null "
                           "order by RDB$RELATION_NAME";
constexpr char kHasTable[] = "select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = :name";

// "MM/YYYY" as a number that sorts in time.
int monthKey(const QString& month) {
    return month.mid(3).toInt() * 100 + month.left(2).toInt();
}
} // namespace

DatabaseSummary DatabaseSummary::read(Connection& con) {
    DatabaseSummary s;
    Transaction snapshot(con, "set transaction read only");
    s.schemaVersion = schema::version(con);
    for (const Row& row : con.query(sqlText(kTables)).rows) {
        const QString table = row.value(0).toString();
        if (!counted(table))
            continue;
        s.rows.insert(table,
                      con.scalar(QStringLiteral("select count(*) from \"%1\"").arg(table)).toLongLong());
    }
    for (const Row& row : con.query(QStringLiteral("select NAM from NAM_HOC order by NAM")).rows)
        s.schoolYears << row.value(0).toInt();
    for (const Row& row :
         con.query(QStringLiteral("select distinct THANG from DSHS where THANG is not null")).rows) {
        const QString month = row.value(0).toString();
        if (s.lastMonth.isEmpty() || monthKey(month) > monthKey(s.lastMonth))
            s.lastMonth = month;
    }
    if (con.scalar(sqlText(kHasTable), {{QStringLiteral("name"), QStringLiteral("PHIEU_THU")}}).toInt() > 0)
        s.receipts =
            con.scalar(QStringLiteral("select count(*) from PHIEU_THU where coalesce(DA_HUY, :K) <> :C"),
                       {{QStringLiteral("K"), QString::fromLatin1(kNo)},
                        {QStringLiteral("C"), QString::fromLatin1(kYes)}})
                .toLongLong();
    return s;
}

bool DatabaseSummary::counted(const QString& table) {
    return table != QLatin1String("TONG_THANG_CU");
}

QString DatabaseSummary::schoolYearsText() const {
    if (schoolYears.isEmpty())
        return QStringLiteral("không có");
    QStringList years;
    for (int year : schoolYears)
        years << QStringLiteral("%1-%2").arg(year).arg(year + 1);
    return years.join(QStringLiteral(", "));
}

QString DatabaseSummary::describe() const {
    return QStringLiteral("Năm học: %1; tháng cuối có dữ liệu: %2; %3 phiếu thu.")
        .arg(schoolYearsText(), lastMonth.isEmpty() ? QStringLiteral("không có") : lastMonth)
        .arg(receipts);
}

QStringList DatabaseSummary::differencesFrom(const DatabaseSummary& other) const {
    QStringList lines;
    if (other.schemaVersion != schemaVersion)
        lines
            << QStringLiteral("phiên bản cấu trúc %1 thay vì %2").arg(other.schemaVersion).arg(schemaVersion);
    QStringList tables = rows.keys();
    for (const QString& table : other.rows.keys())
        if (!rows.contains(table))
            tables << table;
    std::sort(tables.begin(), tables.end());
    for (const QString& table : tables) {
        if (!other.rows.contains(table))
            lines << QStringLiteral("thiếu bảng %1").arg(table);
        else if (!rows.contains(table))
            lines << QStringLiteral("thừa bảng %1").arg(table);
        else if (other.rows.value(table) != rows.value(table))
            lines << QStringLiteral("bảng %1 có %2 dòng thay vì %3")
                         .arg(table)
                         .arg(other.rows.value(table))
                         .arg(rows.value(table));
    }
    return lines;
}
