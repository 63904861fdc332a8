/*
 * Runs the receipts window: a month, a grade and class, and a student choose which receipts and
 * payment notices are listed on two tabs, and the strip actions preview, print or export the tab
 * shown. refresh reads both lists from the database for the month and class. fillStudents,
 * showLists and showBook then rebuild the student choice, the two tables and the book line from
 * that data. A change of student only reruns showLists over the lists already read. m_filling is
 * set while code refills combos and tables, so the change signals this causes neither reload the
 * lists nor switch the print scope. currentJob turns the tab and options into a SheetJob, and
 * every action that can mark receipts printed ends in refresh.
 */
#include "ReceiptWindow.h"

#include "core/Clock.h"
#include "core/Connection.h"
#include "core/school/SchoolIdentity.h"
#include "ui/framework/DbWidgets.h"
#include "ui/framework/GradeClassSelector.h"
#include "ui/framework/Messages.h"
#include "ui/framework/ReadOnlyTable.h"
#include "ui/receipts/ReceiptBookDialog.h"
#include "ui/receipts/ReceiptJobs.h"
#include "ui/receipts/SheetPreviewWindow.h"
#include "ui/reports/MoneyListDocuments.h"
#include "ui/reports/ReportDocument.h"
#include "ui/reports/ReportExport.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// Captions and widths go by index together, column by column, in the order showLists fills the
// cells.
const char* const kReceiptCaptions[] = {"Quyển số",  "Số",      "Ngày thu",  "Học sinh",
                                        "Người nộp", "Số tiền", "Tình trạng"};
const int kReceiptWidths[] = {65, 50, 85, 170, 190, 95, 190};
const char* const kNoticeCaptions[] = {
    "Mã số HS",        "Họ và tên",     "Nợ tháng trước", "Phải thu tháng này",
    "Trả lại tiền ăn", "Tổng phải nộp", "Đã thu"};
const int kNoticeWidths[] = {80, 200, 110, 120, 110, 110, 100};

// Wraps makeReadOnlyTable so the last column takes any spare width.
QTableWidget* makeTable(QWidget* parent, const char* name, const char* const* captions, const int* widths,
                        int count) {
    QTableWidget* table = makeReadOnlyTable(parent, name, captions, widths, count);
    table->horizontalHeader()->setStretchLastSection(true);
    return table;
}

// Cancellation wins over the print count, so a cancelled receipt that was printed shows only the
// cancellation and its reason.
QString stateOf(const Receipt& r) {
    if (r.cancelled)
        return QStringLiteral("Đã hủy: ") + r.cancelReason;
    if (r.printCount > 0)
        return QStringLiteral("Đã in %1 lần").arg(r.printCount);
    return QStringLiteral("Chưa in");
}
} // namespace

