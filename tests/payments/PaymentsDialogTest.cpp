/*
 * Tests the payments window, "Thu tiền học sinh", by driving it as a user would and checking its
 * table, its receipt list, the receipts stored in PHIEU_THU and the message boxes it raised. The
 * fixture builds one September of two classes and two fee items and prepares its lines; each test
 * opens a fresh window with open(). Dialogs the window opens are modal, so a handler is registered
 * with whenModal (or collectWith) before the click that opens one. The checks after that click
 * read what the handler saw, and the queued answers in boxes reply to confirmations.
 */
#include "ui/monthly/payments/PaymentsDialog.h"
#include "../support/TestApp.h"
#include "../support/TestData.h"
#include "core/Clock.h"
#include "core/collection/CollectionPrep.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

// Text of a PDF as pdftotext lays it out (the reports' test tools).
QString pdfText(const QString& path, int page = 0);

namespace {

// Class "Lá 1" with A (50 % reduction, owes 500.000), B and C (700.000 each); "Lá 2" with D. Meals per
// session (20 x 20.000, reducible) and a flat fee of 300.000, September prepared.
class PaymentsWindowTest : public AppTest {
protected:
    // Due in September: A pays half of the reducible meals (20 x 20.000 / 2 = 200.000) plus
    // 300.000, so 500.000; B and C pay 400.000 + 300.000 = 700.000 each. The order of the adds
    // matters: each student joins the class added just before it, and each month fee item prices
    // the catalogue item added just before it.
    void SetUp() override {
        AppTest::SetUp();
        data = std::make_unique<TestData>(app->con());
        data->add(TestData::SchoolYear{});
        data->add(TestData::GradeLevel{.khoi = "Lá"});
        la1 = data->add(TestData::SchoolClass{.lop = "Lá 1"});
        data->add(TestData::Student{.hoTen = "Nguyễn Văn An", .mshs = "A", .mienGiam = 50});
        data->add(TestData::Student{.hoTen = "Trần Thị Bình", .mshs = "B"});
        data->add(TestData::Student{.hoTen = "Lê Văn Cường", .mshs = "C"});
        data->add(TestData::SchoolClass{.lop = "Lá 2"});
        data->add(TestData::Student{.hoTen = "Phạm Thị Dung", .mshs = "D"});
        data->add(TestData::FeeItem{.maKt = "01", .tenKt = "Tiền ăn", .soBuoi = "C", .mienGiam = "C"});
        data->add(TestData::MonthFeeItem{.soBuoi = 20, .soTien = 20000});
        data->add(TestData::FeeItem{.maKt = "02", .tenKt = "Học phí"});
        data->add(TestData::MonthFeeItem{.soTien = 300000});
        // Only September is prepared, so October lists nobody; the month-switch and search tests
        // rely on this.
        CollectionPrep(app->con(), 2017, "09/2017").runAll();
        app->context().setSchoolYear(2017);
        app->context().setMonth("09/2017");
        // Fixes today, which the collection dialog proposes as the receipt date and the
        // whole-class collection stamps on its receipts.
        Clock::setToday(QDate(2017, 9, 15));
    }
    // The window goes first, while the app it was built on still exists; the clock is reset so
    // later tests see the real date.
    void TearDown() override {
        w.reset();
        Clock::setToday(QDate());
        AppTest::TearDown();
    }

