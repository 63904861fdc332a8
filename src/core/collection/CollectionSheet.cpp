#include "CollectionSheet.h"
#include "core/SqlText.h"

namespace collectionsheet {

namespace {

constexpr char kItemFlagsSql[] = "select o.ID, p.MIEN_GIAM, p.SO_BUOI from DSKT o, DMKT p where o.ID_DMKT = "
                                 "p.ID and o.thang = :pthang and p.nam = :pnam and o.ID = :pID";

} // namespace

QString sessionFlagOfMonthItem(Connection& con, int nam, const QString& thang, const QVariant& monthItemId) {
    const QueryResult r =
        con.query(sqlText(kItemFlagsSql), {{"pnam", nam}, {"pthang", thang}, {"pID", monthItemId}});
    return r.rows.isEmpty() ? QString() : r.rows[0].value(2).toString();
}

} // namespace collectionsheet
