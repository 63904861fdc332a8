/*
 * Tests reading bank statement files: the same transactions written by a Python script in each
 * supported layout and encoding, rows refused with their reasons, amounts and dates in the styles
 * banks write, and clear errors for files that are not statements. They also cover columns mapped
 * by hand in the mapping window and remembered per bank. Each fixture has its own temporary
 * folders, and user settings are pointed at one of them.
 */
#include "core/bank/StatementFile.h"
#include "../support/TestApp.h"
#include "ui/bank/ColumnMappingDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace bank;

QString runTool(const QString& program, const QStringList& args);

namespace {

class StatementFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // Remembered column mappings live in user settings; a fresh folder per test keeps one
        // test's mappings, or the real user's, out of another.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
    }
    // A statement in a bank's layout, written by Debian's Python spreadsheet modules
    // (tests/bank/statements.py).
    QString written(const QString& layout, const QString& name) {
        const QString path = dir.filePath(name);
        // The script takes the layout name and the output path; runTool comes from the report
        // tests' tools.
        runTool("/usr/bin/python3",
                {QStringLiteral(TAVO_TEST_SOURCE_DIR "/bank/statements.py"), layout, path});
        return path;
    }
    // Raw bytes for inputs no spreadsheet writer would make; the file is closed when f leaves
    // scope, before the caller reads the path.
    QString withBytes(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    QTemporaryDir dir, settingsDir;
};

// The third credit's exact memo with its diacritics, which every encoding and the wrapped-row
// layouts must give back unchanged.
const QString kVietnameseMemo = QStringLiteral("Nguyễn Thị Ánh nộp học phí HS00789");

} // namespace

