// The large school of the collection sheet's benchmarks and the digest that compares what two ways of
// preparing it give.
#pragma once

#include "BenchSupport.h"
#include "core/Connection.h"
#include "core/collection/CollectionPivot.h"
#include "core/collection/CollectionPrep.h"

#include <QCryptographicHash>
#include <QHash>
#include <QString>
#include <QStringList>

namespace bench {

inline const QString kMonth = QStringLiteral("09/2017");
inline constexpr int kYear = 2017;

// A school year with `classes` classes, `students` student rows in September and 15 billed items:
// items 0-4 per session, items 3-8 with reduction; every fifth student has a reduction.
inline void fillSchool(Connection& con, int students, int classes) {
    con.executeRaw(QStringLiteral(R"(execute block as
declare c int; declare s int; declare k int; declare g bigint;
begin
  insert into NAM_HOC (NAM, NAM2, THANG1, THANG2) values (2017, 2018, '09', '05');
  g = next value for GEN_ID;
  insert into KHOI_LOP (ID, STT, KHOI) values (:g, 1, 'Khối 1');
  c = 0;
  while (c < %2) do begin
    insert into LOP_HOC (ID, NAM, ID_KHOI_LOP, LOP) values (100000 + :c, 2017, :g, 'Lớp ' || :c);
    c = c + 1;
  end
  k = 0;
  while (k < 15) do begin
    insert into DMKT (ID, NAM, MA_KT, TEN_KT, SO_BUOI, VIET_TAT, MIEN_GIAM)
      values (200000 + :k, 2017, 'KT' || lpad(:k, 2, '0'), 'Khoản thu ' || :k, iif(:k < 5, 'C', 'K'),
              'Khoản ' || :k, iif(:k >= 3 and :k < 9, 'C', 'K'));
    insert into DSKT (ID, ID_DMKT, NAM, THANG, DANH_DAU, SO_BUOI, SO_TIEN, TIEN_KT)
      values (300000 + :k, 200000 + :k, 2017, '09/2017', 'C', iif(:k < 5, 21, null), 15000 + :k * 1001, 0);
    k = k + 1;
  end
  s = 0;
  while (s < %1) do begin
    insert into DSHS (ID, ID_LOP, THANG, HO_TEN, MSHS, MIEN_GIAM, THOI_HOC)
      values (next value for GEN_ID, 100000 + mod(:s, %2), '09/2017', 'Nguyễn Văn Học Sinh ' || :s,
              'HS' || lpad(:s, 5, '0'), iif(mod(:s, 5) = 0, 50, 0), 'K');
    s = s + 1;
  end
end)")
                       .arg(students)
                       .arg(classes));
}

// Where the time of one preparation of the school's month goes, step by step.
inline QString stepTimes(Connection& con) {
    CollectionPrep prep(con, kYear, kMonth);
    QStringList out;
    auto step = [&out](const char* name, const std::function<void()>& fn) {
        out << QStringLiteral("%1 %2").arg(QLatin1String(name)).arg(seconds(fn) * 1000, 0, 'f', 0);
    };
    step("unlisted", [&] { prep.removeLinesOfUnlistedStudents(); });
    step("create", [&] { prep.createMissingLines(); });
    step("unbilled", [&] { prep.removeLinesOfUnbilledItems(); });
    step("align", [&] { prep.alignSessionsAndDeductions(); });
    step("amounts", [&] { prep.copyAmounts(); });
    step("items", [&] { prep.loadPivotItems(); });
    step("pivot", [&] { prep.buildPivot(); });
    return out.join(QStringLiteral(", ")) + QStringLiteral(" ms");
}

// A pivot as rows of MSHS, HO_TEN, then THUk and C<id> of each item, with the names of those columns.
struct PivotRows {
    QStringList columns;
    QVector<Row> rows;
};

// The sheet's own pivot, as it holds it.
inline PivotRows pivotRows(const CollectionPivot& pivot) {
    PivotRows p;
    for (const FieldInfo& f : pivot.fields())
        p.columns << f.name;
    for (const CollectionPivot::Student& s : pivot.students()) {
        Row row{s.mshs, s.hoTen};
        for (const CollectionPivot::Cell& c : s.cells)
            row << c.flag << QVariant(c.lineId);
        p.rows << row;
    }
    return p;
}

// The table DS_THU2 that the earlier preparation filled, in code order.
inline PivotRows pivotTable(Connection& con) {
    PivotRows p;
    for (const Row& r : con.query(QStringLiteral("select trim(rdb$field_name) from rdb$relation_fields where "
                                                 "rdb$relation_name = 'DS_THU2' order by rdb$field_position"))
                            .rows)
        p.columns << r[0].toString();
    p.rows = con.query(QStringLiteral("select * from DS_THU2 order by MSHS")).rows;
    return p;
}

// Every line's content and every pivot row, with the line identifiers replaced by what they name, so that
// two databases filled the same way compare equal whatever identifiers their lines drew.
inline QString digest(Connection& con, const PivotRows& pivot, bool withIds = false) {
    QCryptographicHash h(QCryptographicHash::Sha1);
    const QueryResult lines = con.query(
        QStringLiteral(
            "select ID_DSHS, ID_DSKT, MSHS, THANG, SO_TIEN, SO_BUOI, DANH_DAU, GIAM_TRU, PHAI_THU%1 "
            "from DS_THU order by ID_DSHS, ID_DSKT")
            .arg(withIds ? QStringLiteral(", ID") : QString()));
    for (const Row& r : lines.rows)
        for (const QVariant& v : r)
            h.addData((v.isNull() ? QStringLiteral("<null>") : v.toString()).toUtf8() + '|');
    QHash<qint64, QString> named;
    for (const Row& r : con.query(QStringLiteral("select ID, ID_DSHS, ID_DSKT from DS_THU")).rows)
        named.insert(r[0].toLongLong(), r[1].toString() + QLatin1Char('/') + r[2].toString());
    for (const Row& r : pivot.rows)
        for (int c = 0; c < r.size(); ++c) {
            const bool idColumn = c >= 2 && c % 2 == 1;
            const QString v = r[c].isNull() ? QStringLiteral("<null>") : r[c].toString();
            h.addData((idColumn && !withIds ? named.value(r[c].toLongLong(), v) : v).toUtf8() + '|');
        }
    if (withIds)
        h.addData(pivot.columns.join(QLatin1Char(',')).toUtf8());
    return QStringLiteral("%1 lines, %2 pivot rows, digest %3")
        .arg(lines.rows.size())
        .arg(pivot.rows.size())
        .arg(QString::fromLatin1(h.result().toHex().left(12)));
}

} // namespace bench
