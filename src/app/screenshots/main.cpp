// Takes the pictures of the README: walks the first month of a school year through the program's own
// windows, on a database of its own in a temporary folder, and saves one PNG per window. Run it under a
// display (scripts/screenshots starts a virtual one).
#include "app/AppStyle.h"
#include "core/AppContext.h"
#include "core/AppDatabase.h"
#include "core/Clock.h"
#include "core/Connection.h"
#include "core/DbError.h"
#include "core/StudentSearch.h"
#include "core/payments/Balances.h"
#include "core/school/SchoolIdentity.h"
#include "ui/catalogues/ClassBatchDialog.h"
#include "ui/catalogues/ClassCatalogue.h"
#include "ui/catalogues/ClassDialog.h"
#include "ui/catalogues/FeeItemCatalogue.h"
#include "ui/catalogues/FeeItemDialog.h"
#include "ui/catalogues/GradeLevelCatalogue.h"
#include "ui/catalogues/GradeLevelDialog.h"
#include "ui/closing/MonthClosingDialog.h"
#include "ui/framework/DbGrid.h"
#include "ui/framework/DbWidgets.h"
#include "ui/framework/Messages.h"
#include "ui/framework/NavigatorBar.h"
#include "ui/framework/QtTranslations.h"
#include "ui/framework/WaitWindow.h"
#include "ui/main/GuardedApplication.h"
#include "ui/main/MainWindow.h"
#include "ui/monthly/collection/CollectionSheetDialog.h"
#include "ui/monthly/feeitems/MonthFeeItemsDialog.h"
#include "ui/monthly/payments/PaymentsDialog.h"
#include "ui/monthly/students/StudentListDialog.h"
#include "ui/overview/MonthOverviewPanel.h"
#include "ui/period/MonthChooser.h"
#include "ui/period/MonthEdit.h"
#include "ui/period/NewSchoolYearDialog.h"
#include "ui/period/SchoolYearChooser.h"
#include "ui/receipts/ReceiptJobs.h"
#include "ui/reports/ReportWindow.h"
#include "ui/transfers/StatementImportWindow.h"

#include <QAbstractItemView>
#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <functional>

namespace {
MainWindow* g_mainWindow = nullptr;
AppContext* g_context = nullptr;

QString g_outDir;
int g_failures = 0;

void fail(const QString& what) {
    std::fprintf(stderr, "screenshots: %s\n", qPrintable(what));
    ++g_failures;
}

void settle() {
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
        QTest::qWait(20);
    }
}

// There is no window manager under the virtual display, so the picture gets a title bar of our own.
QPixmap framed(QWidget* w) {
    const QPixmap body = w->grab();
    const int bar = 28;
    QPixmap out(body.width() + 2, body.height() + bar + 1);
    out.fill(QColor(96, 125, 160));
    QPainter p(&out);
    QLinearGradient g(0, 0, 0, bar);
    g.setColorAt(0, QColor(84, 124, 178));
    g.setColorAt(1, QColor(58, 96, 150));
    p.fillRect(QRect(1, 1, body.width(), bar - 1), g);
    QFont f = w->font();
    f.setBold(true);
    f.setPixelSize(13);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(12, 1, body.width() - 24, bar - 1), Qt::AlignVCenter | Qt::AlignLeft, w->windowTitle());
    p.drawPixmap(1, bar, body);
    return out;
}

void save(const QPixmap& pixmap, const QString& name) {
    const QString path = QDir(g_outDir).filePath(name + QStringLiteral(".png"));
    if (pixmap.save(path))
        std::printf("%s\n", qPrintable(path));
    else
        fail(QStringLiteral("cannot write ") + path);
}

void shoot(QWidget* w, const QString& name) {
    settle();
    save(framed(w), name);
}

void click(QWidget* w) {
    QTest::mouseClick(w, Qt::LeftButton);
    QApplication::processEvents();
}

void press(NavigatorBar* bar, NavigatorButton b) {
    QPushButton* button = bar->button(b);
    if (!button || !button->isEnabled())
        fail(QStringLiteral("navigator button %1 is not usable").arg(int(b)));
    else
        click(button);
}

