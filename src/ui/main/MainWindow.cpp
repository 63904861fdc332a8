#include "MainWindow.h"

#include "core/AppDatabase.h"
#include "ui/framework/Messages.h"
#include "ui/main/WindowRoutes.h"

#include <QMenuBar>
#include <QStatusBar>

MainWindow* MainF = nullptr;

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    MainF = this;
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("TAVO"));
    q1 = new DataSet(&DataModule1->con1, this);
    q1->afterOpen = [this](DataSet& ds) { q1AfterOpen(ds); };
    qGen = new DataSet(&DataModule1->con1, this);
    qGen->setSQL(QStringLiteral("select next value for GEN_ID as ID from rdb$database"));
    qGen->setReadOnly(true);
    buildMenu();
    statusBar();
    guarded(this, [this] { FormCreate(); });
}

MainWindow::~MainWindow() {
    if (MainF == this)
        MainF = nullptr;
}

void MainWindow::FormCreate() {
    q1->close();
    q1->setSQL(QStringLiteral("select * from nam_hoc"));
    q1->open();
    q1->last();
    nam_pub = q1->isEmpty() ? 0 : q1->value(QStringLiteral("NAM")).toInt();
    for (int i = 0; i < q1->recordCount(); ++i) {
        const int nam = q1->value(QStringLiteral("NAM")).toInt();
        if (nam > nam_pub)
            nam_pub = nam;
        q1->prior();
    }
    q1->close();
    q1->setSQL(QStringLiteral("select * from nam_hoc where nam = ") + QString::number(nam_pub));
    q1->open();
}

void MainWindow::q1AfterOpen(DataSet& ds) {
    const QString nam = ds.isEmpty() ? QString() : ds.value(QStringLiteral("NAM")).toString();
    const QString nam2 = ds.isEmpty() ? QString() : ds.value(QStringLiteral("NAM2")).toString();
    setWindowTitle(QStringLiteral("Phầm mềm TAVO, năm học ") + nam + QStringLiteral(" - ") + nam2);
}

qint64 MainWindow::newId() {
    qGen->close();
    qGen->open();
    return qGen->value(QStringLiteral("ID")).toLongLong();
}

QAction* MainWindow::menuAction(const QString& caption) const {
    const QList<QAction*> all = findChildren<QAction*>();
    for (QAction* a : all)
        if (a->text() == caption)
            return a;
    return nullptr;
}

void MainWindow::buildMenu() {
    QMenuBar* bar = menuBar();
    bar->setNativeMenuBar(false);
    auto entry = [this](QMenu* menu, const QString& caption, std::function<void()> command) {
        QAction* a = menu->addAction(caption);
        a->setToolTip(caption);
        a->setStatusTip(caption);
        connect(a, &QAction::triggered, this, [this, command] {
            if (command)
                guarded(this, command);
        });
        return a;
    };
    QMenu* heThong = bar->addMenu(QStringLiteral("Hệ thống"));
    entry(heThong, QStringLiteral("1. Tạo năm học mới"), [this] { TaoNamClick(); });
    entry(heThong, QStringLiteral("2. Chọn năm học"), [this] { ChonNamClick(); });

    QMenu* soLieu = bar->addMenu(QStringLiteral("Số liệu"));
    entry(soLieu, QStringLiteral("1. Nhập danh sách học sinh"), [this] { SoLieuClick(1); });
    entry(soLieu, QStringLiteral("2. Nhập danh sách các khoản thu trong kỳ"), [this] { SoLieuClick(2); });
    entry(soLieu, QStringLiteral("3. Nhập danh sách thu tiền trong kỳ"), [this] { SoLieuClick(3); });

    QMenu* maHieu = bar->addMenu(QStringLiteral("Mã hiệu"));
    QMenu* khoiLop = maHieu->addMenu(QStringLiteral("1. Khai báo khối lớp, lớp học"));
    khoiLop->menuAction()->setStatusTip(khoiLop->title());
    entry(khoiLop, QStringLiteral("1. Khai báo khối lớp"), [this] { KhoiLopClick(); });
    entry(khoiLop, QStringLiteral("2. Khai báo lớp học"), [this] { LopHocClick(); });
    entry(maHieu, QStringLiteral("2. Khai báo các khoản thu"), [this] { DMKTClick(); });

    QMenu* baoBieu = bar->addMenu(QStringLiteral("Báo biểu"));
    QMenu* danhSach = baoBieu->addMenu(QStringLiteral("1. Danh sách"));
    danhSach->menuAction()->setStatusTip(danhSach->title());
    entry(danhSach, QStringLiteral("1. Danh sách các khoản thu"), nullptr);
    entry(danhSach, QStringLiteral("2. Danh sách thu theo lớp"), nullptr);
    entry(danhSach, QStringLiteral("3. Phiếu thu tiền"), nullptr);
    QMenu* thongKe = baoBieu->addMenu(QStringLiteral("2. Thống kê"));
    thongKe->menuAction()->setStatusTip(thongKe->title());
    entry(thongKe, QStringLiteral("1. Thống kê các khoản thu"), nullptr);
    entry(thongKe, QStringLiteral("2. Thống kê số buổi nghỉ của học sinh"), nullptr);
}

namespace {
void run(const std::function<void()>& route) {
    if (route)
        route();
}
} // namespace

void MainWindow::TaoNamClick() {
    run(routes().taoNam);
}
void MainWindow::ChonNamClick() {
    run(routes().chonNam);
}

void MainWindow::SoLieuClick(int solieu) {
    solieu_pub = solieu;
    run(routes().chonThang);
}

void MainWindow::KhoiLopClick() {
    run(routes().khoiLop);
}
void MainWindow::LopHocClick() {
    run(routes().lopHoc);
}
void MainWindow::DMKTClick() {
    run(routes().dmkt);
}
