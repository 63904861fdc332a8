#include "SchoolYearData.h"

#include "core/Calendar.h"

namespace {
constexpr char kSelectYears[] = "select nam from nam_hoc";
constexpr char kInsertYear[] =
    "insert into nam_hoc(nam,nam2,thang1,thang2) values (:pnam,:pnam2,:pthang1,:pthang2)";
constexpr char kUpdateYear[] =
    "update nam_hoc set nam2 = :pnam2, thang1 = :pthang1, thang2 = :pthang2 where nam = :pnam";
constexpr char kDeleteMonthsOfYear[] = "delete from THANG where nam = :pnam";
constexpr char kInsertMonth[] = "insert into THANG(ID,NAM,STT,THANG) values (:pID,:pNam,:pSTT,:pTHANG)";
} // namespace

SchoolYearData::SchoolYearData(Connection& con) : qSelAll(&con), m_con(con) {
    qSelAll.setSQL(kSelectYears);
    qSelAll.setReadOnly(true);
}

bool SchoolYearData::yearExists(int nam) {
    qSelAll.close();
    qSelAll.open();
    qSelAll.last();
    for (int i = 0; i < qSelAll.recordCount(); ++i) {
        if (qSelAll.value(QStringLiteral("NAM")).toInt() == nam)
            return true;
        qSelAll.prior();
    }
    return false;
}

void SchoolYearData::create(const QString& nam1, const QString& nam2, const QString& thang1,
                            const QString& thang2) {
    // Read every number before anything is written.
    const int iNam1 = StrToInt(nam1), iNam2 = StrToInt(nam2), iThang1 = StrToInt(thang1),
              iThang2 = StrToInt(thang2);

    Transaction tr(m_con);
    const char* SQL1 = yearExists(iNam1) ? kUpdateYear : kInsertYear;
    m_con.execute(SQL1, {{"pnam", nam1}, {"pnam2", nam2}, {"pthang1", thang1}, {"pthang2", thang2}});
    indexTHANG(iNam1, iNam2, iThang1, iThang2);
    tr.commit();
}

void SchoolYearData::indexTHANG(int nam1, int nam2, int thang1, int thang2) {
    m_con.execute(kDeleteMonthsOfYear, {{"pNam", nam1}});

    const int so_thang = (nam2 - nam1) * 12 + thang2 - thang1 + 1;
    if (so_thang <= 0)
        return;
    // One block of identifiers, in STT order.
    const qint64 firstId = m_con.drawIds(so_thang);
    PreparedStatement SQLTHANG(m_con, kInsertMonth);
    QString thang = thangnam(thang1, nam1);
    for (int i = 1; i <= so_thang; ++i) {
        SQLTHANG.setParam(QStringLiteral("pID"), firstId + i - 1);
        SQLTHANG.setParam(QStringLiteral("pNam"), nam1);
        SQLTHANG.setParam(QStringLiteral("pSTT"), i);
        SQLTHANG.setParam(QStringLiteral("pTHANG"), thang);
        SQLTHANG.execute();
        thang = nextmonth(thang);
    }
}
