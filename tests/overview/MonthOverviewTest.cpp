// The month at a glance: its figures against the payments window and the statistics report, the class
// statuses, the steps left and the windows they open, the empty states, switching year and month.
#include "../support/TestApp.h"
#include "../support/TestData.h"
#include "core/Clock.h"
#include "core/collection/CollectionPrep.h"
#include "core/payments/Balances.h"
#include "core/payments/Receipts.h"
#include "core/reports/ReportData.h"
#include "ui/monthly/payments/PaymentsDialog.h"
#include "ui/overview/MonthOverviewPanel.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using overview::Step;

// Failures name the texts.
void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

QString money(qint64 amount) {
    return QLocale(QLocale::Vietnamese).toString(amount);
}

// Grade "Khối Lá": "Lá 1" with A (50 % reduction), B and C, "Lá 2" with D; grade "Khối Chồi": "Chồi 1" with
// E. Meals per session (20 x 20.000, reducible) and a flat fee of 300.000 in September and October, both
// prepared. In September A missed 2 meals (20.000 given back in October), A paid in full, B paid 200.000
// of 700.000, the others nothing: October brings forward 2.600.000.
class OverviewTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        data = std::make_unique<TestData>(app->con());
        data->add(TestData::SchoolYear{});
        const qint64 la = data->add(TestData::GradeLevel{.stt = 1, .khoi = "Khối Lá"});
        const qint64 choi = data->add(TestData::GradeLevel{.stt = 2, .khoi = "Khối Chồi"});
        la1 = data->add(TestData::SchoolClass{.grade = la, .lop = "Lá 1"});
        la2 = data->add(TestData::SchoolClass{.grade = la, .lop = "Lá 2"});
        choi1 = data->add(TestData::SchoolClass{.grade = choi, .lop = "Chồi 1"});
        meals =
            data->add(TestData::FeeItem{.maKt = "01", .tenKt = "Tiền ăn", .soBuoi = "C", .mienGiam = "C"});
        fee = data->add(TestData::FeeItem{.maKt = "02", .tenKt = "Học phí"});
        for (const char* thang : {"09/2017", "10/2017"}) {
            data->inMonth(thang);
            addStudents();
            data->add(TestData::MonthFeeItem{.feeItem = meals, .soBuoi = 20, .soTien = 20000});
            data->add(TestData::MonthFeeItem{.feeItem = fee, .soTien = 300000});
            CollectionPrep(app->con(), 2017, thang).runAll();
        }
        app->exec("update DS_THU set SO_BUOI_NGHI = 2 where MSHS = 'A' and THANG = '09/2017' and ID_DSKT in "
                  "(select ID from DSKT where ID_DMKT = :m)",
                  {{"m", meals}});
        pay("A", "09/2017", 500000);
        pay("B", "09/2017", 200000);
        app->context().setSchoolYear(2017);
        Clock::setToday(QDate(2017, 10, 15));
    }
    void TearDown() override {
        panel.reset();
        Clock::setToday(QDate());
        AppTest::TearDown();
    }

    void addStudents() {
        data->add(
            TestData::Student{.schoolClass = la1, .hoTen = "Nguyễn Văn An", .mshs = "A", .mienGiam = 50});
        data->add(TestData::Student{.schoolClass = la1, .hoTen = "Trần Thị Bình", .mshs = "B"});
        data->add(TestData::Student{.schoolClass = la1, .hoTen = "Lê Văn Cường", .mshs = "C"});
        data->add(TestData::Student{.schoolClass = la2, .hoTen = "Phạm Thị Dung", .mshs = "D"});
        data->add(TestData::Student{.schoolClass = choi1, .hoTen = "Hoàng Văn Em", .mshs = "E"});
    }
    qint64 rowId(const QString& code, const QString& thang) {
        return app->scalar("select ID from DSHS where MSHS = :c and THANG = :t", {{"c", code}, {"t", thang}})
            .toLongLong();
    }
    void pay(const QString& code, const QString& thang, qint64 amount) {
        collectPayments(app->con(), 2017,
                        {{.studentRowId = rowId(code, thang),
                          .amount = amount,
                          .date = QDate(2017, thang.left(2).toInt(), 10),
                          .payer = "Phụ huynh",
                          .content = "Nộp tiền"}});
    }
    void open() {
        panel = std::make_unique<MonthOverviewPanel>(app->context());
        panel->refresh();
        panel->resize(1100, 700);
        showActive(panel.get());
    }
    // "Làm mới", as another workstation's change would need.
    void reload() { QTest::mouseClick(panel->findChild<QPushButton*>("btLamMoi"), Qt::LeftButton); }
    QTreeWidget* tree() const { return panel->findChild<QTreeWidget*>("tvLOP_HOC"); }
    QTreeWidgetItem* row(const QString& name) const {
        for (int g = 0; g < tree()->topLevelItemCount(); ++g) {
            QTreeWidgetItem* grade = tree()->topLevelItem(g);
            if (grade->text(MonthOverviewPanel::Name) == name)
                return grade;
            for (int c = 0; c < grade->childCount(); ++c)
                if (grade->child(c)->text(MonthOverviewPanel::Name) == name)
                    return grade->child(c);
        }
        return nullptr;
    }
    QString text(const char* label) const { return panel->findChild<QLabel*>(label)->text(); }
    QPushButton* step(const char* name) const { return panel->findChild<QPushButton*>(name); }
    QStringList stepNames() const {
        QStringList out;
        for (QPushButton* b : panel->findChildren<QPushButton*>())
            if (b->objectName().startsWith("step") && b->isVisible())
                out << b->objectName();
        return out;
    }

    std::unique_ptr<TestData> data;
    std::unique_ptr<MonthOverviewPanel> panel;
    qint64 la1 = 0, la2 = 0, choi1 = 0, meals = 0, fee = 0;
};

