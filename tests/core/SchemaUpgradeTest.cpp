#include "core/SchemaUpgrade.h"
#include "../support/TestData.h"
#include "../support/TestDatabase.h"
#include "core/DbError.h"
#include "core/SchemaScript.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString rowText(const Row& row) {
    QStringList parts;
    for (const QVariant& v : row)
        parts << (v.isNull() ? QStringLiteral("<null>") : v.toString());
    return parts.join(QChar(0x1f));
}

QStringList sortedRows(Connection& con, const QString& sql) {
    QStringList out;
    for (const Row& row : con.query(sql).rows)
        out << rowText(row);
    out.sort();
    return out;
}

// Everything a schema defines, names the engine makes up (RDB$…, INTEG_…) left out, sorted.
QStringList metadata(Connection& con) {
    QStringList out;
    out << sortedRows(
        con, "select 'relation', trim(rdb$relation_name), iif(rdb$view_blr is null, 'table', 'view') "
             "from rdb$relations where coalesce(rdb$system_flag, 0) = 0");
    out << sortedRows(
        con, "select 'column', trim(rf.rdb$relation_name), rf.rdb$field_position, trim(rf.rdb$field_name), "
             "iif(rf.rdb$field_source starting with 'RDB$', '', trim(rf.rdb$field_source)), "
             "f.rdb$field_type, f.rdb$field_sub_type, f.rdb$field_length, f.rdb$character_length, "
             "f.rdb$field_scale, f.rdb$character_set_id, coalesce(rf.rdb$collation_id, f.rdb$collation_id), "
             "coalesce(rf.rdb$null_flag, f.rdb$null_flag, 0) "
             "from rdb$relation_fields rf join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
             "join rdb$relations r on r.rdb$relation_name = rf.rdb$relation_name "
             "where coalesce(r.rdb$system_flag, 0) = 0");
    out << sortedRows(
        con,
        "select 'index', trim(i.rdb$index_name), trim(i.rdb$relation_name), coalesce(i.rdb$unique_flag, 0), "
        "coalesce(i.rdb$index_type, 0), coalesce(i.rdb$index_inactive, 0), s.rdb$field_position, "
        "trim(s.rdb$field_name) from rdb$indices i join rdb$index_segments s on s.rdb$index_name = "
        "i.rdb$index_name where coalesce(i.rdb$system_flag, 0) = 0");
    out << sortedRows(con, "select 'constraint', trim(rdb$constraint_name), trim(rdb$constraint_type), "
                           "trim(rdb$relation_name), trim(rdb$index_name) from rdb$relation_constraints "
                           "where rdb$constraint_type <> 'NOT NULL'");
    out << sortedRows(con, "select 'domain', trim(rdb$field_name), rdb$field_type, rdb$field_length, "
                           "rdb$character_length, rdb$character_set_id, rdb$collation_id, rdb$null_flag "
                           "from rdb$fields where coalesce(rdb$system_flag, 0) = 0 and rdb$field_name not "
                           "starting with 'RDB$'");
    out << sortedRows(con, "select 'sequence', trim(rdb$generator_name) from rdb$generators "
                           "where coalesce(rdb$system_flag, 0) = 0");
    // Triggers by name, table, kind and body, so a step's trigger is the schema script's one.
    out << sortedRows(con, "select 'trigger', trim(rdb$trigger_name), trim(rdb$relation_name), "
                           "rdb$trigger_type, rdb$trigger_sequence, coalesce(rdb$trigger_inactive, 0), "
                           "cast(rdb$trigger_source as varchar(8000)) from rdb$triggers "
                           "where coalesce(rdb$system_flag, 0) = 0");
    // What the triggers may do for a user who may not.
    out << sortedRows(con, "select 'grant to trigger', trim(rdb$user), trim(rdb$privilege), "
                           "trim(rdb$relation_name) from rdb$user_privileges where rdb$user_type = 2");
    // Who may do what: the roles, what each role (and everyone) was granted, and the exceptions raised.
    out << sortedRows(
        con, "select 'role', trim(rdb$role_name) from rdb$roles where coalesce(rdb$system_flag, 0) = 0");
    out << sortedRows(
        con, "select 'grant', trim(p.rdb$user), p.rdb$user_type, p.rdb$privilege, p.rdb$grant_option, "
             "trim(p.rdb$relation_name), trim(p.rdb$field_name), p.rdb$object_type "
             "from rdb$user_privileges p where p.rdb$user_type = 13 or (p.rdb$user = 'PUBLIC' and "
             "exists(select 1 from rdb$relations r where r.rdb$relation_name = p.rdb$relation_name "
             "and coalesce(r.rdb$system_flag, 0) = 0))");
    out << sortedRows(con, "select 'exception', trim(rdb$exception_name), rdb$message from rdb$exceptions "
                           "where coalesce(rdb$system_flag, 0) = 0");
    return out;
}

