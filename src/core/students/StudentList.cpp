#include "StudentList.h"

#include "core/Calendar.h"
#include "core/Collisions.h"
#include "core/SqlText.h"

#include <algorithm>

namespace studentlist {

namespace {
// some class of the school year has student rows: the year's few classes, each probed for one row
constexpr char kYearHasRowsSql[] = "select first 1 1 from LOP_HOC l where l.NAM = :pnam and "
                                   "exists (select 1 from DSHS s where s.ID_LOP = l.ID)";
// the month already has student rows
constexpr char kMonthHasRowsSql[] = "select first 1 ID from DSHS where thang = :pthang";
// The month's row, locked by the one workstation that copies into the month: another one starting the
// same month waits, then collides and looks again. The copy has no key of its own to collide on.
constexpr char kLockMonth[] = "select ID from THANG where THANG = :pthang and NAM = :pnam with lock";
// the students still at school in a month
constexpr char kStillAtSchoolCountSql[] = "select count(*) from DSHS where THOI_HOC = :K and thang = :pthang";
// One identifier of the block per source row, in the source rows' order, handed out by a PSQL loop (a
// numbering window function costs twice as much); empty texts and reductions become '' and 0 as the
// row-by-row copy wrote them. %1 first identifier, %2 month copied from, %3 month copied to, %4 the flag of a
// student still at school.
constexpr char kCopyStillAtSchoolBlock[] = R"(execute block as
declare N bigint = 0; declare LOP type of column DSHS.ID_LOP; declare TEN type of column DSHS.HO_TEN;
declare MA type of column DSHS.MSHS; declare SINH type of column DSHS.NGAY_SINH;
declare HOC type of column DSHS.THOI_HOC; declare MIEN type of column DSHS.MIEN_GIAM;
begin
  for select ID_LOP, coalesce(HO_TEN, ''), coalesce(MSHS, ''), NGAY_SINH, coalesce(THOI_HOC, ''),
             coalesce(MIEN_GIAM, 0)
      from DSHS where THOI_HOC = '%4' and THANG = '%2' order by ID
      into :LOP, :TEN, :MA, :SINH, :HOC, :MIEN
  do begin
    insert into DSHS (ID, ID_LOP, HO_TEN, MSHS, NGAY_SINH, THOI_HOC, MIEN_GIAM, THANG)
      values (%1 + :N, :LOP, :TEN, :MA, :SINH, :HOC, :MIEN, '%3');
    N = N + 1;
  end
end)";

QString quoted(const QString& text) {
    QString s = text;
    s.replace(QLatin1Char('\''), QLatin1String("''"));
    return s;
}

// the codes of a month with their classes
constexpr char kCodesOfMonthSql[] =
    "select s.MSHS, coalesce(l.LOP, '') from DSHS s left join LOP_HOC l on l.ID = s.ID_LOP "
    "where s.THANG = :pthang and s.MSHS <> ''";
// the class of another row of the month with a code
constexpr char kClassWithCodeSql[] =
    "select first 1 coalesce(l.LOP, '') from DSHS s left join LOP_HOC l on l.ID = s.ID_LOP "
    "where s.THANG = :pthang and s.MSHS = :mshs and s.ID is distinct from :id";

// Receipts as the book shows them.
constexpr char kReceiptColumns[] = "select QUYEN_SO, SO_PHIEU, DA_HUY from PHIEU_THU ";
constexpr char kReceiptsOfRowSql[] =
    "where ID_DSHS = :id or (MSHS = (select s.MSHS from DSHS s where s.ID = :id) and THANG = (select s.THANG "
    "from DSHS s where s.ID = :id) and trim(MSHS) <> '') order by QUYEN_SO, SO_PHIEU";
constexpr char kReceiptsOfCodeSql[] = "where MSHS = :mshs order by QUYEN_SO, SO_PHIEU";
constexpr char kReceiptsOfRowOrCodeSql[] = "where ID_DSHS = :id or MSHS = :mshs order by QUYEN_SO, SO_PHIEU";
// Another row of the month with the code: the month's code is carried twice, and a correction only splits it.
constexpr char kCodeTwiceInMonthSql[] =
    "select first 1 1 from DSHS where THANG = :pthang and MSHS = :mshs and ID <> :id";
constexpr char kOtherMonthsOfCodeSql[] =
    "select distinct THANG from DSHS where MSHS = :mshs and THANG is distinct from :pthang";
// A row of another student with the new code in the month or in one of the months that take it.
constexpr char kNewCodeTakenSql[] =
    "select first 1 s.THANG, coalesce(l.LOP, '') from DSHS s left join LOP_HOC l on l.ID = s.ID_LOP "
    "where s.MSHS = :newcode and s.ID <> :id and (s.THANG = :pthang or (:all = 1 and s.THANG in "
    "(select o.THANG from DSHS o where o.MSHS = :mshs)))";
// Beyond this many receipts or months the question would not fit its box; the first ones say enough.
constexpr int kNamedInFull = 6;

QStringList receiptNames(Connection& con, const char* where, const Params& p) {
    QStringList out;
    for (const Row& r : con.query(sqlText(kReceiptColumns) + sqlText(where), p).rows)
        out << QStringLiteral("số %1 quyển %2%3")
                   .arg(r[1].toString(), r[0].toString().trimmed(),
                        r[2].toString() == QLatin1String("C") ? QStringLiteral(" đã hủy") : QString());
    return out;
}

QString listed(const QStringList& names) {
    if (names.size() <= kNamedInFull)
        return names.join(QStringLiteral(", "));
    return names.mid(0, kNamedInFull).join(QStringLiteral(", ")) + QStringLiteral(", …");
}

bool hasRow(Connection& con, const char* sql, const Params& p) {
    return !con.query(sqlText(sql), p).rows.isEmpty();
}

// One try at starting the month, in one transaction.
MonthStart startMonthOnce(Connection& con, int nam, const QString& thang) {
    MonthStart out;
    // The checks and the copy see the same data: all of it runs in one transaction.
    Transaction tr(con, kWritesBalanceSources);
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
    con.query(sqlText(kLockMonth), {{"pthang", thang}, {"pnam", nam}});
    out.from = previousMonth(thang);
    const qint64 count =
        con.scalar(sqlText(kStillAtSchoolCountSql), {{"K", kStillAtSchool}, {"pthang", out.from}})
            .toLongLong();
    if (count > 0) {
        const qint64 firstId = con.drawIds(count);
        con.executeRaw(sqlText(kCopyStillAtSchoolBlock)
                           .arg(firstId)
                           .arg(quoted(out.from), quoted(thang), quoted(kStillAtSchool)));
        out.copied = int(count);
    }
    tr.commit();
    return out;
}
} // namespace