TEST_F(OverviewTest, FiguresAreThePaymentsWindowsAndTheStatisticsReports) {
    open();
    const overview::MonthOverview& o = panel->shown();
    ASSERT_EQ(o.thang, "10/2017"); // the latest month with data
    EXPECT_EQ(app->context().month(), "10/2017");

    // Worked by hand: October's lines, September's debts, A's two missed meals at half price.
    EXPECT_EQ(o.school.students, 5);
    EXPECT_EQ(o.school.due, 3300000);
    EXPECT_EQ(o.school.broughtForward, 2600000);
    EXPECT_EQ(o.school.givenBack, 20000);
    EXPECT_EQ(o.school.paid, 0);

    // Each class as the payments window's total row shows it, grades and school as their sums.
    QStringList classesSeen;
    StudentBalance school;
    for (const overview::GradeGroup& g : o.grades) {
        StudentBalance grade;
        for (const overview::ClassRow& c : g.classes) {
            SCOPED_TRACE(c.schoolClass.name.toStdString());
            classesSeen << c.schoolClass.name;
            const QVector<StudentBalance> window =
                loadBalances(app->con(), 2017, "10/2017", c.schoolClass.id);
            const StudentBalance t = totalOf(window);
            EXPECT_EQ(c.figures.students, window.size());
            EXPECT_EQ(c.figures.broughtForward, t.broughtForward);
            EXPECT_EQ(c.figures.due, t.due);
            EXPECT_EQ(c.figures.givenBack, t.givenBack);
            EXPECT_EQ(c.figures.paid, t.paid);
            EXPECT_EQ(c.figures.owed(), t.owed());
            grade.due += t.due;
            grade.paid += t.paid;
        }
        EXPECT_EQ(g.figures.due, grade.due);
        school.due += grade.due;
    }
    EXPECT_EQ(classesSeen, QStringList({"Lá 1", "Lá 2", "Chồi 1"})); // grade order, then name
    EXPECT_EQ(o.school.due, school.due);

    // The statistics report's due per class and for the school.
    const FeeStatisticsReport report =
        loadFeeStatistics(app->con(), reportPeriod(app->con(), 2017, "10/2017"));
    ASSERT_EQ(report.state, MonthState::Ready);
    for (const ClassStatistics& r : report.byClass) {
        SCOPED_TRACE(r.name.toStdString());
        if (r.kind == ClassStatistics::School) {
            EXPECT_EQ(r.due, o.school.due);
            EXPECT_EQ(r.students, o.school.students);
        } else if (r.kind == ClassStatistics::Class) {
            ASSERT_NE(row(r.name), nullptr);
            EXPECT_EQ(row(r.name)->text(MonthOverviewPanel::Due), money(r.due));
            EXPECT_EQ(row(r.name)->text(MonthOverviewPanel::Students), QString::number(r.students));
        }
    }

    // What the window shows is those figures.
    EXPECT_EQ(text("lbTIEU_DE"), "Tháng 10/2017 — năm học 2017 - 2018");
    EXPECT_EQ(text("lbSO_HS"), "5");
    EXPECT_EQ(text("lbPHAI_THU"), "3.300.000");
    EXPECT_EQ(text("lbNO_TRUOC"), "2.600.000");
    EXPECT_EQ(text("lbTRA_LAI"), "20.000");
    EXPECT_EQ(text("lbPHAI_NOP"), "5.880.000");
    EXPECT_EQ(text("lbDA_THU"), "0");
    EXPECT_EQ(text("lbCON_NO"), "5.880.000");
    ASSERT_NE(row("Khối Lá"), nullptr);
    EXPECT_EQ(row("Khối Lá")->text(MonthOverviewPanel::Due), money(o.grades[0].figures.due));
    EXPECT_EQ(row("Khối Lá")->childCount(), 2);
}