QStringList tables(Connection& con) {
    QStringList out;
    for (const Row& row : con.query("select trim(rdb$relation_name) from rdb$relations where "
                                    "coalesce(rdb$system_flag, 0) = 0 and rdb$view_blr is null")
                              .rows)
        out << row[0].toString();
    out.sort();
    return out;
}

// Each table's row count and a digest of its rows in a stable order; columns named in leftOut
// ("TABLE.COLUMN", those an upgrade adds) are not read.
QMap<QString, QPair<qint64, QByteArray>> contents(Connection& con, const QStringList& leftOut = {}) {
    QMap<QString, QPair<qint64, QByteArray>> out;
    for (const QString& table : tables(con)) {
        QStringList columns;
        for (const Row& r : con.query("select trim(rdb$field_name) from rdb$relation_fields where "
                                      "rdb$relation_name = :t order by rdb$field_position",
                                      {{"t", table}})
                                .rows)
            if (!leftOut.contains(table + QLatin1Char('.') + r[0].toString()))
                columns << r[0].toString();
        const QStringList rows =
            sortedRows(con, QStringLiteral("select %1 from %2").arg(columns.join(QLatin1Char(',')), table));
        out[table] = {rows.size(),
                      QCryptographicHash::hash(rows.join(QChar(0x1e)).toUtf8(), QCryptographicHash::Sha256)};
    }
    return out;
}

// A file made by the schema script of version 1, as every earlier release made them.
class OldDatabase {
public:
    OldDatabase() {
        QFile script(QStringLiteral(TAVO_TEST_DATA_DIR "/schema-v1.sql"));
        if (!m_dir.isValid() || !script.open(QIODevice::ReadOnly))
            throw std::runtime_error("no temporary folder or no version 1 script");
        const QString file = m_dir.path() + QStringLiteral("/DATA/TAVO.FDB");
        Connection::createDatabaseFromScript(file, QString::fromUtf8(script.readAll()));
        m_con.setDatabase(file);
        m_con.open();
    }
    ~OldDatabase() { m_con.close(); }
    Connection& con() { return m_con; }

    // Rows in every table, Vietnamese text, NULLs and 64-bit amounts among them.
    void fillEveryTable() {
        TestData data(m_con);
        data.add(TestData::SchoolYear{});
        data.add(TestData::GradeLevel{.khoi = "Lá", .tuoi = 5});
        data.add(TestData::GradeLevel{.khoi = "Chồi"});
        data.add(TestData::SchoolClass{.lop = "Chồi 1", .phongHoc = "P.2"});
        const qint64 student = data.add(TestData::Student{.hoTen = "Đặng Thị Ánh", .mienGiam = 50});
        data.add(TestData::Student{.hoTen = "Nguyễn Văn Ôn", .ngaySinh = QVariant()});
        data.add(TestData::FeeItem{.tenKt = "Tiền ăn", .soBuoi = "C", .mienGiam = "C"});
        const qint64 item = data.add(TestData::MonthFeeItem{.soBuoi = 21, .soTien = 25000, .tienKt = 525000});
        m_con.execute("insert into NHAP_NHIEU_LOP (STT, LOP, PHONG_HOC) values (1, 'Mầm 1', null)");
        m_con.execute(
            "insert into DS_THU (ID, ID_DSHS, ID_DSKT, MSHS, THANG, SO_TIEN, SO_BUOI, SO_BUOI_NGHI, "
            "DANH_DAU, GIAM_TRU, PHAI_THU) values (:id, :hs, :kt, 'HS0001', '09/2017', 25000, 21, 2, "
            "'C', 262500, 9000000000000000000)",
            {{"id", m_con.drawIds(1)}, {"hs", student}, {"kt", item}});
        m_con.execute("insert into DS_THU2 (MSHS, HO_TEN) values ('HS0001', 'Đặng Thị Ánh')");
    }

private:
    QTemporaryDir m_dir;
    Connection m_con;
};