void typeText(QWidget* target, const QString& text) {
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

void typeInto(QWidget* edit, const QString& text) {
    QTest::mouseClick(edit, Qt::LeftButton);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    typeText(edit, text);
}

void typeMonth(MonthEdit* edit, const char* digits) {
    QTest::mouseClick(edit, Qt::LeftButton);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClick(edit, Qt::Key_Home);
    QTest::keyClicks(edit, digits);
}

void pick(QComboBox* box, const QString& text) {
    const int i = box->findText(text);
    if (i < 0)
        fail(QStringLiteral("no entry ") + text);
    box->setCurrentIndex(i);
    QApplication::processEvents();
}

void paste(QWidget* grid, const QString& text) {
    QApplication::clipboard()->setText(text);
    grid->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier);
    QApplication::processEvents();
}

int rowShowing(DbGrid* g, const QString& field, const QString& text) {
    const int c = g->columnIndex(field);
    for (int r = 0; r < g->model()->rowCount(); ++r)
        if (g->model()->index(r, c).data().toString() == text)
            return r;
    fail(QStringLiteral("no row showing ") + text);
    return 0;
}

void clickCell(DbGrid* g, int row, int column) {
    const QModelIndex i = g->model()->index(row, column);
    g->scrollTo(i);
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(i).center());
    QApplication::processEvents();
}

void typeInCell(DbGrid* g, int row, int column, const QString& text) {
    clickCell(g, row, column);
    auto* editor = qobject_cast<QLineEdit*>(g->cellEditor());
    if (!editor) {
        fail(QStringLiteral("no editor in column %1").arg(column));
        return;
    }
    editor->selectAll();
    typeText(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
}

// Opens a window (open() blocks while it is modal) and runs fn on it once it is up.
template <class W>
void drive(const char* what, const std::function<void()>& open, const std::function<void(W*)>& fn) {
    bool seen = false;
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [=, &seen] {
        auto* w = qobject_cast<W*>(QApplication::activeModalWidget());
        if (seen || !w || !w->isVisible() || WaitWindow::current())
            return;
        seen = true;
        timer->stop();
        w->activateWindow();
        QPointer<W> guard(w);
        settle();
        fn(w);
        if (guard && guard->isVisible()) {
            fail(QString::fromUtf8(what) + QStringLiteral(" stayed open"));
            guard->hide();
        }
    });
    timer->start();
    open();
    timer->stop();
    timer->deleteLater();
    if (!seen)
        fail(QString::fromUtf8(what) + QStringLiteral(" did not open"));
}

void menu(const char* caption) {
    if (QAction* a = g_mainWindow->menuAction(QString::fromUtf8(caption)))
        a->trigger();
    else
        fail(QStringLiteral("no menu entry ") + QString::fromUtf8(caption));
}

// A monthly screen through "Số liệu" and the month chooser; the chooser is pictured once.
template <class W>
void monthly(const char* entry, const char* chooserShot, const std::function<void(W*)>& fn) {
    drive<MonthChooser>(
        "Chọn tháng", [&] { menu(entry); },
        [&](MonthChooser* f) {
            if (chooserShot)
                shoot(f, QString::fromUtf8(chooserShot));
            drive<W>(
                entry, [&] { click(f->acceptButton()); }, fn);
            QTest::keyClick(f, Qt::Key_Escape);
        });
}

void mainWindowShot() {
    MainWindow* m = g_mainWindow;
    settle();
    QMenuBar* bar = m->menuBar();
    QAction* soLieu = nullptr;
    for (QAction* a : bar->actions())
        if (a->text() == QStringLiteral("Số liệu"))
            soLieu = a;
    if (!soLieu || !soLieu->menu()) {
        fail(QStringLiteral("no menu Số liệu"));
        return;
    }
    QMenu* popup = soLieu->menu();
    bar->setActiveAction(soLieu);
    settle();
    QPixmap shot = framed(m);
    if (popup->isVisible()) {
        QPainter p(&shot);
        p.drawPixmap(popup->mapToGlobal(QPoint()) - m->mapToGlobal(QPoint()) + QPoint(1, 28), popup->grab());
    } else {
        fail(QStringLiteral("the menu did not open"));
    }
    popup->hide();
    bar->setActiveAction(nullptr);
    save(shot, QStringLiteral("01-main-window"));
}

