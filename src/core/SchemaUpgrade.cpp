#include "SchemaUpgrade.h"

#include "Connection.h"
#include "IndexStatistics.h"
#include "SchemaScript.h"
#include "core/SqlText.h"
#include "core/moneyrules/Reduction.h"

#include <QDebug>

namespace {
constexpr char kHasVersionRecord[] =
    "select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = 'TAVO_SCHEMA'";
constexpr char kVersion[] = "select VERSION from TAVO_SCHEMA";
// Written last in the upgrade's transaction; "create or alter" serves a version 1 file and a later one.
constexpr char kSetVersion[] = "create or alter view TAVO_SCHEMA (VERSION) as select %1 from RDB$DATABASE";

// Version 2: the school's identity printed on the reports.
constexpr char kCreateDonVi[] = "CREATE TABLE DON_VI (\n"
                                "  ID INTEGER NOT NULL,\n"
                                "  CO_QUAN_CAP_TREN VARCHAR(200) CHARACTER SET UTF8,\n"
                                "  TEN_TRUONG VARCHAR(200) CHARACTER SET UTF8,\n"
                                "  MA_QHNS VARCHAR(20) CHARACTER SET UTF8,\n"
                                "  DIA_CHI VARCHAR(200) CHARACTER SET UTF8,\n"
                                "  DIA_DANH VARCHAR(100) CHARACTER SET UTF8,\n"
                                "  HIEU_TRUONG VARCHAR(100) CHARACTER SET UTF8,\n"
                                "  KE_TOAN VARCHAR(100) CHARACTER SET UTF8,\n"
                                "  THU_QUY VARCHAR(100) CHARACTER SET UTF8,\n"
                                "  CONSTRAINT PK_DON_VI PRIMARY KEY (ID)\n"
                                ")";

// Version 3: the year's classes, the students of a class and the months that bill a catalogue item found
// through an index rather than by reading every year's rows.
constexpr char kIndexClassesByYear[] = "CREATE INDEX IX_LOP_HOC_NAM ON LOP_HOC (NAM)";
constexpr char kIndexStudentsByClass[] = "CREATE INDEX IX_DSHS_LOP ON DSHS (ID_LOP)";
constexpr char kIndexMonthItemsByCatalogueItem[] = "CREATE INDEX IX_DSKT_DMKT ON DSKT (ID_DMKT)";

// Version 4: money received. A receipt is the payment itself (one payment, one receipt); the book's counter
// row is raised in the transaction that numbers receipts, so numbers run on without gaps and a failed
// collection gives its numbers back with everything else.
constexpr char kCreateQuyenPhieu[] = "CREATE TABLE QUYEN_PHIEU (\n"
                                     "  QUYEN_SO VARCHAR(20) CHARACTER SET UTF8 NOT NULL,\n"
                                     "  SO_CUOI INTEGER NOT NULL,\n"
                                     "  DANG_DUNG CHAR(1) CHARACTER SET UTF8,\n"
                                     "  CONSTRAINT PK_QUYEN_PHIEU PRIMARY KEY (QUYEN_SO)\n"
                                     ")";
constexpr char kCreatePhieuThu[] = "CREATE TABLE PHIEU_THU (\n"
                                   "  ID BIGINT NOT NULL,\n"
                                   "  QUYEN_SO VARCHAR(20) CHARACTER SET UTF8 NOT NULL,\n"
                                   "  SO_PHIEU INTEGER NOT NULL,\n"
                                   "  ID_DSHS BIGINT,\n"
                                   "  MSHS VARCHAR(20) CHARACTER SET UTF8,\n"
                                   "  THANG VARCHAR(7),\n"
                                   "  NGAY_THU DATE,\n"
                                   "  SO_TIEN BIGINT,\n"
                                   "  NGUOI_NOP VARCHAR(100) CHARACTER SET UTF8,\n"
                                   "  DIA_CHI VARCHAR(200) CHARACTER SET UTF8,\n"
                                   "  NOI_DUNG VARCHAR(500) CHARACTER SET UTF8,\n"
                                   "  DA_HUY CHAR(1) CHARACTER SET UTF8,\n"
                                   "  LY_DO_HUY VARCHAR(200) CHARACTER SET UTF8,\n"
                                   "  SO_LAN_IN INTEGER,\n"
                                   "  CONSTRAINT PK_PHIEU_THU PRIMARY KEY (ID),\n"
                                   "  CONSTRAINT UNQ_PHIEU_THU_SO UNIQUE (QUYEN_SO, SO_PHIEU)\n"
                                   ")";
constexpr char kIndexPhieuThuMonth[] = "CREATE INDEX IX_PHIEU_THU_THANG ON PHIEU_THU (THANG, MSHS)";
constexpr char kIndexPhieuThuStudent[] = "CREATE INDEX IX_PHIEU_THU_MSHS ON PHIEU_THU (MSHS)";

// Version 5: several workstations on one database. One fee row per catalogue item and month, one line per
// student row and month fee item: a bulk step run at once on two workstations cannot write a row twice, the
// later one collides and runs again on what the first one wrote. Student codes get no such constraint: the
// program keeps a month whose code is carried twice (the collection sheet names it to be mended), and
// students without a code share the empty one.
constexpr char kOneFeeRowPerItemAndMonth[] =
    "ALTER TABLE DSKT ADD CONSTRAINT UNQ_DSKT_DMKT_THANG UNIQUE (ID_DMKT, THANG)";
constexpr char kOneLinePerStudentAndItem[] =
    "ALTER TABLE DS_THU ADD CONSTRAINT UNQ_DS_THU_DSHS_DSKT UNIQUE (ID_DSHS, ID_DSKT)";
// A key with one part empty is still compared on the other part; only keys wholly empty may repeat.
constexpr char kRepeatedFeeRows[] =
    "select d.THANG, max(m.TEN_KT), d.ID_DMKT, count(*) from DSKT d left join DMKT m on m.ID = d.ID_DMKT "
    "where d.ID_DMKT is not null or d.THANG is not null group by d.THANG, d.ID_DMKT having count(*) > 1 "
    "order by 1, 2";
constexpr char kRepeatedLines[] =
    "select max(t.THANG), max(s.MSHS), max(s.HO_TEN), max(m.TEN_KT), t.ID_DSHS, t.ID_DSKT, count(*) "
    "from DS_THU t left join DSHS s on s.ID = t.ID_DSHS left join DSKT k on k.ID = t.ID_DSKT "
    "left join DMKT m on m.ID = k.ID_DMKT where t.ID_DSHS is not null or t.ID_DSKT is not null "
    "group by t.ID_DSHS, t.ID_DSKT having count(*) > 1 order by 1, 2, 4";
// Beyond this many the message would not fit on the screen; the first ones show what to look for.
constexpr int kRowsNamed = 12;

QString named(const QVariant& name, const QVariant& id) {
    if (!name.isNull() && !name.toString().trimmed().isEmpty())
        return QStringLiteral("«%1»").arg(name.toString().trimmed());
    return id.isNull() ? QStringLiteral("(không có)") : QStringLiteral("mã số %1").arg(id.toString());
}

QStringList repeatedMonthRows(Connection& con) {
    QStringList out;
    for (const Row& r : con.query(sqlText(kRepeatedFeeRows)).rows)
        out << QStringLiteral("Khoản thu trong tháng (bảng DSKT): tháng %1, khoản %2 có %3 dòng.")
                   .arg(r[0].toString(), named(r[1], r[2]))
                   .arg(r[3].toLongLong());
    for (const Row& r : con.query(sqlText(kRepeatedLines)).rows) {
        const QString who =
            r[1].toString().trimmed().isEmpty()
                ? named(r[2], r[4])
                : QStringLiteral("%1 %2").arg(r[1].toString().trimmed(), named(r[2], QVariant()));
        out << QStringLiteral("Danh sách thu (bảng DS_THU): tháng %1, học sinh %2, khoản %3 có %4 dòng.")
                   .arg(r[0].toString(), who, named(r[3], r[5]))
                   .arg(r[6].toLongLong());
    }
    return out;
}

// Version 6: what balances add up, month by month (see db/schema.sql, with the triggers that keep them).
constexpr char kCreateTongThang[] = R"(CREATE TABLE TONG_THANG (
  MSHS VARCHAR(20) CHARACTER SET UTF8 NOT NULL,
  KY INTEGER NOT NULL,
  PHAI_THU BIGINT NOT NULL,
  HOAN_SAU BIGINT NOT NULL,
  HOAN_NGAY BIGINT NOT NULL,
  DA_THU BIGINT NOT NULL,
  CON_NO BIGINT NOT NULL,
  CONSTRAINT PK_TONG_THANG PRIMARY KEY (MSHS, KY)
))";
constexpr char kIndexTongThangKy[] = R"(CREATE INDEX IX_TONG_THANG_KY ON TONG_THANG (KY))";
constexpr char kIndexTongThangLast[] =
    R"(CREATE DESCENDING INDEX IX_TONG_THANG_LAST ON TONG_THANG (MSHS, KY))";
