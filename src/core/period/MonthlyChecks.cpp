#include "MonthlyChecks.h"

namespace {
bool hasRows(DataSet& qCheck, const QString& sql) {
    qCheck.close();
    qCheck.setSQL(sql);
    qCheck.open();
    return !qCheck.isEmpty();
}
} // namespace

MonthlyNeed missingForMonthly(DataSet& qCheck, MonthlyScreen screen, int nam) {
    qCheck.setParam(QStringLiteral("pnam"), nam);
    if (screen == MonthlyScreen::Students) {
        if (!hasRows(qCheck, QStringLiteral("select ID from KHOI_LOP")))
            return MonthlyNeed::KhoiLop;
        if (!hasRows(qCheck, QStringLiteral("select ID from LOP_HOC where nam = ") + QString::number(nam)))
            return MonthlyNeed::LopHoc;
        return MonthlyNeed::Nothing;
    }
    if (!hasRows(qCheck, QStringLiteral("select * from DMKT where nam = :pnam")))
        return MonthlyNeed::DMKT;
    if (screen == MonthlyScreen::Collection &&
        !hasRows(
            qCheck,
            QStringLiteral("select * from DSHS where ID_LOP in (select ID from lop_hoc where nam = :pnam)")))
        return MonthlyNeed::DSHS;
    return MonthlyNeed::Nothing;
}
