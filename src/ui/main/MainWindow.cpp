#include "MainWindow.h"

#include "core/AppContext.h"
#include "core/Connection.h"
#include "core/OfficeRoles.h"
#include "core/payments/MonthFiguresWorker.h"
#include "core/period/SchoolYears.h"
#include "ui/backup/BackupDialog.h"
#include "ui/backup/RestoreDialog.h"
#include "ui/catalogues/ClassCatalogue.h"
#include "ui/catalogues/FeeItemCatalogue.h"
#include "ui/catalogues/GradeLevelCatalogue.h"
#include "ui/closing/JournalWindow.h"
#include "ui/closing/MonthClosingDialog.h"
#include "ui/connection/DatabaseLocationDialog.h"
#include "ui/connection/UsersDialog.h"
#include "ui/framework/Messages.h"
#include "ui/main/AboutDialog.h"
#include "ui/monthly/payments/PaymentsDialog.h"
#include "ui/overview/MonthOverviewPanel.h"
#include "ui/period/MonthChooser.h"
#include "ui/period/NewSchoolYearDialog.h"
#include "ui/period/SchoolYearChooser.h"
#include "ui/receipts/LeaverDebtsWindow.h"
#include "ui/receipts/ReceiptWindow.h"
#include "ui/reports/ReportWindow.h"
#include "ui/school/SchoolIdentityDialog.h"
#include "ui/transfers/StatementImportWindow.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>

namespace {
// A fresh window each time, shown modally and freed when it closes.
template <typename Window, typename... Args> void openModal(AppContext& context, Args... args) {
    Window window(context, args...);
    window.exec();
}

const QString kGeometryKey = QStringLiteral("MainWindow/Geometry");

QSettings userSettings() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("TAVO"),
                     QStringLiteral("TAVO"));
}
} // namespace

MainWindow::MainWindow(AppContext& context, QWidget* parent, OpenFailure openFailure)
    : QMainWindow(parent), m_context(context) {
    setObjectName(QStringLiteral("TMainF"));
    // Without the maximise button a window manager may refuse to maximise it.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("TAVO"));
    connect(&m_context, &AppContext::schoolYearChanged, this,
            [this](int year) { guarded(this, [this, year] { showSchoolYearInCaption(year); }); });
    buildMenu();
    limitToRole();
    statusBar();
    m_overview = new MonthOverviewPanel(m_context, this);
    setCentralWidget(m_overview);
    if (openFailure == OpenFailure::Report || m_context.connection().isOpen())
        guarded(this, [this] { chooseNewestSchoolYear(); });
    m_overview->refresh();
}

void MainWindow::showAtStart() {
    if (restoreGeometry(userSettings().value(kGeometryKey).toByteArray())) {
        show();
        return;
    }
    // Restored from maximised it still shows the whole overview: the screen's whole working area.
    if (const QScreen* s = screen())
        setGeometry(s->availableGeometry());
    showMaximized();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    QSettings settings = userSettings();
    settings.setValue(kGeometryKey, saveGeometry());
    // The step of month figures under way commits (or rolls back) whole before the program goes on closing.
    if (MonthFiguresWorker* worker = m_overview->figuresWorker())
        worker->stop();
    QMainWindow::closeEvent(event);
}

void MainWindow::chooseNewestSchoolYear() {
    m_context.setSchoolYear(schoolyears::latest(m_context.connection()));
}

void MainWindow::showSchoolYearInCaption(int year) {
    const schoolyears::Span span = schoolyears::span(m_context.connection(), year);
    setWindowTitle(QStringLiteral("Phầm mềm TAVO, năm học ") + span.first + QStringLiteral(" - ") +
                   span.second);
}

QAction* MainWindow::menuAction(const QString& caption) const {
    const QList<QAction*> all = findChildren<QAction*>();
    for (QAction* a : all)
        if (a->text() == caption)
            return a;
    return nullptr;
}

void MainWindow::openMonthChooser(MonthlyScreen screen) {
    openModal<MonthChooser>(m_context, screen);
}

