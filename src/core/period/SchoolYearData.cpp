#include "SchoolYearData.h"

#include "SchoolYears.h"
#include "core/Calendar.h"

namespace {
constexpr char kInsertYear[] =
    "insert into nam_hoc(nam,nam2,thang1,thang2) values (:pnam,:pnam2,:pthang1,:pthang2)";
constexpr char kUpdateYear[] =
    "update nam_hoc set nam2 = :pnam2, thang1 = :pthang1, thang2 = :pthang2 where nam = :pnam";
constexpr char kDeleteMonthsOfYear[] = "delete from THANG where nam = :pnam";
constexpr char kInsertMonth[] = "insert into THANG(ID,NAM,STT,THANG) values (:pID,:pNam,:pSTT,:pTHANG)";
} // namespace

SchoolYearData::SchoolYearData(Connection& con) : m_con(con) {}

void SchoolYearData::create(const QString& nam1, const QString& nam2, const QString& thang1,
                            const QString& thang2) {
    // Read every number before anything is written.
    const int firstYear = parseInt(nam1), lastYear = parseInt(nam2), firstMonth = parseInt(thang1),
              lastMonth = parseInt(thang2);

    Transaction tr(m_con);
    const char* writeYear = schoolyears::exists(m_con, firstYear) ? kUpdateYear : kInsertYear;
    m_con.execute(writeYear, {{"pnam", nam1}, {"pnam2", nam2}, {"pthang1", thang1}, {"pthang2", thang2}});
    writeMonths(firstYear, lastYear, firstMonth, lastMonth);
    tr.commit();
}

void SchoolYearData::writeMonths(int nam1, int nam2, int thang1, int thang2) {
    m_con.execute(kDeleteMonthsOfYear, {{"pNam", nam1}});

    const int monthCount = (nam2 - nam1) * 12 + thang2 - thang1 + 1;
    if (monthCount <= 0)
        return;
    // One block of identifiers, in STT order.
    const qint64 firstId = m_con.drawIds(monthCount);
    PreparedStatement insertMonth(m_con, kInsertMonth);
    QString thang = monthLabel(thang1, nam1);
    for (int i = 1; i <= monthCount; ++i) {
        insertMonth.params() = {{"pID", firstId + i - 1}, {"pNam", nam1}, {"pSTT", i}, {"pTHANG", thang}};
        insertMonth.execute();
        thang = nextMonth(thang);
    }
}
