#pragma once

#include "core/Connection.h"

#include <QString>
#include <QVariant>
#include <optional>

// One way for every test program to write rows straight into a test database, as the earlier windows
// would have. Each kind of row is a struct whose fields all have sensible defaults; a test names only
// what matters to it:
//
//   TestData data(db.con());                       // school year 2017, month 09/2017
//   data.add(TestData::SchoolYear{});              // 2017-2018, months 09/2017 .. 05/2018
//   const qint64 k = data.add(TestData::GradeLevel{.stt = 1, .khoi = "Lá"});
//   const qint64 l = data.add(TestData::SchoolClass{.grade = k, .lop = "Lá 1"});
//   data.add(TestData::Student{.schoolClass = l, .hoTen = "Nguyễn Văn An", .mienGiam = 50});
//   const qint64 item = data.add(TestData::FeeItem{.maKt = "01", .soBuoi = "C"});
//   data.add(TestData::MonthFeeItem{.feeItem = item, .soTien = 20000, .soBuoi = 21});
//
// A field left out takes its default; a field given as QVariant() is written as NULL. Identifiers come
// from GEN_ID as the program draws them. A row that refers to another (class → grade level, student →
// class, month item → catalogue item) takes the last one added when none is named, and adds a default
// one when there is none yet.
class TestData {
public:
    using Field = std::optional<QVariant>;

    explicit TestData(Connection& con, int nam = 2017, QString thang = QStringLiteral("09/2017"));

    int nam() const { return m_nam; }
    const QString& thang() const { return m_thang; }
    // The year and month later rows default to.
    TestData& inYear(int nam);
    TestData& inMonth(const QString& thang);

    // NAM_HOC and its months in THANG (STT from 1, labels MM/YYYY), as the school year window writes them.
    struct SchoolYear {
        std::optional<int> nam = std::nullopt;  // default: the data's year
        std::optional<int> nam2 = std::nullopt; // default: nam + 1
        int thang1 = 9;
        int thang2 = 5;
    };
    // KHOI_LOP
    struct GradeLevel {
        Field stt = std::nullopt;  // default: 1, 2, ... in order of adding
        Field khoi = std::nullopt; // default: "Khối <stt>"
        Field tuoi = std::nullopt;
    };
    // LOP_HOC
    struct SchoolClass {
        qint64 grade = 0;         // 0: the last grade level added
        Field nam = std::nullopt; // default: the data's year
        Field lop = std::nullopt; // default: "Lớp 1", "Lớp 2", ...
        Field phongHoc = std::nullopt;
    };
    // DSHS: a student row of one month.
    struct Student {
        qint64 schoolClass = 0;     // 0: the last class added
        Field thang = std::nullopt; // default: the data's month
        Field hoTen = std::nullopt; // default: "Học sinh 1", "Học sinh 2", ...
        Field mshs = std::nullopt;  // default: "HS0001", "HS0002", ...
        Field ngaySinh = std::nullopt;
        Field mienGiam = std::nullopt; // default: 0
        Field thoiHoc = std::nullopt;  // default: "K" (still at school)
    };
    // DMKT: a catalogue fee item of a school year.
    struct FeeItem {
        Field nam = std::nullopt;      // default: the data's year
        Field maKt = std::nullopt;     // default: "01", "02", ...
        Field tenKt = std::nullopt;    // default: "Khoản <maKt>"
        Field soBuoi = std::nullopt;   // "C" per session, "K" flat (default)
        Field vietTat = std::nullopt;  // default: "K<maKt>"
        Field mienGiam = std::nullopt; // "C" reduction applies, "K" not (default)
    };
    // DSKT: a catalogue item's row in a month.
    struct MonthFeeItem {
        qint64 feeItem = 0;           // 0: the last catalogue item added
        Field nam = std::nullopt;     // default: the data's year
        Field thang = std::nullopt;   // default: the data's month
        Field danhDau = std::nullopt; // default: "C" (billed)
        Field soBuoi = std::nullopt;
        Field soTien = std::nullopt; // default: 0
        Field tienKt = std::nullopt;
    };

    // Each returns the new row's ID (the school year: the number of months written).
    int add(const SchoolYear& row);
    qint64 add(const GradeLevel& row);
    qint64 add(const SchoolClass& row);
    qint64 add(const Student& row);
    qint64 add(const FeeItem& row);
    qint64 add(const MonthFeeItem& row);

    qint64 lastGrade() const { return m_lastGrade; }
    qint64 lastClass() const { return m_lastClass; }
    qint64 lastFeeItem() const { return m_lastFeeItem; }

private:
    qint64 nextId() { return m_con.drawIds(1); }

    Connection& m_con;
    int m_nam;
    QString m_thang;
    qint64 m_lastGrade = 0, m_lastClass = 0, m_lastFeeItem = 0;
    int m_grades = 0, m_classes = 0, m_students = 0, m_feeItems = 0;
};