void MainWindow::buildMenu() {
    QMenuBar* bar = menuBar();
    bar->setNativeMenuBar(false);
    auto entry = [this](QMenu* menu, const QString& caption, std::function<void()> command) {
        QAction* a = menu->addAction(caption);
        a->setToolTip(caption);
        a->setStatusTip(caption);
        connect(a, &QAction::triggered, this, [this, command] {
            if (!command)
                return;
            guarded(this, command);
            // Whatever the window changed shows at once in the month at a glance.
            m_overview->refresh();
        });
        return a;
    };
    QMenu* system = bar->addMenu(QStringLiteral("Hệ thống"));
    entry(system, QStringLiteral("1. Tạo năm học mới"),
          [this] { openModal<NewSchoolYearDialog>(m_context); });
    entry(system, QStringLiteral("2. Chọn năm học"), [this] { openModal<SchoolYearChooser>(m_context); });
    entry(system, QStringLiteral("3. Thông tin đơn vị"),
          [this] { openModal<SchoolIdentityDialog>(m_context); });
    entry(system, QStringLiteral("4. Nơi đặt cơ sở dữ liệu"),
          [this] { DatabaseLocationDialog::openFromMenu(this, m_context.connection().database()); });
    entry(system, QStringLiteral("5. Khóa sổ tháng"), [this] { openModal<MonthClosingDialog>(m_context); });
    entry(system, QStringLiteral("6. Người dùng"), [this] { openModal<UsersDialog>(m_context); });
    system->addSeparator();
    entry(system, QStringLiteral("Sao lưu dữ liệu…"), [this] { openModal<BackupDialog>(m_context); });
    entry(system, QStringLiteral("Phục hồi dữ liệu…"), [this] {
        RestoreDialog window(m_context);
        window.exec();
        if (window.restored())
            chooseNewestSchoolYear(); // the restored data's years, not the ones replaced
    });
    system->addSeparator();
    entry(system, QStringLiteral("Giới thiệu"), [this] {
        AboutDialog window(m_context.connection(), this);
        window.exec();
    });
    system->addSeparator();
    QAction* quit = system->addAction(QStringLiteral("Thoát"));
    quit->setStatusTip(quit->text());
    connect(quit, &QAction::triggered, this, &QWidget::close); // as the close box

    QMenu* dataMenu = bar->addMenu(QStringLiteral("Số liệu"));
    entry(dataMenu, QStringLiteral("1. Nhập danh sách học sinh"),
          [this] { openMonthChooser(MonthlyScreen::Students); });
    entry(dataMenu, QStringLiteral("2. Nhập danh sách các khoản thu trong kỳ"),
          [this] { openMonthChooser(MonthlyScreen::FeeItems); });
    entry(dataMenu, QStringLiteral("3. Nhập danh sách thu tiền trong kỳ"),
          [this] { openMonthChooser(MonthlyScreen::Collection); });
    entry(dataMenu, QStringLiteral("4. Thu tiền học sinh"), [this] { openModal<PaymentsDialog>(m_context); });
    entry(dataMenu, QStringLiteral("5. Nhập số buổi nghỉ của học sinh"),
          [this] { openMonthChooser(MonthlyScreen::Absences); });
    entry(dataMenu, QStringLiteral("6. Nhập sao kê ngân hàng"),
          [this] { openModal<StatementImportWindow>(m_context); });

    QMenu* codes = bar->addMenu(QStringLiteral("Mã hiệu"));
    QMenu* classes = codes->addMenu(QStringLiteral("1. Khai báo khối lớp, lớp học"));
    classes->menuAction()->setStatusTip(classes->title());
    entry(classes, QStringLiteral("1. Khai báo khối lớp"),
          [this] { openModal<GradeLevelCatalogue>(m_context); });
    entry(classes, QStringLiteral("2. Khai báo lớp học"), [this] { openModal<ClassCatalogue>(m_context); });
    entry(codes, QStringLiteral("2. Khai báo các khoản thu"),
          [this] { openModal<FeeItemCatalogue>(m_context); });

    QMenu* reports = bar->addMenu(QStringLiteral("Báo biểu"));
    QMenu* lists = reports->addMenu(QStringLiteral("1. Danh sách"));
    lists->menuAction()->setStatusTip(lists->title());
    entry(lists, QStringLiteral("1. Danh sách các khoản thu"),
          [this] { openReport(m_context, ReportKind::FeeItemList, this); });
    entry(lists, QStringLiteral("2. Danh sách thu theo lớp"),
          [this] { openReport(m_context, ReportKind::ClassCollectionList, this); });
    entry(lists, QStringLiteral("3. Phiếu thu tiền"), [this] { openReceiptWindow(m_context, this); });
    entry(lists, QStringLiteral("4. Bảng kê thu tiền"),
          [this] { openReport(m_context, ReportKind::CashierDay, this); });
    entry(lists, QStringLiteral("5. Danh sách học sinh còn nợ"),
          [this] { openReport(m_context, ReportKind::Debtors, this); });
    entry(lists, QStringLiteral("6. Học sinh thôi học còn nợ"), [this] { openLeaverDebts(m_context, this); });
    entry(lists, QStringLiteral("7. Bảng kê thu qua ngân hàng"),
          [this] { openReport(m_context, ReportKind::BankTransfers, this); });
    QMenu* statistics = reports->addMenu(QStringLiteral("2. Thống kê"));
    statistics->menuAction()->setStatusTip(statistics->title());
    entry(statistics, QStringLiteral("1. Thống kê các khoản thu"),
          [this] { openReport(m_context, ReportKind::FeeStatistics, this); });
    entry(statistics, QStringLiteral("2. Thống kê số buổi nghỉ của học sinh"),
          [this] { openReport(m_context, ReportKind::AbsenceStatistics, this); });
    entry(reports, QStringLiteral("Nhật ký"), [this] { openJournal(m_context, this); });
}

void MainWindow::limitToRole() {
    const officeroles::Access access = officeroles::accessOf(m_context.connection());
    const auto refuse = [this](const QString& caption, const QString& why) {
        if (QAction* a = menuAction(caption)) {
            a->setEnabled(false);
            a->setToolTip(why);
            a->setStatusTip(why);
            for (QObject* o : a->associatedObjects())
                if (auto* menu = qobject_cast<QMenu*>(o))
                    menu->setToolTipsVisible(true);
        }
    };
    if (!access.mayChangeData())
        for (const char* caption :
             {"1. Tạo năm học mới", "3. Thông tin đơn vị", "Phục hồi dữ liệu…", "1. Nhập danh sách học sinh",
              "2. Nhập danh sách các khoản thu trong kỳ", "3. Nhập danh sách thu tiền trong kỳ",
              "5. Nhập số buổi nghỉ của học sinh", "1. Khai báo khối lớp", "2. Khai báo lớp học",
              "2. Khai báo các khoản thu"})
            refuse(QString::fromUtf8(caption), officeroles::cashierRefusal());
    if (!access.mayManageUsers())
        refuse(QStringLiteral("6. Người dùng"), officeroles::usersRefusal(access));
    if (access.server && !access.role.isEmpty()) {
        auto* who = new QLabel(
            QStringLiteral("Người dùng %1, vai trò %2").arg(access.user, officeroles::caption(access.role)),
            this);
        who->setObjectName(QStringLiteral("userRoleLabel"));
        statusBar()->addPermanentWidget(who);
    }
}