// The steps of this program followed by one that fails: the statement named, or the commit.
std::vector<schema::Step> stepsEndingInFailure(const QString& failing) {
    std::vector<schema::Step> list = schema::steps();
    list.push_back({schema::kCurrentVersion + 1,
                    {QStringLiteral("create table TAVO_NEVER (X integer)"),
                     QStringLiteral("alter table DSHS add GHI_CHU varchar(50)"), failing},
                    {}});
    return list;
}

} // namespace

TEST(SchemaUpgrade, OldFileUpgradedHasTheSchemaOfAFreshOne) {
    TestDatabase fresh;
    OldDatabase old;
    EXPECT_EQ(schema::version(old.con()), 1);
    EXPECT_EQ(schema::version(fresh.con()), schema::kCurrentVersion);
    EXPECT_EQ(schema::steps().back().version, schema::kCurrentVersion);
    EXPECT_NE(metadata(old.con()), metadata(fresh.con()));

    EXPECT_EQ(schema::upgrade(old.con()), int(schema::steps().size()));

    EXPECT_EQ(schema::version(old.con()), schema::kCurrentVersion);
    EXPECT_EQ(metadata(old.con()), metadata(fresh.con()));
    // Both have the latest additions: the typed deduction's mark and the trigger carrying corrected codes.
    for (Connection* con : {&old.con(), &fresh.con()}) {
        EXPECT_EQ(con->scalar("select count(*) from RDB$RELATION_FIELDS where RDB$RELATION_NAME = 'DS_THU' "
                              "and RDB$FIELD_NAME = 'GIAM_TRU_NHAP'")
                      .toInt(),
                  1);
        EXPECT_EQ(
            con->scalar("select count(*) from RDB$TRIGGERS where RDB$TRIGGER_NAME = 'DSHS_DOI_MSHS'").toInt(),
            1);
    }
}

TEST(SchemaUpgrade, OldFileKeepsEveryRowAndTakesNewOnes) {
    OldDatabase old;
    old.fillEveryTable();
    const auto before = contents(old.con());
    for (auto it = before.begin(); it != before.end(); ++it)
        EXPECT_GT(it->first, 0) << "the fixture leaves " << it.key().toStdString() << " empty";

    schema::upgrade(old.con());

    auto after = contents(old.con(), {QStringLiteral("DS_THU.GIAM_TRU_NHAP")});
    for (const char* added :
         {"DON_VI", "QUYEN_PHIEU", "PHIEU_THU", "TONG_THANG", "TONG_THANG_DA_TINH", "TONG_THANG_CU", "SAO_KE",
          "SAO_KE_DONG", "SAO_LUU_MAY_CHU", "KHOA_SO", "NHAT_KY"})
        EXPECT_EQ(after.take(QLatin1String(added)).first, 0) << added;
    EXPECT_EQ(after, before);
    // The line's deduction is 50 % of 25 000 x 21: the program's, not typed.
    EXPECT_EQ(old.con().scalar("select count(*) from DS_THU where GIAM_TRU_NHAP is null").toInt(), 1);
    old.con().execute("insert into DON_VI (ID, TEN_TRUONG) values (1, 'Trường Mầm non Hoa Sen')");
    EXPECT_EQ(old.con().scalar("select TEN_TRUONG from DON_VI where ID = 1").toString(),
              QStringLiteral("Trường Mầm non Hoa Sen"));
    old.con().execute("insert into PHIEU_THU (ID, QUYEN_SO, SO_PHIEU, MSHS, THANG, SO_TIEN) values "
                      "(1, '01', 1, 'HS0001', '09/2017', 9000000000000000000)");
    EXPECT_EQ(old.con().scalar("select SO_TIEN from PHIEU_THU where ID = 1").toLongLong(),
              Q_INT64_C(9000000000000000000));
}