    void open() {
        w = std::make_unique<PaymentsDialog>(app->context());
        showActive(w.get());
    }
    QTableWidget* table() const { return w->findChild<QTableWidget*>("tbHOC_SINH"); }
    QTableWidget* receipts() const { return w->findChild<QTableWidget*>("tbPHIEU_THU"); }
    QPushButton* button(const char* name) const { return w->findChild<QPushButton*>(name); }
    // A missing cell reads as an empty string, so rowOf can scan every row without a null check.
    QString text(int row, int column) const {
        const QTableWidgetItem* item = table()->item(row, column);
        return item ? item->text() : QString();
    }
    // Linear search on the code column; -1 when the code is not in the class shown.
    int rowOf(const QString& code) const {
        for (int r = 0; r < table()->rowCount(); ++r)
            if (text(r, PaymentsDialog::Code) == code)
                return r;
        return -1;
    }
    void select(const QString& code) {
        // An ASSERT here ends only this helper, not the test that called it.
        ASSERT_GE(rowOf(code), 0) << code.toStdString();
        table()->setCurrentCell(rowOf(code), PaymentsDialog::Name);
    }
    qint64 rowId(const QString& code) {
        // MSHS is unique here only because September is the one month with students listed.
        return app->scalar("select ID from DSHS where MSHS = :c", {{"c", code}}).toLongLong();
    }
    // Opens the collection dialog from the button and hands it to fn.
    void collectWith(const std::function<void(QWidget*)>& fn) {
        // The handler must be in place before the click, because the modal dialog runs inside that
        // click.
        whenModal(fn);
        QTest::mouseClick(button("btThu"), Qt::LeftButton);
    }
    static QLineEdit* edit(QWidget* modal, const char* name) { return modal->findChild<QLineEdit*>(name); }
    static void accept(QWidget* modal) {
        // Clicks the dialog's own accept button rather than closing it, so the dialog's field
        // checks run as they would for a user.
        QTest::mouseClick(static_cast<BaseDialog*>(modal)->acceptButton(), Qt::LeftButton);
    }
    static void replaceText(QLineEdit* e, const QString& text) {
        // Selecting, deleting and then typing sends real key events, so the field's own handling
        // of typed text is exercised.
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        typeText(e, text);
    }

    std::unique_ptr<TestData> data;
    std::unique_ptr<PaymentsDialog> w;
    qint64 la1 = 0;
    // Holds the settings file and the exported PDF so nothing leaks outside the test.
    QTemporaryDir outDir;
};

} // namespace

