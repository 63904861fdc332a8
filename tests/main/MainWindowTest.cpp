#include "../support/TestApp.h"
#include "../support/TestData.h"
#include "core/AppContext.h"
#include "core/DbError.h"

#include <QCoreApplication>

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

namespace {
struct YearCase {
    QList<int> years; // inserted in this storage order
    int expected;
    QString caption;
};
} // namespace

TEST(MainWindow, TakesTheGreatestSchoolYearWhateverTheStorageOrder) {
    const YearCase cases[] = {
        {{2016, 2018, 2017}, 2018, QString::fromUtf8("Phầm mềm TAVO, năm học 2018 - 2019")},
        {{2018, 2017, 2016}, 2018, QString::fromUtf8("Phầm mềm TAVO, năm học 2018 - 2019")},
        {{2017}, 2017, QString::fromUtf8("Phầm mềm TAVO, năm học 2017 - 2018")},
        {{}, 0, QString::fromUtf8("Phầm mềm TAVO, năm học  - ")},
    };
    for (const YearCase& c : cases) {
        TestApp app(false);
        TestData data(app.con());
        for (int y : c.years)
            data.add(TestData::SchoolYear{.nam = y});
        BoxAnswers boxes;
        MainWindow w(app.context());
        EXPECT_EQ(app.context().schoolYear(), c.expected);
        EXPECT_EQ(w.windowTitle(), c.caption);
        EXPECT_TRUE(app.context().month().isEmpty());
        EXPECT_EQ(boxes.count(), 0) << boxes.last().toStdString();
    }
}

TEST(MainWindow, MissingDatabaseShowsTheErrorAndStillOpens) {
    QTemporaryDir dir;
    AppDatabase database(dir.path());
    AppContext context(database.connection());
    BoxAnswers boxes;
    {
        MainWindow w(context);
        showActive(&w);
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(w.windowTitle(), QString("TAVO"));
        EXPECT_EQ(context.schoolYear(), 0);
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(Messages::shown().first().kind, MessageRequest::Error);
        // Told in words; the engine's text, naming the file, as the details.
        EXPECT_TRUE(boxes.last().startsWith(QString::fromUtf8("Không mở được tệp cơ sở dữ liệu")))
            << boxes.last().toStdString();
        EXPECT_TRUE(Messages::shown().first().details.contains("TAVO.FDB"))
            << Messages::shown().first().details.toStdString();
    }
}

TEST(MainWindow, DatabaseAndLibraryAreLookedForBesideTheProgram) {
    AppDatabase database(QStringLiteral("/opt/elsewhere/tavo"));
    EXPECT_EQ(database.appPath(), QString("/opt/elsewhere/tavo/"));
    EXPECT_EQ(database.connection().database(), QString("/opt/elsewhere/tavo/DATA/TAVO.FDB"));
}

TEST_F(AppTest, MenuIsCompleteAndEachEntryOpensItsWindow) {
    MainWindow* w = app->mainWindow();
    const QStringList top = {"Hệ thống", "Số liệu", "Mã hiệu", "Báo biểu"};
    QStringList got;
    for (QAction* a : w->menuBar()->actions())
        got << a->text();
    EXPECT_EQ(got, top);
    const QStringList entries = {"1. Tạo năm học mới",
                                 "2. Chọn năm học",
                                 "3. Thông tin đơn vị",
                                 "1. Nhập danh sách học sinh",
                                 "2. Nhập danh sách các khoản thu trong kỳ",
                                 "3. Nhập danh sách thu tiền trong kỳ",
                                 "5. Nhập số buổi nghỉ của học sinh",
                                 "6. Nhập sao kê ngân hàng",
                                 "1. Khai báo khối lớp",
                                 "2. Khai báo lớp học",
                                 "2. Khai báo các khoản thu",
                                 "1. Danh sách các khoản thu",
                                 "2. Danh sách thu theo lớp",
                                 "3. Phiếu thu tiền",
                                 "4. Bảng kê thu tiền",
                                 "5. Danh sách học sinh còn nợ",
                                 "6. Học sinh thôi học còn nợ",
                                 "7. Bảng kê thu qua ngân hàng",
                                 "1. Thống kê các khoản thu",
                                 "2. Thống kê số buổi nghỉ của học sinh",
                                 "5. Khóa sổ tháng",
                                 "Nhật ký"};
    for (const QString& e : entries) {
        QAction* a = w->menuAction(e);
        ASSERT_NE(a, nullptr) << e.toStdString();
        EXPECT_EQ(a->statusTip(), e);
    }
    // Each entry opens its window modally (recorded and closed here).
    const struct {
        const char* entry;
        const char* window;
    } opens[] = {{"3. Nhập danh sách thu tiền trong kỳ", "MonthChooser"},
                 {"5. Nhập số buổi nghỉ của học sinh", "MonthChooser"},
                 {"6. Nhập sao kê ngân hàng", "StatementImportWindow"},
                 {"1. Danh sách các khoản thu", "ReportWindow"},
                 {"2. Danh sách thu theo lớp", "ReportWindow"},
                 {"1. Thống kê các khoản thu", "ReportWindow"},
                 {"3. Phiếu thu tiền", "ReceiptWindow"},
                 {"4. Bảng kê thu tiền", "ReportWindow"},
                 {"5. Danh sách học sinh còn nợ", "ReportWindow"},
                 {"6. Học sinh thôi học còn nợ", "LeaverDebtsWindow"},
                 {"7. Bảng kê thu qua ngân hàng", "ReportWindow"},
                 {"2. Thống kê số buổi nghỉ của học sinh", "ReportWindow"},
                 {"5. Khóa sổ tháng", "MonthClosingDialog"},
                 {"Nhật ký", "JournalWindow"}};
    for (const auto& o : opens) {
        SCOPED_TRACE(o.entry);
        QStringList opened;
        if (o.window)
            whenModal([&](QWidget* modal) {
                opened << modal->metaObject()->className();
                modal->close();
            });
        w->menuAction(QString::fromUtf8(o.entry))->trigger();
        QApplication::processEvents();
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_EQ(opened, o.window ? QStringList{o.window} : QStringList{});
    }
}