TEST_F(OverviewTest, AClassIsCollectedOnlyWhenNoneOfItsStudentsOwes) {
    // Lá 1 in October: A owes 480.000, B 1.200.000 (500.000 from September), C 1.400.000.
    const struct {
        const char* code;
        qint64 amount;
        const char* status;
        const char* share;
    } cases[] = {
        {nullptr, 0, "Chưa thu", "0%"},
        {"B", 500000, "Chưa thu đủ", "16%"},
        {"C", 1400000, "Chưa thu đủ", "61%"},
        // A's 100.000 too much covers B's last 100.000 in the sum, not in B's account.
        {"A", 580000, "Chưa thu đủ", "80%"},
        {"B", 600000, "Chưa thu đủ", "100%"},
        {"B", 100000, "Đã thu đủ", "100%"},
    };
    open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code ? c.code : "-");
        if (c.code) {
            pay(c.code, "10/2017", c.amount);
            reload();
        }
        ASSERT_NE(row("Lá 1"), nullptr);
        EXPECT_EQ(row("Lá 1")->text(MonthOverviewPanel::Status), QString::fromUtf8(c.status));
        EXPECT_EQ(row("Lá 1")->text(MonthOverviewPanel::Share), QString::fromUtf8(c.share));
    }
    EXPECT_EQ(row("Lá 2")->text(MonthOverviewPanel::Status), "Chưa thu");
    EXPECT_EQ(row("Khối Lá")->text(MonthOverviewPanel::Status), "Chưa thu đủ");
    EXPECT_EQ(text("lbDA_THU"), "3.180.000");
    // Two students (D, E) paid nothing: the step opens the payments window on the first class of them.
    EXPECT_EQ(step("stepPayments")->text(),
              "→ 2 học sinh chưa nộp tiền tháng 10/2017: Số liệu → 4. Thu tiền học sinh");
    EXPECT_EQ(panel->shown().steps.last().classId, la2);
}

TEST(OverviewFigures, NothingToCollectShowsNoStatusRatherThanCollected) {
    // Students as (owed from before, due, paid): what a class of them shows.
    struct Student {
        qint64 broughtForward, due, paid;
    };
    const struct {
        const char* name;
        QVector<Student> students;
        const char* status;
        int percent;
    } cases[] = {
        {"no students", {}, "", 100},
        {"nothing billed, nothing owed", {{0, 0, 0}, {-50000, 0, 0}}, "", 100},
        {"a credit covering the month", {{-500000, 300000, 0}}, "", 100},
        {"paid what was due", {{0, 300000, 300000}}, "Đã thu đủ", 100},
        {"nothing paid", {{0, 300000, 0}, {0, 0, 0}}, "Chưa thu", 0},
        {"a third paid", {{0, 300000, 100000}}, "Chưa thu đủ", 33},
        {"a single đồng short", {{0, 1000000, 999999}}, "Chưa thu đủ", 99},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        overview::Figures f;
        for (const Student& s : c.students) {
            StudentBalance b;
            b.broughtForward = s.broughtForward;
            b.due = s.due;
            b.paid = s.paid;
            f.add(b);
        }
        EXPECT_EQ(f.statusText(), QString::fromUtf8(c.status));
        EXPECT_EQ(f.percentCollected(), c.percent);
    }
}

