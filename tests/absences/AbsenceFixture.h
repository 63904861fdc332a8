#pragma once

// September 2017, worked out by hand:
//   01 "Tiền ăn"  per session, reduction,    20 000 x 21 sessions
//   02 "Học phí"  flat,        reduction,   300 000
//   03 "Bán trú"  per session, no reduction, 10 000 x 20 sessions
//
//   1A  HS01 An    0 %  meals missed 3          -> 60 000
//       HS02 Bình 50 %  meals missed 2, BT 1    -> 40 000 - 20 000 + 10 000 = 30 000
//       HS03 Chi 100 %  meals missed 5; BT not paid (its line says "K" yet holds 4 missed) -> 0
//   1B  (no student)
//   2A  HS04 Dũng  0 %  nothing missed
//   Class 1A: 3 students, 3 absent, charged 21+20+21+20+21 = 103, missed 11, given back 90 000.
//   School: 4 students, charged 103 + 41 = 144.

#include "../support/TestApp.h"
#include "../support/TestData.h"
#include "core/collection/CollectionPrep.h"

class AbsenceFixture : public ::testing::Test {
protected:
    void SetUp() override {
        app = std::make_unique<TestApp>(false);
        Connection& con = app->con();
        TestData data(con);
        data.add(TestData::SchoolYear{});
        data.add(TestData::GradeLevel{.khoi = "1"});
        class1A = data.add(TestData::SchoolClass{.lop = "1A"});
        class1B = data.add(TestData::SchoolClass{.lop = "1B"});
        data.add(TestData::GradeLevel{.khoi = "2"});
        class2A = data.add(TestData::SchoolClass{.lop = "2A"});
        auto student = [&](qint64 cls, const char* code, const char* name, int reduction) {
            return data.add(TestData::Student{.schoolClass = cls,
                                              .hoTen = QString::fromUtf8(name),
                                              .mshs = QString::fromLatin1(code),
                                              .mienGiam = reduction});
        };
        an = student(class1A, "HS01", "Nguyễn Văn An", 0);
        binh = student(class1A, "HS02", "Trần Thị Bình", 50);
        chi = student(class1A, "HS03", "Lê Minh Chi", 100);
        dung = student(class2A, "HS04", "Phạm Đức Dũng", 0);
        data.add(TestData::FeeItem{
            .maKt = "01", .tenKt = "Tiền ăn", .soBuoi = "C", .vietTat = "Ăn", .mienGiam = "C"});
        meals = data.add(TestData::MonthFeeItem{.soBuoi = 21, .soTien = 20000});
        data.add(TestData::FeeItem{
            .maKt = "02", .tenKt = "Học phí", .soBuoi = "K", .vietTat = "HP", .mienGiam = "C"});
        tuition = data.add(TestData::MonthFeeItem{.soTien = 300000});
        data.add(TestData::FeeItem{
            .maKt = "03", .tenKt = "Bán trú", .soBuoi = "C", .vietTat = "BT", .mienGiam = "K"});
        boarding = data.add(TestData::MonthFeeItem{.soBuoi = 20, .soTien = 10000});
        CollectionPrep(con, 2017, QStringLiteral("09/2017")).runAll();
        setLine(chi, boarding, "DANH_DAU = 'K'");
        app->context().setSchoolYear(2017);
        app->context().setMonth(QStringLiteral("09/2017"));
    }
    void TearDown() override { app.reset(); }

    void setLine(qint64 student, qint64 item, const char* assignments) {
        app->exec(QStringLiteral("update DS_THU set %1 where ID_DSHS = :s and ID_DSKT = :i")
                      .arg(QLatin1String(assignments)),
                  {{"s", student}, {"i", item}});
    }
    QVariant missed(qint64 student, qint64 item) {
        return app->scalar("select SO_BUOI_NGHI from DS_THU where ID_DSHS = :s and ID_DSKT = :i",
                           {{"s", student}, {"i", item}});
    }
    // The absences of the table above.
    void enterAbsences() {
        setLine(an, meals, "SO_BUOI_NGHI = 3");
        setLine(binh, meals, "SO_BUOI_NGHI = 2");
        setLine(binh, boarding, "SO_BUOI_NGHI = 1");
        setLine(chi, meals, "SO_BUOI_NGHI = 5");
        setLine(chi, boarding, "SO_BUOI_NGHI = 4");
        setLine(an, tuition, "SO_BUOI_NGHI = 7"); // a flat item takes no absences
    }

    std::unique_ptr<TestApp> app;
    qint64 class1A = 0, class1B = 0, class2A = 0;
    qint64 an = 0, binh = 0, chi = 0, dung = 0;
    qint64 meals = 0, tuition = 0, boarding = 0;
};