void schoolYear() {
    drive<NewSchoolYearDialog>(
        "Tạo năm học mới", [] { menu("1. Tạo năm học mới"); },
        [](NewSchoolYearDialog* f) {
            typeMonth(f->findChild<MonthEdit*>("edt1"), "0917");
            typeMonth(f->findChild<MonthEdit*>("edt2"), "0518");
            shoot(f, QStringLiteral("02-tao-nam-hoc"));
            click(f->acceptButton());
        });
    drive<SchoolYearChooser>(
        "Chọn năm học", [] { menu("2. Chọn năm học"); },
        [](SchoolYearChooser* f) {
            pick(f->findChild<QComboBox*>("cb1"), QStringLiteral("2017 - 2018"));
            shoot(f, QStringLiteral("03-chon-nam-hoc"));
            click(f->acceptButton());
        });
}

void gradeLevels() {
    drive<GradeLevelCatalogue>(
        "Khai báo khối lớp", [] { menu("1. Khai báo khối lớp"); },
        [](GradeLevelCatalogue* w) {
            const char* grades[][3] = {{"1", "Khối Nhà trẻ", "2-3 tuổi"},
                                       {"2", "Khối Mầm", "3-4 tuổi"},
                                       {"3", "Khối Chồi", "4-5 tuổi"},
                                       {"4", "Khối Lá", "5-6 tuổi"}};
            int n = 0;
            for (const auto& g : grades) {
                drive<GradeLevelDialog>(
                    "Thêm Khối lớp", [&] { press(w->navigator(), NavigatorButton::Insert); },
                    [&](GradeLevelDialog* d) {
                        typeInto(d->findChild<DbLineEdit*>("cxDBTextEdit1"), QString::fromUtf8(g[0]));
                        typeInto(d->findChild<DbLineEdit*>("cxDBTextEdit2"), QString::fromUtf8(g[1]));
                        typeInto(d->findChild<DbLineEdit*>("cxDBTextEdit3"), QString::fromUtf8(g[2]));
                        if (++n == 4)
                            shoot(d, QStringLiteral("05-them-khoi-lop"));
                        click(d->acceptButton());
                    });
            }
            shoot(w, QStringLiteral("04-khoi-lop"));
            press(w->navigator(), NavigatorButton::Close);
        });
}

void classes() {
    drive<ClassCatalogue>(
        "Khai báo lớp học", [] { menu("2. Khai báo lớp học"); },
        [](ClassCatalogue* w) {
            drive<ClassDialog>(
                "Thêm Lớp học", [&] { press(w->navigator(), NavigatorButton::Insert); },
                [&](ClassDialog* d) {
                    typeInto(d->findChild<DbLineEdit*>("cxDBTextEdit1"), QStringLiteral("P.101"));
                    typeInto(d->findChild<DbLineEdit*>("cxDBTextEdit2"), QStringLiteral("Nhà trẻ A"));
                    shoot(d, QStringLiteral("07-them-lop-hoc"));
                    click(d->acceptButton());
                });
            drive<ClassDialog>(
                "Thêm Lớp học", [&] { press(w->navigator(), NavigatorButton::Insert); },
                [&](ClassDialog* d) {
                    QTest::mouseClick(d->findChild<DbRadioGroup*>("rbKhai_bao")->button(1), Qt::LeftButton,
                                      {}, QPoint(6, 6));
                    drive<ClassBatchDialog>(
                        "Nhập nhiều lớp", [&] { click(d->acceptButton()); },
                        [&](ClassBatchDialog* n) {
                            paste(n->findChild<DbGrid*>("dbGrid1"), QStringLiteral("1\tP.102\tNhà trẻ B\r\n"
                                                                                   "2\tP.201\tMầm A\r\n"
                                                                                   "2\tP.202\tMầm B\r\n"
                                                                                   "3\tP.301\tChồi A\r\n"
                                                                                   "3\tP.302\tChồi B\r\n"
                                                                                   "4\tP.401\tLá A\r\n"
                                                                                   "4\tP.402\tLá B\r\n"));
                            shoot(n, QStringLiteral("08-nhap-nhieu-lop"));
                            click(n->acceptButton());
                        });
                });
            shoot(w, QStringLiteral("06-lop-hoc"));
            press(w->navigator(), NavigatorButton::Close);
        });
}

