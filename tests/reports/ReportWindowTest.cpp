// The report window driven as a user would: month and scope, then an export through the file question.
#include "ui/reports/ReportWindow.h"
#include "ReportFixture.h"

#include <QComboBox>
#include <QFile>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

class ReportWindowTest : public ReportFixture {
protected:
    // Builds a window of the given kind on the app's context and shows it active. The returned
    // pointer owns the window for the rest of the test.
    std::unique_ptr<ReportWindow> open(ReportKind kind) {
        auto w = std::make_unique<ReportWindow>(app->context(), kind);
        showActive(w.get());
        return w;
    }
    // Answers the next file question with path and records the question's suggested name.
    void answerFileWith(ReportWindow& w, const QString& path) {
        // Replaces the window's file chooser with a lambda that ignores the other arguments and
        // returns path. The empty path is used below to stand for a cancelled question.
        w.setFileChooser([this, path](QWidget*, const QString&, const QString& suggested, const QString&) {
            suggestedName = suggested;
            return path;
        });
    }
    // Looks up a child widget by object name. When it is absent, a non-fatal failure naming it is
    // recorded.
    template <class T> T* child(QWidget& w, const char* name) {
        T* c = w.findChild<T*>(name);
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    // Holds the exported files and is removed together with the fixture.
    QTemporaryDir dir;
    QString suggestedName;
    // Answers the message boxes shown during a test and records their texts. Each export is judged
    // by the count and last text.
    BoxAnswers boxes;
};

// Nine months are listed and 09/2017 comes first. After the context's month is set to 11/2017, a
// newly opened window starts on that month instead.
TEST_F(ReportWindowTest, OpensOnTheMonthChosenLastElseTheFirstWithData) {
    auto first = open(ReportKind::FeeStatistics);
    EXPECT_EQ(child<QComboBox>(*first, "cbTHANG")->currentText(), "09/2017");
    EXPECT_EQ(child<QComboBox>(*first, "cbTHANG")->count(), 9);
    EXPECT_EQ(first->findChild<QComboBox*>("cbLOP_HOC"), nullptr); // statistics cover the school
    app->context().setMonth("11/2017");
    auto second = open(ReportKind::FeeItemList);
    EXPECT_EQ(child<QComboBox>(*second, "cbTHANG")->currentText(), "11/2017");
}

TEST_F(ReportWindowTest, ExportsTheChosenGradeAsPdf) {
    auto w = open(ReportKind::ClassCollectionList);
    auto* grade = child<QComboBox>(*w, "cbKHOI_LOP");
    auto* cls = child<QComboBox>(*w, "cbLOP_HOC");
    EXPECT_EQ(cls->count(), 2); // 1A and 1B of the first grade
    // Clicking rbKhoi disables the class combo, so only the grade remains as the scope.
    QTest::mouseClick(child<QRadioButton>(*w, "rbKhoi"), Qt::LeftButton);
    EXPECT_FALSE(cls->isEnabled());
    grade->setFocus();
    QTest::keyClick(grade, Qt::Key_End); // grade 2 (Up and Down move between fields)
    EXPECT_EQ(grade->currentText(), "2");
    const QString path = dir.filePath("khoi2.pdf");
    answerFileWith(*w, path);
    QTest::mouseClick(child<QPushButton>(*w, "btXuatPdf"), Qt::LeftButton);
    // No message box means the export went through.
    EXPECT_EQ(boxes.count(), 0) << boxes.last().toStdString();
    ASSERT_TRUE(QFile::exists(path));
    // The suggested name is built from the report title, the month with its slash turned into a
    // dash (09/2017 becomes 09-2017), and the chosen grade.
    EXPECT_TRUE(suggestedName.endsWith("Danh sach thu theo lop 09-2017 2.pdf"))
        << suggestedName.toStdString();
    const QString text = pdfText(path);
    EXPECT_TRUE(text.contains("Khối: 2"));
    EXPECT_TRUE(text.contains("Hoàng Em"));
    EXPECT_FALSE(text.contains("Nguyễn Văn An"));
    EXPECT_TRUE(text.contains("770.000"));

    // Back to one class of the first grade, to Excel.
    QTest::mouseClick(child<QRadioButton>(*w, "rbLop"), Qt::LeftButton);
    // Home picks the first grade again, which refills the class combo so that 1A is current.
    QTest::keyClick(grade, Qt::Key_Home);
    EXPECT_EQ(cls->currentText(), "1A");
    const QString book = dir.filePath("1a.xlsx");
    answerFileWith(*w, book);
    QTest::mouseClick(child<QPushButton>(*w, "btXuatExcel"), Qt::LeftButton);
    // The workbook holds a single sheet, named after the chosen class.
    EXPECT_EQ(readWorkbook(book, "print(wb.sheetnames)").trimmed(), "['1A']");
}

TEST_F(ReportWindowTest, APathThatCannotBeWrittenGivesAMessageNamingTheFile) {
    auto w = open(ReportKind::FeeItemList);
    // The subfolder does not exist, so writing the file fails.
    const QString path = dir.filePath("missing/items.pdf");
    answerFileWith(*w, path);
    QTest::mouseClick(child<QPushButton>(*w, "btXuatPdf"), Qt::LeftButton);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().contains(path)) << boxes.last().toStdString();
    EXPECT_FALSE(QFile::exists(path));
    // A failed export leaves the window open for another try.
    EXPECT_TRUE(w->isVisible());

    // Cancelling the file question writes nothing and says nothing.
    answerFileWith(*w, QString());
    QTest::mouseClick(child<QPushButton>(*w, "btXuatExcel"), Qt::LeftButton);
    // The count is still the one box from the failed PDF export.
    EXPECT_EQ(boxes.count(), 1);
}

TEST_F(ReportWindowTest, PreviewShowsThePagesOfTheChosenClass) {
    auto w = open(ReportKind::ClassCollectionList);
    int pages = -1;
    // The preview is modal, so the handler inspects it while it shows. Closing it lets the click
    // return.
    whenModal([&](QWidget* modal) {
        if (auto* preview = modal->findChild<QPrintPreviewWidget*>()) {
            pages = preview->pageCount();
            EXPECT_EQ(preview->orientation(), QPageLayout::Landscape);
        }
        modal->close();
    });
    QTest::mouseClick(child<QPushButton>(*w, "btXemTruoc"), Qt::LeftButton);
    // pages stays at -1 if the modal held no preview widget.
    EXPECT_EQ(pages, 1);
}

TEST_F(ReportWindowTest, QuayRaClosesTheWindow) {
    auto w = open(ReportKind::FeeStatistics);
    QTest::mouseClick(child<QPushButton>(*w, "btHuyBo"), Qt::LeftButton);
    EXPECT_FALSE(w->isVisible());
}

} // namespace
