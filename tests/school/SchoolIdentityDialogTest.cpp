/*
 * Drives the school identity dialog as a user would and checks what lands in the DON_VI row with
 * ID 1. Each test opens a fresh dialog through the fixture and types or sets field texts. It then
 * presses btChapNhan, btHuyBo or btThu and compares the message boxes recorded in boxes with the
 * row read back through app. kEdits and kTyped run parallel in tab order, so index i names the
 * same field in both; the bank combo, account number and holder follow the last edit. Other tests
 * cover the menu entry, a database from a newer release, a conflicting save from a second
 * connection and a sample QR decoded back.
 */
#include "ui/school/SchoolIdentityDialog.h"
#include "../support/TestApp.h"
#include "core/SchemaUpgrade.h"
#include "core/school/SchoolIdentity.h"

#include "../bank/QrTools.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The edits from top to bottom, with the column each one fills.
const struct {
    // Object name used to find the QLineEdit in the dialog.
    const char* objectName;
    // DON_VI column the edit saves into. It is spliced into the query built in stored.
    const char* column;
    // Largest number of characters the column takes. The length test fills the edit with one more
    // than this.
    int length;
    const char* tooLong; // the message for one character more than the column holds
} kEdits[] = {
    {"superiorBodyEdit", "CO_QUAN_CAP_TREN", 200, "Cơ quan chủ quản dài tối đa 200 ký tự"},
    {"schoolNameEdit", "TEN_TRUONG", 200, "Tên trường dài tối đa 200 ký tự"},
    {"budgetCodeEdit", "MA_QHNS", 20, "Mã QHNS dài tối đa 20 ký tự"},
    {"addressEdit", "DIA_CHI", 200, "Địa chỉ dài tối đa 200 ký tự"},
    {"placeNameEdit", "DIA_DANH", 100, "Địa danh dài tối đa 100 ký tự"},
    {"principalEdit", "HIEU_TRUONG", 100, "Hiệu trưởng dài tối đa 100 ký tự"},
    {"accountantEdit", "KE_TOAN", 100, "Kế toán dài tối đa 100 ký tự"},
    {"cashierEdit", "THU_QUY", 100, "Thủ quỹ dài tối đa 100 ký tự"},
};

// Texts typed into the edits, in the same order as kEdits, so kTyped[i] is the value expected in
// kEdits[i].column.
const QStringList kTyped = {
    "PHÒNG GD&ĐT QUẬN 1", "Trường Mầm non Hoa Sen", "1234567",   "12 Lê Lợi, Phường Bến Nghé", "Quận 1",
    "Nguyễn Thị Ánh",     "Trần Văn Bình",          "Lê Thị Đào"};

class SchoolIdentityTest : public AppTest {
protected:
    // Each call builds a new dialog, so every step sees the values freshly loaded from the
    // database.
    void open() {
        dialog.reset(); // first: a window still showing would own the new one
        dialog = std::make_unique<SchoolIdentityDialog>(app->context());
        showActive(dialog.get());
    }
    // Finds the i-th edit of kEdits in the current dialog. open must have run first, because
    // dialog is empty until then.
    QLineEdit* edit(int i) const { return dialog->findChild<QLineEdit*>(kEdits[i].objectName); }
    QPushButton* button(const char* name) const { return dialog->findChild<QPushButton*>(name); }
    // Reads the i-th edit's column from the row with ID 1, the row the dialog writes to.
    QVariant stored(int i) {
        return app->scalar(QStringLiteral("select %1 from DON_VI where ID = 1").arg(kEdits[i].column));
    }
    std::unique_ptr<SchoolIdentityDialog> dialog;
};

} // namespace