TEST(SchemaUpgrade, UpToDateFileIsLeftAlone) {
    OldDatabase old;
    old.fillEveryTable();
    schema::upgrade(old.con());
    const QStringList schemaAfterFirst = metadata(old.con());
    const auto rowsAfterFirst = contents(old.con());

    EXPECT_EQ(schema::upgrade(old.con()), 0);
    EXPECT_EQ(metadata(old.con()), schemaAfterFirst);
    EXPECT_EQ(contents(old.con()), rowsAfterFirst);
    EXPECT_FALSE(old.con().inTransaction());

    TestDatabase fresh;
    EXPECT_EQ(schema::upgrade(fresh.con()), 0);
}

// A failure in the last step, while running or only at commit, takes the whole upgrade back.
TEST(SchemaUpgrade, FailureLeavesTheFileAsItWas) {
    const struct {
        const char* name;
        const char* failing;
    } cases[] = {
        {"statement", "create table DSHS (X integer)"},
        // Accepted when run; the engine finds the duplicate grade numbers when it builds the index at commit.
        {"commit", "create unique index UX_KHOI_LOP_STT on KHOI_LOP (STT)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OldDatabase old;
        old.fillEveryTable();
        old.con().execute("update KHOI_LOP set STT = 1");
        const QStringList schemaBefore = metadata(old.con());
        const auto rowsBefore = contents(old.con());

        EXPECT_THROW(schema::upgrade(old.con(), stepsEndingInFailure(QString::fromLatin1(c.failing))),
                     DbError);

        EXPECT_FALSE(old.con().inTransaction());
        EXPECT_EQ(schema::version(old.con()), 1);
        EXPECT_EQ(metadata(old.con()), schemaBefore);
        EXPECT_EQ(contents(old.con()), rowsBefore);
        // Nothing half-done stands in the way of the real upgrade.
        EXPECT_EQ(schema::upgrade(old.con()), int(schema::steps().size()));
        EXPECT_EQ(schema::version(old.con()), schema::kCurrentVersion);
    }
}

// A trigger has one home, the script: any upgrade, even one whose steps touch no trigger, leaves every
// trigger as the script has it, and a trigger the file lacks is made.
TEST(SchemaUpgrade, EveryUpgradeLeavesTheTriggersOfTheScript) {
    TestDatabase fresh;
    TestDatabase older;
    older.exec(QStringLiteral(
        "create or alter trigger DSHS_DOI_MSHS for DSHS active after update position 1 as begin end"));
    older.exec(QStringLiteral("drop trigger DMKT_TONG_THANG"));
    EXPECT_NE(metadata(older.con()), metadata(fresh.con()));
    std::vector<schema::Step> list = schema::steps();
    list.push_back({schema::kCurrentVersion + 1, {QStringLiteral("create table TAVO_THEM (X integer)")}, {}});
    fresh.exec(QStringLiteral("create table TAVO_THEM (X integer)"));

    EXPECT_EQ(schema::upgrade(older.con(), list), 1);

    EXPECT_EQ(metadata(older.con()), metadata(fresh.con()));
}

TEST(SchemaUpgrade, NewerFileIsRefusedAndNotTouched) {
    TestDatabase db;
    const int newer = schema::kCurrentVersion + 1;
    db.exec(QStringLiteral("create or alter view TAVO_SCHEMA (VERSION) as select %1 from RDB$DATABASE")
                .arg(newer));
    TestData(db.con()).add(TestData::SchoolYear{});
    const QStringList schemaBefore = metadata(db.con());
    const auto rowsBefore = contents(db.con());
    const QString message =
        QStringLiteral("Cơ sở dữ liệu được tạo bởi phiên bản mới hơn của chương trình (phiên "
                       "bản %1). Hãy cài phiên bản mới của TAVO.")
            .arg(newer);

    try {
        schema::upgrade(db.con());
        ADD_FAILURE() << "a newer file was accepted";
    } catch (const SchemaTooNewError& e) {
        EXPECT_EQ(e.message(), message);
        EXPECT_EQ(e.version(), newer);
    }
    EXPECT_EQ(schema::version(db.con()), newer);
    EXPECT_EQ(metadata(db.con()), schemaBefore);
    EXPECT_EQ(contents(db.con()), rowsBefore);

    // At start-up the connection is closed and stays closed, saying why.
    schema::upgradeOrRefuse(db.con());
    EXPECT_FALSE(db.con().isOpen());
    try {
        db.con().open();
        ADD_FAILURE() << "the refused file was opened";
    } catch (const DbError& e) {
        EXPECT_EQ(e.message(), message);
    }
    Connection other;
    other.setDatabase(db.path());
    EXPECT_EQ(schema::version(other), newer);
    EXPECT_EQ(metadata(other), schemaBefore);
    other.close();
}

TEST(SchemaUpgrade, StartUpUpgradesAnOldFileAndLeavesAMissingOneToTheWindow) {
    OldDatabase old;
    old.fillEveryTable();
    old.con().close();
    schema::upgradeOrRefuse(old.con());
    EXPECT_EQ(schema::version(old.con()), schema::kCurrentVersion);

    QTemporaryDir dir;
    Connection missing;
    missing.setDatabase(dir.path() + QStringLiteral("/DATA/TAVO.FDB"));
    schema::upgradeOrRefuse(missing);
    EXPECT_FALSE(missing.isOpen());
    // Not refused: the file may be put in place while the program runs.
    Connection::createDatabase(missing.database());
    EXPECT_NO_THROW(missing.open());
    missing.close();
}

// Version 3: the indexes that find a year's classes, a class's students and the months that bill a catalogue
// item, on an old file with rows.
TEST(SchemaUpgrade, OldFileGetsTheYearIndexesMeasuredOnItsRows) {
    OldDatabase old;
    old.fillEveryTable();
    schema::upgrade(old.con());
    const QueryResult r = old.con().query(
        "select trim(i.RDB$RELATION_NAME), trim(s.RDB$FIELD_NAME), coalesce(i.RDB$STATISTICS, 0) from "
        "RDB$INDICES i join RDB$INDEX_SEGMENTS s on s.RDB$INDEX_NAME = i.RDB$INDEX_NAME where "
        "i.RDB$INDEX_NAME "
        "in ('IX_LOP_HOC_NAM', 'IX_DSHS_LOP', 'IX_DSKT_DMKT') and coalesce(i.RDB$INDEX_INACTIVE, 0) = 0 "
        "order by 1");
    ASSERT_EQ(r.rows.size(), 3);
    EXPECT_EQ(r.rows[0][0].toString() + "." + r.rows[0][1].toString(), QString("DSHS.ID_LOP"));
    EXPECT_EQ(r.rows[1][0].toString() + "." + r.rows[1][1].toString(), QString("DSKT.ID_DMKT"));
    EXPECT_EQ(r.rows[2][0].toString() + "." + r.rows[2][1].toString(), QString("LOP_HOC.NAM"));
    // made on rows: the engine measured them
    for (const Row& row : r.rows)
        EXPECT_GT(row[2].toDouble(), 0) << row[0].toString().toStdString();
}

// Version 5: a file from before, with a month's fee row and a student's line each written twice, cannot take
// the keys that forbid that. The upgrade names the rows to put right and writes nothing; at start-up the
// program then runs as over a refused file. Once the rows are put right, the upgrade goes through.
TEST(SchemaUpgrade, RepeatedRowsAreNamedAndTheFileIsLeftAsItWas) {
    OldDatabase old;
    old.fillEveryTable();
    Connection& con = old.con();
    con.execute("insert into DSKT (ID, ID_DMKT, NAM, THANG, DANH_DAU) select ID + 1000, ID_DMKT, NAM, THANG, "
                "'K' from DSKT");
    con.execute("insert into DS_THU (ID, ID_DSHS, ID_DSKT, MSHS, THANG, DANH_DAU) select ID + 1000, ID_DSHS, "
                "ID_DSKT, MSHS, THANG, 'K' from DS_THU");
    // Rows whose keys are wholly empty may repeat; they are not named.
    con.execute("insert into DSKT (ID, NAM) values (5001, 2017)");
    con.execute("insert into DSKT (ID, NAM) values (5002, 2017)");
    const QStringList schemaBefore = metadata(con);
    const auto rowsBefore = contents(con);
    const QString message = QStringLiteral(
        "Chưa nâng cấp được cơ sở dữ liệu lên phiên bản 5 vì có dòng bị trùng; cơ sở dữ liệu chưa "
        "bị thay đổi. Hãy xóa các dòng thừa rồi mở lại chương trình:\n"
        "Khoản thu trong tháng (bảng DSKT): tháng 09/2017, khoản «Tiền ăn» có 2 dòng.\n"
        "Danh sách thu (bảng DS_THU): tháng 09/2017, học sinh HS0001 «Đặng Thị Ánh», khoản «Tiền "
        "ăn» có 2 dòng.");

    try {
        schema::upgrade(con);
        ADD_FAILURE() << "a file with repeated rows was upgraded";
    } catch (const SchemaUpgradeRefusedError& e) {
        EXPECT_EQ(e.message(), message);
    }
    EXPECT_FALSE(con.inTransaction());
    EXPECT_EQ(schema::version(con), 1);
    EXPECT_EQ(metadata(con), schemaBefore);
    EXPECT_EQ(contents(con), rowsBefore);

    schema::upgradeOrRefuse(con);
    EXPECT_FALSE(con.isOpen());
    try {
        con.open();
        ADD_FAILURE() << "the refused file was opened";
    } catch (const DbError& e) {
        EXPECT_EQ(e.message(), message);
    }

    Connection mended;
    mended.setDatabase(con.database());
    mended.execute("delete from DSKT where ID > 1000 and ID < 5000");
    mended.execute("delete from DS_THU where ID > 1000");
    schema::upgradeOrRefuse(mended);
    EXPECT_EQ(schema::version(mended), schema::kCurrentVersion);
    mended.close();
}

// A file of version 4 keeps every row through version 5, whose keys then refuse a second fee row of an item
// in a month and a second line of a student row and item.
TEST(SchemaUpgrade, FourToFiveKeepsEveryRowAndTheNewKeysHold) {
    OldDatabase old;
    old.fillEveryTable();
    Connection& con = old.con();
    std::vector<schema::Step> upToFour, upToFive;
    for (const schema::Step& step : schema::steps()) {
        if (step.version <= 4)
            upToFour.push_back(step);
        if (step.version <= 5)
            upToFive.push_back(step);
    }
    schema::upgrade(con, upToFour);
    ASSERT_EQ(schema::version(con), 4);
    const auto before = contents(con);

    EXPECT_EQ(schema::upgrade(con, upToFive), 1);
    EXPECT_EQ(schema::version(con), 5);
    EXPECT_EQ(contents(con), before);
    const struct {
        const char* what;
        const char* sql;
    } repeats[] = {
        {"fee row",
         "insert into DSKT (ID, ID_DMKT, NAM, THANG) select ID + 1000, ID_DMKT, NAM, THANG from DSKT"},
        {"line",
         "insert into DS_THU (ID, ID_DSHS, ID_DSKT, THANG) select ID + 1000, ID_DSHS, ID_DSKT, THANG from "
         "DS_THU"},
    };
    for (const auto& r : repeats) {
        SCOPED_TRACE(r.what);
        try {
            con.execute(QString::fromLatin1(r.sql));
            ADD_FAILURE() << "a repeated row was written";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.isDuplicateKey()) << e.message().toStdString();
        }
    }
    EXPECT_EQ(contents(con), before);
}