MonthStart startMonthFromPrevious(Connection& con, int nam, const QString& thang) {
    return collisions::runAgainAfterCollision([&] { return startMonthOnce(con, nam, thang); });
}

QString codeKey(const QString& mshs) {
    int n = int(mshs.size());
    while (n > 0 && mshs[n - 1] == u' ')
        --n;
    return mshs.left(n);
}

QHash<QString, QString> codesOfMonth(Connection& con, const QString& thang) {
    QHash<QString, QString> out;
    for (const Row& r : con.query(sqlText(kCodesOfMonthSql), {{"pthang", thang}}).rows)
        out.insert(codeKey(r.value(0).toString()), r.value(1).toString());
    return out;
}

std::optional<QString> classWithCode(Connection& con, const QString& thang, const QString& mshs,
                                     qint64 exceptId) {
    const QueryResult r =
        con.query(sqlText(kClassWithCodeSql), {{"pthang", thang}, {"mshs", mshs}, {"id", exceptId}});
    if (r.rows.isEmpty())
        return std::nullopt;
    return r.rows.first().value(0).toString();
}

QString codeTakenMessage(const QString& mshs, const QString& lop, const QString& thang) {
    if (lop.isEmpty())
        return QStringLiteral("Mã học sinh %1 đã có trong tháng %2.").arg(mshs, thang);
    return QStringLiteral("Mã học sinh %1 đã có ở lớp %2 trong tháng %3.").arg(mshs, lop, thang);
}

QStringList receiptsOfStudentRow(Connection& con, qint64 id) {
    return receiptNames(con, kReceiptsOfRowSql, {{"id", id}});
}

QStringList receiptsOfCode(Connection& con, const QString& mshs) {
    return receiptNames(con, kReceiptsOfCodeSql, {{"mshs", mshs}});
}