TEST_F(SchoolIdentityTest, ReachedFromTheSystemMenuAfterChoosingTheSchoolYear) {
    QMenu* system = nullptr;
    // The menu is found by its title text, so a renamed menu fails at the assert below.
    for (QAction* a : app->mainWindow()->menuBar()->actions())
        if (a->text() == QStringLiteral("Hệ thống"))
            system = a->menu();
    ASSERT_NE(system, nullptr);
    QStringList entries;
    for (QAction* a : system->actions())
        entries << a->text();
    // Empty texts are separators. The whole list is compared, so adding or moving an entry changes
    // this expectation.
    EXPECT_EQ(entries, QStringList({"1. Tạo năm học mới", "2. Chọn năm học", "3. Thông tin đơn vị",
                                    "4. Nơi đặt cơ sở dữ liệu", "5. Khóa sổ tháng", "6. Người dùng", "",
                                    "Sao lưu dữ liệu…", "Phục hồi dữ liệu…", "", "Giới thiệu", "", "Thoát"}));
    // The identity entry is taken by position, then checked by its status tip.
    QAction* identity = system->actions().at(2);
    EXPECT_EQ(identity->statusTip(), QStringLiteral("3. Thông tin đơn vị"));

    QString opened, title;
    // The dialog is modal, so the handler records its class and title and leaves with Escape. With
    // nothing changed, leaving raises no box.
    whenModal([&](QWidget* modal) {
        opened = QString::fromLatin1(modal->metaObject()->className());
        title = modal->windowTitle();
        QTest::keyClick(modal, Qt::Key_Escape);
    });
    identity->trigger();
    EXPECT_EQ(opened, QStringLiteral("SchoolIdentityDialog"));
    EXPECT_EQ(title, QStringLiteral("Thông tin đơn vị"));
    // Nothing modal is left open after Escape.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(SchoolIdentityTest, TypedFieldsAreSavedAndShownNextTime) {
    open();
    EXPECT_EQ(QApplication::focusWidget(), edit(0));
    for (int i = 0; i < int(std::size(kEdits)); ++i) {
        // Return moves the focus to the next field, so this loop checks the tab order as well as
        // the typing.
        ASSERT_EQ(QApplication::focusWidget(), edit(i)) << kEdits[i].objectName;
        typeText(edit(i), " " + kTyped[i] + " "); // spaces around are dropped
        QTest::keyClick(edit(i), Qt::Key_Return);
        // Processes pending events so the focus move caused by Return has happened before the next
        // check.
        QApplication::processEvents();
    }
    // Then the bank and its account, left empty.
    for (const char* name : {"bankCombo", "accountNumberEdit", "accountHolderEdit"}) {
        // After the last edit, Return keeps moving through the bank combo and the two account
        // fields. Left empty, they do not block the save.
        ASSERT_EQ(QApplication::focusWidget()->objectName(), QString::fromLatin1(name));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QApplication::processEvents();
    }
    EXPECT_EQ(QApplication::focusWidget(), button("btChapNhan"));
    QTest::mouseClick(button("btChapNhan"), Qt::LeftButton);

    // A save with every field valid shows a single confirmation box and closes the dialog.
    EXPECT_EQ(boxes.texts(), QStringList{"Đã thực hiện xong!"});
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(app->count("DON_VI"), 1);
    for (int i = 0; i < int(std::size(kEdits)); ++i)
        EXPECT_EQ(stored(i).toString(), kTyped[i]) << kEdits[i].column;

    // Changed once more: the row is updated, not added to.
    open();
    for (int i = 0; i < int(std::size(kEdits)); ++i)
        EXPECT_EQ(edit(i)->text(), kTyped[i]) << kEdits[i].objectName;
    // Selecting all and typing replaces the school name. The cleared principal loads back as an
    // empty string.
    edit(1)->selectAll();
    typeText(edit(1), "Trường Tiểu học Kim Đồng");
    edit(5)->clear();
    QTest::mouseClick(button("btChapNhan"), Qt::LeftButton);
    EXPECT_EQ(app->count("DON_VI"), 1);
    const SchoolIdentity id = SchoolIdentity::load(app->con());
    EXPECT_EQ(id.schoolName, QStringLiteral("Trường Tiểu học Kim Đồng"));
    EXPECT_EQ(id.principal, QString());
    // Untouched fields keep their earlier values.
    EXPECT_EQ(id.cashier, kTyped[7]);
}

// Each column takes its length in Vietnamese letters (three bytes each), and refuses one more.
TEST_F(SchoolIdentityTest, TextLongerThanItsColumnIsRefused) {
    for (int i = 0; i < int(std::size(kEdits)); ++i) {
        SCOPED_TRACE(kEdits[i].objectName);
        boxes.clear();
        open();
        // For budgetCodeEdit this is 21 letters. After Backspace, 20 of them (60 bytes in UTF-8)
        // are accepted, so the limit counts characters, not bytes.
        edit(i)->setText(QString(kEdits[i].length + 1, QChar(0x1EC7))); // ệ
        QTest::mouseClick(button("btChapNhan"), Qt::LeftButton);
        EXPECT_EQ(boxes.texts(), QStringList{QString::fromUtf8(kEdits[i].tooLong)});
        EXPECT_TRUE(dialog->isVisible());
        // The refused field gets the focus back so it can be shortened.
        EXPECT_EQ(QApplication::focusWidget(), edit(i));
        EXPECT_EQ(app->count("DON_VI"), 0);

        boxes.clear();
        // Backspace removes one letter, leaving exactly the column length, which must save.
        QTest::keyClick(edit(i), Qt::Key_Backspace);
        QTest::mouseClick(button("btChapNhan"), Qt::LeftButton);
        EXPECT_EQ(boxes.texts(), QStringList{"Đã thực hiện xong!"});
        EXPECT_EQ(stored(i).toString(), QString(kEdits[i].length, QChar(0x1EC7)));
        // Emptying the table lets the next field's refusal be checked against zero rows again.
        app->exec("delete from DON_VI");
    }
}