void feeItems() {
    struct Item {
        const char *code, *name, *shortName;
        bool perSession, reduction;
    } const items[] = {
        {"01", "Tiền ăn", "Ăn", true, true},
        {"02", "Học phí", "HP", false, false},
        {"03", "Tiền bán trú", "BT", false, true},
        {"04", "Năng khiếu", "NK", false, false},
    };
    drive<FeeItemCatalogue>(
        "Danh mục các khoản thu", [] { menu("2. Khai báo các khoản thu"); },
        [&](FeeItemCatalogue* w) {
            int n = 0;
            for (const Item& it : items) {
                drive<FeeItemDialog>(
                    "Thêm các khoản thu", [&] { press(w->navigator(), NavigatorButton::Insert); },
                    [&](FeeItemDialog* d) {
                        typeInto(d->findChild<DbLineEdit*>("edt1"), QString::fromUtf8(it.code));
                        typeInto(d->findChild<DbLineEdit*>("edt2"), QString::fromUtf8(it.name));
                        typeInto(d->findChild<DbLineEdit*>("edt3"), QString::fromUtf8(it.shortName));
                        QAbstractButton* s =
                            d->findChild<DbRadioGroup*>("opTinh_SB")->button(it.perSession ? 0 : 1);
                        QAbstractButton* r =
                            d->findChild<DbRadioGroup*>("opMien_Giam")->button(it.reduction ? 0 : 1);
                        QTest::mouseClick(s, Qt::LeftButton, {}, QPoint(6, s->height() / 2));
                        QTest::mouseClick(r, Qt::LeftButton, {}, QPoint(6, r->height() / 2));
                        if (++n == 1)
                            shoot(d, QStringLiteral("10-them-khoan-thu"));
                        click(d->acceptButton());
                    });
            }
            shoot(w, QStringLiteral("09-khoan-thu"));
            press(w->navigator(), NavigatorButton::Close);
        });
}

void students() {
    monthly<StudentListDialog>("1. Nhập danh sách học sinh", "11-chon-thang", [](StudentListDialog* w) {
        auto* grades = w->findChild<DbLookupCombo*>(QStringLiteral("cbKHOI_LOP"));
        auto* classes = w->findChild<DbLookupCombo*>(QStringLiteral("cbLOP_HOC"));
        auto* grid = w->findChild<DbGrid*>(QStringLiteral("dbGrid1"));
        pick(grades, QStringLiteral("Khối Mầm"));
        pick(classes, QStringLiteral("Mầm A"));
        press(w->findChild<NavigatorBar*>(QStringLiteral("qvNav")), NavigatorButton::Insert);
        paste(grid, QStringLiteral("MA01\tNguyễn Văn An\t05/09/2013\t50\r\n"
                                   "MA02\tTrần Thị Bình\t12/03/2013\t0\r\n"
                                   "MA03\tLê Hoàng Cường\t20/11/2013\t0\r\n"
                                   "MA04\tPhạm Thị Dung\t01/01/2013\t0\r\n"
                                   "MA05\tHoàng Minh Đức\t17/06/2013\t100\r\n"
                                   "MA06\tVũ Thị Giang\t09/02/2013\t0\r\n"
                                   "MA07\tĐặng Quốc Huy\t30/04/2013\t0\r\n"
                                   "MA08\tBùi Thị Lan\t02/09/2013\t25\r\n"
                                   "MA09\tĐỗ Văn Minh\t14/07/2013\t0\r\n"
                                   "MA10\tNgô Thị Ngọc\t23/10/2013\t0\r\n"));
        classes->setFocus(Qt::MouseFocusReason); // leaving the grid saves and returns to browsing
        settle();
        shoot(w, QStringLiteral("12-danh-sach-hoc-sinh"));
        QTest::keyClick(w, Qt::Key_Escape);
    });
}

