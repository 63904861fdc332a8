#include "CatalogueSql.h"

#include "core/DbError.h"

namespace catalogues {

void Command::execute() {
    if (!m_con)
        throw AppError(QStringLiteral("Câu lệnh chưa gắn với cơ sở dữ liệu."));
    m_con->execute(m_sql, m_params);
}

const QString kKhoiLopList = QStringLiteral("select * from KHOI_LOP order by STT");
const QString kLopHocAll = QStringLiteral("select * from LOP_HOC");
const QString kLopHocOfKhoi = QStringLiteral("select * from LOP_HOC where ID_KHOI_LOP = :pID order by ID");
const QString kNhapNhieuLopList = QStringLiteral("Select * from NHAP_NHIEU_LOP");
const QString kNhapNhieuLopInsert = QStringLiteral("INSERT INTO NHAP_NHIEU_LOP\n"
                                                   "  (STT, LOP, PHONG_HOC)\n"
                                                   "VALUES\n"
                                                   "  (:STT, :LOP, :PHONG_HOC)");
// The scratch table has no key: identical rows are interchangeable, so removing any one of them will do.
const QString kNhapNhieuLopDelete =
    QStringLiteral("delete from NHAP_NHIEU_LOP where STT is not distinct from :Old_STT"
                   " and LOP is not distinct from :Old_LOP and PHONG_HOC is not distinct from :Old_PHONG_HOC"
                   " rows 1");
const QString kNhapNhieuLopCount = QStringLiteral("SELECT COUNT(*) FROM NHAP_NHIEU_LOP");
const QString kDmktList = QStringLiteral("select * from dmkt where nam = :pnam order by ma_kt");
const QString kDmktInsert = QStringLiteral("INSERT INTO DMKT\n"
                                           "  (ID, NAM, MA_KT, TEN_KT, SO_BUOI, VIET_TAT, MIEN_GIAM)\n"
                                           "VALUES\n"
                                           "  (:ID, :NAM, :MA_KT, :TEN_KT, :SO_BUOI, :VIET_TAT, :MIEN_GIAM)");
const QString kDmktUpdate =
    QStringLiteral("UPDATE DMKT\n"
                   "SET\n"
                   "  ID = :ID, NAM = :NAM, MA_KT = :MA_KT, TEN_KT = :TEN_KT, SO_BUOI = "
                   ":SO_BUOI, VIET_TAT = :VIET_TAT, MIEN_GIAM = :MIEN_GIAM\n"
                   "WHERE\n"
                   "  ID = :Old_ID");
const QString kDmktDelete = QStringLiteral("DELETE FROM DMKT\n"
                                           "WHERE\n"
                                           "  ID = :Old_ID");

void cleanUpKhoiLop(Command& SQL) {
    SQL.setSQL(QStringLiteral("delete from KHOI_LOP where STT is null or KHOI is null or KHOI = :blank"));
    SQL.setParam(QStringLiteral("blank"), QString(""));
    SQL.execute();
}

void cleanUpLopHoc(Command& SQL) {
    SQL.setSQL(
        QStringLiteral("delete from LOP_HOC where ((LOP is null) or (LOP = :blank)) and ((Phong_hoc is "
                       "null) or (PHONG_HOC = :blank))"));
    SQL.setParam(QStringLiteral("blank"), QString(""));
    SQL.execute();
}

void cleanUpNhapNhieuLop(Command& SQL) {
    SQL.setSQL(QStringLiteral("delete from NHAP_NHIEU_LOP where STT is null"));
    SQL.execute();
}

void cleanUpDmkt(Command& SQL1) {
    SQL1.setSQL(QStringLiteral("update dmkt set so_buoi = :K where  not (so_buoi = :C)"));
    SQL1.setParam(QStringLiteral("K"), QStringLiteral("K"));
    SQL1.setParam(QStringLiteral("C"), QStringLiteral("C"));
    SQL1.execute();
    SQL1.setSQL(QStringLiteral("delete from dmkt where ma_kt = :blank or ma_kt is null"));
    SQL1.setParam(QStringLiteral("blank"), QString(""));
    SQL1.execute();
}

} // namespace catalogues