constexpr char kCreateTongThangDaTinh[] = R"(CREATE TABLE TONG_THANG_DA_TINH (
  KY INTEGER NOT NULL,
  CONSTRAINT PK_TONG_THANG_DA_TINH PRIMARY KEY (KY)
))";

// Version 7: a deduction typed by the user stays as typed; any other is worked out again at every
// preparation.
constexpr char kDeductionTyped[] = "ALTER TABLE DS_THU ADD GIAM_TRU_NHAP CHAR(1) CHARACTER SET UTF8";
// Earlier programs never overwrote a deduction other than 0: one that differs from what the student's
// reduction gives on the line's amount and sessions (by the money rules: %1 the percent rounded from M, %2
// the hundredth of the product Q, %3 that hundredth rounded) was typed. A line whose student row is gone, or
// too large to work out here, counts as typed, so that it is kept.
constexpr char kClassifyDeductions[] = R"(execute block as
declare TID bigint; declare G bigint; declare A bigint; declare B bigint; declare F char(1) character set UTF8;
declare M double precision; declare P bigint; declare Q bigint; declare R bigint; declare GIAM bigint;
begin
  for select t.ID, t.GIAM_TRU, coalesce(t.SO_TIEN, 0), coalesce(t.SO_BUOI, 0), m.SO_BUOI, s.MIEN_GIAM
      from DS_THU t join DSKT k on k.ID = t.ID_DSKT join DMKT m on m.ID = k.ID_DMKT
      left join DSHS s on s.ID = t.ID_DSHS
      where t.GIAM_TRU <> 0 and m.MIEN_GIAM = 'C' and m.SO_BUOI in ('C', 'K')
      into :TID, :G, :A, :B, :F, :M
  do begin
    GIAM = null;
    if (F = 'K') then
      B = 1;
    if (M is null) then
      M = 0;
    if (abs(A) <= 100000000000 and abs(B) <= 10000 and abs(M) < 1000) then begin
      P = %1;
      Q = P * A * B;
      R = %2;
      GIAM = %3;
    end
    if (GIAM is distinct from G) then
      update DS_THU set GIAM_TRU_NHAP = 'C' where ID = :TID;
  end
