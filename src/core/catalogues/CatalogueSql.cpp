#include "CatalogueSql.h"

#include "core/DbError.h"

namespace catalogues {

void Command::execute() {
    if (!m_con)
        throw AppError(QStringLiteral("Câu lệnh chưa gắn với cơ sở dữ liệu."));
    m_con->execute(m_sql, m_params);
}

namespace {
constexpr char kDeleteBlankKhoiLop[] =
    "delete from KHOI_LOP where STT is null or KHOI is null or KHOI = :blank";
constexpr char kDeleteBlankLopHoc[] =
    "delete from LOP_HOC where ((LOP is null) or (LOP = :blank)) and ((Phong_hoc is "
    "null) or (PHONG_HOC = :blank))";
constexpr char kDeleteUnnumberedScratch[] = "delete from NHAP_NHIEU_LOP where STT is null";
constexpr char kSessionsEitherCOrK[] = "update dmkt set so_buoi = :K where  not (so_buoi = :C)";
constexpr char kDeleteCodelessDmkt[] = "delete from dmkt where ma_kt = :blank or ma_kt is null";
} // namespace

void cleanUpKhoiLop(Command& SQL) {
    SQL.setSQL(kDeleteBlankKhoiLop);
    SQL.setParam(QStringLiteral("blank"), QString(""));
    SQL.execute();
}

void cleanUpLopHoc(Command& SQL) {
    SQL.setSQL(kDeleteBlankLopHoc);
    SQL.setParam(QStringLiteral("blank"), QString(""));
    SQL.execute();
}

void cleanUpNhapNhieuLop(Command& SQL) {
    SQL.setSQL(kDeleteUnnumberedScratch);
    SQL.execute();
}

void cleanUpDmkt(Command& SQL1) {
    SQL1.setSQL(kSessionsEitherCOrK);
    SQL1.setParam(QStringLiteral("K"), QStringLiteral("K"));
    SQL1.setParam(QStringLiteral("C"), QStringLiteral("C"));
    SQL1.execute();
    SQL1.setSQL(kDeleteCodelessDmkt);
    SQL1.setParam(QStringLiteral("blank"), QString(""));
    SQL1.execute();
}

} // namespace catalogues
