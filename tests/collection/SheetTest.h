#pragma once

#include "../support/TestApp.h"
#include "Seed.h"
#include "ui/monthly/collection/CollectionSheetDialog.h"

#include <QMap>

// A school year 2017 with two classes of grade 1 and three students in September, three billed items in
// fee-code order (meals per session with reduction, tuition flat with reduction, bus flat without) and
// one item of the catalogue that is not billed. The sheet is opened through the real window.
class SheetTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        seed = std::make_unique<Seed>(app->con());
        Seed& s = *seed;
        grade1 = s.grade("Khối 1", 1);
        grade2 = s.grade("Khối 2", 2); // no class
        clsA = s.cls(grade1, "1A");
        clsB = s.cls(grade1, "1B");
        meals = s.billed(s.item("01", "Tiền ăn", "C", "C"), 20000, 21);
        tuition = s.billed(s.item("02", "Học phí", "K", "C"), 100001);
        bus = s.billed(s.item("03", "Xe", "K", "K"), 200000);
        other = s.billed(s.item("04", "Khác", "K", "C"), 5000, {}, "K");
        an = s.student(clsA, "HS01", "Nguyễn Văn An", 50);
        binh = s.student(clsA, "HS02", "Trần Thị Bình", 0);
        cuong = s.student(clsB, "HS03", "Lê Cường", 25);
        app->context().setSchoolYear(2017);
        app->context().setMonth("09/2017");
    }
    void TearDown() override {
        closeSheet();
        AppTest::TearDown();
    }

    Connection& con() { return app->con(); }

    CollectionSheetDialog* openSheet() {
        closeSheet();
        w = std::make_unique<CollectionSheetDialog>(app->context());
        showActive(w.get());
        return w.get();
    }
    void closeSheet() {
        if (w)
            w->close();
        w.reset();
    }
    // Opens the sheet (which prepares the month) and goes back.
    void prepare() {
        openSheet();
        closeSheet();
    }
    bool toldNothingBilled() const {
        return boxes.texts().contains("Chưa nhập danh sách các khoản thu có trong tháng 09/2017");
    }

    QMap<qint64, Row> lines() {
        QMap<qint64, Row> out;
        for (const Row& r : con().query("select * from DS_THU where THANG = '09/2017' order by ID").rows)
            out.insert(r[0].toLongLong(), r);
        return out;
    }
    QStringList pivotColumns() {
        QStringList cols;
        for (const Row& r : con()
                                .query("select trim(rdb$field_name) from rdb$relation_fields where "
                                       "rdb$relation_name = 'DS_THU2' order by rdb$field_position")
                                .rows)
            cols << r[0].toString();
        return cols;
    }
    QVariantMap pivotRow(const QString& code) {
        Params p;
        p.set("M", code);
        const QueryResult r = con().query("select * from DS_THU2 where MSHS = :M", p);
        QVariantMap m;
        if (!r.rows.isEmpty())
            for (int i = 0; i < r.fields.size(); ++i)
                m.insert(r.fields[i].name, r.rows[0][i]);
        return m;
    }

    std::unique_ptr<Seed> seed;
    std::unique_ptr<CollectionSheetDialog> w;
    qint64 grade1 = 0, grade2 = 0, clsA = 0, clsB = 0;
    qint64 meals = 0, tuition = 0, bus = 0, other = 0, an = 0, binh = 0, cuong = 0;
};