end)";

// Filling rows is left to a second transaction (the first one cannot see the columns it adds); this view
// marks a file whose fills have not run yet, naming the version the file had before its steps.
constexpr char kHasPendingFill[] =
    "select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = 'TAVO_SCHEMA_FILL'";
constexpr char kPendingFillFrom[] = "select VERSION from TAVO_SCHEMA_FILL";
constexpr char kMarkPendingFill[] = "create view TAVO_SCHEMA_FILL (VERSION) as select %1 from RDB$DATABASE";
constexpr char kPendingFillDone[] = "drop view TAVO_SCHEMA_FILL";

// Runs the fills of the steps after the version the mark names, then removes the mark; all or nothing.
void runPendingFills(Connection& con, const std::vector<schema::Step>& stepList) {
    if (con.scalar(sqlText(kHasPendingFill)).toInt() == 0)
        return;
    Transaction transaction(con);
    const int from = con.scalar(sqlText(kPendingFillFrom)).toInt();
    for (const schema::Step& step : stepList)
        if (step.version > from)
            for (const QString& statement : step.fill)
                con.executeRaw(statement);
    con.executeRaw(sqlText(kPendingFillDone));
    transaction.commit();
}

// Version 8: every write to what the month figures are worked out from marks a row of TONG_THANG_KHOA in its
// transaction, as working out the figures marks them all (see db/schema.sql and its triggers): a save
// committed while the figures are worked out is never left out of them.
constexpr char kCreateTongThangKhoa[] = R"(CREATE TABLE TONG_THANG_KHOA (
  SO INTEGER NOT NULL,
  GIAO_DICH BIGINT,
  CONSTRAINT PK_TONG_THANG_KHOA PRIMARY KEY (SO)
))";

