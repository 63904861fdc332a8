#include "SchoolYearData.h"

#include "SchoolYears.h"
#include "core/Calendar.h"
#include "core/SqlText.h"

namespace {
constexpr char kInsertYear[] =
    "insert into nam_hoc(nam,nam2,thang1,thang2) values (:pnam,:pnam2,:pthang1,:pthang2)";
constexpr char kUpdateYear[] =
    "update nam_hoc set nam2 = :pnam2, thang1 = :pthang1, thang2 = :pthang2 where nam = :pnam";
constexpr char kDeleteMonthsOfYear[] = "delete from THANG where nam = :pnam";
constexpr char kInsertMonth[] = "insert into THANG(ID,NAM,STT,THANG) values (:pID,:pNam,:pSTT,:pTHANG)";
constexpr char kMonthsOfOtherYears[] =
    "select t.THANG, t.NAM, n.NAM2 from THANG t left join NAM_HOC n on n.NAM = t.NAM where t.NAM <> :pnam "
    "order by t.NAM, t.STT";
constexpr char kMonthHoldsData[] =
    "select count(*) from RDB$DATABASE where exists (select 1 from DSHS where THANG = :pTHANG) "
    "or exists (select 1 from DSKT where THANG = :pTHANG) or exists (select 1 from DS_THU where THANG = "
    ":pTHANG)";

// Months counted from year 0, so that a span is a range of numbers; -1 for a label that is not a month.
int ordinal(int thang, int nam) {
    return nam * 12 + thang - 1;
}
int ordinal(const QString& label) {
    bool okMonth = false, okYear = false;
    const int thang = label.left(2).toInt(&okMonth), nam = label.mid(3).toInt(&okYear);
    return label.size() == 7 && okMonth && okYear ? ordinal(thang, nam) : -1;
}
} // namespace

SchoolYearData::SchoolYearData(Connection& con) : m_con(con) {}

void SchoolYearData::create(const QString& nam1, const QString& nam2, const QString& thang1,
                            const QString& thang2) {
    // Read every number before anything is written.
    const int firstYear = parseInt(nam1), lastYear = parseInt(nam2), firstMonth = parseInt(thang1),
              lastMonth = parseInt(thang2);

    Transaction tr(m_con);
    const char* writeYear = schoolyears::exists(m_con, firstYear) ? kUpdateYear : kInsertYear;
    m_con.execute(sqlText(writeYear),
                  {{"pnam", nam1}, {"pnam2", nam2}, {"pthang1", thang1}, {"pthang2", thang2}});
    writeMonths(firstYear, lastYear, firstMonth, lastMonth);
    tr.commit();
}

void SchoolYearData::writeMonths(int nam1, int nam2, int thang1, int thang2) {
    m_con.execute(sqlText(kDeleteMonthsOfYear), {{"pNam", nam1}});

    const int monthCount = (nam2 - nam1) * 12 + thang2 - thang1 + 1;
    if (monthCount <= 0)
        return;
    // One block of identifiers, in STT order.
    const qint64 firstId = m_con.drawIds(monthCount);
    PreparedStatement insertMonth(m_con, sqlText(kInsertMonth));
    QString thang = monthLabel(thang1, nam1);
    for (int i = 1; i <= monthCount; ++i) {
        insertMonth.params() = {{"pID", firstId + i - 1}, {"pNam", nam1}, {"pSTT", i}, {"pTHANG", thang}};
        insertMonth.execute();
        thang = nextMonth(thang);
    }
}

QList<SchoolYearData::TakenMonths> SchoolYearData::monthsOfOtherYears(int nam1, int nam2, int thang1,
                                                                      int thang2) {
    const int first = ordinal(thang1, nam1), last = ordinal(thang2, nam2);
    QList<TakenMonths> out;
    for (const Row& r : m_con.query(sqlText(kMonthsOfOtherYears), {{"pnam", nam1}}).rows) {
        const QString label = r.value(0).toString();
        const int k = ordinal(label);
        if (k < first || k > last)
            continue;
        const QString year = r.value(2).isNull()
                                 ? r.value(1).toString()
                                 : r.value(1).toString() + QStringLiteral(" - ") + r.value(2).toString();
        if (out.isEmpty() || out.last().schoolYear != year)
            out.append({year, {}});
        out.last().months << label;
    }
    return out;
}

QStringList SchoolYearData::monthsWithDataOutside(int nam1, int nam2, int thang1, int thang2) {
    const int first = ordinal(thang1, nam1), last = ordinal(thang2, nam2);
    QStringList out;
    for (const QString& label : schoolyears::monthsOf(m_con, nam1)) {
        const int k = ordinal(label);
        if (k >= first && k <= last)
            continue;
        if (m_con.scalar(sqlText(kMonthHoldsData), {{"pTHANG", label}}).toInt() > 0)
            out << label;
    }
    return out;
}