// A file of version 6 keeps every row and gets the office's roles with their rights; the embedded engine's
// user keeps every right, even working in the cashier's role.
TEST(SchemaUpgrade, SixToNowKeepsEveryRowAndGetsTheRoles) {
    OldDatabase old;
    old.fillEveryTable();
    Connection& con = old.con();
    std::vector<schema::Step> upToSix;
    for (const schema::Step& step : schema::steps())
        if (step.version <= 6)
            upToSix.push_back(step);
    schema::upgrade(con, upToSix);
    ASSERT_EQ(schema::version(con), 6);
    con.execute(
        "insert into PHIEU_THU (ID, QUYEN_SO, SO_PHIEU, MSHS, THANG, NGAY_THU, SO_TIEN, DA_HUY) values "
        "(1, '01', 1, 'HS0001', '09/2017', current_date - 1, 250000, 'K')");
    const auto before = contents(con);
    EXPECT_EQ(con.scalar("select count(*) from RDB$ROLES where RDB$ROLE_NAME in ('THU_NGAN', 'KE_TOAN', "
                         "'QUAN_TRI')")
                  .toInt(),
              0);

    EXPECT_GT(schema::upgrade(con), 0);

    auto after =
        contents(con, {QStringLiteral("DS_THU.GIAM_TRU_NHAP"), QStringLiteral("PHIEU_THU.NGUOI_THU"),
                       QStringLiteral("PHIEU_THU.HINH_THUC"), QStringLiteral("PHIEU_THU.SO_THAM_CHIEU"),
                       QStringLiteral("PHIEU_THU.ID_SAO_KE_DONG"), QStringLiteral("DON_VI.NGAN_HANG_BIN"),
                       QStringLiteral("DON_VI.SO_TAI_KHOAN"), QStringLiteral("DON_VI.CHU_TAI_KHOAN")});
    for (const char* added : {"TONG_THANG_KHOA", "TONG_THANG_CU", "SAO_KE", "SAO_KE_DONG", "KHOA_SO",
                              "NHAT_KY", "SAO_LUU_MAY_CHU"})
        EXPECT_EQ(after.take(QLatin1String(added)).first, 0) << added;
    EXPECT_EQ(after, before);
    EXPECT_EQ(schema::roles(), (QStringList{"THU_NGAN", "KE_TOAN", "QUAN_TRI"}));
    const auto granted = [&](const char* role, const char* privilege, const char* table) {
        return con.scalar(
                      "select count(*) from RDB$USER_PRIVILEGES where RDB$USER = :r and RDB$PRIVILEGE = :p "
                      "and RDB$RELATION_NAME = :t and RDB$FIELD_NAME is null",
                      {{"r", role}, {"p", privilege}, {"t", table}})
                   .toInt() == 1;
    };
    EXPECT_TRUE(granted("THU_NGAN", "S", "DS_THU"));
    EXPECT_FALSE(granted("THU_NGAN", "U", "DS_THU"));
    EXPECT_FALSE(granted("THU_NGAN", "D", "PHIEU_THU"));
    EXPECT_TRUE(granted("THU_NGAN", "I", "PHIEU_THU"));
    for (const char* role : {"KE_TOAN", "QUAN_TRI"})
        for (const char* privilege : {"S", "I", "U", "D"})
            for (const char* table : {"DS_THU", "PHIEU_THU", "DSHS", "DMKT", "NAM_HOC"})
                EXPECT_TRUE(granted(role, privilege, table)) << role << privilege << table;

    // Upgraded again by a later version: the roles are not made twice, the grants stay single.
    std::vector<schema::Step> later = schema::steps();
    later.push_back(
        {schema::kCurrentVersion + 1, {QStringLiteral("create table TAVO_THEM (X integer)")}, {}});
    EXPECT_EQ(schema::upgrade(con, later), 1);
    EXPECT_TRUE(granted("THU_NGAN", "S", "DS_THU"));

    // Through the embedded engine a cashier's connection still cancels a receipt of yesterday taken by
    // another.
    con.executeRaw("grant THU_NGAN to CASHIER");
    const QString file = con.database();
    con.close();
    Connection cashier;
    cashier.setDatabase(file);
    cashier.setUserName(QStringLiteral("CASHIER"));
    cashier.setRole(QStringLiteral("THU_NGAN"));
    cashier.open();
    EXPECT_EQ(cashier.role(), QStringLiteral("THU_NGAN"));
    EXPECT_EQ(cashier.execute("update PHIEU_THU set DA_HUY = 'C', LY_DO_HUY = 'Thu nhầm' where ID = 1"), 1);
    EXPECT_EQ(cashier.scalar("select DA_HUY from PHIEU_THU where ID = 1").toString(), QStringLiteral("C"));
    cashier.close();
}