void monthFeeItems() {
    monthly<MonthFeeItemsDialog>(
        "2. Nhập danh sách các khoản thu trong kỳ", nullptr, [](MonthFeeItemsDialog* w) {
            auto* g = w->findChild<DbGrid*>("GrdBaseDm");
            const struct {
                const char *name, *amount;
            } rows[] = {{"Tiền ăn", "25000"}, {"Học phí", "1200000"}, {"Tiền bán trú", "300000"}};
            for (const auto& r : rows) {
                const int row = rowShowing(g, QStringLiteral("TEN_KT"), QString::fromUtf8(r.name));
                clickCell(g, row, MonthFeeItemsDialog::Name);
                clickCell(g, row, MonthFeeItemsDialog::Flag);
                typeInCell(g, row, MonthFeeItemsDialog::Amount, QString::fromUtf8(r.amount));
            }
            clickCell(g, 0, MonthFeeItemsDialog::Name); // the last row is saved on leaving it
            shoot(w, QStringLiteral("13-khoan-thu-trong-thang"));
            w->close();
        });
}

void collectionSheet() {
    monthly<CollectionSheetDialog>(
        "3. Nhập danh sách thu tiền trong kỳ", nullptr, [](CollectionSheetDialog* w) {
            pick(w->findChild<DbLookupCombo*>("cbKHOI_LOP"), QStringLiteral("Khối Mầm"));
            pick(w->findChild<DbLookupCombo*>("cbLOP_HOC"), QStringLiteral("Mầm A"));
            DbGrid* up = w->findChild<DbGrid*>("GrdBaseDm");
            // Bình does not stay for lunch this month.
            int bt = -1;
            for (int c = 0; c < up->columnCount(); ++c)
                if (up->column(c).caption == QStringLiteral("BT"))
                    bt = c;
            const int binh = rowShowing(up, QStringLiteral("MSHS"), QStringLiteral("MA02"));
            clickCell(up, binh, up->columnIndex("HO_TEN"));
            clickCell(up, binh, bt);
            if (QWidget* cell = up->cellEditor())
                typeText(cell, QStringLiteral("K"));
            press(w->findChild<NavigatorBar*>("DBQVNavigator1"), NavigatorButton::Post);
            clickCell(up, rowShowing(up, QStringLiteral("MSHS"), QStringLiteral("MA01")),
                      up->columnIndex("HO_TEN"));
            press(w->findChild<NavigatorBar*>("DBQVNavigator2"), NavigatorButton::Post);
            shoot(w, QStringLiteral("14-thu-tien"));
            click(w->acceptButton());
        });
}

// The payment notices of the family that paid in part and of one that has not paid, with the school's account
// given: a transfer QR on each for what is left to pay. The identity is put back as it was afterwards.
void noticesWithQr(const QString& month, qint64 classId) {
    Connection& con = g_context->connection();
    const SchoolIdentity before = SchoolIdentity::load(con);
    SchoolIdentity id = before;
    id.superiorBody = QStringLiteral("PHÒNG GD&ĐT QUẬN 1");
    id.schoolName = QStringLiteral("Trường Mầm non Hoa Sen");
    id.placeName = QStringLiteral("TP. Hồ Chí Minh");
    id.bankBin = QStringLiteral("970436");
    id.accountNumber = QStringLiteral("0071001234567");
    id.accountHolder = QStringLiteral("TRUONG MAM NON HOA SEN");
    id.save(con);
    const QVector<PaymentNotice> notices = loadPaymentNotices(con, g_context->schoolYear(), month, classId);
    const QString pdf = g_outDir + QStringLiteral("/19-giay-bao-qr.pdf");
    const QString error =
        exportJobPdf(noticeJob(con, month, QStringLiteral("Mầm A"), notices.mid(2, 2)), pdf);
    before.save(con);
    if (!error.isEmpty())
        fail(error);
    else if (QProcess::execute(QStringLiteral("pdftoppm"),
                               {QStringLiteral("-r"), QStringLiteral("90"), QStringLiteral("-png"),
                                QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                QStringLiteral("1"), QStringLiteral("-singlefile"), pdf,
                                g_outDir + QStringLiteral("/19-giay-bao-qr")}) != 0)
        fail(QStringLiteral("pdftoppm could not turn the notices into a picture"));
    QFile::remove(pdf);
}