// m_chooseFile starts as askForSaveFile and is also handed to the preview window, so both ask for
// file names the same way. Months are filled before grades because reloading the grades fires
// classChanged, and the refresh it sets off needs the month already chosen.
ReceiptWindow::ReceiptWindow(AppContext& context, QWidget* parent)
    : BaseDialog(parent), m_context(context), m_chooseFile(askForSaveFile) {
    setObjectName(QStringLiteral("ReceiptWindow"));
    setWindowTitle(QStringLiteral("Phiếu thu tiền"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMaximizeButtonHint);
    createLayout();
    createStripActions();
    connectSignals();
    resize(1100, 600);
    guarded(this, [this] {
        finishCreation();
        fillMonths();
        fillGrades();
    });
}

void ReceiptWindow::createLayout() {
    QWidget* area = clientArea();
    QLayout* selectors = createSelectors(area);
    // The receipts page becomes tab 0 and the notices page tab 1; currentTab relies on that order.
    m_tabs = new QTabWidget(area);
    m_tabs->setObjectName(QStringLiteral("tabs"));
    m_tabs->addTab(createReceiptsPage(), QStringLiteral("Phiếu thu"));
    m_tabs->addTab(createNoticesPage(), QStringLiteral("Giấy báo nộp tiền"));

    auto* column = new QVBoxLayout(area);
    column->setContentsMargins(8, 8, 8, 4);
    column->addLayout(selectors);
    column->addWidget(m_tabs, 1);
}

QLayout* ReceiptWindow::createSelectors(QWidget* area) {
    // Names the combo and makes the label its buddy, so the label's & mnemonic moves focus to the
    // combo.
    const auto labelled = [area](const QString& caption, QComboBox* combo, const char* name) {
        combo->setObjectName(QLatin1String(name));
        auto* label = new QLabel(caption, area);
        label->setBuddy(combo);
        return label;
    };
    m_monthCombo = new QComboBox(area);
    m_selector = new GradeClassSelector({}, {QStringLiteral("&Khối lớp"), QStringLiteral("&Lớp")},
                                        GradeClassSelector::Arrangement::InRow, area);
    m_selector->grid()->setHorizontalSpacing(8);
    m_studentCombo = new QComboBox(area);
    m_studentCombo->setMinimumWidth(220);
    auto* selectors = new QHBoxLayout;
    selectors->setSpacing(8);
    selectors->addWidget(labelled(QStringLiteral("&Tháng"), m_monthCombo, "cbTHANG"));
    selectors->addWidget(m_monthCombo);
    selectors->addSpacing(12);
    selectors->addWidget(m_selector, 2);
    selectors->addSpacing(12);
    selectors->addWidget(labelled(QStringLiteral("Học &sinh"), m_studentCombo, "cbHOC_SINH"));
    selectors->addWidget(m_studentCombo, 2);
    return selectors;
}

QWidget* ReceiptWindow::createReceiptsPage() {
    auto* receiptsPage = new QWidget(m_tabs);
    m_receiptTable =
        makeTable(receiptsPage, "tbPHIEU_THU", kReceiptCaptions, kReceiptWidths, ReceiptColumnCount);
    m_receiptTable->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The button group makes the two radio buttons exclusive. Printing every listed receipt is the
    // default, and showLists resets the scope to it.
    m_selectedOnly = new QRadioButton(QStringLiteral("In các phiếu đã chọn"), receiptsPage);
    m_selectedOnly->setObjectName(QStringLiteral("rbChon"));
    m_allShown = new QRadioButton(QStringLiteral("In tất cả phiếu trong danh sách"), receiptsPage);
    m_allShown->setObjectName(QStringLiteral("rbTatCa"));
    m_allShown->setChecked(true);
    auto* scope = new QButtonGroup(receiptsPage);
    scope->addButton(m_selectedOnly);
    scope->addButton(m_allShown);
    m_twoParts = new QCheckBox(QStringLiteral("In cả &hai liên mỗi phiếu"), receiptsPage);
    m_twoParts->setObjectName(QStringLiteral("ck2Lien"));
    m_bookLabel = new QLabel(receiptsPage);
    m_bookLabel->setObjectName(QStringLiteral("lbQUYEN_SO"));
    auto* bookButton = new QPushButton(QStringLiteral("Đổi q&uyển số…"), receiptsPage);
    bookButton->setObjectName(QStringLiteral("btQuyenSo"));
    auto* formButton = new QPushButton(QStringLiteral("&Mẫu phiếu…"), receiptsPage);
    formButton->setObjectName(QStringLiteral("btMauPhieu"));
    // Neither button becomes the default when it has focus, so Enter does not open the book or
    // form dialog.
    for (QPushButton* b : {bookButton, formButton})
        b->setAutoDefault(false);
    auto* options = new QHBoxLayout;
    options->addWidget(m_allShown);
    options->addWidget(m_selectedOnly);
    options->addSpacing(16);
    options->addWidget(m_twoParts);
    options->addStretch(1);
    auto* book = new QHBoxLayout;
    book->addWidget(m_bookLabel, 1);
    book->addWidget(bookButton);
    book->addWidget(formButton);
    auto* receiptsColumn = new QVBoxLayout(receiptsPage);
    receiptsColumn->addWidget(m_receiptTable, 1);
    receiptsColumn->addLayout(options);
    receiptsColumn->addLayout(book);
    connectGuarded(bookButton, &QPushButton::clicked, this, [this] { chooseBook(); });
    connectGuarded(formButton, &QPushButton::clicked, this, [this] { editForm(); });
    return receiptsPage;
}

QWidget* ReceiptWindow::createNoticesPage() {
    auto* noticesPage = new QWidget(m_tabs);
    m_noticeTable = makeTable(noticesPage, "tbGIAY_BAO", kNoticeCaptions, kNoticeWidths, NoticeColumnCount);
    m_noticeTable->setSelectionMode(QAbstractItemView::SingleSelection);
    auto* noticesColumn = new QVBoxLayout(noticesPage);
    noticesColumn->addWidget(m_noticeTable, 1);
    noticesColumn->addWidget(
        new QLabel(QStringLiteral("Mỗi học sinh trong danh sách một giấy báo; mỗi trang in "
                                  "nhiều giấy báo nếu vừa."),
                   noticesPage));
    return noticesPage;
}

void ReceiptWindow::createStripActions() {
    // The actions sit in the bottom strip, left of "Quay ra", and act on the page shown.
    acceptButton()->hide();
    addStripActions({{QStringLiteral("&Xem trước"), "btXemTruoc", [this] { preview(); }},
                     {QStringLiteral("&In"), "btIn", [this] { print(); }},
                     {QStringLiteral("Xuất &PDF…"), "btXuatPdf", [this] { saveAsPdf(); }},
                     {QStringLiteral("Xuất &Excel…"), "btXuatExcel", [this] { saveAsExcel(); }}});
}

void ReceiptWindow::connectSignals() {
    // Connects a combo's index change to a member handler. Changes made while m_filling is set are
    // skipped, and the handler runs inside guarded.
    const auto whenChosen = [this](QComboBox* combo, void (ReceiptWindow::*handler)()) {
        connect(combo, &QComboBox::currentIndexChanged, this, [this, handler] {
            if (!m_filling)
                guarded(this, [this, handler] { (this->*handler)(); });
        });
    };
    whenChosen(m_monthCombo, &ReceiptWindow::refresh);
    // The class selector has its own signal but follows the same rule: refresh unless a refill is
    // in progress.
    connect(m_selector, &GradeClassSelector::classChanged, this, [this] {
        if (!m_filling)
            guarded(this, [this] { refresh(); });
    });
    // Choosing a student only filters the lists already read, so it calls showLists rather than
    // refresh.
    whenChosen(m_studentCombo, &ReceiptWindow::showLists);
    // Choosing receipts by hand means printing those.
    connect(m_receiptTable, &QTableWidget::itemSelectionChanged, this, [this] {
        // Only a selection made by the user counts. showLists rebuilds the table under m_filling,
        // and an empty selection leaves the scope as it was.
        if (!m_filling && m_receiptTable->selectionModel()->hasSelection())
            m_selectedOnly->setChecked(true);
    });
}

void ReceiptWindow::fillMonths() {
    m_filling = true;
    const QStringList months = monthsOfSchoolYear(m_context.connection(), m_context.schoolYear());
    m_monthCombo->clear();
    m_monthCombo->addItems(months);
    // indexOf gives -1 when the context month is not among the months of the school year, and max
    // turns that into the first month. m_filling keeps clear() and this call from starting refresh
    // before the classes are loaded.
    m_monthCombo->setCurrentIndex(std::max<qsizetype>(0, months.indexOf(m_context.month())));
    m_filling = false;
}

void ReceiptWindow::fillGrades() {
    m_selector->setClasses(classesOfSchoolYear(m_context.connection(), m_context.schoolYear()));
    m_selector->reload(); // the first class shows through classChanged
}

void ReceiptWindow::refresh() {
    Connection& con = m_context.connection();
    // With no class chosen, classId converts to 0 and both lists stay empty. The tables are still
    // rebuilt, so no old rows remain.
    const qint64 classId = m_selector->classId().toLongLong();
    const QString month = m_monthCombo->currentText();
    m_notices.clear();
    m_receipts.clear();
    if (classId != 0 && !month.isEmpty()) {
        m_notices = loadPaymentNotices(con, m_context.schoolYear(), month, classId);
        m_receipts = receiptsOfMonth(con, month, classId);
    }
    // fillStudents must rebuild the student combo before showLists reads its choice.
    fillStudents();
    showLists();
    showBook();
}

void ReceiptWindow::fillStudents() {
    // The student chosen before is kept when its code is still in the new list. Otherwise findData
    // gives -1 and max falls back to the first item, whose empty code means the whole class.
    const QString kept = chosenStudent();
    m_filling = true;
    m_studentCombo->clear();
    m_studentCombo->addItem(QStringLiteral("Tất cả học sinh của lớp"), QString());
    for (const PaymentNotice& n : std::as_const(m_notices))
        m_studentCombo->addItem(QStringLiteral("%1 (%2)").arg(n.balance.name, n.balance.code),
                                n.balance.code);
    m_studentCombo->setCurrentIndex(std::max(0, m_studentCombo->findData(kept)));
    m_filling = false;
}

QString ReceiptWindow::chosenStudent() const {
    // Empty for the whole class, otherwise the student's code.
    return m_studentCombo->currentData().toString();
}

void ReceiptWindow::showLists() {
    const QString code = chosenStudent();
    m_filling = true;
    m_receiptsShown.clear();
    for (const Receipt& r : std::as_const(m_receipts))
        if (code.isEmpty() || r.studentCode == code)
            m_receiptsShown << r;
    m_receiptTable->clearContents();
    // Row i of the table is m_receiptsShown[i], and currentJob uses that to turn selected rows
    // into receipts.
    m_receiptTable->setRowCount(int(m_receiptsShown.size()));
    for (int i = 0; i < m_receiptsShown.size(); ++i) {
        const Receipt& r = m_receiptsShown[i];
        // For a transfer, the book column shows the payment method instead of a book.
        m_receiptTable->setItem(i, Book, readOnlyCell(r.isTransfer() ? paymentMethodText(r.method) : r.book));
        m_receiptTable->setItem(i, Number, readOnlyCell(QString::number(r.number), true));
        m_receiptTable->setItem(i, Date, readOnlyCell(r.date.toString(QStringLiteral("dd/MM/yyyy"))));
        m_receiptTable->setItem(i, Student, readOnlyCell(r.studentName));
        m_receiptTable->setItem(i, Payer, readOnlyCell(r.payer));
        m_receiptTable->setItem(i, Amount, readOnlyCell(formatAmount(r.amount), true));
        m_receiptTable->setItem(i, State, readOnlyCell(stateOf(r)));
    }
    m_noticesShown.clear();
    for (const PaymentNotice& n : std::as_const(m_notices))
        if (code.isEmpty() || n.balance.code == code)
            m_noticesShown << n;
    m_noticeTable->clearContents();
    m_noticeTable->setRowCount(int(m_noticesShown.size()));
    for (int i = 0; i < m_noticesShown.size(); ++i) {
        const StudentBalance& b = m_noticesShown[i].balance;
        m_noticeTable->setItem(i, Code, readOnlyCell(b.code));
        m_noticeTable->setItem(i, Name, readOnlyCell(b.name));
        m_noticeTable->setItem(i, BroughtForward, readOnlyCell(formatAmount(b.broughtForward), true));
        m_noticeTable->setItem(i, Due, readOnlyCell(formatAmount(b.due), true));
        m_noticeTable->setItem(i, GivenBack, readOnlyCell(formatAmount(b.givenBack), true));
        m_noticeTable->setItem(i, ToPay, readOnlyCell(formatAmount(b.toPay()), true));
        m_noticeTable->setItem(i, Paid, readOnlyCell(formatAmount(b.paid), true));
    }
    // Each rebuild sets the scope back to all listed receipts, since the old selection is gone.
    m_allShown->setChecked(true);
    m_filling = false;
}

void ReceiptWindow::showBook() {
    Connection& con = m_context.connection();
    // Shows the book that new receipts take their numbers from and the number the next one will
    // get, both read fresh each time.
    const QString book = currentReceiptBook(con);
    m_bookLabel->setText(QStringLiteral("Quyển số đang dùng: %1, phiếu tiếp theo số %2")
                             .arg(book)
                             .arg(nextReceiptNumber(con, book)));
}

ReceiptWindow::Tab ReceiptWindow::currentTab() const {
    // Index 1 is the notices page; any other index counts as receipts.
    return m_tabs->currentIndex() == 1 ? Tab::Notices : Tab::Receipts;
}

bool ReceiptWindow::currentJob(SheetJob& job) {
    const QString month = m_monthCombo->currentText();
    // Either no class in the class combo or an empty month stops the action with a message.
    if (m_selector->classCombo()->currentIndex() < 0 || month.isEmpty()) {
        Messages::information(this, QStringLiteral("Chưa chọn lớp."));
        return false;
    }
    if (currentTab() == Tab::Notices) {
        if (m_noticesShown.isEmpty()) {
            Messages::information(this, QStringLiteral("Lớp %1 không có học sinh nào trong tháng %2.")
                                            .arg(m_selector->classCombo()->currentText(), month));
            return false;
        }
        job =
            noticeJob(m_context.connection(), month, m_selector->classCombo()->currentText(), m_noticesShown);
        return true;
    }
    QVector<Receipt> chosen;
    // With the selected scope, receipts are taken in list order, not in the order their rows were
    // selected.
    if (m_selectedOnly->isChecked()) {
        for (int row = 0; row < m_receiptsShown.size(); ++row)
            if (m_receiptTable->selectionModel()->isRowSelected(row, {}))
                chosen << m_receiptsShown[row];
        if (chosen.isEmpty()) {
            Messages::information(this, QStringLiteral("Hãy chọn phiếu thu cần in trong danh sách."));
            return false;
        }
    } else {
        // All listed receipts: those of the chosen student, or of the whole class.
        chosen = m_receiptsShown;
        if (chosen.isEmpty()) {
            Messages::information(this, QStringLiteral("Lớp %1 chưa có phiếu thu nào trong tháng %2.")
                                            .arg(m_selector->classCombo()->currentText(), month));
            return false;
        }
    }
    job = receiptJob(m_context.connection(), chosen, m_twoParts->isChecked());
    return true;
}

void ReceiptWindow::preview() {
    SheetJob job;
    if (!currentJob(job))
        return;
    SheetPreviewWindow window(job, this);
    window.setFileChooser(m_chooseFile);
    window.exec();
    refresh(); // what was printed from the preview shows as printed
}

void ReceiptWindow::print() {
    SheetJob job;
    if (!currentJob(job))
        return;
    // The page layout comes from sheetPageLayout, the layout printReceiptSheets expects. The
    // document name is the job title.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(sheetPageLayout());
    printer.setDocName(job.title);
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("In — ") + job.title);
    // Cancelling the print dialog returns before painting, so no receipt is marked printed.
    if (dialog.exec() != QDialog::Accepted)
        return;
    // When painting fails, no receipt is marked printed and the lists are left as they were.
    if (!job.paint(&printer)) {
        Messages::error(this, QStringLiteral("Không in được trên máy in đã chọn."));
        return;
    }
    // Only receipt jobs carry a printed callback; a notice job leaves it empty, hence the check.
    if (job.printed)
        job.printed();
    refresh();
}