// Version 7: earlier programs overwrote only a deduction of 0, so one that differs from what the student's
// reduction gives on the line's amount and sessions was typed and stays so; one equal to it, or 0, is the
// program's and follows a corrected rate from then on.
class DeductionsOfAnOldFile : public ::testing::Test {
protected:
    void SetUp() override {
        data = std::make_unique<TestData>(old.con());
        data->add(TestData::SchoolYear{});
        data->add(TestData::GradeLevel{});
        data->add(TestData::SchoolClass{});
        meals = data->add(
            TestData::MonthFeeItem{.feeItem = data->add(TestData::FeeItem{.soBuoi = "C", .mienGiam = "C"}),
                                   .soBuoi = 21,
                                   .soTien = 25000});
        tuition = data->add(TestData::MonthFeeItem{
            .feeItem = data->add(TestData::FeeItem{.soBuoi = "K", .mienGiam = "C"}), .soTien = 100001});
        bus = data->add(TestData::MonthFeeItem{
            .feeItem = data->add(TestData::FeeItem{.soBuoi = "K", .mienGiam = "K"}), .soTien = 200000});
    }
    // A line of a student of its own (reduction percent, or none: a student row that is gone).
    qint64 line(std::optional<double> percent, qint64 item, const QVariant& soTien, const QVariant& soBuoi,
                const QVariant& giamTru) {
        const qint64 student =
            percent ? data->add(TestData::Student{.mienGiam = *percent}) : old.con().drawIds(1);
        const qint64 id = old.con().drawIds(1);
        old.con().execute(
            "insert into DS_THU (ID, ID_DSHS, ID_DSKT, MSHS, THANG, SO_TIEN, SO_BUOI, DANH_DAU, "
            "GIAM_TRU) values (:id, :hs, :kt, 'HS', '09/2017', :tien, :buoi, 'C', :giam)",
            {{"id", id},
             {"hs", student},
             {"kt", item},
             {"tien", soTien},
             {"buoi", soBuoi},
             {"giam", giamTru}});
        return id;
    }
    QVariant typedMark(qint64 line) {
        return old.con().scalar("select GIAM_TRU_NHAP from DS_THU where ID = :id", {{"id", line}});
    }

