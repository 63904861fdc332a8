#pragma once

#include "../support/TestApp.h"
#include "../support/TestData.h"
#include "core/DataSet.h"
#include "ui/framework/DbGrid.h"
#include "ui/framework/DbWidgets.h"
#include "ui/framework/NavigatorBar.h"
#include "ui/monthly/collection/CollectionSheetDialog.h"

#include <QMap>

// A school year 2017 with two classes of grade 1 and three students in September, three billed items in
// fee-code order (meals per session with reduction, tuition flat with reduction, bus flat without) and
// one item of the catalogue that is not billed. The sheet is opened through the real window.
class SheetTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        data = std::make_unique<TestData>(app->con());
        grade1 = data->add(TestData::GradeLevel{.stt = 1, .khoi = "Khối 1"});
        grade2 = data->add(TestData::GradeLevel{.stt = 2, .khoi = "Khối 2"}); // no class
        clsA = data->add(TestData::SchoolClass{.grade = grade1, .lop = "1A"});
        clsB = data->add(TestData::SchoolClass{.grade = grade1, .lop = "1B"});
        meals = billed("01", "Tiền ăn", "C", "C", 20000, 21);
        tuition = billed("02", "Học phí", "K", "C", 100001);
        bus = billed("03", "Xe", "K", "K", 200000);
        other = billed("04", "Khác", "K", "C", 5000, {}, "K");
        an = student(clsA, "HS01", "Nguyễn Văn An", 50);
        binh = student(clsA, "HS02", "Trần Thị Bình", 0);
        cuong = student(clsB, "HS03", "Lê Cường", 25);
        app->context().setSchoolYear(2017);
        app->context().setMonth("09/2017");
    }
    void TearDown() override {
        closeSheet();
        AppTest::TearDown();
    }

    Connection& con() { return app->con(); }

    // A catalogue item of the year (perSession and reduction are its "C"/"K" flags) and its row of the
    // month; returns the month's row.
    qint64 billed(const QString& code, const QString& shortName, const QString& perSession,
                  const QString& reduction, const QVariant& amount, const QVariant& sessions = {},
                  const QString& flag = "C", const QString& month = "09/2017") {
        const qint64 item = data->add(TestData::FeeItem{
            .maKt = code, .soBuoi = perSession, .vietTat = shortName, .mienGiam = reduction});
        return data->add(TestData::MonthFeeItem{
            .feeItem = item, .thang = month, .danhDau = flag, .soBuoi = sessions, .soTien = amount});
    }
    qint64 student(qint64 cls, const QString& code, const QString& name, double reduction,
                   const QString& month = "09/2017") {
        return data->add(TestData::Student{
            .schoolClass = cls, .thang = month, .hoTen = name, .mshs = code, .mienGiam = reduction});
    }
    void setBilled(qint64 monthItem, bool billedNow) {
        con().execute("update DSKT set DANH_DAU = :F where ID = :ID",
                      {{"F", billedNow ? "C" : "K"}, {"ID", monthItem}});
    }
    void removeStudent(qint64 dshs) { con().execute("delete from DSHS where ID = :ID", {{"ID", dshs}}); }

    // The line of a student row for a month's item, as a map of its columns (empty when there is none).
    QVariantMap line(qint64 dshs, qint64 dskt) {
        const QueryResult r = con().query("select * from DS_THU where ID_DSHS = :S and ID_DSKT = :K",
                                          {{"S", dshs}, {"K", dskt}});
        QVariantMap m;
        if (r.rows.isEmpty())
            return m;
        for (int i = 0; i < r.fields.size(); ++i)
            m.insert(r.fields[i].name, r.rows[0][i]);
        m.insert("COUNT", int(r.rows.size()));
        return m;
    }
    void setLine(qint64 dshs, qint64 dskt, const QString& column, const QVariant& value) {
        con().execute(
            QStringLiteral("update DS_THU set %1 = :V where ID_DSHS = :S and ID_DSKT = :K").arg(column),
            {{"S", dshs}, {"K", dskt}, {"V", value}});
    }

    CollectionSheetDialog* openSheet() {
        closeSheet();
        w = std::make_unique<CollectionSheetDialog>(app->context());
        showActive(w.get());
        return w.get();
    }
    void closeSheet() {
        if (w) {
            w->close();
            lastPivot = w->pivot();
        }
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

    // The open sheet's parts, by the names they have always had.
    template <class T> T* part(const char* name) {
        T* found = w ? w->findChild<T*>(QLatin1String(name)) : nullptr;
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    DbLookupCombo* gradeCombo() { return part<DbLookupCombo>("cbKHOI_LOP"); }
    DbLookupCombo* classCombo() { return part<DbLookupCombo>("cbLOP_HOC"); }
    DbGrid* pivotGrid() { return part<DbGrid>("GrdBaseDm"); }
    DbGrid* linesGrid() { return part<DbGrid>("cxGrid1"); }
    NavigatorBar* pivotNavigator() { return part<NavigatorBar>("DBQVNavigator1"); }
    NavigatorBar* linesNavigator() { return part<NavigatorBar>("DBQVNavigator2"); }
    DataSet* pivotRows() { return part<DataSet>("qDS_THU2"); }
    DataSet* shownLines() { return part<DataSet>("qDS_THU3"); }

    QMap<qint64, Row> lines() {
        QMap<qint64, Row> out;
        for (const Row& r : con().query("select * from DS_THU where THANG = '09/2017' order by ID").rows)
            out.insert(r[0].toLongLong(), r);
        return out;
    }
    // The pivot of the sheet open now, or else of the sheet opened last: what the user's flags go to.
    const CollectionPivot& pivot() const { return w ? w->pivot() : lastPivot; }
    QStringList pivotColumns() const {
        QStringList cols;
        for (const FieldInfo& f : pivot().fields())
            cols << f.name;
        return cols;
    }
    QVariantMap pivotRow(const QString& code) const {
        const CollectionPivot& p = pivot();
        const int r = p.rowOfCode(code);
        QVariantMap m;
        if (r < 0)
            return m;
        const CollectionPivot::Student& s = p.students()[r];
        m.insert("MSHS", s.mshs);
        m.insert("HO_TEN", s.hoTen);
        for (int i = 0; i < p.items().size(); ++i) {
            m.insert(p.items()[i].thuColumn(), s.cells[i].flag);
            m.insert(p.items()[i].idColumn(), s.cells[i].lineId);
        }
        return m;
    }
    int pivotRowCount() const { return int(pivot().students().size()); }
    static QString pivotFlag(const CollectionPivot& p, const QString& code, int item) {
        const int r = p.rowOfCode(code);
        return r < 0 ? QString("<none>") : p.students()[r].cells[item].flag.toString();
    }

    std::unique_ptr<TestData> data;
    std::unique_ptr<CollectionSheetDialog> w;
    CollectionPivot lastPivot;
    qint64 grade1 = 0, grade2 = 0, clsA = 0, clsB = 0;
    qint64 meals = 0, tuition = 0, bus = 0, other = 0, an = 0, binh = 0, cuong = 0;
};