// "Quay ra", Escape or the title bar's button with a change typed: Có ghi lại không.
TEST_F(SchoolIdentityTest, LeavingWithAChangeAsksWhetherToSave) {
    // Each answer to the save question, with whether the row is written and whether the dialog
    // closes. Cancel keeps the dialog open and writes nothing.
    const struct {
        const char* name;
        int answer;
        bool saved;
        bool closed;
    } cases[] = {
        {"yes", mrYes, true, true},
        {"no", mrNo, false, true},
        {"cancel", mrCancel, false, false},
    };
    // The three ways of leaving. Each is run with each answer, making nine cases.
    const struct {
        const char* name;
        std::function<void(SchoolIdentityDialog*)> leave;
    } ways[] = {
        {"Quay ra",
         [](SchoolIdentityDialog* d) {
             QTest::mouseClick(d->findChild<QPushButton*>("btHuyBo"), Qt::LeftButton);
         }},
        {"Escape",
         [](SchoolIdentityDialog* d) {
             // Escape is sent to a focused edit rather than to the dialog itself.
             QTest::keyClick(d->findChild<QLineEdit*>("budgetCodeEdit"), Qt::Key_Escape);
         }},
        {"title bar", [](SchoolIdentityDialog* d) { d->close(); }},
    };
    for (const auto& way : ways) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(way.name) + ", " + c.name);
            // Each case starts from an empty table and no recorded boxes.
            app->exec("delete from DON_VI");
            boxes.clear();
            open();
            typeText(edit(2), "QH01");
            // Queues the answer for the next box. It must be queued before leaving, because the
            // question is asked inside the leave call.
            boxes.push(c.answer);
            way.leave(dialog.get());
            EXPECT_EQ(boxes.texts(), QStringList{"Có ghi lại không"});
            EXPECT_EQ(dialog->isVisible(), !c.closed);
            // Yes writes the row (count 1), while no and cancel leave the table empty.
            EXPECT_EQ(app->count("DON_VI"), c.saved ? 1 : 0);
            if (c.saved) {
                EXPECT_EQ(stored(2).toString(), QStringLiteral("QH01"));
            }
        }
    }

    // Nothing changed (a letter typed and taken back): no question.
    app->exec("delete from DON_VI");
    boxes.clear();
    open();
    // A letter typed and removed leaves the text as loaded. No question follows, so the change
    // test compares contents, not edits made.
    typeText(edit(0), "A");
    QTest::keyClick(edit(0), Qt::Key_Backspace);
    QTest::mouseClick(button("btHuyBo"), Qt::LeftButton);
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(app->count("DON_VI"), 0);
}

// A too-long field answered "Có" keeps the window open with the reason, and nothing is written.
TEST_F(SchoolIdentityTest, SavingOnLeaveChecksTheLengthsToo) {
    open();
    // 21 digits, one more than the 20 that MA_QHNS holds.
    edit(2)->setText(QString(21, QLatin1Char('9')));
    // Yes to the save question, which then runs the same length check as btChapNhan.
    boxes.push(mrYes);
    QTest::mouseClick(button("btHuyBo"), Qt::LeftButton);
    // The question comes first, then the refusal.
    EXPECT_EQ(boxes.texts(), QStringList({"Có ghi lại không", "Mã QHNS dài tối đa 20 ký tự"}));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(app->count("DON_VI"), 0);
}

// The program started on a file made by a newer release: the main window shows, says why, and reads
// nothing from the file.
TEST(StartUp, NewerDatabaseIsRefusedAsIfThereWereNone) {
    BoxAnswers boxes;
    TestApp app(false);
    // Makes the schema view report version 99, which the refusal message below names as newer.
    app.exec("create or alter view TAVO_SCHEMA (VERSION) as select 99 from RDB$DATABASE");
    app.con().close();

    // The refusal leaves the connection closed, as the checks below expect.
    schema::upgradeOrRefuse(app.con());
    MainWindow window(app.context());

    const QString message =
        QStringLiteral("Cơ sở dữ liệu được tạo bởi phiên bản mới hơn của chương trình (phiên bản "
                       "99). Hãy cài phiên bản mới của TAVO.");
    ASSERT_EQ(boxes.texts(), QStringList{message});
    // The refusal is recorded as an Error message.
    EXPECT_EQ(Messages::shown().first().kind, MessageRequest::Error);
    // The main window still appears, titled with the program name only.
    EXPECT_EQ(window.windowTitle(), QStringLiteral("TAVO"));
    EXPECT_FALSE(app.con().isOpen());
    // A window that reads the file says the same, as it would with no file at all.
    boxes.clear();
    // Closes any modal that opens anyway. What matters is that the same refusal is shown and the
    // connection stays closed.
    whenModal([](QWidget* modal) { modal->close(); });
    window.menuAction(QStringLiteral("3. Thông tin đơn vị"))->trigger();
    EXPECT_EQ(boxes.texts(), QStringList{message});
    EXPECT_FALSE(app.con().isOpen());
}