TEST_F(AppTest, IdentifiersComeFromTheSequence) {
    const qint64 a = app->context().newId();
    const qint64 b = app->context().newId();
    EXPECT_GT(b, a);
    EXPECT_EQ(app->con().drawIds(1), b + 1);
}

TEST_F(AppTest, ASecondProcessIsToldTheDatabaseIsInUse) {
    app->context().newId(); // the connection is open now
    const QString isql = QStringLiteral("isql-fb");
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    p.setProcessEnvironment(env);
    p.start(isql, {"-user", "SYSDBA", "-q", app->con().database()});
    ASSERT_TRUE(p.waitForStarted());
    p.write("select 1 from rdb$database;\nquit;\n");
    p.closeWriteChannel();
    p.waitForFinished(20000);
    const QString out = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    EXPECT_TRUE(out.contains("lock", Qt::CaseInsensitive)) << out.toStdString();

    // And the program itself, started a second time over the same file, says so in Vietnamese.
    QProcess self;
    self.setProgram(QCoreApplication::applicationFilePath());
    self.setArguments({"--gtest_filter=SecondOpen.*", "--gtest_also_run_disabled_tests"});
    env.insert("TAVO_SECOND_OPEN", app->con().database());
    self.setProcessEnvironment(env);
    self.start();
    self.waitForFinished(30000);
    EXPECT_EQ(self.exitCode(), 0) << QString::fromUtf8(self.readAll()).toStdString();
}

// Run only in the child process of the test above: the main window over a database another program holds
// shows one Vietnamese sentence, the engine's text only as details, and opens as over a missing database.
TEST(SecondOpen, DISABLED_OpenFails) {
    const QString path = qEnvironmentVariable("TAVO_SECOND_OPEN");
    ASSERT_FALSE(path.isEmpty());
    Connection c;
    c.setDatabase(path);
    AppContext context(c);
    BoxAnswers boxes;
    MainWindow w(context);
    showActive(&w);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.windowTitle(), QString("TAVO"));
    EXPECT_EQ(context.schoolYear(), 0);
    ASSERT_EQ(boxes.count(), 1) << boxes.texts().join(" | ").toStdString();
    const MessageRequest& box = Messages::shown().first();
    EXPECT_EQ(box.kind, MessageRequest::Error);
    EXPECT_EQ(box.text, QString::fromUtf8("Cơ sở dữ liệu đang được mở trong một chương trình khác."));
    EXPECT_FALSE(box.details.isEmpty());
    EXPECT_FALSE(box.details.contains(QString::fromUtf8("chương trình khác")));
}

namespace {
// The main window's place is kept in a settings folder of the test's own.
class MainWindowPlaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
        TestData(app.con()).add(TestData::SchoolYear{});
    }
    QTemporaryDir settingsDir;
    TestApp app{false};
    BoxAnswers boxes;
};
} // namespace

TEST_F(MainWindowPlaceTest, OpensMaximisedTheFirstTimeThenAsItWasLastClosed) {
    {
        MainWindow w(app.context());
        // A window manager maximises only a window that offers it.
        EXPECT_TRUE(w.windowFlags() & Qt::WindowMaximizeButtonHint);
        w.showAtStart();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        EXPECT_TRUE(w.isMaximized());
        // Put back from maximised, it still shows the overview's columns as far as the screen allows.
        const auto* classes = w.findChild<QTreeWidget*>("tvLOP_HOC");
        ASSERT_NE(classes, nullptr);
        const int overview = classes->header()->length() + 40;
        EXPECT_GE(w.normalGeometry().width(), std::min(overview, w.screen()->availableGeometry().width()));
        w.showNormal();
        w.setGeometry(40, 30, 700, 500);
        QApplication::processEvents();
        w.close();
    }
    {
        MainWindow w(app.context());
        w.showAtStart();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        EXPECT_FALSE(w.isMaximized());
        EXPECT_EQ(w.size(), QSize(700, 500));
        w.showMaximized();
        QApplication::processEvents();
        // "Thoát", the last entry of "Hệ thống", closes the window as its close box does.
        QMenu* system = nullptr;
        for (QAction* a : w.menuBar()->actions())
            if (a->text() == "Hệ thống")
                system = a->menu();
        ASSERT_NE(system, nullptr);
        QAction* quit = system->actions().last();
        EXPECT_EQ(quit->text(), "Thoát");
        quit->trigger();
        EXPECT_FALSE(w.isVisible());
    }
    MainWindow w(app.context());
    w.showAtStart();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_TRUE(w.isMaximized());
    EXPECT_EQ(boxes.count(), 0) << boxes.last().toStdString();
}
