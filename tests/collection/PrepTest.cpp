// Opening the collection sheet: what it makes of the month's lines and of the pivot.
#include "SheetTest.h"
#include "core/DbError.h"
#include "core/collection/CollectionPrep.h"
#include "core/moneyrules/AmountDue.h"
#include "core/moneyrules/Reduction.h"
#include "ui/framework/DbGrid.h"
#include "ui/framework/DbWidgets.h"

#include <QPushButton>
#include <QTest>

#include <QSet>

namespace {

using PrepTest = SheetTest;

TEST_F(PrepTest, FirstOpeningGivesEveryStudentOneLinePerBilledItem) {
    prepare();
    EXPECT_FALSE(toldNothingBilled());
    EXPECT_EQ(lines().size(), 9);
    struct Expect {
        qint64* student;
        qint64* item;
        qint64 amount;
        QVariant sessions, deduction;
        qint64 due;
    };
    const Expect table[] = {
        {&an, &meals, 20000, 21, Q_INT64_C(210000), 210000},
        {&binh, &meals, 20000, 21, Q_INT64_C(0), 420000},
        {&cuong, &meals, 20000, 21, Q_INT64_C(105000), 315000},
        {&an, &tuition, 100001, {}, Q_INT64_C(50000), 50001},
        {&binh, &tuition, 100001, {}, Q_INT64_C(0), 100001},
        {&cuong, &tuition, 100001, {}, Q_INT64_C(25000), 75001},
        {&an, &bus, 200000, {}, {}, 200000},
        {&binh, &bus, 200000, {}, {}, 200000},
        {&cuong, &bus, 200000, {}, {}, 200000},
    };
    for (const Expect& e : table) {
        const QVariantMap l = line(*e.student, *e.item);
        SCOPED_TRACE(QString("student %1 item %2").arg(*e.student).arg(*e.item).toStdString());
        ASSERT_EQ(l.value("COUNT").toInt(), 1);
        EXPECT_EQ(l["SO_TIEN"].toLongLong(), e.amount);
        EXPECT_EQ(l["SO_BUOI"].isNull(), e.sessions.isNull());
        EXPECT_EQ(l["SO_BUOI"].toLongLong(), e.sessions.toLongLong());
        EXPECT_EQ(l["GIAM_TRU"].isNull(), e.deduction.isNull());
        EXPECT_EQ(l["GIAM_TRU"].toLongLong(), e.deduction.toLongLong());
        EXPECT_EQ(l["DANH_DAU"].toString(), QString("C"));
        EXPECT_EQ(l["PHAI_THU"].toLongLong(), e.due);
        EXPECT_EQ(l["THANG"].toString(), QString("09/2017"));
    }
    EXPECT_TRUE(line(an, other).isEmpty());
    EXPECT_EQ(line(an, meals)["MSHS"].toString(), QString("HS01"));

    // Identifiers come from the shared sequence: none is used twice across tables.
    const qint64 dup =
        con()
            .query("select count(*) from DS_THU t where exists (select 1 from DSHS s where s.ID = "
                   "t.ID) or exists (select 1 from DSKT k where k.ID = t.ID)")
            .rows[0][0]
            .toLongLong();
    EXPECT_EQ(dup, 0);
    EXPECT_GT(con().drawIds(1), lines().lastKey());
}

TEST_F(PrepTest, PivotHasTwoColumnsPerBilledItemInCodeOrderAndTheLinesFlags) {
    prepare();
    const QString m = QString::number(meals), t = QString::number(tuition), b = QString::number(bus);
    EXPECT_EQ(pivotColumns(),
              (QStringList{"MSHS", "HO_TEN", "THU1", "C" + m, "THU2", "C" + t, "THU3", "C" + b}));
    EXPECT_EQ(pivotRowCount(), 3);
    const QVariantMap r = pivotRow("HS03");
    EXPECT_EQ(r["HO_TEN"].toString(), QString("Lê Cường"));
    EXPECT_EQ(r["THU1"].toString(), QString("C"));
    EXPECT_EQ(r["C" + m].toLongLong(), line(cuong, meals)["ID"].toLongLong());
    EXPECT_EQ(r["C" + b].toLongLong(), line(cuong, bus)["ID"].toLongLong());

    // A flag set on a line shows in the pivot at the next opening.
    setLine(cuong, tuition, "DANH_DAU", "K");
    prepare();
    EXPECT_EQ(pivotRow("HS03")["THU2"].toString(), QString("K"));
    // One row per student code.
    QSet<QString> codes;
    for (const CollectionPivot::Student& st : pivot().students())
        codes << st.mshs.toString();
    EXPECT_EQ(codes.size(), pivotRowCount());
    // The pivot belongs to the sheet: the shared table of older versions is neither rebuilt nor filled.
    EXPECT_EQ(con().query("select count(*) from DS_THU2").rows[0][0].toInt(), 0);
    EXPECT_EQ(con()
                  .query("select count(*) from rdb$relation_fields where rdb$relation_name = 'DS_THU2'")
                  .rows[0][0]
                  .toInt(),
              2);
}

TEST_F(PrepTest, PivotFieldsHaveTheirKindsAndPostingARowTakesEveryFlagKeepingTheLines) {
    openSheet();
    const QString m = QString::number(meals), t = QString::number(tuition), b = QString::number(bus);
    // What the upper grid's rows hold: codes and names as text, one-letter flags, line identifiers.
    QStringList kinds;
    for (const FieldInfo& f : pivotRows()->fields())
        kinds << QString("%1 %2 %3").arg(f.name).arg(int(f.kind)).arg(f.length);
    const QString text = QString::number(FieldInfo::Text), id = QString::number(FieldInfo::Integer);
    EXPECT_EQ(kinds, (QStringList{"MSHS " + text + " 20", "HO_TEN " + text + " 100", "THU1 " + text + " 1",
                                  "C" + m + " " + id + " 0", "THU2 " + text + " 1", "C" + t + " " + id + " 0",
                                  "THU3 " + text + " 1", "C" + b + " " + id + " 0"}));

    // Every fee column of a posted row reaches the pivot; the lines it names and the other rows stay.
    const QVariantMap before = pivotRow("HS01"), neighbour = pivotRow("HS02");
    DataSet* rows = pivotRows();
    ASSERT_NE(rows, nullptr);
    for (int r = 0; r < rows->recordCount(); ++r)
        if (rows->valueAt(r, rows->fieldIndex("MSHS")).toString() == "HS01")
            rows->setRecNo(r);
    ASSERT_EQ(rows->value("MSHS").toString(), QString("HS01"));
    rows->edit();
    for (const char* f : {"THU1", "THU2", "THU3"})
        rows->setValue(f, "K");
    rows->post();
    const QVariantMap after = pivotRow("HS01");
    for (const char* f : {"THU1", "THU2", "THU3"})
        EXPECT_EQ(after[f].toString(), QString("K")) << f;
    for (const QString& c : QStringList{"MSHS", "HO_TEN", "C" + m, "C" + t, "C" + b})
        EXPECT_EQ(after[c], before[c]) << c.toStdString();
    EXPECT_EQ(after["C" + m].toLongLong(), line(an, meals)["ID"].toLongLong());
    EXPECT_EQ(pivotRow("HS02"), neighbour);

    // Grid: code, name, then one column per item captioned with its short name.
    DbGrid* g = pivotGrid();
    ASSERT_EQ(g->columnCount(), 5);
    const QStringList captions{"MSHS", "Họ tên học sinh", "Tiền ăn", "Học phí", "Xe"};
    const QStringList fields{"MSHS", "HO_TEN", "THU1", "THU2", "THU3"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(g->column(i).caption, captions[i]);
        EXPECT_EQ(g->column(i).field, fields[i]);
        EXPECT_EQ(g->column(i).editable, i >= 2);
        EXPECT_EQ(g->model()->headerData(i, Qt::Horizontal).toString(), captions[i]);
    }
    EXPECT_EQ(g->column(2).width, 50);
}

TEST_F(PrepTest, ReopeningUnchangedKeepsLinesAndTheUsersValues) {
    prepare();
    // What the user typed: sessions and deductions that must stay; values the next opening clears.
    setLine(an, meals, "SO_BUOI", 18);
    setLine(binh, meals, "GIAM_TRU", 30000);
    setLine(binh, meals, "GIAM_TRU_NHAP", "C"); // typed
    setLine(cuong, meals, "SO_BUOI", 0);        // empty again: standard sessions
    setLine(an, bus, "GIAM_TRU", 7000);         // item without reduction: emptied
    setLine(binh, tuition, "SO_BUOI", 4);       // flat item: emptied
    setLine(cuong, bus, "PHAI_THU", 123);       // a stale amount due is mended
    setLine(an, tuition, "DANH_DAU", "K");
    setLine(an, tuition, "PHAI_THU", 555); // a line the student does not pay keeps its amount due
    QMap<qint64, Row> before = lines();
    prepare();
    const QMap<qint64, Row> after = lines();
    EXPECT_EQ(after.keys(), before.keys());
    EXPECT_EQ(line(an, meals)["SO_BUOI"].toInt(), 18);
    EXPECT_EQ(line(binh, meals)["GIAM_TRU"].toLongLong(), 30000);
    EXPECT_EQ(line(cuong, meals)["SO_BUOI"].toInt(), 21);
    EXPECT_TRUE(line(an, bus)["GIAM_TRU"].isNull());
    EXPECT_TRUE(line(binh, tuition)["SO_BUOI"].isNull());
    EXPECT_EQ(line(cuong, bus)["PHAI_THU"].toLongLong(), 200000);
    EXPECT_EQ(line(an, tuition)["DANH_DAU"].toString(), QString("K"));
    EXPECT_EQ(line(an, tuition)["PHAI_THU"].toLongLong(), 555);
    // Amounts due follow the sessions and deductions: 20 000 x 18 - 180 000, 20 000 x 21 - 30 000.
    EXPECT_EQ(line(an, meals)["PHAI_THU"].toLongLong(), 180000);
    EXPECT_EQ(line(binh, meals)["PHAI_THU"].toLongLong(), 390000);
    EXPECT_EQ(line(an, bus)["PHAI_THU"].toLongLong(), 200000);
    // The worked-out deduction follows the sessions as they stand: 50 % of 20 000 x 18.
    EXPECT_EQ(line(an, meals)["GIAM_TRU"].toLongLong(), 180000);
    // Apart from the values cleared or filled above, every line is exactly as it was.
    for (auto it = after.begin(); it != after.end(); ++it) {
        const Row& a = it.value();
        const Row& b = before[it.key()];
        for (int c : {1, 2, 3, 4, 5, 7})
            EXPECT_EQ(a[c], b[c]) << "line " << it.key() << " column " << c;
    }
}

TEST_F(PrepTest, NewLinesTakeTheDeductionAndAmountDueOfTheRuleForEveryReductionAndSize) {
    // Halves of percentages, negative and large reductions, a per-session item with an odd product and a flat
    // item too large for the quick path: each new line must hold what the rule gives.
    const qint64 odd = billed("05", "Lẻ", "C", "C", 1001, 3);
    const qint64 large = billed("06", "Lớn", "K", "C", Q_INT64_C(200000000000));
    const qint64 noRule = billed("07", "Khác loại", "X", "C", 7000, 2);
    const double reductions[] = {12.5, 13.5, 33.4, -50, 0.5, 0.6, 2000};
    QVector<QPair<qint64, double>> added;
    for (double r : reductions) {
        const QString n = QString::number(added.size() + 1);
        added << qMakePair(student(clsB, "HX" + n, "Học sinh " + n, r), r);
    }
    prepare();
    struct Item {
        qint64 id;
        QString perSession;
        qint64 amount;
        QVariant sessions;
    };
    const Item items[] = {{meals, "C", 20000, 21},
                          {tuition, "K", 100001, {}},
                          {odd, "C", 1001, 3},
                          {large, "K", Q_INT64_C(200000000000), {}},
                          {noRule, "X", 7000, 2}};
    for (const auto& [dshs, reduction] : added)
        for (const Item& k : items) {
            SCOPED_TRACE(QString("reduction %1 item %2").arg(reduction).arg(k.amount).toStdString());
            const QVariantMap l = line(dshs, k.id);
            ASSERT_EQ(l.value("COUNT").toInt(), 1);
            const QVariant expected =
                reduction >= -0.5 && reduction <= 0.5 && k.perSession != "X"
                    ? QVariant(Q_INT64_C(0))
                    : moneyrules::computeDeduction(moneyrules::reductionPercent(reduction), k.amount,
                                                   k.sessions, k.perSession);
            EXPECT_EQ(l["GIAM_TRU"].isNull(), expected.isNull());
            EXPECT_EQ(l["GIAM_TRU"].toLongLong(), expected.toLongLong());
            EXPECT_EQ(l["PHAI_THU"].toLongLong(),
                      moneyrules::amountDue(k.amount, l["SO_BUOI"], l["GIAM_TRU"], k.perSession == "K"));
        }
    // A few by hand: 12.5 % counts as 12 and 13.5 % as 14; 33 % of 1 001 x 3 = 990.99.
    EXPECT_EQ(line(added[0].first, tuition)["GIAM_TRU"].toLongLong(), 12000);
    EXPECT_EQ(line(added[1].first, tuition)["GIAM_TRU"].toLongLong(), 14000);
    EXPECT_EQ(line(added[2].first, odd)["GIAM_TRU"].toLongLong(), 991);
    EXPECT_EQ(line(added[3].first, tuition)["GIAM_TRU"].toLongLong(), -50000);
    // A reduction above 100 % (older data) takes the amount due to nothing, never below.
    EXPECT_EQ(line(added[6].first, large)["PHAI_THU"].toLongLong(), 0);
}

TEST_F(PrepTest, StudentAddedGetsLinesAndStudentRemovedLosesOnlyThisMonthsLines) {
    prepare();
    // The removed student also has a line in August, which must survive.
    const qint64 augItem = billed("05", "T8", "K", "K", 1000, {}, "C", "08/2017");
    const qint64 augStudent = student(clsA, "HS02", "Trần Thị Bình", 0, "08/2017");
    app->context().setMonth("08/2017");
    prepare();
    app->context().setMonth("09/2017");
    ASSERT_EQ(line(augStudent, augItem).value("COUNT").toInt(), 1);

    const qint64 kept = line(an, meals)["ID"].toLongLong();
    removeStudent(binh);
    const qint64 dung = student(clsB, "HS04", "Phạm Dũng", 50);
    prepare();
    EXPECT_TRUE(line(binh, meals).isEmpty());
    EXPECT_TRUE(line(binh, bus).isEmpty());
    EXPECT_EQ(line(augStudent, augItem).value("COUNT").toInt(), 1);
    for (qint64 item : {meals, tuition, bus})
        EXPECT_EQ(line(dung, item).value("COUNT").toInt(), 1);
    EXPECT_EQ(line(dung, meals)["GIAM_TRU"].toLongLong(), 210000);
    EXPECT_EQ(line(an, meals)["ID"].toLongLong(), kept);
    EXPECT_EQ(lines().size(), 9);
    EXPECT_TRUE(pivotRow("HS02").isEmpty());
    EXPECT_EQ(pivotRow("HS04")["THU1"].toString(), QString("C"));
}

TEST_F(PrepTest, StudentsOfOtherSchoolYearsClassesGetNoLines) {
    const qint64 oldCls = data->add(TestData::SchoolClass{
        .grade = data->add(TestData::GradeLevel{.stt = 9, .khoi = "Khối cũ"}), .nam = 2016, .lop = "9Z"});
    const qint64 stray = student(oldCls, "HS09", "Học sinh lớp cũ", 0);
    prepare();
    EXPECT_TRUE(line(stray, meals).isEmpty());
    EXPECT_EQ(lines().size(), 9);
    // Every student row of the month has a pivot row; this one names no line.
    EXPECT_EQ(pivotRow("HS09")["THU1"].toString(), QString(""));
    EXPECT_EQ(pivotRow("HS09")["C" + QString::number(meals)].toLongLong(), 0);
}

TEST_F(PrepTest, ItemUntickedLosesItsLinesAndNewStudentAndNewItemAreBothFilledIn) {
    prepare();
    setLine(an, tuition, "GIAM_TRU", 12345);
    const QMap<qint64, Row> before = lines();
    // Unticking tuition, ticking the catalogue's other item and adding a student, all before reopening:
    // every student, old and new, must be billed the new item.
    setBilled(tuition, false);
    setBilled(other, true);
    const qint64 dung = student(clsB, "HS04", "Phạm Dũng", 0);
    prepare();
    for (qint64 st : {an, binh, cuong, dung}) {
        EXPECT_TRUE(line(st, tuition).isEmpty());
        for (qint64 item : {meals, bus, other})
            EXPECT_EQ(line(st, item).value("COUNT").toInt(), 1) << st << " " << item;
    }
    EXPECT_EQ(line(an, other)["SO_TIEN"].toLongLong(), 5000);
    EXPECT_EQ(line(an, other)["GIAM_TRU"].toLongLong(), 2500);
    for (qint64 st : {an, binh, cuong})
        for (qint64 item : {meals, bus})
            EXPECT_TRUE(before.contains(line(st, item)["ID"].toLongLong()));
    EXPECT_EQ(lines().size(), 12);
    // Ticking tuition again starts it afresh: the deduction typed before is gone.
    setBilled(tuition, true);
    prepare();
    EXPECT_EQ(line(an, tuition)["GIAM_TRU"].toLongLong(), 50000);
    EXPECT_EQ(lines().size(), 16);
}

TEST_F(PrepTest, StudentWithSomeLinesGetsTheMissingOnes) {
    prepare();
    con().execute(QString("delete from DS_THU where ID_DSHS = %1 and ID_DSKT = %2").arg(binh).arg(bus));
    prepare();
    EXPECT_EQ(line(binh, bus).value("COUNT").toInt(), 1);
    EXPECT_EQ(lines().size(), 9);
}

TEST_F(PrepTest, ItemsChangedElsewhereAfterTheMonthWasReadAreWrittenAsTheyNowAre) {
    // Between reading the month and writing its new lines, another workstation raises the meals' amount and
    // takes reductions off tuition: the new lines follow the items as they are when written.
    CollectionPrep prep(con(), 2017, "09/2017");
    prep.removeLinesOfUnlistedStudents();
    con().execute("update DSKT set SO_TIEN = 30000 where ID = :ID", {{"ID", meals}});
    con().execute("update DMKT set MIEN_GIAM = 'K' where ID = (select ID_DMKT from DSKT where ID = :ID)",
                  {{"ID", tuition}});
    prep.createMissingLines();
    const QVariantMap anMeals = line(an, meals), anTuition = line(an, tuition);
    EXPECT_EQ(anMeals["SO_TIEN"].toLongLong(), 30000);
    EXPECT_EQ(anMeals["GIAM_TRU"].toLongLong(), 315000);
    EXPECT_EQ(anMeals["PHAI_THU"].toLongLong(), 315000);
    EXPECT_TRUE(anTuition["GIAM_TRU"].isNull());
    EXPECT_EQ(anTuition["PHAI_THU"].toLongLong(), 100001);
    EXPECT_EQ(lines().size(), 9);
}

TEST_F(PrepTest, AMonthWithMoreItemsThanOneStatementMayNameGetsEveryLineByTheRule) {
    // 250 more billed items of every kind: the lines are written block after block.
    con().executeRaw(R"(execute block as declare i int = 0; declare c bigint; begin
  while (i < 250) do begin
    c = next value for GEN_ID;
    insert into DMKT (ID, NAM, MA_KT, TEN_KT, SO_BUOI, VIET_TAT, MIEN_GIAM)
      values (:c, 2017, 'N' || lpad(:i, 3, '0'), 'Khoản ' || :i, iif(mod(:i, 3) = 0, 'C', 'K'), 'N' || :i,
              iif(mod(:i, 2) = 0, 'C', 'K'));
    insert into DSKT (ID, ID_DMKT, NAM, THANG, DANH_DAU, SO_BUOI, SO_TIEN, TIEN_KT)
      values (next value for GEN_ID, :c, 2017, '09/2017', 'C', iif(mod(:i, 3) = 0, 3, null), 1001 + :i, 0);
    i = i + 1;
  end
end)");
    auto check = [this](const CollectionPivot& pivot) {
        const QueryResult all = con().query(
            "select t.ID, t.MSHS, t.ID_DSKT, t.SO_TIEN, t.SO_BUOI, t.GIAM_TRU, t.PHAI_THU, s.MIEN_GIAM, "
            "c.SO_BUOI from DS_THU t join DSHS s on s.ID = t.ID_DSHS join DSKT k on k.ID = t.ID_DSKT "
            "join DMKT c on c.ID = k.ID_DMKT where t.THANG = '09/2017'");
        ASSERT_EQ(all.rows.size(), 3 * 253);
        QHash<QPair<QString, qint64>, qint64> lineOf;
        for (const Row& r : all.rows) {
            SCOPED_TRACE(QString("line %1").arg(r[0].toLongLong()).toStdString());
            const QString perSession = r[8].toString();
            const QVariant sessions = perSession == "K" ? QVariant() : r[4];
            const QVariant deduction =
                moneyrules::computeDeduction(moneyrules::reductionPercent(r[7]), r[3], sessions, perSession);
            lineOf.insert({r[1].toString(), r[2].toLongLong()}, r[0].toLongLong());
            if (r[5].isNull())
                continue; // items without reductions
            EXPECT_EQ(r[5].toLongLong(), deduction.toLongLong());
            EXPECT_EQ(r[6].toLongLong(), moneyrules::amountDue(r[3], r[4], r[5], perSession == "K"));
        }
        EXPECT_EQ(lineOf.size(), all.rows.size());
        // The sheet's copy knows every line by the identifier it was written under.
        ASSERT_EQ(pivot.items().size(), 253);
        for (const CollectionPivot::Student& s : pivot.students())
            for (qsizetype i = 0; i < s.cells.size(); ++i)
                EXPECT_EQ(s.cells[i].lineId, lineOf.value({s.mshs.toString(), pivot.items()[i].dsktId}));
    };
    check(CollectionPrep(con(), 2017, "09/2017").runAll());
    // Some lines of the later items go; opening again writes them back, the others stay as they were.
    const QMap<qint64, Row> before = lines();
    con().execute("delete from DS_THU where ID_DSHS = :S and ID_DSKT > :K", {{"S", binh}, {"K", bus}});
    check(CollectionPrep(con(), 2017, "09/2017").runAll());
    const QMap<qint64, Row> after = lines();
    qsizetype kept = 0;
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        kept += before.contains(it.key()) && before[it.key()] == it.value();
    EXPECT_GT(kept, 2 * 253);
}

TEST_F(PrepTest, AmountChangeReachesEveryLineAndTheDeductionsWorkedOutFromIt) {
    prepare();
    setLine(cuong, tuition, "GIAM_TRU", 0);
    con().execute(QString("update DSKT set SO_TIEN = 120000 where ID = %1").arg(tuition));
    prepare();
    for (qint64 st : {an, binh, cuong})
        EXPECT_EQ(line(st, tuition)["SO_TIEN"].toLongLong(), 120000);
    // 50 % and 25 % of the new amount, whether the deduction was there or emptied.
    EXPECT_EQ(line(an, tuition)["GIAM_TRU"].toLongLong(), 60000);
    EXPECT_EQ(line(cuong, tuition)["GIAM_TRU"].toLongLong(), 30000);
    EXPECT_EQ(line(an, tuition)["PHAI_THU"].toLongLong(), 60000);
    EXPECT_EQ(line(binh, tuition)["PHAI_THU"].toLongLong(), 120000);
    EXPECT_EQ(line(cuong, tuition)["PHAI_THU"].toLongLong(), 90000);
}

// A new month's line takes the flag the student (by code) had on the same catalogue item the month before;
// a student or an item new this month pays it, and a deduction typed then is that month's alone.
TEST_F(PrepTest, ANewMonthKeepsWhatAStudentDidNotTakeTheMonthBefore) {
    prepare();
    setLine(an, meals, "DANH_DAU", "K");
    setLine(an, bus, "DANH_DAU", "K");
    setLine(binh, meals, "GIAM_TRU", 30000);
    setLine(binh, meals, "GIAM_TRU_NHAP", "C");
    const auto catalogueItem = [this](qint64 monthItem) {
        return con().scalar("select ID_DMKT from DSKT where ID = :ID", {{"ID", monthItem}}).toLongLong();
    };
    const auto october = [&](qint64 september, const QVariant& sessions, const QVariant& amount) {
        return data->add(TestData::MonthFeeItem{
            .feeItem = catalogueItem(september), .thang = "10/2017", .soBuoi = sessions, .soTien = amount});
    };
    const qint64 octMeals = october(meals, 22, 20000), octBus = october(bus, {}, 200000),
                 milk = billed("05", "Sữa", "K", "K", 50000, {}, "C", "10/2017");
    const qint64 octAn = student(clsA, "HS01", "Nguyễn Văn An", 50, "10/2017");
    const qint64 octBinh = student(clsA, "HS02", "Trần Thị Bình", 0, "10/2017");
    const qint64 newcomer = student(clsB, "HS09", "Đỗ Văn Mới", 0, "10/2017");
    app->context().setMonth("10/2017");
    prepare();

    const struct {
        const char* what;
        qint64 student, item;
        const char* flag;
    } cases[] = {
        {"An, meals", octAn, octMeals, "K"},
        {"An, bus", octAn, octBus, "K"},
        {"An, new item", octAn, milk, "C"},
        {"Bình, meals", octBinh, octMeals, "C"},
        {"new student, meals", newcomer, octMeals, "C"},
        {"new student, bus", newcomer, octBus, "C"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(line(c.student, c.item)["DANH_DAU"].toString(), QString(c.flag));
    }
    EXPECT_EQ(pivotFlag(lastPivot, "HS01", 0), QString("K"));
    // Bình's deduction of September was typed for September; October's is the rule's (no reduction).
    EXPECT_EQ(line(octBinh, octMeals)["GIAM_TRU"].toLongLong(), 0);
    EXPECT_TRUE(line(octBinh, octMeals)["GIAM_TRU_NHAP"].isNull());
    EXPECT_EQ(line(octAn, octMeals)["GIAM_TRU"].toLongLong(), 220000);
    // September stays as it was.
    EXPECT_EQ(line(an, meals)["DANH_DAU"].toString(), QString("K"));
    EXPECT_EQ(line(binh, meals)["GIAM_TRU"].toLongLong(), 30000);
}

TEST_F(PrepTest, NothingBilledIsReportedAndThePivotHasOnlyCodesAndNames) {
    for (qint64 item : {meals, tuition, bus})
        setBilled(item, false);
    openSheet();
    EXPECT_TRUE(toldNothingBilled());
    EXPECT_TRUE(pivotRows()->active());
    EXPECT_EQ(pivotGrid()->columnCount(), 2);
    EXPECT_EQ(pivotRows()->recordCount(), 2);
    closeSheet();
    EXPECT_EQ(lines().size(), 0);
    EXPECT_EQ(pivotColumns(), (QStringList{"MSHS", "HO_TEN"}));
    EXPECT_EQ(pivotRowCount(), 3);
    // Once every student has lines, nothing needs telling.
    setBilled(bus, true);
    boxes.clear();
    prepare();
    EXPECT_FALSE(toldNothingBilled());
    // The lines go when the item is unticked (after the students' lines were looked at): the next
    // opening tells again.
    setBilled(bus, false);
    prepare();
    EXPECT_FALSE(toldNothingBilled());
    EXPECT_EQ(lines().size(), 0);
    prepare();
    EXPECT_TRUE(toldNothingBilled());
}

TEST_F(PrepTest, ADatabaseWithoutTheOldPivotTableOpensTheSheet) {
    con().execute("DROP TABLE DS_THU2");
    prepare();
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join("\n").toStdString();
    EXPECT_EQ(pivotColumns().size(), 8);
    EXPECT_EQ(pivotRowCount(), 3);
    EXPECT_EQ(con()
                  .query("select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = 'DS_THU2'")
                  .rows[0][0]
                  .toInt(),
              0);
}

TEST_F(PrepTest, DuplicateCodeIsNamedWithItsClassesAndTheOtherStudentsStillOpen) {
    const qint64 twin = student(clsB, "HS01", "Người thứ hai", 0);
    openSheet();
    ASSERT_EQ(boxes.count(), 1);
    const QString told = boxes.last();
    EXPECT_TRUE(told.contains("Mã học sinh HS01 bị trùng ở lớp 1A, 1B.")) << told.toStdString();
    EXPECT_FALSE(told.contains("UNQ1_DS_THU2")) << told.toStdString();
    // Every student row still gets its lines; the code carried twice has no pivot row, the others have.
    EXPECT_EQ(lines().size(), 12);
    EXPECT_EQ(line(twin, meals).value("COUNT").toInt(), 1);
    EXPECT_TRUE(pivotRow("HS01").isEmpty());
    EXPECT_EQ(pivotRowCount(), 2);
    // Each class opens with the students it can show.
    ASSERT_TRUE(pivotRows()->active());
    ASSERT_EQ(pivotRows()->recordCount(), 1);
    EXPECT_EQ(pivotRows()->value("MSHS").toString(), QString("HS02"));
    classCombo()->setCurrentIndex(1);
    ASSERT_TRUE(pivotRows()->active());
    ASSERT_EQ(pivotRows()->recordCount(), 1);
    EXPECT_EQ(pivotRows()->value("MSHS").toString(), QString("HS03"));
    // A flag set for a student shown reaches his line; the two carrying the code keep theirs.
    pivotRows()->edit();
    pivotRows()->setValue("THU1", "K");
    pivotRows()->post();
    QTest::mouseClick(w->acceptButton(), Qt::LeftButton);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(line(cuong, meals)["DANH_DAU"].toString(), QString("K"));
    EXPECT_EQ(line(an, meals)["DANH_DAU"].toString(), QString("C"));
    EXPECT_EQ(line(twin, meals)["DANH_DAU"].toString(), QString("C"));
}

TEST_F(PrepTest, FailureInsideAStepRollsBackTheWholeStepAndTheWindowOpensWithTheEarlierSteps) {
    prepare();
    removeStudent(binh);
    setLine(an, bus, "SO_BUOI", 3);
    setLine(cuong, bus, "GIAM_TRU", 5);
    // A trigger stands in for any failure half way through a step: here the sessions and deductions,
    // after the flat lines' sessions were emptied and while the deductions are being emptied.
    con().execute("create exception E_TEST 'bị chặn'");
    con().executeRaw("create trigger T_TEST for DS_THU before update as begin "
                     "if (new.GIAM_TRU is null and old.GIAM_TRU is not null) then exception E_TEST; end");
    openSheet();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().contains("E_TEST")) << boxes.last().toStdString();
    EXPECT_FALSE(pivotRows()->active());
    EXPECT_FALSE(con().inTransaction());
    // The earlier step stays done (the removed student's lines are gone); the failed step left nothing.
    EXPECT_TRUE(line(binh, meals).isEmpty());
    EXPECT_EQ(line(an, bus)["SO_BUOI"].toInt(), 3);
    EXPECT_EQ(line(cuong, bus)["GIAM_TRU"].toInt(), 5);
    // Going back or accepting writes no flag from a pivot this opening did not build.
    EXPECT_EQ(pivotRowCount(), 0);
    QTest::mouseClick(w->acceptButton(), Qt::LeftButton);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(line(an, meals)["DANH_DAU"].toString(), QString("C"));
    closeSheet();

    // A failure while lines are made leaves no line of that step at all.
    con().execute("drop trigger T_TEST");
    con().executeRaw("create trigger T_TEST for DS_THU before insert as begin "
                     "if (new.MSHS = 'HS04') then exception E_TEST; end");
    student(clsA, "HS00", "Đặng Đầu", 0);
    student(clsB, "HS04", "Phạm Dũng", 0);
    boxes.clear();
    prepare();
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_EQ(lines().size(), 6);
}

TEST_F(PrepTest, ASecondSheetOpensBesideAFirstOneWithATypedFlagAndEachKeepsItsOwn) {
    openSheet();
    // A flag typed and posted, then the sheet opened again while the old window's data sets live on.
    pivotRows()->setValue("THU1", "K");
    pivotRows()->post();
    auto first = std::move(w);
    openSheet();
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join("\n").toStdString();
    EXPECT_TRUE(pivotRows()->active());
    EXPECT_EQ(pivotRows()->recordCount(), 2);
    EXPECT_EQ(pivotColumns().size(), 8);
    // The second shows the lines; the first still holds what was typed in it.
    EXPECT_EQ(pivotRow("HS01")["THU1"].toString(), QString("C"));
    EXPECT_EQ(first->pivot().typedCount(), 1);
    EXPECT_EQ(pivot().typedCount(), 0);
    // The second window belongs to the first (it opened in front of it): it goes first.
    closeSheet();
    first->close();
}

TEST_F(PrepTest, WritingFlagsWritesTheTypedOnesOfEveryClassAndOnlyThose) {
    prepare();
    CollectionPivot p = pivot();
    p.setFlag(p.rowOfCode("HS01"), 0, "K");
    p.setFlag(p.rowOfCode("HS03"), 0, "K");
    p.setFlag(p.rowOfCode("HS02"), 1, "K");
    p.setFlag(p.rowOfCode("HS02"), 1, "C"); // typed and typed back: nothing to write
    EXPECT_EQ(p.typedCount(), 2);
    EXPECT_EQ(p.writeFlags(con()), 2);
    EXPECT_EQ(line(an, meals)["DANH_DAU"].toString(), QString("K"));
    EXPECT_EQ(line(cuong, meals)["DANH_DAU"].toString(), QString("K"));
    EXPECT_EQ(line(binh, meals)["DANH_DAU"].toString(), QString("C"));
    EXPECT_EQ(line(an, bus)["DANH_DAU"].toString(), QString("C"));
    EXPECT_EQ(p.typedCount(), 0);
    EXPECT_EQ(p.writeFlags(con()), 0);
    // A line whose flag was never set is written as the pivot has it.
    setLine(binh, bus, "DANH_DAU", QVariant());
    prepare();
    p = pivot();
    ASSERT_TRUE(pivotRow("HS02")["THU3"].isNull());
    p.setFlag(p.rowOfCode("HS02"), 2, "C");
    EXPECT_EQ(p.writeFlags(con()), 1);
    EXPECT_EQ(line(binh, bus)["DANH_DAU"].toString(), QString("C"));
}

TEST_F(PrepTest, AFlagChangedElsewhereSinceTheSheetReadItRefusesTheWholeWrite) {
    // What happened elsewhere to An's meals line (read as "C", typed "K" here) before the flags are written.
    struct Case {
        const char* what;
        QVariant now; // the line's flag now; invalid: the line is gone
        bool refused;
    };
    const Case cases[] = {
        {"set to the same flag", "K", true},
        {"emptied", QVariant(QMetaType(QMetaType::QString)), true},
        {"changed and changed back", "C", false},
        {"deleted", QVariant(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prepare();
        CollectionPivot p = pivot();
        const int anRow = p.rowOfCode("HS01");
        p.setFlag(anRow, 0, "K");
        p.setFlag(p.rowOfCode("HS03"), 2, "K");
        const qint64 anMeals = line(an, meals)["ID"].toLongLong();
        if (c.now.isValid())
            setLine(an, meals, "DANH_DAU", c.now);
        else
            con().execute("delete from DS_THU where ID = :ID", {{"ID", anMeals}});
        setLine(binh, tuition, "DANH_DAU", "K"); // a line not typed here keeps what it was given elsewhere
        if (c.refused) {
            try {
                p.writeFlags(con());
                ADD_FAILURE() << "written";
            } catch (const FlagConflict& e) {
                EXPECT_TRUE(e.message().startsWith("Chưa ghi được: máy khác vừa sửa dấu thu của\nHS01 Nguyễn "
                                                   "Văn An, Tiền ăn: nay là "))
                    << e.message().toStdString();
            }
            // Nothing was written; An's cell shows the other's flag and is no longer typed, Cường's still is.
            EXPECT_EQ(line(cuong, bus)["DANH_DAU"].toString(), QString("C"));
            EXPECT_EQ(pivotFlag(p, "HS01", 0), c.now.toString());
            EXPECT_EQ(p.typedCount(), 1);
            EXPECT_EQ(p.writeFlags(con()), 1);
        } else {
            EXPECT_EQ(p.writeFlags(con()), c.now.isValid() ? 2 : 1);
        }
        EXPECT_EQ(p.typedCount(), 0);
        EXPECT_EQ(line(cuong, bus)["DANH_DAU"].toString(), QString("K"));
        EXPECT_EQ(line(binh, tuition)["DANH_DAU"].toString(), QString("K"));
        if (c.now.isValid())
            EXPECT_EQ(line(an, meals)["DANH_DAU"].toString(), c.refused ? c.now.toString() : QString("K"));
        else
            EXPECT_TRUE(line(an, meals).isEmpty());
        for (qint64 st : {an, binh, cuong})
            for (qint64 item : {meals, tuition, bus})
                setLine(st, item, "DANH_DAU", "C");
    }
}

// ---------------------------------------------------------------------------------------------

TEST(Deduction, RoundsTheExactProductHalfToEven) {
    struct Case {
        qint64 percent;
        QVariant amount, sessions;
        const char* flag;
        QVariant expected;
    };
    const Case cases[] = {
        {50, 20000, 21, "C", Q_INT64_C(210000)},
        {50, 100001, {}, "K", Q_INT64_C(50000)}, // 50 000.5 goes to the even neighbour
        {50, 100003, {}, "K", Q_INT64_C(50002)}, // 50 001.5 likewise goes up
        {7, 150, {}, "K", Q_INT64_C(10)},        // 10.5 exactly, though 0.07 has no exact binary form
        {7, 50, {}, "K", Q_INT64_C(4)},          // 3.5
        {33, 1001, 3, "C", Q_INT64_C(991)},      // 990.99
        {25, 20000, {}, "C", Q_INT64_C(0)},      // per-session with empty sessions
        {0, 20000, 21, "C", Q_INT64_C(0)},
        {50, {}, {}, "K", Q_INT64_C(0)},
        {50, 20000, 21, "", QVariant()},
        {50, 20000, 21, "X", QVariant()},
        {-50, 100001, {}, "K", Q_INT64_C(-50000)},
        {100, Q_INT64_C(3000000000), 31, "C", Q_INT64_C(93000000000)},
    };
    for (const Case& c : cases) {
        const QVariant d =
            moneyrules::computeDeduction(c.percent, c.amount, c.sessions, QString::fromLatin1(c.flag));
        EXPECT_EQ(d.isNull(), c.expected.isNull()) << c.percent << " " << c.amount.toLongLong();
        EXPECT_EQ(d.toLongLong(), c.expected.toLongLong()) << c.percent << " " << c.amount.toLongLong();
    }
}

TEST(Deduction, PercentageIsTakenAsAWholeNumber) {
    EXPECT_EQ(moneyrules::reductionPercent(QVariant()), 0);
    EXPECT_EQ(moneyrules::reductionPercent(50.0), 50);
    EXPECT_EQ(moneyrules::reductionPercent(12.5), 12);
    EXPECT_EQ(moneyrules::reductionPercent(13.5), 14);
    EXPECT_EQ(moneyrules::reductionPercent(33.4), 33);
    EXPECT_THROW(moneyrules::reductionPercent(1e12), ConversionError);
}

TEST(AmountDue, PerSessionFlatAndEmptyValues) {
    EXPECT_EQ(moneyrules::amountDue(20000, 21, 42000, false), 378000);
    EXPECT_EQ(moneyrules::amountDue(200000, QVariant(), QVariant(), true), 200000);
    EXPECT_EQ(moneyrules::amountDue(200000, 5, QVariant(), true), 200000);
    EXPECT_EQ(moneyrules::amountDue(20000, QVariant(), QVariant(), false), 0);
    EXPECT_EQ(moneyrules::amountDue(QVariant(), 21, 1000, false), 0);          // never below nothing
    EXPECT_EQ(moneyrules::amountDue(100000, QVariant(), -5000, true), 105000); // a negative deduction adds
}

} // namespace