    OldDatabase old;
    std::unique_ptr<TestData> data;
    qint64 meals = 0, tuition = 0, bus = 0;
};

TEST_F(DeductionsOfAnOldFile, TheUpgradeMarksAsTypedEveryDeductionTheRuleDoesNotGive) {
    const struct {
        const char* what;
        qint64 line;
        bool typed;
    } cases[] = {
        {"50 % of 25 000 x 21", line(50, meals, 25000, 21, 262500), false},
        {"the same on 20 sessions", line(50, meals, 25000, 20, 262500), true},
        {"50 % of 100 001, half to even", line(50, tuition, 100001, QVariant(), 50000), false},
        {"one more", line(50, tuition, 100001, QVariant(), 50001), true},
        {"24.6 % taken as 25 %", line(24.6, tuition, 100001, QVariant(), 25000), false},
        {"24.6 % as typed", line(24.6, tuition, 100001, QVariant(), 24600), true},
        {"no reduction, a deduction typed", line(0, meals, 25000, 21, 5000), true},
        {"0 was always worked out again", line(25, meals, 25000, 21, 0), false},
        {"empty", line(25, meals, 25000, 21, QVariant()), false},
        {"item without reduction: emptied anyway", line(50, bus, 200000, QVariant(), 7000), false},
        {"student row gone: kept", line(std::nullopt, tuition, 100001, QVariant(), 50000), true},
    };

    schema::upgrade(old.con());

    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.typed)
            EXPECT_EQ(typedMark(c.line).toString(), QString("C"));
        else
            EXPECT_TRUE(typedMark(c.line).isNull()) << typedMark(c.line).toString().toStdString();
    }
    EXPECT_EQ(old.con()
                  .scalar("select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = 'TAVO_SCHEMA_FILL'")
                  .toInt(),
              0);
}

// The marks are written after the new column is committed. When that fails the file stays at the new
// version with its mark unwritten, is refused at start-up, and the next start writes the marks.
TEST_F(DeductionsOfAnOldFile, MarksNotWrittenAreWrittenByTheNextStart) {
    const qint64 typedLine = line(50, tuition, 100001, QVariant(), 50001);
    std::vector<schema::Step> failing = schema::steps();
    failing.back().fill = {QStringLiteral("update DS_THU set GIAM_TRU_NHAP = 'X' where 1 = 1"),
                           QStringLiteral("insert into DS_THU (ID) values (null)")};
    EXPECT_THROW(schema::upgrade(old.con(), failing), DbError);
    EXPECT_FALSE(old.con().inTransaction());
    EXPECT_EQ(schema::version(old.con()), schema::kCurrentVersion);
    EXPECT_TRUE(typedMark(typedLine).isNull()); // nothing of the failed fill stayed

    old.con().close();
    schema::upgradeOrRefuse(old.con());

    ASSERT_TRUE(old.con().isOpen());
    EXPECT_EQ(typedMark(typedLine).toString(), QString("C"));
    TestDatabase fresh;
    EXPECT_EQ(metadata(old.con()), metadata(fresh.con()));
}