// Money received in the month: two families pay in full, one in part, the rest not yet.
void payments() {
    drive<PaymentsDialog>(
        "4. Thu tiền học sinh", [] { menu("4. Thu tiền học sinh"); },
        [](PaymentsDialog* w) {
            pick(w->findChild<QComboBox*>("cbKHOI_LOP"), QStringLiteral("Khối Mầm"));
            pick(w->findChild<QComboBox*>("cbLOP_HOC"), QStringLiteral("Mầm A"));
            if (w->balances().size() < 3) {
                fail(QStringLiteral("Mầm A has fewer than 3 students"));
                w->close();
                return;
            }
            const QString month = QStringLiteral("09/2017");
            QVector<NewPayment> paid;
            for (int i : {0, 1, 2}) {
                const StudentBalance& b = w->balances().at(i);
                paid << NewPayment{.studentRowId = b.studentRowId,
                                   .amount = i == 2 ? b.toPay() / 2 / 1000 * 1000 : b.toPay(),
                                   .date = QDate(2017, 9, 15),
                                   .payer = PaymentsDialog::proposedPayer(b),
                                   .content = PaymentsDialog::proposedContent(month, b)};
            }
            const QVector<Receipt> receipts = w->recordPayments(paid);
            // The third family's receipt, both parts on one sheet, as the page a printer would give.
            const QString pdf = g_outDir + QStringLiteral("/16-phieu-thu.pdf");
            const QString error =
                exportJobPdf(receiptJob(g_context->connection(), {receipts.at(2)}, true), pdf);
            if (!error.isEmpty())
                fail(error);
            else if (QProcess::execute(QStringLiteral("pdftoppm"),
                                       {QStringLiteral("-r"), QStringLiteral("80"), QStringLiteral("-png"),
                                        QStringLiteral("-singlefile"), pdf,
                                        g_outDir + QStringLiteral("/16-phieu-thu")}) != 0)
                fail(QStringLiteral("pdftoppm could not turn the receipt into a picture"));
            QFile::remove(pdf);
            noticesWithQr(month, w->balances().at(2).classId);
            if (auto* table = w->findChild<QTableWidget*>())
                table->selectRow(2);
            settle();
            shoot(w, QStringLiteral("15-thu-tien-hoc-sinh"));
            w->close();
        });
}

// The month at a glance once some families have paid.
void overviewShot() {
    MainWindow* m = g_mainWindow;
    const QSize before = m->size();
    m->resize(1100, 720);
    if (auto* panel = m->findChild<MonthOverviewPanel*>())
        panel->refresh();
    else
        fail(QStringLiteral("no month overview in the main window"));
    settle();
    save(framed(m), QStringLiteral("17-tong-quan"));
    m->resize(before);
}

// The families who still owe at the end of the month, through "Báo biểu": its first page as a printer gives
// it.
void debtorsShot() {
    drive<ReportWindow>(
        "Danh sách học sinh còn nợ", [] { menu("5. Danh sách học sinh còn nợ"); },
        [](ReportWindow* w) {
            const QString pdf = g_outDir + QStringLiteral("/18-hoc-sinh-con-no.pdf");
            w->setFileChooser(
                [pdf](QWidget*, const QString&, const QString&, const QString&) { return pdf; });
            click(w->findChild<QPushButton*>("btXuatPdf"));
            if (QProcess::execute(QStringLiteral("pdftoppm"),
                                  {QStringLiteral("-r"), QStringLiteral("80"), QStringLiteral("-png"),
                                   QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                   QStringLiteral("1"), QStringLiteral("-singlefile"), pdf,
                                   g_outDir + QStringLiteral("/18-hoc-sinh-con-no")}) != 0)
                fail(QStringLiteral("pdftoppm could not turn the debtors' list into a picture"));
            QFile::remove(pdf);
            w->close();
        });
}

