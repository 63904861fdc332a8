#include "StudentList.h"

#include "core/Calendar.h"

#include <memory>

namespace studentlist {

namespace {
// some class of the school year has student rows
constexpr char kYearHasRowsSql[] =
    "select first 1 ID from DSHS where ID_LOP in (select ID from LOP_HOC where nam = :pnam)";
// the month already has student rows
constexpr char kMonthHasRowsSql[] = "select first 1 ID from DSHS where thang = :pthang";
// the students still at school in a month
constexpr char kStillAtSchoolCountSql[] = "select count(*) from DSHS where THOI_HOC = :K and thang = :pthang";
// One identifier of the block per source row; empty texts and reductions become '' and 0 as the row-by-row
// copy wrote them.
constexpr char kCopyStillAtSchoolSql[] =
    "insert into DSHS (ID, ID_LOP, HO_TEN, MSHS, NGAY_SINH, THOI_HOC, MIEN_GIAM, THANG) "
    "select cast(:firstId as bigint) + row_number() over (order by ID) - 1, "
    "ID_LOP, coalesce(HO_TEN, ''), coalesce(MSHS, ''), NGAY_SINH, "
    "coalesce(THOI_HOC, ''), coalesce(MIEN_GIAM, 0), cast(:THANG as varchar(7)) "
    "from DSHS where THOI_HOC = :K and thang = :pthang";

// the codes of a month with their classes
constexpr char kCodesOfMonthSql[] =
    "select s.MSHS, coalesce(l.LOP, '') from DSHS s left join LOP_HOC l on l.ID = s.ID_LOP "
    "where s.THANG = :pthang and s.MSHS <> ''";
// the class of another row of the month with a code
constexpr char kClassWithCodeSql[] =
    "select first 1 coalesce(l.LOP, '') from DSHS s left join LOP_HOC l on l.ID = s.ID_LOP "
    "where s.THANG = :pthang and s.MSHS = :mshs and s.ID is distinct from :id";

bool hasRow(Connection& con, const char* sql, const Params& p) {
    return !con.query(QString::fromUtf8(sql), p).rows.isEmpty();
}
} // namespace

MonthStart startMonthFromPrevious(Connection& con, int nam, const QString& thang) {
    MonthStart out;
    // The checks and the copy see the same data: all of it runs in one transaction.
    Transaction tr(con);
    out.yearHasRows = hasRow(con, kYearHasRowsSql, {{"pnam", nam}});
    if (!out.yearHasRows) {
        tr.commit();
        return out;
    }
    out.monthHasRows = hasRow(con, kMonthHasRowsSql, {{"pthang", thang}});
    if (out.monthHasRows) {
        tr.commit();
        return out;
    }
    out.from = previousMonth(thang);
    const qint64 count =
        con.scalar(QString::fromUtf8(kStillAtSchoolCountSql), {{"K", kStillAtSchool}, {"pthang", out.from}})
            .toLongLong();
    if (count > 0) {
        const qint64 firstId = con.drawIds(count);
        con.execute(QString::fromUtf8(kCopyStillAtSchoolSql),
                    {{"K", kStillAtSchool}, {"pthang", out.from}, {"firstId", firstId}, {"THANG", thang}});
        out.copied = int(count);
    }
    tr.commit();
    return out;
}

QString codeKey(const QString& mshs) {
    int n = int(mshs.size());
    while (n > 0 && mshs[n - 1] == u' ')
        --n;
    return mshs.left(n);
}

QHash<QString, QString> codesOfMonth(Connection& con, const QString& thang) {
    QHash<QString, QString> out;
    for (const Row& r : con.query(QString::fromUtf8(kCodesOfMonthSql), {{"pthang", thang}}).rows)
        out.insert(codeKey(r.value(0).toString()), r.value(1).toString());
    return out;
}

std::optional<QString> classWithCode(Connection& con, const QString& thang, const QString& mshs,
                                     qint64 exceptId) {
    const QueryResult r = con.query(QString::fromUtf8(kClassWithCodeSql),
                                    {{"pthang", thang}, {"mshs", mshs}, {"id", exceptId}});
    if (r.rows.isEmpty())
        return std::nullopt;
    return r.rows.first().value(0).toString();
}

QString codeTakenMessage(const QString& mshs, const QString& lop, const QString& thang) {
    if (lop.isEmpty())
        return QStringLiteral("Mã học sinh %1 đã có trong tháng %2.").arg(mshs, thang);
    return QStringLiteral("Mã học sinh %1 đã có ở lớp %2 trong tháng %3.").arg(mshs, lop, thang);
}

void deleteNameless(Connection& con) {
    con.execute(QString::fromUtf8(kCleanUpSql), {{"blank", QString(QLatin1String(""))}});
}

namespace {
// Rows written by one statement: each row is one select of a union, and every value one parameter; 64 rows
// keep the statement and its parameters well inside the engine's limits.
constexpr int kRowsPerStatement = 64;

// "insert into DSHS ... select ... from (select 0 as N, :h0, :m0, :d0, :g0 from rdb$database union all ...)"
// for `rows` rows; row r of the statement gets identifier :firstId + r.
QString insertRowsSql(int rows) {
    QString sql = QStringLiteral(
        "insert into DSHS (ID, ID_LOP, THANG, HO_TEN, MSHS, NGAY_SINH, MIEN_GIAM, THOI_HOC) "
        "select cast(:firstId as bigint) + N, cast(:ID_LOP as bigint), cast(:THANG as varchar(7)), HO_TEN, "
        "MSHS, NGAY_SINH, MIEN_GIAM, cast(:THOI_HOC as char(1) character set utf8) from (");
    for (int r = 0; r < rows; ++r) {
        if (r > 0)
            sql += QStringLiteral(" union all ");
        sql +=
            QStringLiteral("select cast(%1 as integer) as N, cast(:h%1 as varchar(100) character set utf8) "
                           "as HO_TEN, cast(:m%1 as varchar(20) character set utf8) as MSHS, "
                           "cast(:d%1 as date) as NGAY_SINH, cast(:g%1 as double precision) as MIEN_GIAM "
                           "from rdb$database")
                .arg(r);
    }
    return sql + QLatin1Char(')');
}
} // namespace

QVector<qint64> insertStudents(Connection& con, qint64 idLop, const QString& thang,
                               const QVector<NewStudent>& rows) {
    QVector<qint64> ids;
    if (rows.isEmpty())
        return ids;
    Transaction tr(con);
    const qint64 firstId = con.drawIds(rows.size());
    // A few set-based statements instead of one per row: a pasted school of thousands stays quick.
    std::unique_ptr<PreparedStatement> full;
    for (int start = 0; start < rows.size(); start += kRowsPerStatement) {
        const int n = int(qMin<qsizetype>(kRowsPerStatement, rows.size() - start));
        std::unique_ptr<PreparedStatement> last;
        if (n == kRowsPerStatement && !full)
            full = std::make_unique<PreparedStatement>(con, insertRowsSql(n));
        if (n < kRowsPerStatement)
            last = std::make_unique<PreparedStatement>(con, insertRowsSql(n));
        PreparedStatement& st = n == kRowsPerStatement ? *full : *last;
        st.setParam(QStringLiteral("firstId"), firstId + start);
        st.setParam(QStringLiteral("ID_LOP"), idLop);
        st.setParam(QStringLiteral("THANG"), thang);
        st.setParam(QStringLiteral("THOI_HOC"), kStillAtSchool);
        for (int r = 0; r < n; ++r) {
            const NewStudent& row = rows[start + r];
            const QString k = QString::number(r);
            st.setParam(QLatin1Char('h') + k, row.hoTen);
            st.setParam(QLatin1Char('m') + k, row.mshs);
            st.setParam(QLatin1Char('d') + k, row.ngaySinh);
            st.setParam(QLatin1Char('g') + k, row.mienGiam.isNull() ? QVariant(kNoReduction) : row.mienGiam);
        }
        st.execute();
    }
    for (int i = 0; i < rows.size(); ++i)
        ids << firstId + i;
    deleteNameless(con);
    tr.commit();
    return ids;
}

} // namespace studentlist