// Another workstation saved the identity while this window showed it: the save is refused naming what they
// wrote and what was not saved, and the window shows theirs; saved again from there, it goes through.
TEST_F(SchoolIdentityTest, ASaveOverAnotherWorkstationsIsRefusedAndShowsTheirs) {
    SchoolIdentity first;
    first.schoolName = QStringLiteral("Trường Mầm non Hoa Sen");
    first.save(app->con());
    open();
    // A second connection to the same database plays the other workstation.
    Connection other;
    other.setDatabase(app->con().database());
    SchoolIdentity theirs = first;
    theirs.principal = QStringLiteral("Nguyễn Thị Ánh");
    // Their save changes only the principal, after this dialog has already loaded the first
    // version.
    theirs.save(other);

    edit(3)->setFocus();
    // The address typed here is the local change that must not be written.
    typeText(edit(3), "12 Lê Lợi");
    QTest::mouseClick(button("btChapNhan"), Qt::LeftButton);
    // The message names their change with its new value, and the unsaved field with the value that
    // was typed.
    EXPECT_EQ(boxes.texts(),
              QStringList{"Thông tin đơn vị vừa được người khác sửa: Hiệu trưởng nay là «Nguyễn Thị "
                          "Ánh». Chưa ghi những gì bạn sửa (Địa chỉ «12 Lê Lợi»); thông tin đã được "
                          "đọc lại."});
    EXPECT_TRUE(dialog->isVisible());
    // The stored row is theirs, untouched by the refused save.
    EXPECT_EQ(SchoolIdentity::load(app->con()), theirs);
    EXPECT_EQ(edit(5)->text(), theirs.principal);
    // The reload drops the local address as well, so it is typed again below.
    EXPECT_EQ(edit(3)->text(), QString());

    boxes.clear();
    typeText(edit(3), "12 Lê Lợi");
    // Saved from the reloaded values, the save goes through and keeps their principal.
    QTest::mouseClick(button("btChapNhan"), Qt::LeftButton);
    EXPECT_EQ(boxes.texts(), QStringList{"Đã thực hiện xong!"});
    theirs.address = QStringLiteral("12 Lê Lợi");
    EXPECT_EQ(SchoolIdentity::load(app->con()), theirs);
    other.close();
}

// The account families transfer to: the bank from the list, the account and its holder, kept with the
// identity.
TEST_F(SchoolIdentityTest, TheBankAccountIsChosenSavedAndShownNextTime) {
    open();
    auto* bank = dialog->findChild<QComboBox*>("bankCombo");
    auto* account = dialog->findChild<QLineEdit*>("accountNumberEdit");
    auto* holder = dialog->findChild<QLineEdit*>("accountHolderEdit");
    ASSERT_TRUE(bank && account && holder);
    // With no account stored, the combo shows its placeholder entry.
    EXPECT_EQ(bank->currentText(), QStringLiteral("(chưa có tài khoản)"));
    // Entries show the bank name and its BIN, but only the BIN is stored, in NGAN_HANG_BIN.
    bank->setCurrentIndex(bank->findText(QStringLiteral("Vietcombank — 970436")));
    typeText(account, "0071001234567");
    typeText(holder, "Trường Mầm non Hoa Sen");
    QTest::mouseClick(button("btChapNhan"), Qt::LeftButton);
    EXPECT_EQ(boxes.texts(), QStringList{"Đã thực hiện xong!"});
    EXPECT_EQ(app->scalar("select NGAN_HANG_BIN from DON_VI where ID = 1").toString(), "970436");
    EXPECT_EQ(app->scalar("select SO_TAI_KHOAN from DON_VI where ID = 1").toString(), "0071001234567");
    EXPECT_EQ(app->scalar("select CHU_TAI_KHOAN from DON_VI where ID = 1").toString(),
              "Trường Mầm non Hoa Sen");

    // Reopening shows the stored bank and account again.
    open();
    bank = dialog->findChild<QComboBox*>("bankCombo");
    EXPECT_EQ(bank->currentText(), QStringLiteral("Vietcombank — 970436"));
    EXPECT_EQ(dialog->findChild<QLineEdit*>("accountNumberEdit")->text(), "0071001234567");
}