TEST_F(OverviewTest, TheLinesAreOutOfDateUntilTheSheetIsPreparedAgain) {
    using overview::collectionSheetOutOfDate;
    const QString oct = "10/2017";
    const qint64 octMeals =
        app->scalar("select ID from DSKT where ID_DMKT = :m and THANG = '10/2017'", {{"m", meals}})
            .toLongLong();
    const struct {
        const char* change;
        std::function<void()> make;
    } changes[] = {
        {"a student added", [&] { data->add(TestData::Student{.schoolClass = la2, .mshs = "F"}); }},
        {"a student removed", [&] { app->exec("delete from DSHS where MSHS = 'F' and THANG = '10/2017'"); }},
        {"an item billed",
         [&] {
             data->add(TestData::FeeItem{.maKt = "03"});
             data->add(TestData::MonthFeeItem{.soTien = 50000});
         }},
        {"an item no longer billed",
         [&] {
             app->exec("update DSKT set DANH_DAU = 'K' where ID_DMKT = :m and THANG = '10/2017'",
                       {{"m", data->lastFeeItem()}});
         }},
        {"an amount changed",
         [&] {
             app->exec("update DSKT set SO_TIEN = 21000 where ID = :k", {{"k", octMeals}});
         }},
    };
    ASSERT_FALSE(collectionSheetOutOfDate(app->con(), 2017, oct));
    for (const auto& c : changes) {
        SCOPED_TRACE(c.change);
        c.make();
        EXPECT_TRUE(collectionSheetOutOfDate(app->con(), 2017, oct));
        EXPECT_TRUE(overview::loadMonthOverview(app->con(), 2017, oct).hasStep(Step::CollectionSheet));
        CollectionPrep(app->con(), 2017, oct).runAll();
        EXPECT_FALSE(collectionSheetOutOfDate(app->con(), 2017, oct));
        EXPECT_FALSE(overview::loadMonthOverview(app->con(), 2017, oct).hasStep(Step::CollectionSheet));
    }
    // Paying, missing sessions and a flag turned to "K" in the sheet are not changes the sheet would undo.
    pay("C", oct, 100000);
    app->exec("update DS_THU set SO_BUOI_NGHI = 1, DANH_DAU = 'K' where MSHS = 'D' and THANG = '10/2017'");
    EXPECT_FALSE(collectionSheetOutOfDate(app->con(), 2017, oct));
}

TEST_F(OverviewTest, DoubleClickingAClassOpensItsPaymentsAndShowsWhatWasCollected) {
    app->context().setMonth("09/2017");
    open();
    ASSERT_EQ(panel->shown().thang, "09/2017"); // the month chosen last
    QTreeWidgetItem* target = row("Lá 2");
    ASSERT_NE(target, nullptr);
    QString month, className, title;
    whenModal([&](QWidget* modal) {
        title = modal->windowTitle();
        auto* w = qobject_cast<PaymentsDialog*>(modal);
        ASSERT_NE(w, nullptr);
        month = w->month();
        className = w->findChild<QComboBox*>("cbLOP_HOC")->currentText();
        pay("D", "09/2017", 700000); // as if collected in the window
        modal->close();
    });
    const QRect rect = tree()->visualItemRect(target);
    // What a double click brings: a click, then the double click (QTest sends only the latter).
    QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(tree()->viewport(), Qt::LeftButton, {}, rect.center());
    EXPECT_EQ(title, "Thu tiền học sinh");
    EXPECT_EQ(month, "09/2017");
    EXPECT_EQ(className, "Lá 2");
    EXPECT_EQ(row("Lá 2")->text(MonthOverviewPanel::Status), "Đã thu đủ");
    EXPECT_EQ(row("Lá 2")->text(MonthOverviewPanel::Paid), "700.000");
    EXPECT_EQ(boxes.count(), 0) << boxes.last().toStdString();
}