// Version 9: who took the money of a receipt, and the receipts of a day by their date.
constexpr char kReceiptCollector[] = "ALTER TABLE PHIEU_THU ADD NGUOI_THU VARCHAR(63) CHARACTER SET UTF8";
constexpr char kIndexPhieuThuDate[] = "CREATE INDEX IX_PHIEU_THU_NGAY ON PHIEU_THU (NGAY_THU)";

// Version 11: the school's bank account, for the transfer QR of the payment notices.
constexpr char kBankBin[] = "ALTER TABLE DON_VI ADD NGAN_HANG_BIN VARCHAR(6) CHARACTER SET UTF8";
constexpr char kAccountNumber[] = "ALTER TABLE DON_VI ADD SO_TAI_KHOAN VARCHAR(19) CHARACTER SET UTF8";
constexpr char kAccountHolder[] = "ALTER TABLE DON_VI ADD CHU_TAI_KHOAN VARCHAR(100) CHARACTER SET UTF8";
// Version 12: money by bank transfer: the statements read in and their lines, and a receipt's method, bank
// reference and statement line.
constexpr char kCreateSaoKe[] = R"(CREATE TABLE SAO_KE (
  ID BIGINT NOT NULL,
  NGAY_NHAP TIMESTAMP,
  NGUOI_NHAP VARCHAR(63) CHARACTER SET UTF8,
  TEN_TEP VARCHAR(260) CHARACTER SET UTF8,
  NGAN_HANG VARCHAR(50) CHARACTER SET UTF8,
  TAI_KHOAN VARCHAR(40) CHARACTER SET UTF8,
  TU_NGAY DATE,
  DEN_NGAY DATE,
  TONG_CO BIGINT,
  CONSTRAINT PK_SAO_KE PRIMARY KEY (ID)
))";
constexpr char kCreateSaoKeDong[] = R"(CREATE TABLE SAO_KE_DONG (
  ID BIGINT NOT NULL,
  ID_SAO_KE BIGINT NOT NULL,
  DONG INTEGER,
  NGAY DATE,
  SO_TIEN BIGINT,
  NOI_DUNG VARCHAR(1000) CHARACTER SET UTF8,
  THAM_CHIEU VARCHAR(100) CHARACTER SET UTF8,
  NGUOI_CHUYEN VARCHAR(200) CHARACTER SET UTF8,
  LY_DO VARCHAR(300) CHARACTER SET UTF8,
  CONSTRAINT PK_SAO_KE_DONG PRIMARY KEY (ID),
  CONSTRAINT FK_SAO_KE_DONG_SAO_KE FOREIGN KEY (ID_SAO_KE) REFERENCES SAO_KE (ID)
))";
constexpr char kIndexStatementLinesByDay[] =
    "CREATE INDEX IX_SAO_KE_DONG_NGAY ON SAO_KE_DONG (NGAY, SO_TIEN)";
constexpr char kReceiptMethod[] = "ALTER TABLE PHIEU_THU ADD HINH_THUC CHAR(2) CHARACTER SET UTF8";
constexpr char kReceiptBankReference[] =
    "ALTER TABLE PHIEU_THU ADD SO_THAM_CHIEU VARCHAR(100) CHARACTER SET UTF8";