TEST_F(SchoolIdentityTest, AnAccountABankCannotTakeIsRefused) {
    const struct {
        const char* bank; // "" for none
        const char* account;
        const char* message;
        // Object name of the widget that must hold the focus after the refusal.
        const char* focus;
    } cases[] = {
        {"BIDV — 970418", "1234 5678",
         "Số tài khoản chỉ gồm chữ số và chữ cái không dấu, không có khoảng trắng", "accountNumberEdit"},
        {"BIDV — 970418", "12345678Đ",
         "Số tài khoản chỉ gồm chữ số và chữ cái không dấu, không có khoảng trắng", "accountNumberEdit"},
        {"", "12345678", "Hãy chọn ngân hàng của tài khoản", "bankCombo"},
        {"BIDV — 970418", "", "Hãy nhập số tài khoản của nhà trường", "accountNumberEdit"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.account);
        boxes.clear();
        open();
        auto* bank = dialog->findChild<QComboBox*>("bankCombo");
        // An empty bank string picks index 0, which with an account typed gives the refusal asking
        // for a bank.
        bank->setCurrentIndex(*c.bank ? bank->findText(QString::fromUtf8(c.bank)) : 0);
        dialog->findChild<QLineEdit*>("accountNumberEdit")->setText(QString::fromUtf8(c.account));
        QTest::mouseClick(button("btChapNhan"), Qt::LeftButton);
        EXPECT_EQ(boxes.texts(), QStringList{QString::fromUtf8(c.message)});
        // The focus moves to the widget that needs correcting.
        EXPECT_EQ(QApplication::focusWidget()->objectName(), QString::fromLatin1(c.focus));
        EXPECT_EQ(app->count("DON_VI"), 0);
        // The typed account counts as a change, so closing asks whether to save. Answering no
        // closes without writing.
        boxes.push(mrNo);
        dialog->close();
    }
}

// "Thử" shows the QR of the account on screen, before it is saved: read back, it names the bank and the
// account and asks for no amount.
TEST_F(SchoolIdentityTest, TryShowsAScannableQrOfTheAccountTyped) {
    open();
    // With no bank and no account, btThu refuses before showing anything.
    QTest::mouseClick(button("btThu"), Qt::LeftButton);
    EXPECT_EQ(boxes.texts(), QStringList{"Hãy chọn ngân hàng và nhập số tài khoản trước khi thử"});

    auto* bank = dialog->findChild<QComboBox*>("bankCombo");
    bank->setCurrentIndex(bank->findText(QStringLiteral("Techcombank — 970407")));
    typeText(dialog->findChild<QLineEdit*>("accountNumberEdit"), "19036688776011");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString png = dir.filePath("sample.png");
    QString title, text;
    // The QR window is modal. Its title, caption and image are captured, and the image is saved so
    // it can be decoded. Escape then closes it.
    whenModal([&](QWidget* modal) {
        title = modal->windowTitle();
        text = modal->findChild<QLabel*>("sampleQrText")->text();
        modal->findChild<QLabel*>("sampleQrImage")->pixmap().save(png);
        QTest::keyClick(modal, Qt::Key_Escape);
    });
    QTest::mouseClick(button("btThu"), Qt::LeftButton);
    EXPECT_EQ(title, QStringLiteral("Mã QR chuyển khoản mẫu"));
    EXPECT_TRUE(text.contains("19036688776011"));
    const QStringList scanned = decodeQrImage(png);
    ASSERT_EQ(scanned.size(), 1);
    // Splits the decoded payload into EMV tag-value objects. Tag 01 holding 11 marks a static QR,
    // and tag 54, the amount, is absent.
    const QMap<QString, QByteArray> tags = emvObjects(scanned.first().toLatin1());
    EXPECT_EQ(tags.value("01"), "11");
    EXPECT_FALSE(tags.contains("54"));
    // Tag 38 nests twice. Its subtag 01 holds the bank BIN under 00 and the account number under
    // 01.
    const QMap<QString, QByteArray> to = emvObjects(emvObjects(tags.value("38")).value("01"));
    EXPECT_EQ(to.value("00"), "970407");
    EXPECT_EQ(to.value("01"), "19036688776011");
    EXPECT_EQ(app->count("DON_VI"), 0); // trying saves nothing
}
