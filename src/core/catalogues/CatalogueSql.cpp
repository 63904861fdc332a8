/*
 * Clean-ups run after catalogue saves, each a single statement. :blank is bound to an empty
 * string, so a blank column means NULL or ''.
 */
#include "CatalogueSql.h"

#include "core/Connection.h"
#include "core/Flags.h"
#include "core/SqlText.h"

namespace catalogues {

namespace {
constexpr char kDeleteBlankGradeLevels[] =
    "delete from KHOI_LOP where STT is null or KHOI is null or KHOI = :blank";
constexpr char kDeleteBlankClasses[] =
    "delete from LOP_HOC where NAM = :pnam and ((LOP is null) or (LOP = :blank)) and ((Phong_hoc is "
    "null) or (PHONG_HOC = :blank))";
constexpr char kDeleteUnnumberedScratch[] = "delete from NHAP_NHIEU_LOP where STT is null";
// A NULL so_buoi makes the condition unknown, so such rows are left as they are; any value other
// than C becomes K.
constexpr char kSessionsEitherCOrK[] = "update dmkt set so_buoi = :K where  not (so_buoi = :C)";
constexpr char kDeleteCodelessFeeItems[] = "delete from dmkt where ma_kt = :blank or ma_kt is null";
} // namespace

void removeIncompleteGradeLevels(Connection& con) {
    con.execute(sqlText(kDeleteBlankGradeLevels), {{"blank", QString("")}});
}

void removeEmptyClasses(Connection& con, int nam) {
    con.execute(sqlText(kDeleteBlankClasses), {{"pnam", nam}, {"blank", QString("")}});
}

void removeUnnumberedScratchClasses(Connection& con) {
    con.execute(sqlText(kDeleteUnnumberedScratch));
}

void normaliseFeeItems(Connection& con) {
    // Neither statement is limited by nam, so both run over the fee items of every school year.
    con.execute(sqlText(kSessionsEitherCOrK),
                {{"K", QString::fromLatin1(kNo)}, {"C", QString::fromLatin1(kYes)}});
    con.execute(sqlText(kDeleteCodelessFeeItems), {{"blank", QString("")}});
}

} // namespace catalogues