constexpr char kReceiptStatementLine[] = "ALTER TABLE PHIEU_THU ADD ID_SAO_KE_DONG BIGINT";
constexpr char kIndexReceiptsByStatementLine[] =
    "CREATE INDEX IX_PHIEU_THU_SAO_KE_DONG ON PHIEU_THU (ID_SAO_KE_DONG)";
constexpr char kCreateServerBackups[] = "CREATE TABLE SAO_LUU_MAY_CHU (\n"
                                        "  ID BIGINT NOT NULL,\n"
                                        "  LUC TIMESTAMP NOT NULL,\n"
                                        "  TEP VARCHAR(1000) CHARACTER SET UTF8 NOT NULL,\n"
                                        "  DUNG_LUONG BIGINT,\n"
                                        "  DA_KIEM_TRA CHAR(1) CHARACTER SET UTF8 NOT NULL,\n"
                                        "  NGUOI VARCHAR(63) CHARACTER SET UTF8,\n"
                                        "  NAM_HOC VARCHAR(1000) CHARACTER SET UTF8,\n"
                                        "  SO_DONG BLOB SUB_TYPE TEXT CHARACTER SET UTF8,\n"
                                        "  CONSTRAINT PK_SAO_LUU_MAY_CHU PRIMARY KEY (ID)\n"
                                        ")";
constexpr char kIndexServerBackupsTime[] = "CREATE INDEX IX_SAO_LUU_MAY_CHU_LUC ON SAO_LUU_MAY_CHU (LUC)";
// Version 10: the month figures are kept per student: a write marks its students out of date instead of
// dropping every student's months. The marks replace TONG_THANG_KHOA, dropped once the script's triggers,
// which no longer name it, are in (a table a trigger names cannot be dropped before).
constexpr char kCreateTongThangCu[] = R"(CREATE TABLE TONG_THANG_CU (
  MSHS VARCHAR(20) CHARACTER SET UTF8 NOT NULL,
  KY INTEGER NOT NULL,
  GIAO_DICH BIGINT
))";
constexpr char kIndexTongThangCu[] = "CREATE INDEX IX_TONG_THANG_CU ON TONG_THANG_CU (MSHS, KY)";
constexpr char kDropTongThangKhoa[] = "DROP TABLE TONG_THANG_KHOA";
// Version 13: closing months and the journal of money actions (see db/schema.sql with their triggers). No
// month is closed by the upgrade.
constexpr char kCreateKhoaSo[] = R"(CREATE TABLE KHOA_SO (
  THANG VARCHAR(7) NOT NULL,
  LAN INTEGER NOT NULL,
  NAM INTEGER,
  NGAY_KHOA TIMESTAMP,
  NGUOI_KHOA VARCHAR(63) CHARACTER SET UTF8,
  MAY_KHOA VARCHAR(255) CHARACTER SET UTF8,
  SO_HOC_SINH INTEGER,
  NO_TRUOC BIGINT,
  PHAI_THU BIGINT,
  HOAN_TRA BIGINT,
  DA_THU BIGINT,
  CON_NO BIGINT,
  SO_PHIEU INTEGER,
  SO_PHIEU_HUY INTEGER,
  NGAY_MO TIMESTAMP,
  NGUOI_MO VARCHAR(63) CHARACTER SET UTF8,
  MAY_MO VARCHAR(255) CHARACTER SET UTF8,
  LY_DO_MO VARCHAR(500) CHARACTER SET UTF8,
  CONSTRAINT PK_KHOA_SO PRIMARY KEY (THANG, LAN)
))";
constexpr char kCreateJournalSequence[] = "CREATE SEQUENCE SEQ_NHAT_KY";
constexpr char kCreateNhatKy[] = R"(CREATE TABLE NHAT_KY (
  ID BIGINT NOT NULL,
  THOI_DIEM TIMESTAMP NOT NULL,
  NGUOI VARCHAR(63) CHARACTER SET UTF8,
  MAY VARCHAR(255) CHARACTER SET UTF8,
  LOAI VARCHAR(10) CHARACTER SET UTF8 NOT NULL,
  THANG VARCHAR(7),
  MSHS VARCHAR(20) CHARACTER SET UTF8,
  SO_TIEN BIGINT,
  NOI_DUNG VARCHAR(500) CHARACTER SET UTF8,
  GIA_TRI_CU VARCHAR(300) CHARACTER SET UTF8,
  GIA_TRI_MOI VARCHAR(300) CHARACTER SET UTF8,
  CONSTRAINT PK_NHAT_KY PRIMARY KEY (ID)
))";
constexpr char kIndexNhatKyTime[] = "CREATE INDEX IX_NHAT_KY_THOI_DIEM ON NHAT_KY (THOI_DIEM)";
constexpr char kIndexNhatKyStudent[] = "CREATE INDEX IX_NHAT_KY_MSHS ON NHAT_KY (MSHS)";
constexpr char kClosedMonthException[] = "CREATE EXCEPTION KHOA_SO 'Tháng @1 đã khóa sổ ngày @2 bởi @3.'";
constexpr char kRefusalException[] = "CREATE EXCEPTION TU_CHOI 'Thao tác bị từ chối.'";
// Version 14: who may do what through a server (the roles and their grants are the script's, as triggers
// are), and what a cashier's refused cancellation raises.
constexpr char kCashierMayNotCancel[] =
    "CREATE EXCEPTION KHONG_DUOC_HUY_PHIEU 'Thu ngân chỉ được hủy phiếu thu do chính mình thu trong ngày hôm "
    "nay.'";
