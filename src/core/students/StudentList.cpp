#include "StudentList.h"

#include "core/Calendar.h"

namespace studentlist {

namespace {
bool hasRow(Connection& con, const QString& sql, const Params& p) {
    return !con.query(sql, p).rows.isEmpty();
}
} // namespace

MonthStart startMonthFromPrevious(Connection& con, int nam, const QString& thang) {
    MonthStart out;
    // The checks and the copy see the same data: all of it runs in one transaction.
    Transaction tr(con);
    Params p;
    p.set(QStringLiteral("pnam"), nam);
    out.yearHasRows = hasRow(con,
                             QStringLiteral("select first 1 ID from DSHS where ID_LOP in "
                                            "(select ID from LOP_HOC where nam = :pnam)"),
                             p);
    if (!out.yearHasRows) {
        tr.commit();
        return out;
    }
    p.clear();
    p.set(QStringLiteral("pthang"), thang);
    out.monthHasRows = hasRow(con, QStringLiteral("select first 1 ID from DSHS where thang = :pthang"), p);
    if (out.monthHasRows) {
        tr.commit();
        return out;
    }
    out.from = previousMonth(thang);
    p.clear();
    p.set(QStringLiteral("K"), kStillAtSchool);
    p.set(QStringLiteral("pthang"), out.from);
    const qint64 count =
        con.query(QStringLiteral("select count(*) from DSHS where THOI_HOC = :K and thang = :pthang"), p)
            .rows.value(0)
            .value(0)
            .toLongLong();
    if (count > 0) {
        const qint64 firstId = con.drawIds(count);
        p.set(QStringLiteral("firstId"), firstId);
        p.set(QStringLiteral("THANG"), thang);
        // One identifier of the block per source row; empty texts and reductions become '' and 0 as the
        // row-by-row copy wrote them.
        con.execute(
            QStringLiteral("insert into DSHS (ID, ID_LOP, HO_TEN, MSHS, NGAY_SINH, THOI_HOC, MIEN_GIAM, "
                           "THANG) "
                           "select cast(:firstId as bigint) + row_number() over (order by ID) - 1, "
                           "ID_LOP, coalesce(HO_TEN, ''), coalesce(MSHS, ''), NGAY_SINH, "
                           "coalesce(THOI_HOC, ''), coalesce(MIEN_GIAM, 0), cast(:THANG as varchar(7)) "
                           "from DSHS where THOI_HOC = :K and thang = :pthang"),
            p);
        out.copied = int(count);
    }
    tr.commit();
    return out;
}

void deleteNameless(Connection& con) {
    con.execute(kCleanUpSql, {{"blank", QString(QLatin1String(""))}});
}

QVector<qint64> insertStudents(Connection& con, qint64 idLop, const QString& thang,
                               const QVector<NewStudent>& rows) {
    QVector<qint64> ids;
    if (rows.isEmpty())
        return ids;
    Transaction tr(con);
    const qint64 firstId = con.drawIds(rows.size());
    {
        PreparedStatement st(con, kInsertSql);
        for (int i = 0; i < rows.size(); ++i) {
            const NewStudent& r = rows[i];
            const qint64 id = firstId + i;
            st.setParam(QStringLiteral("ID"), id);
            st.setParam(QStringLiteral("ID_LOP"), idLop);
            st.setParam(QStringLiteral("THANG"), thang);
            st.setParam(QStringLiteral("HO_TEN"), r.HO_TEN);
            st.setParam(QStringLiteral("MSHS"), r.MSHS);
            st.setParam(QStringLiteral("NGAY_SINH"), r.NGAY_SINH);
            st.setParam(QStringLiteral("MIEN_GIAM"),
                        r.MIEN_GIAM.isNull() ? QVariant(kNoReduction) : r.MIEN_GIAM);
            st.setParam(QStringLiteral("THOI_HOC"), kStillAtSchool);
            st.execute();
            ids << id;
        }
    }
    deleteNameless(con);
    tr.commit();
    return ids;
}

} // namespace studentlist
