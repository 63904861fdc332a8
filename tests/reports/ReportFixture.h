#pragma once

// A small school whose figures are worked out by hand, prepared the way the collection sheet prepares it
// and then edited as a clerk would (sessions, flags, a saved and a stale amount due).
//
// September 2017, three billed items (a fourth is in the catalogue but not billed this month):
//   01 "Tiền ăn"  per session, reduction,   20 000 x 21 sessions = 420 000 (TIEN_KT left stale at 999)
//   02 "Học phí"  flat,        reduction,  300 000
//   03 "Vệ sinh"  flat,        no reduction, 50 000
//
//                       Ăn        HP       VS     Total
//   1A  HS01 An  0 %   420 000  300 000  50 000   770 000  (saved in the sheet: PHAI_THU right)
//       HS02 Bình 50 %  150 000  150 000  50 000   350 000  (18 sessions, deduction 210 000; never saved)
//       HS03 Chi 100 %        0        0  50 000    50 000  (deductions 420 000 and 300 000)
//       HS04 Dũng 0 %  420 000  300 000       —   720 000  (does not pay VS; stale PHAI_THU on VS and HP)
//   1B  (no student)
//   2A  HS05 Em  0 %   420 000  300 000  50 000   770 000
//   Khối 1: 990 000 + 750 000 + 150 000 = 1 890 000;  school: 1 410 000 + 1 050 000 + 200 000 = 2 660 000
//
// October 2017 has nothing billed; November 2017 bills an item but the sheet was never opened.

#include "../support/TestApp.h"
#include "../support/TestData.h"
#include "core/collection/CollectionPrep.h"
#include "core/reports/ReportData.h"

#include <QProcess>
#include <QTemporaryDir>

class ReportFixture : public ::testing::Test {
protected:
    void SetUp() override {
        app = std::make_unique<TestApp>(false);
        Connection& con = app->con();
        TestData data(con);
        data.add(TestData::SchoolYear{});
        grade1 = data.add(TestData::GradeLevel{.khoi = "1"});
        class1A = data.add(TestData::SchoolClass{.lop = "1A"});
        class1B = data.add(TestData::SchoolClass{.lop = "1B"});
        grade2 = data.add(TestData::GradeLevel{.khoi = "2"});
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
        dung = student(class1A, "HS04", "Phạm Đức Dũng", 0);
        em = student(class2A, "HS05", "Hoàng Em", 0);

        data.add(TestData::FeeItem{
            .maKt = "01", .tenKt = "Tiền ăn", .soBuoi = "C", .vietTat = "Ăn", .mienGiam = "C"});
        meals = data.add(TestData::MonthFeeItem{.soBuoi = 21, .soTien = 20000, .tienKt = 999});
        data.add(TestData::FeeItem{
            .maKt = "02", .tenKt = "Học phí", .soBuoi = "K", .vietTat = "HP", .mienGiam = "C"});
        tuition = data.add(TestData::MonthFeeItem{.soTien = 300000});
        data.add(TestData::FeeItem{
            .maKt = "03", .tenKt = "Vệ sinh", .soBuoi = "K", .vietTat = "VS", .mienGiam = "K"});
        cleaning = data.add(TestData::MonthFeeItem{.soTien = 50000, .tienKt = 1});
        data.add(TestData::FeeItem{.maKt = "04", .tenKt = "Năng khiếu", .soBuoi = "K", .vietTat = "NK"});
        data.add(TestData::MonthFeeItem{.danhDau = "K", .soTien = 80000});
        CollectionPrep(con, 2017, QStringLiteral("09/2017")).runAll();

        // The clerk's work in the sheet.
        setLine(binh, meals, "SO_BUOI = 18");
        setLine(dung, cleaning, "DANH_DAU = 'K', PHAI_THU = 50000");
        setLine(dung, tuition, "PHAI_THU = 123");
        setLine(an, meals, "PHAI_THU = 420000");
        setLine(an, tuition, "PHAI_THU = 300000");
        setLine(an, cleaning, "PHAI_THU = 50000");

        // November: billed, students listed, sheet never opened.
        data.inMonth(QStringLiteral("11/2017"));
        data.add(TestData::Student{.schoolClass = class2A, .hoTen = "Hoàng Em", .mshs = "HS05"});
        data.add(TestData::MonthFeeItem{.feeItem = 0, .soTien = 80000});

        app->context().setSchoolYear(2017);
    }
    void TearDown() override { app.reset(); }

    void setLine(qint64 student, qint64 item, const char* assignments) {
        app->exec(QStringLiteral("update DS_THU set %1 where ID_DSHS = :s and ID_DSKT = :i")
                      .arg(QLatin1String(assignments)),
                  {{"s", student}, {"i", item}});
    }

    ReportPeriod period(const char* thang = "09/2017") {
        return reportPeriod(app->con(), 2017, QString::fromLatin1(thang));
    }

    // Amount due over the lines by the sheet's rule, summed by the database itself.
    qint64 sqlDue(const QString& extraWhere = {}) {
        return app
            ->scalar(
                QStringLiteral("select coalesce(sum(iif(m.SO_BUOI = 'C', t.SO_TIEN * coalesce(t.SO_BUOI, 0), "
                               "t.SO_TIEN) - coalesce(t.GIAM_TRU, 0)), 0) from DS_THU t "
                               "join DSKT d on d.ID = t.ID_DSKT join DMKT m on m.ID = d.ID_DMKT "
                               "join DSHS s on s.ID = t.ID_DSHS "
                               "where t.THANG = '09/2017' and t.DANH_DAU = 'C' and d.DANH_DAU = 'C'") +
                extraWhere)
            .toLongLong();
    }

    std::unique_ptr<TestApp> app;
    qint64 grade1 = 0, grade2 = 0, class1A = 0, class1B = 0, class2A = 0;
    qint64 an = 0, binh = 0, chi = 0, dung = 0, em = 0;
    qint64 meals = 0, tuition = 0, cleaning = 0;
};

// Runs a command-line tool and returns what it printed; fails the test when it cannot run.
QString runTool(const QString& program, const QStringList& args);
// Text of a PDF (all pages, or one page), laid out as on the page.
QString pdfText(const QString& path, int page = 0);
// Python with openpyxl reading a workbook: runs script with the path as sys.argv[1], returns its output.
QString readWorkbook(const QString& path, const QString& script);