constexpr char kHasRole[] = "select count(*) from RDB$ROLES where RDB$ROLE_NAME = :prole";

int versionIn(Connection& con) {
    if (con.scalar(sqlText(kHasVersionRecord)).toInt() == 0)
        return 1;
    return con.scalar(sqlText(kVersion)).toInt();
}
} // namespace

SchemaUpgradeRefusedError::SchemaUpgradeRefusedError(int version, const QStringList& rows)
    : AppError([&] {
          QStringList shown = rows.mid(0, kRowsNamed);
          if (rows.size() > kRowsNamed)
              shown << QStringLiteral("… và %1 chỗ trùng khác.").arg(rows.size() - kRowsNamed);
          return QStringLiteral(
                     "Chưa nâng cấp được cơ sở dữ liệu lên phiên bản %1 vì có dòng bị trùng; cơ sở "
                     "dữ liệu chưa bị thay đổi. Hãy xóa các dòng thừa rồi mở lại chương trình:\n")
                     .arg(version) +
                 shown.join(QLatin1Char('\n'));
      }()),
      m_rows(rows) {}

SchemaTooNewError::SchemaTooNewError(int version)
    : AppError(QStringLiteral("Cơ sở dữ liệu được tạo bởi phiên bản mới hơn của chương trình (phiên bản %1). "
                              "Hãy cài phiên bản mới của TAVO.")
                   .arg(version)),
      m_version(version) {}