TEST_F(OverviewTest, EachStepOpensTheWindowThatDoesIt) {
    // November: nothing yet. Then an item billed before the sheet is prepared.
    const struct {
        bool billItem;
        const char* step;
        const char* window;
        const char* stepAfter; // still there once the window closes
    } cases[] = {
        {false, "stepStudents", "StudentListDialog", nullptr}, // opening it starts the month from October's
        {false, "stepFeeItems", "MonthFeeItemsDialog", "stepFeeItems"},
        {true, "stepCollectionSheet", "CollectionSheetDialog", nullptr}, // opening it prepares the sheet
        {false, "stepPayments", "PaymentsDialog", "stepPayments"},
    };
    app->context().setMonth("11/2017");
    open();
    EXPECT_EQ(stepNames(), QStringList({"stepStudents", "stepFeeItems"}));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        if (c.billItem) {
            // The month fee items window listed every catalogue item, unbilled; now one is billed.
            app->exec("update DSKT set DANH_DAU = 'C', SO_TIEN = 300000 where THANG = '11/2017' and "
                      "ID_DMKT = :fee",
                      {{"fee", fee}});
            reload();
        }
        ASSERT_NE(step(c.step), nullptr);
        ASSERT_TRUE(step(c.step)->isVisible());
        QString opened, month;
        app->context().setMonth("09/2017"); // the window must still work on the month shown
        whenModal([&](QWidget* modal) {
            opened = modal->metaObject()->className();
            month = app->context().month();
            if (auto* payments = qobject_cast<PaymentsDialog*>(modal))
                month += " " + payments->findChild<QComboBox*>("cbLOP_HOC")->currentText();
            modal->close();
        });
        QTest::mouseClick(step(c.step), Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(opened, c.window);
        EXPECT_EQ(month, QString(c.window) == "PaymentsDialog" ? "11/2017 Lá 1" : "11/2017");
        EXPECT_EQ(stepNames().contains(c.stepAfter ? c.stepAfter : "-"), c.stepAfter != nullptr);
        EXPECT_EQ(panel->shown().thang, "11/2017");
    }
    EXPECT_EQ(boxes.count(), 0) << boxes.last().toStdString();
}

TEST_F(OverviewTest, EmptyStatesSayWhatToDoFirst) {
    const struct {
        const char* state;
        std::function<void()> make;
        const char* title;
        QStringList steps;
        const char* firstStep;
    } cases[] = {
        {"no school year",
         [&] {
             app->exec("delete from THANG");
             app->exec("delete from NAM_HOC");
         },
         "Chưa có năm học nào",
         {"stepSchoolYear"},
         "→ Chưa có năm học nào: Hệ thống → 1. Tạo năm học mới"},
        {"a school year not chosen",
         [&] {
             data->add(TestData::SchoolYear{});
             app->context().setSchoolYear(0);
         },
         "Chưa chọn năm học",
         {"stepChooseSchoolYear"},
         "→ Chưa chọn năm học để làm việc: Hệ thống → 2. Chọn năm học"},
        {"a school year without months",
         [&] {
             app->exec("delete from THANG");
             app->context().setSchoolYear(2017);
         },
         "Năm học 2017 - 2018 chưa có tháng nào",
         {"stepMonths"},
         "→ Năm học chưa có tháng nào: Hệ thống → 1. Tạo năm học mới"},
        {"nothing declared",
         [&] {
             app->exec("delete from THANG");
             app->exec("delete from NAM_HOC");
             for (const char* table : {"PHIEU_THU", "DS_THU", "DSHS", "DSKT", "DMKT", "LOP_HOC", "KHOI_LOP"})
                 app->exec(QStringLiteral("delete from %1").arg(table));
             data->add(TestData::SchoolYear{});
         },
         "Tháng 10/2017 — năm học 2017 - 2018",
         {"stepGradeLevels", "stepClasses", "stepFeeCatalogue", "stepStudents", "stepFeeItems"},
         "→ Chưa khai báo khối lớp: Mã hiệu → 1. Khai báo khối lớp, lớp học → 1. Khai báo khối lớp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        app->context().setMonth(QString());
        c.make();
        open();
        EXPECT_EQ(text("lbTIEU_DE"), QString::fromUtf8(c.title));
        EXPECT_EQ(stepNames(), c.steps);
        EXPECT_EQ(step(c.steps.first().toLatin1())->text(), QString::fromUtf8(c.firstStep));
        EXPECT_FALSE(tree()->isVisible());
        // With no month of data, the month shown (this month) is not made the program's month.
        EXPECT_TRUE(app->context().month().isEmpty());
    }
    // The first step of an empty database opens the window that creates a school year.
    app->exec("delete from THANG");
    app->exec("delete from NAM_HOC");
    app->context().setSchoolYear(0);
    open();
    QString opened;
    whenModal([&](QWidget* modal) {
        opened = modal->metaObject()->className();
        modal->close();
    });
    QTest::mouseClick(step("stepSchoolYear"), Qt::LeftButton);
    EXPECT_EQ(opened, "NewSchoolYearDialog");
    EXPECT_EQ(boxes.count(), 0) << boxes.last().toStdString();
}

TEST_F(OverviewTest, TheMainWindowShowsItAndKeepsItCurrent) {
    data->inYear(2018).add(TestData::SchoolYear{});
    app->context().setSchoolYear(0);
    MainWindow w(app->context());
    showActive(&w);
    auto* shown = w.findChild<MonthOverviewPanel*>("MonthOverview");
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(w.centralWidget(), shown);
    // The newest year has no data yet: its first month, not made the program's month.
    EXPECT_EQ(app->context().schoolYear(), 2018);
    EXPECT_EQ(shown->shown().thang, "09/2018");
    EXPECT_TRUE(app->context().month().isEmpty());

    // Switching the year here switches the program's year (the caption follows) and month.
    auto* years = shown->findChild<QComboBox*>("cbNAM_HOC");
    years->setCurrentIndex(years->findText("2017 - 2018"));
    EXPECT_EQ(app->context().schoolYear(), 2017);
    EXPECT_EQ(w.windowTitle(), "Phầm mềm TAVO, năm học 2017 - 2018");
    EXPECT_EQ(app->context().month(), "10/2017");
    auto* months = shown->findChild<QComboBox*>("cbTHANG");
    months->setCurrentIndex(months->findText("09/2017"));
    EXPECT_EQ(app->context().month(), "09/2017");
    EXPECT_EQ(shown->findChild<QLabel*>("lbDA_THU")->text(), "700.000");

    // A window of the menu that changes data: the overview shows the change once it closes.
    whenModal([&](QWidget* modal) {
        pay("C", "09/2017", 700000);
        modal->close();
    });
    w.menuAction("4. Thu tiền học sinh")->trigger();
    EXPECT_EQ(shown->findChild<QLabel*>("lbDA_THU")->text(), "1.400.000");
    EXPECT_EQ(boxes.count(), 0) << boxes.last().toStdString();
}

} // namespace