// The same three credits and one debit, in the layouts of several banks: the header anywhere in the first
// rows, merged titles, captions in Vietnamese or English over one or two rows, debit and credit apart,
// amounts as text in either style or as numbers, dates as text or day numbers, a day written once for its
// transactions, a description wrapped onto the next row, and files in three encodings.
TEST_F(StatementFileTest, EveryBanksLayoutGivesTheSameCreditLines) {
    // references and remitters say whether the layout has those columns at all; without them the
    // lines must come back without them.
    const struct {
        const char* layout;
        const char* file;
        const char* bank;
        bool references, remitters;
    } cases[] = {
        {"vietcombank", "SaoKe_VCB.xlsx", "Vietcombank", true, false},
        {"bidv", "BIDV.xlsx", "BIDV", false, false},
        {"vietinbank", "LichSuGiaoDich.xlsx", "VietinBank", false, false},
        {"techcombank", "SaoKeTK_01102026_31102026.xlsx", "Techcombank", true, true},
        {"xls", "saoke.xls", "", true, false},
        {"html", "SaoKe_web.xls", "Vietcombank", true, false},
        {"csv-utf-8-sig", "saoke-utf8.csv", "", true, false},
        {"csv-utf-16", "saoke-utf16.csv", "", true, false},
        {"csv-cp1258", "saoke-1258.csv", "", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        // Only the three credit lines are kept; the one debit goes to skipped.
        const Statement st = readStatementFile(written(c.layout, c.file));
        EXPECT_EQ(st.fileName, QString::fromLatin1(c.file));
        EXPECT_EQ(st.bankShortName, QString::fromLatin1(c.bank));
        ASSERT_EQ(st.lines.size(), 3u);
        const struct {
            QDate date;
            qint64 amount;
            const char* memoStart;
            const char* reference;
            const char* remitter;
        } expected[] = {
            {QDate(2026, 10, 5), 1250000, "MBVCB.4525077405.HP HS00123 T1026.CT tu", "5243.65937",
             "NGUYEN VAN A"},
            {QDate(2026, 10, 5), 700000, "HP HS00456 T1026", "5243.65990", "TRAN THI B"},
            {QDate(2026, 10, 7), 2000000, "Nguyễn Thị Ánh nộp học phí HS00789", "5244.10001",
             "NGUYEN THI ANH"},
        };
        for (size_t i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            const StatementLine& line = st.lines[i];
            EXPECT_EQ(line.date, expected[i].date);
            EXPECT_EQ(line.amount, expected[i].amount);
            EXPECT_TRUE(line.memo.startsWith(QString::fromUtf8(expected[i].memoStart)))
                << line.memo.toStdString();
            // Techcombank's numbers are "FT" and the digits.
            const QString reference = QString::fromLatin1(expected[i].reference).remove('.');
            // Dots are dropped on both sides and only the end compared, so "5243.65937" matches
            // "FT524365937"; a layout without references must fail this match.
            EXPECT_EQ(QString(line.reference).remove('.').endsWith(reference), c.references)
                << line.reference.toStdString();
            EXPECT_EQ(line.remitter, c.remitters ? QString::fromLatin1(expected[i].remitter) : QString());
        }
        EXPECT_EQ(st.lines[2].memo, kVietnameseMemo); // every encoding, and the row it wrapped onto
        // 1.250.000 + 700.000 + 2.000.000 = 3.950.000; the debit does not count in the credit
        // total.
        EXPECT_EQ(st.totalCredit, 3950000);
        // The single skipped line is the 500.000 debit, named as money not coming into the
        // account.
        ASSERT_EQ(st.skipped.size(), 1) << st.skipped.join(" | ").toStdString();
        EXPECT_TRUE(st.skipped[0].contains("500.000 đ, không phải tiền vào tài khoản"))
            << st.skipped[0].toStdString();
    }
}

TEST_F(StatementFileTest, AStatementOfAnotherAccountIsRefused) {
    const QString path = written("vietcombank", "vcb.xlsx");
    // The account found in the file is returned when it is the school's; with any other school
    // account the read throws, naming the file and both numbers.
    EXPECT_EQ(readStatementFile(path, {.schoolAccount = "0071001234567"}).account, "0071001234567");
    try {
        readStatementFile(path, {.schoolAccount = "0071009999999"});
        FAIL() << "read";
    } catch (const StatementFileError& e) {
        EXPECT_EQ(e.message(), "Sao kê «vcb.xlsx» là của tài khoản 0071001234567, không phải tài khoản "
                               "0071009999999 của nhà trường.");
    }
}

// Lines that cannot be taken are left out with the reason and their row; the others are read.
TEST_F(StatementFileTest, LinesThatCannotBeReadAreNamedWithTheirReason) {
    // Row 1 is the header, so data rows are file rows 2 to 7 and each skipped message names its
    // file row.
    const QString path = withBytes("lines.csv", "Ngày;Số tài khoản;Ghi có;Nội dung\n"
                                                "05/10/2026;0071001234567;1.250.000;HP A T1026\n"
                                                "32/13/2026;0071001234567;700.000;HP B T1026\n"
                                                "06/10/2026;0071001234567;12a.000;HP C T1026\n"
                                                "06/10/2026;0071009999999;300.000;HP D T1026\n"
                                                "07/10/2026;0071001234567;;HP E T1026\n"
                                                "07/10/2026;0071001234567;400000;HP F T1026\n");
    // The school account is given with dots, yet rows with the undotted account are accepted, so
    // the separators do not matter.
    const Statement st = readStatementFile(path, {.schoolAccount = "007.100.123.4567"});
    ASSERT_EQ(st.lines.size(), 2u);
    // Rows 2 and 7 are kept, the latter written without separators: 1.250.000 + 400.000 =
    // 1.650.000.
    EXPECT_EQ(st.lines[0].row, 2);
    EXPECT_EQ(st.lines[1].row, 7);
    EXPECT_EQ(st.totalCredit, 1650000);
    // Skipped rows come in file order, each with its own reason: bad date, unreadable amount,
    // another account, no credit.
    EXPECT_EQ(st.skipped, QStringList({"Dòng 3: ngày «32/13/2026» không phải là ngày.",
                                       "Dòng 4: số tiền «12a.000» không đọc được.",
                                       "Dòng 5: giao dịch của tài khoản khác (0071009999999).",
                                       "Dòng 6: không có số tiền ghi có."}));
}

TEST_F(StatementFileTest, AmountsAndDatesInEveryStyleBanksWrite) {
    // isNumber marks a cell the spreadsheet holds as a number, as with "1.25E6", rather than as
    // text.
    const struct {
        const char* text;
        bool isNumber;
        qint64 amount; // -1: not an amount
    } amounts[] = {
        {"1.234.567", false, 1234567},
        {"1,234,567", false, 1234567},
        {"1234567.00", false, 1234567},
        {"1.234.567,00", false, 1234567},
        {"1,234,567.00", false, 1234567},
        {"1234567", false, 1234567},
        {"+500.000", false, 500000},
        {"-500,000", false, -500000},
        {"(500.000)", false, -500000},
        {"1.234", false, 1234},
        {"1.250.000 VND", false, 1250000},
        {"1250000", true, 1250000},
        {"1.25E6", true, 1250000},
        {"12a.000", false, -1},
        {"", false, -1},
        {"1,2,3.4.5", false, -1},
        {"abc", false, -1},
    };
    // A lone dot group such as "1.234" is thousands, giving 1234; trailing ",00" or ".00" is
    // dropped; a minus sign or parentheses make the amount negative.
    for (const auto& a : amounts) {
        SCOPED_TRACE(a.text);
        qint64 v = 0;
        const bool ok = parseStatementAmount({QString::fromUtf8(a.text), a.isNumber}, v);
        EXPECT_EQ(ok, a.amount != -1);
        if (ok) {
            EXPECT_EQ(v, a.amount);
        }
    }
    // Day-first dates with /, - or . and a two- or four-digit year, ISO dates, either with a time,
    // and spreadsheet day numbers whose fraction is a time of day.
    const struct {
        const char* text;
        QDate date; // null: not a date
    } dates[] = {
        {"05/10/2026", QDate(2026, 10, 5)},
        {"5/1/2026", QDate(2026, 1, 5)},
        {"2026-10-05", QDate(2026, 10, 5)},
        {"05/10/2026 08:15:30", QDate(2026, 10, 5)},
        {"2026-10-05T08:15:00", QDate(2026, 10, 5)},
        {"05-10-2026", QDate(2026, 10, 5)},
        {"05.10.26", QDate(2026, 10, 5)},
        {"45292", QDate(2024, 1, 1)},
        {"45292.75", QDate(2024, 1, 1)},
        {"32/13/2026", QDate()},
        {"29/02/2026", QDate()},
        {"abc", QDate()},
        {"12345", QDate()},
    };
    // Impossible days such as 32/13 or 29 February of a non-leap year are refused rather than
    // rolled into a later month.
    for (const auto& d : dates) {
        SCOPED_TRACE(d.text);
        QDate got;
        EXPECT_EQ(parseStatementDate({QString::fromLatin1(d.text), false}, got), d.date.isValid());
        if (d.date.isValid()) {
            EXPECT_EQ(got, d.date);
        }
    }
}

// Every case must throw; a layout error means the file opened but no statement columns were found,
// so the user may map them, while a file error ends there.
TEST_F(StatementFileTest, FilesThatAreNotStatementsGetAClearMessage) {
    // A real workbook cut short, as a broken download leaves it.
    QFile whole(written("vietcombank", "whole.xlsx"));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    // Half of a real workbook's bytes: it starts like a spreadsheet but cannot be opened.
    const QByteArray cut = whole.readAll().left(whole.size() / 2);
    const QString list = dir.filePath("list.xlsx");
    // A well-formed workbook holding a list of pupils, readable but without date, amount or
    // description columns.
    runTool("/usr/bin/python3",
            {"-c",
             "import sys, openpyxl\nwb = openpyxl.Workbook()\nws = wb.active\n"
             "ws.append(['STT', 'Họ tên', 'Lớp', 'Ghi chú'])\nws.append([1, 'Nguyễn Văn An', "
             "'Lá 1', ''])\nwb.save(sys.argv[1])",
             list});
    const struct {
        QString path;
        QString message;
        bool layout; // the user may map the columns by hand
    } cases[] = {
        {withBytes("empty.csv", ""), "Tệp «empty.csv» trống: không có dòng nào.", false},
        {withBytes("empty.xlsx", ""), "Tệp «empty.xlsx» trống.", false},
        {withBytes("blank.csv", "\xEF\xBB\xBF;;\r\n;;\r\n"), "Tệp «blank.csv» trống: không có dòng nào.",
         false},
        {withBytes("cut.xlsx", cut),
         "Tệp «cut.xlsx» không đọc được: tệp bảng tính bị hỏng hoặc không phải tệp Excel. Hãy tải lại sao kê "
         "từ "
         "ngân hàng.",
         false},
        {withBytes("junk.xls", QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(600, 'x')),
         "Tệp «junk.xls» không đọc được: tệp bảng tính bị hỏng hoặc không phải tệp Excel. Hãy tải lại sao kê "
         "từ "
         "ngân hàng.",
         false},
        {list,
         "Tệp «list.xlsx» không giống sao kê ngân hàng: không tìm thấy cột ngày, số tiền và nội dung trong "
         "40 "
         "dòng đầu.",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        try {
            readStatementFile(c.path);
            ADD_FAILURE() << "read";
        } catch (const StatementLayoutError& e) {
            // The layout error is caught first, so each case's expected kind is told apart from
            // the general file error.
            EXPECT_TRUE(c.layout);
            EXPECT_EQ(e.message(), c.message);
        } catch (const StatementFileError& e) {
            EXPECT_FALSE(c.layout);
            EXPECT_EQ(e.message(), c.message);
        }
    }
}

// A layout the program does not know: the columns mapped by hand in the window, kept for the bank's next
// files.
class ColumnMappingTest : public ::testing::Test {
protected:
    // A layout with no built-in reading: title row, blank row, header on file row 3, then a credit
    // of 1,250,000 in column D and a debit of 200,000 in column C.
    void SetUp() override {
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
        path = dir.filePath("agribank.csv");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("AGRIBANK CHI NHANH 1\n\nC1,C2,C3,C4,C5\n"
                "05/10/2026,AB1,0,\"1,250,000\",HP HS00123 T1026\n"
                "06/10/2026,AB2,\"200,000\",0,Phi\n");
    }
    QTemporaryDir dir, settingsDir;
    QString path;
    BoxAnswers boxes;
};

TEST_F(ColumnMappingTest, ColumnsMappedByHandAreRememberedForTheBank) {
    // Before any mapping is saved, this bank's file has no layout.
    EXPECT_THROW(readStatementFile(path, {.schoolBank = "Agribank"}), StatementLayoutError);

    std::optional<ColumnMapping> chosen;
    QStringList said;
    // The handler works the modal window that askColumnMapping opens, in place of the user.
    whenModal([&](QWidget* modal) {
        const auto choose = [&](const char* name, int column) {
            auto* combo = modal->findChild<QComboBox*>(name);
            combo->setCurrentIndex(combo->findData(column));
        };
        // The spin box counts from 1; the saved mapping holds 2 for file row 3, so it counts from
        // 0.
        modal->findChild<QSpinBox*>("headerRowSpin")->setValue(3);
        // Item 5 is column E, so each combo has one entry before the columns, and its item data is
        // the zero-based column index that choose looks up.
        EXPECT_EQ(modal->findChild<QComboBox*>("memoCombo")->itemText(5), QStringLiteral("Cột E — C5"));
        choose("dateCombo", 0);
        choose("creditCombo", 3);
        // Without the description the window stays and says what is missing.
        QTest::mouseClick(modal->findChild<QPushButton*>("btChapNhan"), Qt::LeftButton);
        // The first Accept, with no description column chosen, shows a message and keeps the
        // window open for the remaining columns.
        said = boxes.texts();
        choose("memoCombo", 4);
        choose("debitCombo", 2);
        choose("referenceCombo", 1);
        // Description E, debit C, reference B: with all required columns set, Accept closes the
        // window.
        QTest::mouseClick(modal->findChild<QPushButton*>("btChapNhan"), Qt::LeftButton);
    });
    chosen = ui::askColumnMapping(nullptr, path, "Agribank");
    EXPECT_EQ(said, QStringList{"Hãy chọn cột ngày giao dịch, cột số tiền ghi có và cột nội dung"});
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(chosen->headerRow, 2);

    // The next file of the bank is read the same way without asking; another bank's is not.
    const Statement st = readStatementFile(path, {.schoolBank = "Agribank"});
    EXPECT_EQ(st.bankShortName, "Agribank");
    ASSERT_EQ(st.lines.size(), 1u);
    EXPECT_EQ(st.lines[0].amount, 1250000);
    EXPECT_EQ(st.lines[0].reference, "AB1");
    EXPECT_EQ(st.lines[0].memo, "HP HS00123 T1026");
    // The debit is file row 5: title, blank, header, the credit row, then it.
    EXPECT_EQ(st.skipped,
              QStringList{"Dòng 5: khoản chi (ghi nợ) 200.000 đ, không phải tiền vào tài khoản."});
    // The saved mapping belongs to the bank's name, so another bank still gets no layout.
    EXPECT_THROW(readStatementFile(path, {.schoolBank = "BIDV"}), StatementLayoutError);
    // A mapping passed in directly is used without any bank lookup.
    EXPECT_EQ(readStatementFile(path, {.byHand = &*chosen}).lines.size(), 1u);

    // Opened again, the window shows what was chosen.
    whenModal([&](QWidget* modal) {
        EXPECT_EQ(modal->findChild<QSpinBox*>("headerRowSpin")->value(), 3);
        EXPECT_EQ(modal->findChild<QComboBox*>("creditCombo")->currentData().toInt(), 3);
        // Escape cancels, and a cancelled window returns no mapping.
        QTest::keyClick(modal, Qt::Key_Escape);
    });
    EXPECT_FALSE(ui::askColumnMapping(nullptr, path, "Agribank").has_value());
}