void ReceiptWindow::saveAsPdf() {
    SheetJob job;
    if (!currentJob(job))
        return;
    // The chooser starts from the suggested name passed through documentsFile, and an empty path
    // ends the action without exporting.
    const QString path = m_chooseFile(this, QStringLiteral("Xuất PDF"), documentsFile(job.suggestedFile),
                                      QStringLiteral("Tệp PDF (*.pdf)"));
    if (path.isEmpty())
        return;
    const QString error = exportJobPdf(job, path);
    // refresh runs before any error is shown, whatever the export returned, so the list shows the
    // receipts the export marked printed.
    refresh();
    if (!error.isEmpty())
        Messages::error(this, error);
}

void ReceiptWindow::saveAsExcel() {
    // The list as shown: the receipts of the class (or of the student chosen) for the month.
    QString subtitle = QStringLiteral("Tháng %1 — Lớp %2")
                           .arg(m_monthCombo->currentText(), m_selector->classCombo()->currentText());
    if (!chosenStudent().isEmpty())
        subtitle += QStringLiteral(" — Học sinh ") + m_studentCombo->currentText();
    const QString path =
        m_chooseFile(this, QStringLiteral("Xuất Excel"),
                     documentsFile(QStringLiteral("Phieu thu %1 %2.xlsx")
                                       .arg(QString(m_monthCombo->currentText()).replace(u'/', u'-'),
                                            m_selector->classCombo()->currentText())),
                     QStringLiteral("Bảng tính Excel (*.xlsx)"));
    if (path.isEmpty())
        return;
    Connection& con = m_context.connection();
    // This export calls nothing that marks receipts printed, so no refresh follows it.
    const QString error = exportExcel(
        receiptListDocument(m_receiptsShown, subtitle, SchoolIdentity::load(con), Clock::today()), path);
    if (!error.isEmpty())
        Messages::error(this, error);
}

void ReceiptWindow::chooseBook() {
    ReceiptBookDialog dialog(m_context, this);
    dialog.exec();
    // The book line is read again after the dialog, since a new or different book changes the next
    // number.
    showBook();
}

void ReceiptWindow::editForm() {
    ReceiptFormDialog dialog(this);
    // Nothing is reloaded here: receiptJob loads the form each time it builds a job, so changes
    // apply to the next print.
    dialog.exec();
}

void openReceiptWindow(AppContext& context, QWidget* parent) {
    // Without a parent the window is owned by ModalWindow::ownerWindow(), and exec keeps it modal
    // until it is closed.
    ReceiptWindow window(context, parent ? parent : ModalWindow::ownerWindow());
    window.exec();
}
