#include "SchoolIdentity.h"

#include "core/Connection.h"
#include "core/SqlText.h"

namespace {
constexpr char kSelect[] =
    "select CO_QUAN_CAP_TREN, TEN_TRUONG, MA_QHNS, DIA_CHI, DIA_DANH, HIEU_TRUONG, "
    "KE_TOAN, THU_QUY, NGAN_HANG_BIN, SO_TAI_KHOAN, CHU_TAI_KHOAN from DON_VI where ID = 1";
constexpr char kUpdateOrInsert[] =
    "update or insert into DON_VI (ID, CO_QUAN_CAP_TREN, TEN_TRUONG, MA_QHNS, DIA_CHI, DIA_DANH, "
    "HIEU_TRUONG, "
    "KE_TOAN, THU_QUY, NGAN_HANG_BIN, SO_TAI_KHOAN, CHU_TAI_KHOAN) values (1, :superior, :school, :code, "
    ":address, :place, :principal, :accountant, :cashier, :bin, :account, :holder) matching (ID)";
} // namespace

SchoolIdentity SchoolIdentity::load(Connection& con) {
    const QueryResult r = con.query(sqlText(kSelect));
    SchoolIdentity id;
    if (r.rows.isEmpty())
        return id;
    const Row& row = r.rows.first();
    id.superiorBody = row.value(0).toString();
    id.schoolName = row.value(1).toString();
    id.budgetCode = row.value(2).toString();
    id.address = row.value(3).toString();
    id.placeName = row.value(4).toString();
    id.principal = row.value(5).toString();
    id.accountant = row.value(6).toString();
    id.cashier = row.value(7).toString();
    id.bankBin = row.value(8).toString();
    id.accountNumber = row.value(9).toString();
    id.accountHolder = row.value(10).toString();
    return id;
}

void SchoolIdentity::save(Connection& con) const {
    con.execute(sqlText(kUpdateOrInsert), {{QStringLiteral("superior"), superiorBody},
                                           {QStringLiteral("school"), schoolName},
                                           {QStringLiteral("code"), budgetCode},
                                           {QStringLiteral("address"), address},
                                           {QStringLiteral("place"), placeName},
                                           {QStringLiteral("principal"), principal},
                                           {QStringLiteral("accountant"), accountant},
                                           {QStringLiteral("cashier"), cashier},
                                           {QStringLiteral("bin"), bankBin},
                                           {QStringLiteral("account"), accountNumber},
                                           {QStringLiteral("holder"), accountHolder}});
}

bool SchoolIdentity::saveOver(Connection& con, const SchoolIdentity& read) const {
    // Read and written in one transaction: a save committed in between makes the write collide.
    Transaction tr(con);
    if (load(con) != read)
        return false;
    save(con);
    tr.commit();
    return true;
}