QString deleteRefusedMessage(const QString& mshs, const QString& hoTen, const QStringList& receipts) {
    return QStringLiteral("Không xóa được học sinh %1 «%2»: đã có %3 phiếu thu (%4).")
        .arg(mshs, hoTen)
        .arg(receipts.size())
        .arg(listed(receipts));
}

CodeCorrection codeCorrection(Connection& con, qint64 id, const QString& thang, const QString& oldCode,
                              const QString& newCode) {
    CodeCorrection out;
    const bool carriesAll =
        !hasRow(con, kCodeTwiceInMonthSql, {{"pthang", thang}, {"mshs", oldCode}, {"id", id}});
    if (carriesAll) {
        out.receipts = receiptNames(con, kReceiptsOfRowOrCodeSql, {{"id", id}, {"mshs", oldCode}});
        for (const Row& r :
             con.query(sqlText(kOtherMonthsOfCodeSql), {{"mshs", oldCode}, {"pthang", thang}}).rows)
            out.otherMonths << r[0].toString();
        // In the months' order, not the labels'.
        std::sort(out.otherMonths.begin(), out.otherMonths.end(), [](const QString& a, const QString& b) {
            return a.mid(3) + a.left(2) < b.mid(3) + b.left(2);
        });
    } else {
        out.receipts = receiptNames(con, "where ID_DSHS = :id order by QUYEN_SO, SO_PHIEU", {{"id", id}});
    }
    const QueryResult taken = con.query(sqlText(kNewCodeTakenSql), {{"newcode", newCode},
                                                                    {"id", id},
                                                                    {"pthang", thang},
                                                                    {"all", carriesAll ? 1 : 0},
                                                                    {"mshs", oldCode}});
    if (!taken.rows.isEmpty())
        out.taken = std::make_pair(taken.rows[0][0].toString(), taken.rows[0][1].toString());
    return out;
}

QString codeCorrectionQuestion(const QString& oldCode, const QString& newCode, const CodeCorrection& c) {
    QStringList carried;
    if (!c.receipts.isEmpty())
        carried << QStringLiteral("%1 phiếu thu (%2)").arg(c.receipts.size()).arg(listed(c.receipts));
    if (!c.otherMonths.isEmpty())
        carried << QStringLiteral("tên trong danh sách học sinh %1 tháng khác (%2)")
                       .arg(c.otherMonths.size())
                       .arg(listed(c.otherMonths));
    return QStringLiteral("Học sinh mã %1 đã có %2. Đổi mã thành %3 thì tất cả cùng mang mã mới; số đã "
                          "thu và số còn nợ của học sinh không đổi. Đổi mã?")
        .arg(oldCode, carried.join(QStringLiteral(" và ")), newCode);
}

void deleteNameless(Connection& con, qint64 idLop, const QString& thang) {
    con.execute(sqlText(kCleanUpSql),
                {{"pthang", thang}, {"pID", idLop}, {"blank", QString(QLatin1String(""))}});
}

QVector<qint64> insertStudents(Connection& con, qint64 idLop, const QString& thang,
                               const QVector<NewStudent>& rows) {
    QVector<qint64> ids;
    if (rows.isEmpty())
        return ids;
    Transaction tr(con, kWritesBalanceSources);
    const qint64 firstId = con.drawIds(rows.size());
    {
        PreparedStatement st(con, sqlText(kInsertSql));
        for (int i = 0; i < rows.size(); ++i) {
            const NewStudent& r = rows[i];
            const qint64 id = firstId + i;
            st.setParam(QStringLiteral("ID"), id);
            st.setParam(QStringLiteral("ID_LOP"), idLop);
            st.setParam(QStringLiteral("THANG"), thang);
            st.setParam(QStringLiteral("HO_TEN"), r.hoTen);
            st.setParam(QStringLiteral("MSHS"), r.mshs);
            st.setParam(QStringLiteral("NGAY_SINH"), r.ngaySinh);
            st.setParam(QStringLiteral("MIEN_GIAM"),
                        r.mienGiam.isNull() ? QVariant(kNoReduction) : r.mienGiam);
            st.setParam(QStringLiteral("THOI_HOC"), kStillAtSchool);
            st.execute();
            ids << id;
        }
    }
    deleteNameless(con, idLop, thang);
    tr.commit();
    return ids;
}

} // namespace studentlist