// A large backlog of month figures (here thousands of student rows in September) is worked out in the
// background: the overview says so with a progress bar meanwhile, then shows the figures. Stopped half-way
// (the program closing), it leaves only whole steps behind.
TEST_F(OverviewTest, EarlierMonthsAreAddedUpInTheBackgroundWithAProgressBar) {
    app->con().executeRaw(
        QStringLiteral("execute block as declare i int = 0; begin while (i < 20500) do begin "
                       "insert into DSHS (ID, ID_LOP, THANG, HO_TEN, MSHS, THOI_HOC) values "
                       "(gen_id(GEN_ID, 1), %1, '09/2017', 'Em', 'X' || :i, 'K'); i = i + 1; "
                       "end end")
            .arg(choi1));
    app->context().setMonth("10/2017");
    ASSERT_FALSE(figuresBacklog(app->con()).empty());

    // Closed at once: the worker stops after the step under way.
    open();
    panel.reset();
    // A month is marked summed with all its rows (its five students with lines) or not at all.
    const bool septemberSummed =
        app->con().scalar("select count(*) from TONG_THANG_DA_TINH where KY = 201709").toInt();
    EXPECT_EQ(app->con().scalar("select count(*) from TONG_THANG where KY = 201709").toInt(),
              septemberSummed ? 5 : 0);

    app->exec("delete from TONG_THANG");
    app->exec("delete from TONG_THANG_DA_TINH");
    // As read, before the background has had a moment.
    panel = std::make_unique<MonthOverviewPanel>(app->context());
    panel->refresh();
    auto* summing = panel->findChild<QWidget*>("pnCONG_DON");
    ASSERT_NE(summing, nullptr);
    EXPECT_TRUE(summing->isVisibleTo(panel.get()));
    EXPECT_TRUE(panel->findChild<QProgressBar*>("pbCONG_DON")->isVisibleTo(panel.get()));
    EXPECT_FALSE(panel->findChild<QLabel*>("lbPHAI_THU")->isVisibleTo(panel.get()));
    EXPECT_FALSE(tree()->isVisibleTo(panel.get()));
    panel->resize(1100, 700);
    showActive(panel.get());
    QTRY_VERIFY_WITH_TIMEOUT(!summing->isVisible(), 300000);

    EXPECT_TRUE(figuresBacklog(app->con()).empty());
    const overview::MonthOverview& o = panel->shown();
    EXPECT_TRUE(panel->findChild<QLabel*>("lbPHAI_THU")->isVisible());
    EXPECT_EQ(o.school.students, 5);
    EXPECT_EQ(o.school.due, 3300000);
    EXPECT_EQ(o.school.broughtForward, 2600000);
    EXPECT_EQ(o.school.givenBack, 20000);
}