// A statement of the school's account read in: a family paying with the notice's memo among the bank's
// own words, one by the child's name alone, one paying part, one with nothing to go by and one line
// repeated.
void statementImportShot() {
    const QVector<StudentBalance> balances =
        loadBalances(g_context->connection(), 2017, QStringLiteral("09/2017"), 0);
    QVector<StudentBalance> owing;
    for (const StudentBalance& b : balances)
        if (b.owed() > 0)
            owing << b;
    if (owing.size() < 3) {
        fail(QStringLiteral("fewer than 3 students owe for the statement"));
        return;
    }
    const QDate day(2017, 9, 18);
    bank::Statement s;
    s.fileName = QStringLiteral("SaoKeTK_01092017_18092017.xlsx");
    s.bankShortName = QStringLiteral("Vietcombank");
    const auto add = [&s, day](qint64 amount, const QString& memo, const QString& ref,
                               const QString& remitter) {
        s.lines.push_back({int(s.lines.size()) + 8, day, amount, memo, ref, remitter});
        s.totalCredit += amount;
    };
    add(owing[0].owed(),
        QStringLiteral("MBVCB.4525077405.HP %1 T0917.CT tu 0011004 toi 0071000").arg(owing[0].code),
        QStringLiteral("5243.65937"), QStringLiteral("NGUYEN VAN HUNG"));
    add(owing[1].owed(),
        QStringLiteral("IBVCB nop hoc phi cho be %1").arg(foldForSearch(owing[1].name).toUpper()),
        QStringLiteral("5243.66012"), QStringLiteral("TRAN THI MAI"));
    add(owing[2].owed() / 2 / 1000 * 1000, QStringLiteral("HP %1 T0917").arg(owing[2].code),
        QStringLiteral("5243.66480"), QStringLiteral("LE VAN NAM"));
    add(500000, QStringLiteral("CHUYEN TIEN"), QStringLiteral("5243.67001"), QStringLiteral("PHAM THI HOA"));
    add(owing[0].owed(),
        QStringLiteral("MBVCB.4525077405.HP %1 T0917.CT tu 0011004 toi 0071000").arg(owing[0].code),
        QStringLiteral("5243.65937"), QStringLiteral("NGUYEN VAN HUNG"));
    StatementImportWindow w(*g_context, g_mainWindow);
    w.resize(1180, 460);
    w.show();
    (void)QTest::qWaitForWindowExposed(&w);
    w.setStatement(s);
    shoot(&w, QStringLiteral("20-nhap-sao-ke"));
    w.close();
}

// The month closed once it is reported, through "Hệ thống": what was still open and the totals it recorded.
void closingShot() {
    drive<MonthClosingDialog>(
        "Khóa sổ tháng", [] { menu("5. Khóa sổ tháng"); },
        [](MonthClosingDialog* w) {
            click(w->findChild<QPushButton*>("btKhoaSo"));
            shoot(w, QStringLiteral("19-khoa-so"));
            w->close();
        });
}

} // namespace

int main(int argc, char* argv[]) {
    GuardedApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("TAVO"));
    applyAppStyle(app);
    installQtTranslations(app);
    g_outDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs/screenshots");
    if (!QDir().mkpath(g_outDir)) {
        std::fprintf(stderr, "screenshots: cannot create %s\n", qPrintable(g_outDir));
        return 1;
    }
    // Boxes are answered as a user in a hurry would, and told on the console.
    Messages::setResponder([](const MessageRequest& r) {
        std::printf("  box: %s\n", qPrintable(r.text));
        if (r.kind == MessageRequest::Error)
            fail(QStringLiteral("error box: ") + r.text);
        return int(mrOk);
    });

    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "screenshots: no temporary folder\n");
        return 1;
    }
    try {
        Connection::createDatabase(dir.path() + QStringLiteral("/DATA/TAVO.FDB"));
    } catch (const AppError& e) {
        std::fprintf(stderr, "screenshots: %s\n", qPrintable(e.message()));
        return 1;
    }
    Clock::setToday(QDate(2017, 9, 15));
    {
        AppDatabase database(dir.path());
        AppContext context(database.connection());
        g_context = &context;
        MainWindow mainWindow(context);
        g_mainWindow = &mainWindow;
        mainWindow.resize(900, 480);
        mainWindow.show();
        (void)QTest::qWaitForWindowExposed(&mainWindow);

        schoolYear();
        mainWindowShot();
        gradeLevels();
        classes();
        feeItems();
        students();
        monthFeeItems();
        collectionSheet();
        payments();
        overviewShot();
        debtorsShot();
        statementImportShot();
        closingShot();

        mainWindow.close();
        g_mainWindow = nullptr;
        g_context = nullptr;
        database.connection().close();
    }
    if (g_failures)
        std::fprintf(stderr, "screenshots: %d step(s) went wrong\n", g_failures);
    return g_failures ? 1 : 0;
}