TEST_F(PaymentsWindowTest, ReachedFromTheSoLieuMenuAsItsFourthEntry) {
    QMenu* dataMenu = nullptr;
    // The menu is found by its caption, so a renamed menu fails here with a null menu.
    for (QAction* a : app->mainWindow()->menuBar()->actions())
        if (a->text() == QStringLiteral("Số liệu"))
            dataMenu = a->menu();
    ASSERT_NE(dataMenu, nullptr);
    QStringList entries;
    for (QAction* a : dataMenu->actions())
        entries << a->text();
    EXPECT_EQ(entries, QStringList({"1. Nhập danh sách học sinh", "2. Nhập danh sách các khoản thu trong kỳ",
                                    "3. Nhập danh sách thu tiền trong kỳ", "4. Thu tiền học sinh",
                                    "5. Nhập số buổi nghỉ của học sinh", "6. Nhập sao kê ngân hàng"}));
    QString opened, title;
    whenModal([&](QWidget* modal) {
        opened = QString::fromLatin1(modal->metaObject()->className());
        title = modal->windowTitle();
        QTest::keyClick(modal, Qt::Key_Escape);
    });
    // Index 3 is the fourth entry, "4. Thu tiền học sinh"; Escape in the handler closes the dialog
    // so trigger returns.
    dataMenu->actions().at(3)->trigger();
    EXPECT_EQ(opened, "PaymentsDialog");
    EXPECT_EQ(title, "Thu tiền học sinh");
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(PaymentsWindowTest, ShowsEachStudentOfTheClassAndATotalRow) {
    open();
    EXPECT_EQ(w->findChild<QComboBox*>("cbTHANG")->currentText(), "09/2017");
    // Nine months: the cases of the refusal test bound the school year from September 2017 to May
    // 2018.
    EXPECT_EQ(w->findChild<QComboBox*>("cbTHANG")->count(), 9);
    EXPECT_EQ(w->findChild<QComboBox*>("cbLOP_HOC")->currentText(), "Lá 1");
    // No receipt exists yet, so the next number in book 01 is 1.
    EXPECT_EQ(w->findChild<QLabel*>("lbQUYEN_SO")->text(), "Quyển số 01, phiếu tiếp theo số 1");
    // Three students of Lá 1 plus the total row.
    ASSERT_EQ(table()->rowCount(), 4);
    const int a = rowOf("A");
    EXPECT_EQ(text(a, PaymentsDialog::Name), "Nguyễn Văn An");
    EXPECT_EQ(text(a, PaymentsDialog::BroughtForward), "0");
    EXPECT_EQ(text(a, PaymentsDialog::Due), "500.000");
    EXPECT_EQ(text(a, PaymentsDialog::ToPay), "500.000");
    EXPECT_EQ(text(a, PaymentsDialog::Paid), "0");
    EXPECT_EQ(text(a, PaymentsDialog::Owed), "500.000");
    EXPECT_EQ(text(a, PaymentsDialog::Status), "Chưa thu");
    // The total row comes last, at index 3, named "Cộng".
    EXPECT_EQ(text(3, PaymentsDialog::Name), "Cộng");
    // 500.000 + 700.000 + 700.000 = 1.900.000.
    EXPECT_EQ(text(3, PaymentsDialog::Due), "1.900.000");
    EXPECT_EQ(text(3, PaymentsDialog::Owed), "1.900.000");

    // Index 1 is Lá 2: D's row and the total, whose owed equals D's 700.000.
    w->findChild<QComboBox*>("cbLOP_HOC")->setCurrentIndex(1);
    ASSERT_EQ(table()->rowCount(), 2);
    EXPECT_EQ(text(0, PaymentsDialog::Code), "D");
    EXPECT_EQ(text(1, PaymentsDialog::Owed), "700.000");

    // A month nobody was listed in shows only the total row.
    w->findChild<QComboBox*>("cbTHANG")->setCurrentText("10/2017");
    // October was never prepared: only the total row, and nothing to collect from.
    EXPECT_EQ(table()->rowCount(), 1);
    EXPECT_FALSE(button("btThu")->isEnabled());
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(PaymentsWindowTest, CollectingFromAStudentRecordsAReceiptAndRefreshesTheRow) {
    open();
    select("B");
    QString amount, payer, content, number;
    collectWith([&](QWidget* modal) {
        amount = edit(modal, "edSO_TIEN")->text();
        payer = edit(modal, "edNGUOI_NOP")->text();
        content = edit(modal, "edNOI_DUNG")->text();
        number = modal->findChild<QLabel*>("lbSO_PHIEU")->text();
        EXPECT_EQ(edit(modal, "edNGAY_THU")->text(), "15/09/2017");
        replaceText(edit(modal, "edSO_TIEN"), "500.000");
        accept(modal);
    });
    // The proposed amount is what B owes, 700.000; the payer and content are built from the
    // student's name, the month and the month's items.
    EXPECT_EQ(amount, "700.000");
    EXPECT_EQ(payer, "Phụ huynh em Trần Thị Bình");
    EXPECT_EQ(content, "Nộp tiền tháng 09/2017: Tiền ăn, Học phí");
    EXPECT_EQ(number, "Quyển số 01, phiếu thu số 1");
    EXPECT_EQ(boxes.count(), 0) << boxes.last().toStdString();

    const QueryResult stored =
        app->query("select QUYEN_SO, SO_PHIEU, MSHS, THANG, NGAY_THU, SO_TIEN, NGUOI_NOP, NOI_DUNG, DA_HUY "
                   "from PHIEU_THU");
    ASSERT_EQ(stored.rows.size(), 1);
    const Row& r = stored.rows[0];
    EXPECT_EQ(r[0].toString(), "01");
    EXPECT_EQ(r[1].toInt(), 1);
    EXPECT_EQ(r[2].toString(), "B");
    EXPECT_EQ(r[3].toString(), "09/2017");
    EXPECT_EQ(r[4].toDate(), QDate(2017, 9, 15));
    EXPECT_EQ(r[5].toLongLong(), 500000);
    EXPECT_EQ(r[6].toString(), "Phụ huynh em Trần Thị Bình");
    EXPECT_EQ(r[7].toString(), "Nộp tiền tháng 09/2017: Tiền ăn, Học phí");
    // 'K' marks a receipt not cancelled; cancelling turns it to 'C', as the cancellation test
    // shows.
    EXPECT_EQ(r[8].toString(), "K");

    const int b = rowOf("B");
    // The selection stays on B after the table is reloaded.
    EXPECT_EQ(table()->currentRow(), b);
    EXPECT_EQ(text(b, PaymentsDialog::Paid), "500.000");
    // 700.000 - 500.000 = 200.000 still owed, so the status is partial.
    EXPECT_EQ(text(b, PaymentsDialog::Owed), "200.000");
    EXPECT_EQ(text(b, PaymentsDialog::Status), "Chưa thu đủ");
    EXPECT_EQ(text(3, PaymentsDialog::Paid), "500.000");
    ASSERT_EQ(receipts()->rowCount(), 1);
    EXPECT_EQ(receipts()->item(0, PaymentsDialog::ReceiptNumber)->text(), "1");
    EXPECT_EQ(receipts()->item(0, PaymentsDialog::Amount)->text(), "500.000");
    EXPECT_EQ(w->findChild<QLabel*>("lbKET_QUA")->text(),
              "Đã lập phiếu thu số 1 (quyển 01): 500.000 đồng — Năm trăm nghìn đồng");
    EXPECT_EQ(w->findChild<QLabel*>("lbQUYEN_SO")->text(), "Quyển số 01, phiếu tiếp theo số 2");

    // More than owed is taken too: the rest is a credit.
    collectWith([&](QWidget* modal) {
        // The proposal is now only the 200.000 left; an amount typed without thousand separators
        // is taken too.
        EXPECT_EQ(edit(modal, "edSO_TIEN")->text(), "200.000");
        replaceText(edit(modal, "edSO_TIEN"), "250000");
        accept(modal);
    });
    // 200.000 - 250.000 = -50.000: a negative owed shows as the status "Thu thừa".
    EXPECT_EQ(text(b, PaymentsDialog::Owed), "-50.000");
    EXPECT_EQ(text(b, PaymentsDialog::Status), "Thu thừa");
    EXPECT_EQ(receipts()->rowCount(), 2);
}

TEST_F(PaymentsWindowTest, BadAmountsDatesAndPayersAreRefusedNamingTheValue) {
    open();
    select("A");
    const struct {
        const char* amount;
        const char* date;
        const char* payer; // null: as proposed
        const char* message;
        const char* focus; // the field the dialog goes back to
    } cases[] = {
        {"0", "15/09/2017", nullptr, "Số tiền thu phải lớn hơn 0: 0.", "edSO_TIEN"},
        {"-5", "15/09/2017", nullptr, "Số tiền \"-5\" không hợp lệ: hãy gõ một số nguyên đồng lớn hơn 0.",
         "edSO_TIEN"},
        {"abc", "15/09/2017", nullptr, "Số tiền \"abc\" không hợp lệ: hãy gõ một số nguyên đồng lớn hơn 0.",
         "edSO_TIEN"},
        {"99999999999999999999", "15/09/2017", nullptr,
         "Số tiền 99999999999999999999 đồng quá lớn: tối đa 999.999.999.999 đồng.", "edSO_TIEN"},
        {"9.223.372.036.854.775.807", "15/09/2017", nullptr,
         "Số tiền 9.223.372.036.854.775.807 đồng quá lớn: tối đa 999.999.999.999 đồng.", "edSO_TIEN"},
        {"1.000.000.000.000", "15/09/2017", nullptr,
         "Số tiền 1.000.000.000.000 đồng quá lớn: tối đa 999.999.999.999 đồng.", "edSO_TIEN"},
        {"100.000", "01/06/2018", nullptr, "Ngày thu 01/06/2018 không thuộc năm học 2017 - 2018.",
         "edNGAY_THU"},
        {"100.000", "31/08/2017", nullptr, "Ngày thu 31/08/2017 không thuộc năm học 2017 - 2018.",
         "edNGAY_THU"},
        {"100.000", "31/09/2017", nullptr, "\"31/09/2017\" không phải là ngày hợp lệ (ngày/tháng/năm).",
         "edNGAY_THU"},
        {"100.000", "", nullptr, "Hãy gõ ngày theo dạng ngày/tháng/năm, ví dụ 15/09/2017.", "edNGAY_THU"},
        {"100.000", "15/09/2017", "", "Hãy ghi họ và tên người nộp tiền.", "edNGUOI_NOP"},
        {"100.000", "15/09/2017", "   ", "Hãy ghi họ và tên người nộp tiền.", "edNGUOI_NOP"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // Cleared per case so the assertion below sees only this case's message.
        boxes.clear();
        bool stayedOpen = false;
        QString focus;
        collectWith([&](QWidget* modal) {
            replaceText(edit(modal, "edSO_TIEN"), QString::fromUtf8(c.amount));
            replaceText(edit(modal, "edNGAY_THU"), QString::fromUtf8(c.date));
            if (c.payer)
                replaceText(edit(modal, "edNGUOI_NOP"), QString::fromUtf8(c.payer));
            accept(modal);
            // Read right after accept: a refused dialog stays open and puts focus back on the
            // offending field; Escape then closes it so the click returns.
            stayedOpen = modal->isVisible();
            focus = modal->focusWidget() ? modal->focusWidget()->objectName() : QString();
            QTest::keyClick(modal, Qt::Key_Escape);
        });
        EXPECT_TRUE(stayedOpen);
        EXPECT_EQ(boxes.texts(), QStringList{QString::fromUtf8(c.message)});
        EXPECT_EQ(focus, c.focus);
    }
    // None of the refused attempts stored a receipt or changed A's paid figure.
    EXPECT_EQ(app->count("PHIEU_THU"), 0);
    EXPECT_EQ(text(rowOf("A"), PaymentsDialog::Paid), "0");
}

// The date is typed as dates are everywhere in the program, and Up and Down step it a day at a time.
TEST_F(PaymentsWindowTest, TheReceiptDateIsTypedAndSteppedWithTheArrowKeys) {
    open();
    select("B");
    QString focused, afterTyping, afterArrows;
    collectWith([&](QWidget* modal) {
        showActive(modal);
        QLineEdit* amount = edit(modal, "edSO_TIEN");
        ASSERT_EQ(QApplication::focusWidget(), amount);
        QTest::keyClick(amount, Qt::Key_Tab);
        QWidget* date = QApplication::focusWidget();
        focused = date ? date->objectName() : QString();
        ASSERT_EQ(date, edit(modal, "edNGAY_THU"));
        // Tabbed into, the whole date is selected and typing replaces it.
        QTest::keyClicks(date, "2/10/2017");
        afterTyping = edit(modal, "edNGAY_THU")->text();
        QTest::keyClick(date, Qt::Key_Up);
        QTest::keyClick(date, Qt::Key_Up);
        QTest::keyClick(date, Qt::Key_Up);
        // Three Ups and one Down: 2 + 3 - 1 = 4, shown as "04/10/2017" and stored as that date.
        QTest::keyClick(date, Qt::Key_Down);
        afterArrows = edit(modal, "edNGAY_THU")->text();
        EXPECT_EQ(QApplication::focusWidget(), date) << "the arrows stay in the date";
        accept(modal);
    });
    EXPECT_EQ(focused, "edNGAY_THU");
    EXPECT_EQ(afterTyping, "2/10/2017");
    EXPECT_EQ(afterArrows, "04/10/2017");
    EXPECT_EQ(boxes.count(), 0) << boxes.last().toStdString();
    EXPECT_EQ(app->scalar("select NGAY_THU from PHIEU_THU").toDate(), QDate(2017, 10, 4));
    // The last day of the school year steps over into a day outside it, which is refused.
    boxes.clear();
    collectWith([&](QWidget* modal) {
        showActive(modal);
        replaceText(edit(modal, "edSO_TIEN"), "100.000");
        edit(modal, "edNGAY_THU")->setFocus();
        replaceText(edit(modal, "edNGAY_THU"), "31/05/2018");
        // Up from 31/05/2018 gives 01/06/2018, one day past the school year, so accepting is
        // refused and Escape closes the dialog; only the first receipt stays.
        QTest::keyClick(edit(modal, "edNGAY_THU"), Qt::Key_Up);
        accept(modal);
        QTest::keyClick(modal, Qt::Key_Escape);
    });
    EXPECT_EQ(boxes.texts().join("\n").toStdString(), "Ngày thu 01/06/2018 không thuộc năm học 2017 - 2018.");
    EXPECT_EQ(app->count("PHIEU_THU"), 1);
}

// A student is found by code or by part of the name, with or without diacritics, in any class of the
// month: the class and the row are chosen, and Enter goes on to the next student found.
TEST_F(PaymentsWindowTest, TheSearchChoosesTheClassAndRowOfTheStudentFound) {
    open();
    QLineEdit* search = w->findChild<QLineEdit*>("edTIM_HOC_SINH");
    ASSERT_NE(search, nullptr);
    QLabel* found = w->findChild<QLabel*>("lbTIM_HOC_SINH");
    // Clears the field before typing so each case searches from scratch.
    auto type = [&](const QString& text) {
        search->setFocus();
        search->clear();
        typeText(search, text);
    };
    auto current = [&] {
        return w->findChild<QComboBox*>("cbLOP_HOC")->currentText() + " " +
               text(table()->currentRow(), PaymentsDialog::Code);
    };
    const struct {
        const char* typed;
        const char* shown; // class and code
    } cases[] = {
        {"nguyen van an", "Lá 1 A"}, {"Phạm Thị", "Lá 2 D"},
        {"DUNG", "Lá 2 D"},          {"b", "Lá 1 B"}, // the code before a name starting with it
        {"  tran   THI ", "Lá 1 B"},
    };
    for (const auto& c : cases) {
        type(QString::fromUtf8(c.typed));
        EXPECT_EQ(current(), QString::fromUtf8(c.shown)) << c.typed;
    }
    // "van" is in two names of Lá 1: by name, Cường first; Enter goes on and comes round again.
    type("van");
    // "van" matches Lê Văn Cường and Nguyễn Văn An; sorted by name, Lê comes first, so C is chosen
    // and the label reads 1/2.
    EXPECT_EQ(current(), "Lá 1 C");
    EXPECT_EQ(found->text(), "1/2 học sinh (Enter: tiếp theo)");
    QTest::keyClick(search, Qt::Key_Return);
    EXPECT_EQ(current(), "Lá 1 A");
    EXPECT_EQ(QApplication::focusWidget(), search);
    QTest::keyClick(search, Qt::Key_Return);
    // Enter wraps from the second match back to the first, and focus stays in the search field.
    EXPECT_EQ(current(), "Lá 1 C");
    // Nothing found leaves the choice as it was and says so.
    type("xyz");
    EXPECT_EQ(current(), "Lá 1 C");
    EXPECT_EQ(found->text(), "Không tìm thấy học sinh nào");
    // Found from another month's list: the search follows the month shown.
    w->findChild<QComboBox*>("cbTHANG")->setCurrentText("10/2017");
    type("dung");
    EXPECT_EQ(found->text(), "Không tìm thấy học sinh nào");
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(PaymentsWindowTest, CollectingFromTheWholeClassAfterAConfirmation) {
    // Receipts 1 and 2: A has paid 100.000 of 500.000, C all 700.000, so the whole class owes A's
    // 400.000 and B's 700.000 = 1.100.000, from two students.
    collectPayments(
        app->con(), 2017,
        {{.studentRowId = rowId("A"), .amount = 100000, .date = QDate(2017, 9, 5), .payer = "P"},
         {.studentRowId = rowId("C"), .amount = 700000, .date = QDate(2017, 9, 5), .payer = "P"}});
    open();
    const QString question = "Thu đủ tiền tháng 09/2017 của 2 học sinh lớp Lá 1, tổng cộng 1.100.000 đồng "
                             "(mỗi học sinh một phiếu thu)?";

    // The queued answer cancels the confirmation, so no receipt is added.
    boxes.push(mrCancel);
    QTest::mouseClick(button("btThuCaLop"), Qt::LeftButton);
    EXPECT_EQ(boxes.texts(), QStringList{question});
    EXPECT_EQ(app->count("PHIEU_THU"), 2);

    boxes.clear();
    boxes.push(mrOk);
    QTest::mouseClick(button("btThuCaLop"), Qt::LeftButton);
    EXPECT_EQ(boxes.texts(), QStringList{question});
    const QueryResult made = app->query("select MSHS, SO_PHIEU, SO_TIEN, NGAY_THU, NGUOI_NOP from PHIEU_THU "
                                        "where SO_PHIEU > 2 order by SO_PHIEU");
    ASSERT_EQ(made.rows.size(), 2);
    EXPECT_EQ(made.rows[0][0].toString(), "A");
    // Receipts are numbered on from 3, one per student in row order, dated today, with the
    // proposed payer.
    EXPECT_EQ(made.rows[0][1].toInt(), 3);
    EXPECT_EQ(made.rows[0][2].toLongLong(), 400000);
    EXPECT_EQ(made.rows[0][3].toDate(), QDate(2017, 9, 15));
    EXPECT_EQ(made.rows[0][4].toString(), "Phụ huynh em Nguyễn Văn An");
    EXPECT_EQ(made.rows[1][0].toString(), "B");
    EXPECT_EQ(made.rows[1][1].toInt(), 4);
    EXPECT_EQ(made.rows[1][2].toLongLong(), 700000);
    // The two new receipts wait to be printed, one to each half of a sheet.
    ASSERT_NE(w->receiptPreview(), nullptr);
    EXPECT_EQ(w->receiptPreview()->windowTitle(), "Xem trước — Phiếu thu tiền (2 phiếu)");
    // Two receipts fit on one page, one on each half of the sheet.
    EXPECT_EQ(w->receiptPreview()->previewWidget()->pageCount(), 1);
    for (const char* code : {"A", "B", "C"})
        EXPECT_EQ(text(rowOf(code), PaymentsDialog::Status), "Đã thu đủ") << code;
    EXPECT_EQ(text(3, PaymentsDialog::Owed), "0");
    EXPECT_EQ(text(3, PaymentsDialog::Paid), "1.900.000");

    // Nobody owes any more: nothing to confirm.
    boxes.clear();
    QTest::mouseClick(button("btThuCaLop"), Qt::LeftButton);
    // With nothing owed the button only informs; no receipt is made.
    EXPECT_EQ(boxes.texts(), QStringList{"Lớp Lá 1 không còn học sinh nào nợ tiền tháng 09/2017."});
    EXPECT_EQ(app->count("PHIEU_THU"), 4);
}

TEST_F(PaymentsWindowTest, ACancelledReceiptStaysAndCountsForNothing) {
    collectPayments(
        app->con(), 2017,
        {{.studentRowId = rowId("B"), .amount = 700000, .date = QDate(2017, 9, 5), .payer = "P"}});
    open();
    select("B");
    EXPECT_EQ(text(rowOf("B"), PaymentsDialog::Status), "Đã thu đủ");
    ASSERT_EQ(receipts()->rowCount(), 1);
    receipts()->setCurrentCell(0, 0);
    whenModal([&](QWidget* modal) {
        // The first accept has no reason, so it is refused with a message and the dialog stays for
        // the reason to be typed.
        accept(modal); // no reason yet: refused, the dialog stays
        EXPECT_TRUE(modal->isVisible());
        typeText(edit(modal, "edLY_DO_HUY"), "Thu nhầm số tiền");
        accept(modal);
    });
    QTest::mouseClick(button("btHuyPhieu"), Qt::LeftButton);
    EXPECT_EQ(boxes.texts(), QStringList{"Hãy ghi lý do hủy phiếu thu."});
    EXPECT_EQ(app->scalar("select DA_HUY || ':' || LY_DO_HUY from PHIEU_THU").toString(),
              "C:Thu nhầm số tiền");
    // The cancelled receipt is kept (count still 1) but no longer counts, so B's paid is 0 again.
    EXPECT_EQ(app->count("PHIEU_THU"), 1);
    EXPECT_EQ(text(rowOf("B"), PaymentsDialog::Paid), "0");
    EXPECT_EQ(text(rowOf("B"), PaymentsDialog::Status), "Chưa thu");
    EXPECT_EQ(receipts()->item(0, PaymentsDialog::State)->text(), "Đã hủy: Thu nhầm số tiền");

    boxes.clear();
    receipts()->setCurrentCell(0, 0);
    QTest::mouseClick(button("btHuyPhieu"), Qt::LeftButton);
    // Cancelling twice is refused, naming the receipt as book/number, and leaves the first reason
    // in place.
    EXPECT_EQ(boxes.texts(), QStringList{"Phiếu thu số 01/1 đã bị hủy trước đó."});
    EXPECT_EQ(app->scalar("select LY_DO_HUY from PHIEU_THU").toString(), "Thu nhầm số tiền");

    // Its number stays used.
    collectWith([&](QWidget* modal) { accept(modal); });
    // The cancelled number 1 is not reused: the next receipt is number 2, for B's 700.000 owed
    // again.
    EXPECT_EQ(app->scalar("select max(SO_PHIEU) from PHIEU_THU").toInt(), 2);
}

TEST_F(PaymentsWindowTest, ALeaverShowsWithTheBalanceOfTheMonthOfLeaving) {
    app->exec("update DSHS set THOI_HOC = 'C' where MSHS = 'C'");
    // SO_BUOI = 20 picks the meal line; 5 missed meals x 20.000 = 100.000 given back.
    app->exec("update DS_THU set SO_BUOI_NGHI = 5 where MSHS = 'C' and SO_BUOI = 20");
    open();
    const int c = rowOf("C");
    EXPECT_EQ(text(c, PaymentsDialog::Note), "Thôi học");
    // Settled in the month of leaving: the 5 missed meals come back at once.
    EXPECT_EQ(text(c, PaymentsDialog::GivenBack), "100.000");
    // 700.000 - 100.000 = 600.000 owed.
    EXPECT_EQ(text(c, PaymentsDialog::Owed), "600.000");
    EXPECT_EQ(text(rowOf("A"), PaymentsDialog::Note), "");
}

TEST_F(PaymentsWindowTest, AfterCollectingTheReceiptIsShownReadyToPrint) {
    // Points the user settings to the temporary folder so the receipt form's defaults are read and
    // written there.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, outDir.path()); // the form's defaults
    open();
    select("B");
    EXPECT_EQ(w->receiptPreview(), nullptr);
    collectWith([&](QWidget* modal) { accept(modal); });
    SheetPreviewWindow* preview = w->receiptPreview();
    ASSERT_NE(preview, nullptr);
    // Beside the payments window, which stays usable for the next student.
    EXPECT_TRUE(preview->isVisible());
    EXPECT_FALSE(preview->isModal());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(preview->windowTitle(), "Xem trước — Phiếu thu số 1 (quyển 01)");
    EXPECT_EQ(preview->previewWidget()->pageCount(), 1);

    const QString path = outDir.filePath("receipt.pdf");
    // The file chooser is replaced so the export writes to a known path without a dialog.
    preview->setFileChooser([&](QWidget*, const QString&, const QString&, const QString&) { return path; });
    QTest::mouseClick(preview->findChild<QPushButton*>("btXuatPdf"), Qt::LeftButton);
    // Whitespace is collapsed so phrases broken across lines by the layout still match.
    const QString text = pdfText(path).replace(QRegularExpression("\\s+"), " ");
    for (const char* expected :
         {"PHIẾU THU", "Quyển số: 01", "Số: 1 ", "Liên 1: Lưu", "Liên 2: Giao người nộp tiền",
          "Họ và tên người nộp tiền: Phụ huynh em Trần Thị Bình", "Số tiền: 700.000 đồng",
          "(Viết bằng chữ): Bảy trăm nghìn đồng"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
    EXPECT_FALSE(text.contains("BẢN SAO"));
    // The first print counts once and is not marked as a copy.
    EXPECT_EQ(app->scalar("select SO_LAN_IN from PHIEU_THU").toInt(), 1);

    // "In phiếu" prints the receipt chosen in the list again: a copy now, in a preview of its own.
    ASSERT_EQ(receipts()->rowCount(), 1);
    receipts()->setCurrentCell(0, 0);
    QTest::mouseClick(button("btInPhieu"), Qt::LeftButton);
    // Lets pending events run before the previews are counted.
    QApplication::processEvents();
    ASSERT_NE(w->receiptPreview(), nullptr);
    // The reprint replaces the earlier preview rather than adding a second one.
    EXPECT_EQ(w->findChildren<SheetPreviewWindow*>().size(), 1);
    w->receiptPreview()->setFileChooser(
        [&](QWidget*, const QString&, const QString&, const QString&) { return path; });
    QTest::mouseClick(w->receiptPreview()->findChild<QPushButton*>("btXuatPdf"), Qt::LeftButton);
    // The reprint carries "BẢN SAO" twice, and SO_LAN_IN goes to 2.
    EXPECT_EQ(pdfText(path).count("BẢN SAO"), 2);
    EXPECT_EQ(app->scalar("select SO_LAN_IN from PHIEU_THU").toInt(), 2);
    EXPECT_EQ(boxes.count(), 0) << boxes.last().toStdString();

    // A student without receipts has none to print.
    select("A");
    // A has no receipt to choose, so printing is disabled.
    EXPECT_FALSE(button("btInPhieu")->isEnabled());
}