namespace schema {

const std::vector<Step>& steps() {
    static const std::vector<Step> all = {
        {2, {sqlText(kCreateDonVi)}, {}},
        {3,
         {sqlText(kIndexClassesByYear), sqlText(kIndexStudentsByClass),
          sqlText(kIndexMonthItemsByCatalogueItem)},
         {}},

        {4,
         {sqlText(kCreateQuyenPhieu), sqlText(kCreatePhieuThu), sqlText(kIndexPhieuThuMonth),
          sqlText(kIndexPhieuThuStudent)},
         {}},

        {5, {sqlText(kOneFeeRowPerItemAndMonth), sqlText(kOneLinePerStudentAndItem)}, repeatedMonthRows},
        {6,

         {sqlText(kCreateTongThang), sqlText(kIndexTongThangKy), sqlText(kIndexTongThangLast),
          sqlText(kCreateTongThangDaTinh)},
         {}},
        {7,
         {sqlText(kDeductionTyped)},
         {},
         {sqlText(kClassifyDeductions)
              .arg(moneyrules::reductionPercentSql(QStringLiteral("M")),
                   moneyrules::hundredthSql(QStringLiteral("Q")),
                   moneyrules::roundedHundredthSql(QStringLiteral("Q"), QStringLiteral("R")))}},

        {8, {sqlText(kCreateTongThangKhoa)}, {}},

        {9, {sqlText(kReceiptCollector), sqlText(kIndexPhieuThuDate)}, {}},
        {10, {sqlText(kCreateTongThangCu), sqlText(kIndexTongThangCu)}, {}, {sqlText(kDropTongThangKhoa)}},
        {11, {sqlText(kBankBin), sqlText(kAccountNumber), sqlText(kAccountHolder)}, {}},
        {12,
         {sqlText(kCreateSaoKe), sqlText(kCreateSaoKeDong), sqlText(kIndexStatementLinesByDay),
          sqlText(kReceiptMethod), sqlText(kReceiptBankReference), sqlText(kReceiptStatementLine),
          sqlText(kIndexReceiptsByStatementLine)},
         {}},
        {13,
         {sqlText(kCreateKhoaSo), sqlText(kCreateJournalSequence), sqlText(kCreateNhatKy),
          sqlText(kIndexNhatKyTime), sqlText(kIndexNhatKyStudent), sqlText(kClosedMonthException),
          sqlText(kRefusalException)},
         {}},
        {14, {sqlText(kCashierMayNotCancel)}, {}},
        {15, {sqlText(kCreateServerBackups), sqlText(kIndexServerBackupsTime)}, {}},
    };
    return all;
}

int version(Connection& con) {
    return versionIn(con);
}

int upgrade(Connection& con, const std::vector<Step>& stepList) {
    const int newest = stepList.empty() ? 1 : stepList.back().version;
    int ran = 0;
    {
        // Read inside the transaction that writes, so that what it decides on is what it changes.
        Transaction transaction(con);
        const int found = versionIn(con);
        if (found > newest)
            throw SchemaTooNewError(found);
        bool fills = false;
        for (const Step& step : stepList) {
            if (step.version <= found)
                continue;
            if (step.rowsInTheWay)
                if (const QStringList rows = step.rowsInTheWay(con); !rows.isEmpty())
                    throw SchemaUpgradeRefusedError(step.version, rows);
            for (const QString& statement : step.statements)
                con.executeRaw(statement);
            fills = fills || !step.fill.isEmpty();
            ++ran;
        }
        if (ran > 0) {
            // Triggers are the script's, whichever version the file came from; last, so that every table
            // and column they name is there. A list of steps stopping short of the script's version (an
            // earlier program's) leaves them as that version had them.
            if (newest >= kCurrentVersion) {
                for (const QString& trigger : triggers())
                    con.executeRaw(trigger);
                for (const QString& grant : triggerGrants())
                    con.executeRaw(grant);
            }
            con.executeRaw(sqlText(kSetVersion).arg(newest));
            // Roles and grants the same way, after the view they grant too; a role is never made twice.
            if (newest >= kCurrentVersion) {
                for (const QString& role : roles())
                    if (con.scalar(sqlText(kHasRole), {{"prole", role}}).toInt() == 0)
                        con.executeRaw(QStringLiteral("CREATE ROLE ") + role);
                for (const QString& grant : grants())
                    con.executeRaw(grant);
            }
            if (fills)
                con.executeRaw(sqlText(kMarkPendingFill).arg(found));
            transaction.commit();
        } // else nothing written; the transaction rolls back
    }
    // Also the fills an earlier start left undone.
    runPendingFills(con, stepList);
    return ran;
}

void upgradeOrRefuse(Connection& con) {
    try {
        con.open();
    } catch (const AppError&) {
        return;
    }
    try {
        upgrade(con);
    } catch (const AppError& e) {
        con.close();
        con.refuseToOpen(e.message());
        return;
    }
    try {
        indexstats::refreshStale(con);
    } catch (const AppError& e) {
        // Plans made on old statistics are slower, not wrong: the file stays usable.
        qWarning().noquote() << "Index statistics not recomputed:" << e.message();
    }
}

} // namespace schema
