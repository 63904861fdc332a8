#include "TestData.h"

namespace {
QVariant valueOr(const TestData::Field& field, const QVariant& fallback) {
    return field ? *field : fallback;
}

QString monthLabel(int month, int year) {
    return QStringLiteral("%1/%2").arg(month, 2, 10, QLatin1Char('0')).arg(year);
}
} // namespace

TestData::TestData(Connection& con, int nam, QString thang)
    : m_con(con), m_nam(nam), m_thang(std::move(thang)) {}

TestData& TestData::inYear(int nam) {
    m_nam = nam;
    return *this;
}

TestData& TestData::inMonth(const QString& thang) {
    m_thang = thang;
    return *this;
}

int TestData::add(const SchoolYear& row) {
    const int nam = row.nam.value_or(m_nam);
    const int nam2 = row.nam2.value_or(nam + 1);
    m_con.execute("insert into NAM_HOC (NAM, NAM2, THANG1, THANG2) values (:nam, :nam2, :t1, :t2)",
                  {{"nam", nam}, {"nam2", nam2}, {"t1", row.thang1}, {"t2", row.thang2}});
    const int months = (nam2 - nam) * 12 + row.thang2 - row.thang1 + 1;
    PreparedStatement ins(m_con, "insert into THANG (ID, NAM, STT, THANG) values (:id, :nam, :stt, :thang)");
    for (int i = 0; i < months; ++i) {
        const int m = (row.thang1 - 1 + i) % 12 + 1;
        const int y = nam + (row.thang1 - 1 + i) / 12;
        ins.params() = {{"id", nextId()}, {"nam", nam}, {"stt", i + 1}, {"thang", monthLabel(m, y)}};
        ins.execute();
    }
    return months;
}

qint64 TestData::add(const GradeLevel& row) {
    const qint64 id = nextId();
    ++m_grades;
    const QVariant stt = valueOr(row.stt, m_grades);
    m_con.execute("insert into KHOI_LOP (ID, STT, KHOI, TUOI) values (:id, :stt, :khoi, :tuoi)",
                  {{"id", id},
                   {"stt", stt},
                   {"khoi", valueOr(row.khoi, QStringLiteral("Khối %1").arg(stt.toString()))},
                   {"tuoi", valueOr(row.tuoi, QVariant())}});
    m_lastGrade = id;
    return id;
}

qint64 TestData::add(const SchoolClass& row) {
    const qint64 grade = row.grade ? row.grade : (m_lastGrade ? m_lastGrade : add(GradeLevel{}));
    const qint64 id = nextId();
    ++m_classes;
    m_con.execute(
        "insert into LOP_HOC (ID, NAM, ID_KHOI_LOP, LOP, PHONG_HOC) values (:id, :nam, :k, :lop, :p)",
        {{"id", id},
         {"nam", valueOr(row.nam, m_nam)},
         {"k", grade},
         {"lop", valueOr(row.lop, QStringLiteral("Lớp %1").arg(m_classes))},
         {"p", valueOr(row.phongHoc, QVariant())}});
    m_lastClass = id;
    return id;
}

qint64 TestData::add(const Student& row) {
    const qint64 cls = row.schoolClass ? row.schoolClass : (m_lastClass ? m_lastClass : add(SchoolClass{}));
    const qint64 id = nextId();
    ++m_students;
    m_con.execute(
        "insert into DSHS (ID, ID_LOP, THANG, HO_TEN, MSHS, NGAY_SINH, MIEN_GIAM, THOI_HOC) "
        "values (:id, :lop, :thang, :ten, :mshs, :ns, :mg, :th)",
        {{"id", id},
         {"lop", cls},
         {"thang", valueOr(row.thang, m_thang)},
         {"ten", valueOr(row.hoTen, QStringLiteral("Học sinh %1").arg(m_students))},
         {"mshs", valueOr(row.mshs, QStringLiteral("HS%1").arg(m_students, 4, 10, QLatin1Char('0')))},
         {"ns", valueOr(row.ngaySinh, QVariant())},
         {"mg", valueOr(row.mienGiam, 0.0)},
         {"th", valueOr(row.thoiHoc, QStringLiteral("K"))}});
    return id;
}

qint64 TestData::add(const FeeItem& row) {
    const qint64 id = nextId();
    ++m_feeItems;
    const QVariant code = valueOr(row.maKt, QStringLiteral("%1").arg(m_feeItems, 2, 10, QLatin1Char('0')));
    m_con.execute("insert into DMKT (ID, NAM, MA_KT, TEN_KT, SO_BUOI, VIET_TAT, MIEN_GIAM) "
                  "values (:id, :nam, :ma, :ten, :sb, :vt, :mg)",
                  {{"id", id},
                   {"nam", valueOr(row.nam, m_nam)},
                   {"ma", code},
                   {"ten", valueOr(row.tenKt, QStringLiteral("Khoản ") + code.toString())},
                   {"sb", valueOr(row.soBuoi, QStringLiteral("K"))},
                   {"vt", valueOr(row.vietTat, QStringLiteral("K") + code.toString())},
                   {"mg", valueOr(row.mienGiam, QStringLiteral("K"))}});
    m_lastFeeItem = id;
    return id;
}

qint64 TestData::add(const MonthFeeItem& row) {
    const qint64 item = row.feeItem ? row.feeItem : (m_lastFeeItem ? m_lastFeeItem : add(FeeItem{}));
    const qint64 id = nextId();
    m_con.execute("insert into DSKT (ID, ID_DMKT, NAM, THANG, DANH_DAU, SO_BUOI, SO_TIEN, TIEN_KT) "
                  "values (:id, :dmkt, :nam, :thang, :dd, :sb, :st, :tkt)",
                  {{"id", id},
                   {"dmkt", item},
                   {"nam", valueOr(row.nam, m_nam)},
                   {"thang", valueOr(row.thang, m_thang)},
                   {"dd", valueOr(row.danhDau, QStringLiteral("C"))},
                   {"sb", valueOr(row.soBuoi, QVariant())},
                   {"st", valueOr(row.soTien, 0)},
                   {"tkt", valueOr(row.tienKt, QVariant())}});
    return id;
}
