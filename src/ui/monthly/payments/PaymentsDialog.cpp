#include "PaymentsDialog.h"

#include "core/Clock.h"
#include "core/Connection.h"
#include "core/FieldLimits.h"
#include "core/OfficeRoles.h"
#include "core/payments/AmountInWords.h"
#include "ui/framework/DateLineEdit.h"
#include "ui/framework/DbWidgets.h"
#include "ui/framework/GradeClassSelector.h"
#include "ui/framework/Messages.h"
#include "ui/framework/ReadOnlyTable.h"
#include "ui/framework/StudentSearchField.h"
#include "ui/framework/WaitWindow.h"
#include "ui/receipts/LeaverDebtsWindow.h"
#include "ui/receipts/ReceiptJobs.h"
#include "ui/receipts/SheetPreviewWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

namespace {
const char* const kColumnCaptions[] = {"STT",
                                       "Mã số HS",
                                       "Họ và tên",
                                       "Nợ tháng trước",
                                       "Phải thu tháng này",
                                       "Trả lại tiền ăn",
                                       "Tổng phải nộp",
                                       "Đã thu",
                                       "Còn nợ",
                                       "Trạng thái",
                                       "Ghi chú"};
const int kColumnWidths[] = {40, 80, 190, 105, 115, 105, 105, 95, 95, 90, 70};
const char* const kReceiptCaptions[] = {"Quyển số",  "Số",       "Ngày thu",  "Số tiền",
                                        "Người nộp", "Nội dung", "Tình trạng"};
const int kReceiptWidths[] = {65, 50, 85, 95, 190, 330, 170};

QString money(qint64 amount) {
    return QLocale(QLocale::Vietnamese).toString(amount);
}

QTableWidget* makeTable(QWidget* parent, const char* name, const char* const* captions, const int* widths,
                        int count) {
    QTableWidget* table = makeReadOnlyTable(parent, name, captions, widths, count);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    return table;
}
} // namespace

PaymentsDialog::PaymentsDialog(AppContext& context, QWidget* parent)
    : BaseDialog(parent), m_context(context) {
    setObjectName(QStringLiteral("PaymentsDialog"));
    setWindowTitle(QStringLiteral("Thu tiền học sinh"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMaximizeButtonHint);
    createLayout();
    createStripButtons();
    connectSignals();
    resize(1240, 660);
    guarded(this, [this] {
        finishCreation();
        fillMonths();
        fillGrades();
    });
}

void PaymentsDialog::createLayout() {
    QWidget* area = clientArea();
    QLayout* selectors = createSelectors(area);
    m_search = new StudentSearchField(m_context.connection(), area);
    createTables(area);
    auto* receiptsLabel = new QLabel(QStringLiteral("Các phiếu thu của học sinh"), area);
    QLayout* actions = createActions(area);

    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(m_search);
    searchRow->addStretch(1);
    auto* column = new QVBoxLayout(area);
    column->setContentsMargins(8, 8, 8, 4);
    column->addLayout(selectors);
    column->addLayout(searchRow);
    column->addWidget(m_table, 1);
    column->addLayout(actions);
    column->addWidget(receiptsLabel);
    column->addWidget(m_receipts);
}

QLayout* PaymentsDialog::createSelectors(QWidget* area) {
    auto* monthLabel = new QLabel(QStringLiteral("&Tháng"), area);
    m_monthCombo = new QComboBox(area);
    m_monthCombo->setObjectName(QStringLiteral("cbTHANG"));
    monthLabel->setBuddy(m_monthCombo);
    m_selector = new GradeClassSelector({}, {QStringLiteral("&Khối lớp"), QStringLiteral("&Lớp")},
                                        GradeClassSelector::Arrangement::InRow, area);
    m_selector->grid()->setHorizontalSpacing(8);
    m_bookLabel = new QLabel(area);
    m_bookLabel->setObjectName(QStringLiteral("lbQUYEN_SO"));

    auto* selectors = new QHBoxLayout;
    selectors->setSpacing(8);
    selectors->addWidget(monthLabel);
    selectors->addWidget(m_monthCombo);
    selectors->addSpacing(12);
    selectors->addWidget(m_selector, 2);
    selectors->addSpacing(12);
    selectors->addWidget(m_bookLabel);
    return selectors;
}

void PaymentsDialog::createTables(QWidget* area) {
    m_table = makeTable(area, "tbHOC_SINH", kColumnCaptions, kColumnWidths, ColumnCount);
    m_receipts = makeTable(area, "tbPHIEU_THU", kReceiptCaptions, kReceiptWidths, ReceiptColumnCount);
    m_receipts->setMaximumHeight(150);
}

QLayout* PaymentsDialog::createActions(QWidget* area) {
    m_resultLabel = new QLabel(area);
    m_resultLabel->setObjectName(QStringLiteral("lbKET_QUA"));

    m_collectButton = new QPushButton(QStringLiteral("Th&u"), area);
    m_collectButton->setObjectName(QStringLiteral("btThu"));
    m_collectAllButton = new QPushButton(QStringLiteral("Thu đủ &cả lớp"), area);
    m_collectAllButton->setObjectName(QStringLiteral("btThuCaLop"));
    m_cancelReceiptButton = new QPushButton(QStringLiteral("&Hủy phiếu"), area);
    m_cancelReceiptButton->setObjectName(QStringLiteral("btHuyPhieu"));
    if (officeroles::accessOf(m_context.connection()).isCashier())
        m_cancelReceiptButton->setToolTip(
            QStringLiteral("Thu ngân chỉ hủy được phiếu do chính mình thu trong ngày hôm nay."));
    m_printReceiptButton = new QPushButton(QStringLiteral("In &phiếu"), area);
    m_printReceiptButton->setObjectName(QStringLiteral("btInPhieu"));
    for (QPushButton* b :
         {m_collectButton, m_collectAllButton, m_cancelReceiptButton, m_printReceiptButton}) {
        b->setAutoDefault(false);
        b->setMinimumWidth(110);
    }
    auto* actions = new QHBoxLayout;
    actions->addWidget(m_collectButton);
    actions->addWidget(m_collectAllButton);
    actions->addWidget(m_cancelReceiptButton);
    actions->addWidget(m_printReceiptButton);
    actions->addSpacing(12);
    actions->addWidget(m_resultLabel, 1);
    return actions;
}

void PaymentsDialog::createStripButtons() {
    // The window collects and closes; there is nothing to accept.
    acceptButton()->hide();
    auto* leaversButton = new QPushButton(QStringLiteral("Thôi học còn &nợ…"), buttonStrip());
    leaversButton->setObjectName(QStringLiteral("btThoiHoc"));
    leaversButton->setAutoDefault(false);
    qobject_cast<QHBoxLayout*>(buttonStrip()->layout())->insertWidget(0, leaversButton);
    connectGuarded(leaversButton, &QPushButton::clicked, this, [this] { showLeavers(); });
}

void PaymentsDialog::connectSignals() {
    connect(m_monthCombo, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            guarded(this, [this] { refresh(); });
    });
    connect(m_selector, &GradeClassSelector::classChanged, this, [this] {
        if (!m_filling)
            guarded(this, [this] { refresh(); });
    });
    connect(m_table, &QTableWidget::currentCellChanged, this,
            [this] { guarded(this, [this] { showReceiptsOfCurrentStudent(); }); });
    connect(m_search, &StudentSearchField::studentFound, this,
            [this](const StudentFound& student) { guarded(this, [&] { showFoundStudent(student); }); });
    connectGuarded(m_collectButton, &QPushButton::clicked, this, [this] { collectFromCurrentStudent(); });
    connectGuarded(m_collectAllButton, &QPushButton::clicked, this, [this] { collectFromWholeClass(); });
    connectGuarded(m_cancelReceiptButton, &QPushButton::clicked, this, [this] { cancelSelectedReceipt(); });
    connectGuarded(m_printReceiptButton, &QPushButton::clicked, this, [this] { printSelectedReceipt(); });
}

QString PaymentsDialog::month() const {
    return m_monthCombo->currentText();
}

qint64 PaymentsDialog::classId() const {
    return m_selector->classId().toLongLong();
}

void PaymentsDialog::fillMonths() {
    m_filling = true;
    m_monthCombo->clear();
    const QStringList months = monthsOfSchoolYear(m_context.connection(), m_context.schoolYear());
    m_monthCombo->addItems(months);
    m_monthCombo->setCurrentIndex(std::max<qsizetype>(0, months.indexOf(m_context.month())));
    m_filling = false;
}

void PaymentsDialog::fillGrades() {
    m_classes = classesOfSchoolYear(m_context.connection(), m_context.schoolYear());
    m_selector->setClasses(m_classes);
    m_selector->reload(); // the first class shows through classChanged
}

void PaymentsDialog::showClass(const QString& month, qint64 classId) {
    const auto schoolClass = std::find_if(m_classes.cbegin(), m_classes.cend(),
                                          [classId](const ClassOfYear& c) { return c.id == classId; });
    m_filling = true;
    if (const int m = m_monthCombo->findText(month); m >= 0)
        m_monthCombo->setCurrentIndex(m);
    if (schoolClass != m_classes.cend())
        m_selector->choose(schoolClass->gradeId, classId);
    m_filling = false;
    refresh();
}

void PaymentsDialog::showFoundStudent(const StudentFound& student) {
    if (student.classId != classId())
        showClass(month(), student.classId);
    for (int i = 0; i < m_balances.size(); ++i)
        if (m_balances[i].studentRowId == student.studentRowId)
            m_table->setCurrentCell(i, Name);
}

bool PaymentsDialog::handleKey(QKeyEvent* event) {
    // Enter in the search goes to the next student found rather than to the next field.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        m_search->owns(QApplication::focusWidget())) {
        m_search->showNextMatch();
        return true;
    }
    return BaseDialog::handleKey(event);
}

void PaymentsDialog::refresh() {
    m_search->setMonth(m_context.schoolYear(), month());
    const QString code = currentStudent() ? currentStudent()->code : QString();
    m_balances.clear();
    if (classId() != 0 && !month().isEmpty()) {
        std::optional<WaitWindow> busy;
        if (earlierMonthsToSum(m_context.connection(), month()))
            busy.emplace();
        m_balances = loadBalances(m_context.connection(), m_context.schoolYear(), month(), classId());
    }
    showBalances();
    int row = 0;
    for (int i = 0; i < m_balances.size(); ++i)
        if (m_balances[i].code == code)
            row = i;
    if (!m_balances.isEmpty())
        m_table->setCurrentCell(row, Name);
    showReceiptsOfCurrentStudent();
    showBook();
}

void PaymentsDialog::showBalances() {
    m_table->setUpdatesEnabled(false);
    m_table->clearContents();
    m_table->setRowCount(int(m_balances.size()) + 1);
    auto amounts = [this](int row, const StudentBalance& b) {
        m_table->setItem(row, BroughtForward, readOnlyCell(money(b.broughtForward), true));
        m_table->setItem(row, Due, readOnlyCell(money(b.due), true));
        m_table->setItem(row, GivenBack, readOnlyCell(money(b.givenBack), true));
        m_table->setItem(row, ToPay, readOnlyCell(money(b.toPay()), true));
        m_table->setItem(row, Paid, readOnlyCell(money(b.paid), true));
        m_table->setItem(row, Owed, readOnlyCell(money(b.owed()), true));
    };
    for (int i = 0; i < m_balances.size(); ++i) {
        const StudentBalance& b = m_balances[i];
        m_table->setItem(i, Number, readOnlyCell(QString::number(i + 1), true));
        m_table->setItem(i, Code, readOnlyCell(b.code));
        m_table->setItem(i, Name, readOnlyCell(b.name));
        amounts(i, b);
        m_table->setItem(i, Status, readOnlyCell(paymentStatusText(b.status())));
        m_table->setItem(i, Note, readOnlyCell(b.left ? QStringLiteral("Thôi học") : QString()));
    }
    const int last = int(m_balances.size());
    m_table->setItem(last, Name, readOnlyCell(QStringLiteral("Cộng")));
    amounts(last, totalOf(m_balances));
    QFont bold = m_table->font();
    bold.setBold(true);
    for (int c = 0; c < ColumnCount; ++c)
        if (QTableWidgetItem* item = m_table->item(last, c))
            item->setFont(bold);
    m_table->setUpdatesEnabled(true);
    m_collectButton->setEnabled(!m_balances.isEmpty());
    m_collectAllButton->setEnabled(!m_balances.isEmpty());
}

const StudentBalance* PaymentsDialog::currentStudent() const {
    const int row = m_table->currentRow();
    return row >= 0 && row < m_balances.size() ? &m_balances[row] : nullptr;
}

void PaymentsDialog::showReceiptsOfCurrentStudent() {
    const StudentBalance* student = currentStudent();
    m_receiptsShown = student ? receiptsOfStudent(m_context.connection(), student->code) : QVector<Receipt>();
    m_receipts->clearContents();
    m_receipts->setRowCount(int(m_receiptsShown.size()));
    for (int i = 0; i < m_receiptsShown.size(); ++i) {
        const Receipt& r = m_receiptsShown[i];
        m_receipts->setItem(i, Book, readOnlyCell(r.isTransfer() ? paymentMethodText(r.method) : r.book));
        m_receipts->setItem(i, ReceiptNumber, readOnlyCell(QString::number(r.number), true));
        m_receipts->setItem(i, Date, readOnlyCell(r.date.toString(QStringLiteral("dd/MM/yyyy"))));
        m_receipts->setItem(i, Amount, readOnlyCell(money(r.amount), true));
        m_receipts->setItem(i, Payer, readOnlyCell(r.payer));
        m_receipts->setItem(i, Content, readOnlyCell(r.content));
        m_receipts->setItem(i, State,
                            readOnlyCell(r.cancelled ? QStringLiteral("Đã hủy: ") + r.cancelReason
                                                     : QStringLiteral("Tháng ") + r.month));
    }
    m_cancelReceiptButton->setEnabled(!m_receiptsShown.isEmpty());
    m_printReceiptButton->setEnabled(!m_receiptsShown.isEmpty());
}

void PaymentsDialog::showBook() {
    const QString book = currentReceiptBook(m_context.connection());
    m_bookLabel->setText(QStringLiteral("Quyển số %1, phiếu tiếp theo số %2")
                             .arg(book)
                             .arg(nextReceiptNumber(m_context.connection(), book)));
}

QString PaymentsDialog::proposedPayer(const StudentBalance& student) {
    return QStringLiteral("Phụ huynh em ") + student.name;
}

QString PaymentsDialog::proposedContent(const QString& month, const StudentBalance& student) {
    QString text = QStringLiteral("Nộp tiền tháng ") + month;
    if (!student.items.isEmpty())
        text += QStringLiteral(": ") + student.items.join(QStringLiteral(", "));
    return text.left(kContentLength);
}

QVector<Receipt> PaymentsDialog::recordPayments(const QVector<NewPayment>& payments) {
    QVector<Receipt> receipts;
    try {
        receipts = collectPayments(m_context.connection(), m_context.schoolYear(), payments);
    } catch (const BalanceChangedError& e) {
        // Read again, so that the next try proposes what is owed now.
        refresh();
        Messages::error(this, e.message() + QStringLiteral("\nDanh sách đã được đọc lại."));
        return {};
    }
    // Only this month's payments changed: the history behind the rest of each balance is not read again.
    const int row = m_table->currentRow();
    reloadPaidThisMonth(m_context.connection(), m_context.schoolYear(), month(), classId(), m_balances);
    showBalances();
    if (row >= 0 && row < m_balances.size())
        m_table->setCurrentCell(row, Name);
    showReceiptsOfCurrentStudent();
    showBook();
    if (receipts.size() == 1) {
        const Receipt& r = receipts.first();
        m_resultLabel->setText(QStringLiteral("Đã lập phiếu thu số %1 (quyển %2): %3 đồng — %4")
                                   .arg(r.number)
                                   .arg(r.book, money(r.amount), amountInWords(r.amount)));
    } else if (!receipts.isEmpty()) {
        qint64 sum = 0;
        for (const Receipt& r : receipts)
            sum = fieldlimits::addAmounts(sum, r.amount);
        m_resultLabel->setText(QStringLiteral("Đã lập %1 phiếu thu, số %2 đến %3 (quyển %4): %5 đồng")
                                   .arg(receipts.size())
                                   .arg(receipts.first().number)
                                   .arg(receipts.last().number)
                                   .arg(receipts.first().book, money(sum)));
    }
    return receipts;
}

void PaymentsDialog::collectFromCurrentStudent() {
    const StudentBalance* student = currentStudent();
    if (!student) {
        Messages::information(this, QStringLiteral("Hãy chọn học sinh cần thu tiền."));
        return;
    }
    CollectPaymentDialog dialog(m_context, month(), *student, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    showReceiptPreview(recordPayments({dialog.payment()}));
}

void PaymentsDialog::collectFromWholeClass() {
    QVector<NewPayment> payments;
    qint64 sum = 0;
    const QDate today = Clock::today();
    for (const StudentBalance& b : std::as_const(m_balances)) {
        if (b.owed() <= 0)
            continue;
        payments << NewPayment{.studentRowId = b.studentRowId,
                               .amount = b.owed(),
                               .date = today,
                               .payer = proposedPayer(b),
                               .content = proposedContent(month(), b),
                               .owedShown = b.owed()};
        sum = fieldlimits::addAmounts(sum, b.owed());
    }
    const QString className = m_selector->classCombo()->currentText();
    if (payments.isEmpty()) {
        Messages::information(
            this, QStringLiteral("Lớp %1 không còn học sinh nào nợ tiền tháng %2.").arg(className, month()));
        return;
    }
    if (!Messages::confirm(this, QStringLiteral("Thu đủ tiền tháng %1 của %2 học sinh lớp %3, tổng cộng %4 "
                                                "đồng (mỗi học sinh một phiếu thu)?")
                                     .arg(month())
                                     .arg(payments.size())
                                     .arg(className, money(sum))))
        return;
    showReceiptPreview(recordPayments(payments));
}

void PaymentsDialog::cancelSelectedReceipt() {
    const int row = m_receipts->currentRow();
    if (row < 0 || row >= m_receiptsShown.size()) {
        Messages::information(this, QStringLiteral("Hãy chọn phiếu thu cần hủy trong danh sách phiếu thu."));
        return;
    }
    const Receipt receipt = m_receiptsShown[row];
    if (receipt.cancelled) {
        // Refused by the data layer too; said here before a reason is asked for.
        Messages::error(
            this,
            QStringLiteral("Phiếu thu số %1/%2 đã bị hủy trước đó.").arg(receipt.book).arg(receipt.number));
        return;
    }
    CancelReceiptDialog dialog(receipt, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    cancelReceipt(m_context.connection(), receipt.id, dialog.reason());
    refresh();
    m_resultLabel->setText(
        QStringLiteral("Đã hủy phiếu thu số %1 (quyển %2).").arg(receipt.number).arg(receipt.book));
}

void PaymentsDialog::printSelectedReceipt() {
    const int row = m_receipts->currentRow();
    if (row < 0 || row >= m_receiptsShown.size()) {
        Messages::information(this, QStringLiteral("Hãy chọn phiếu thu cần in trong danh sách phiếu thu."));
        return;
    }
    showReceiptPreview({m_receiptsShown[row]});
}

void PaymentsDialog::showLeavers() {
    LeaverDebtsWindow window(m_context, this);
    window.showMonth(month());
    window.exec();
    refresh(); // a payment there may have used the next receipt number
}

void PaymentsDialog::showReceiptPreview(const QVector<Receipt>& receipts) {
    if (receipts.isEmpty())
        return;
    // One preview at a time, beside the window rather than in front of it: the next student can be
    // collected from while the receipt waits for the printer.
    if (m_receiptPreview)
        m_receiptPreview->close();
    m_receiptPreview =
        new SheetPreviewWindow(receiptJob(m_context.connection(), receipts, receipts.size() == 1), this);
    m_receiptPreview->setAttribute(Qt::WA_DeleteOnClose);
    m_receiptPreview->setModal(false);
    m_receiptPreview->show();
}

// ---------------------------------------------------------------------------------------------

CollectPaymentDialog::CollectPaymentDialog(AppContext& context, const QString& month,
                                           const StudentBalance& student, QWidget* parent)
    : BaseDialog(parent), m_context(context) {
    setObjectName(QStringLiteral("CollectPaymentDialog"));
    setWindowTitle(QStringLiteral("Thu tiền"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    m_payment.studentRowId = student.studentRowId;
    m_payment.owedShown = student.owed();
    QWidget* area = clientArea();
    auto* grid = new QGridLayout(area);
    grid->setContentsMargins(20, 16, 20, 8);
    grid->setHorizontalSpacing(12);
    const QString book = currentReceiptBook(context.connection());
    auto* studentLabel = new QLabel(
        QStringLiteral("Học sinh: <b>%1</b> (%2) — tổng phải nộp %3 đồng")
            .arg(student.name.toHtmlEscaped(), student.code.toHtmlEscaped(), money(student.toPay())),
        area);
    auto* numberLabel = new QLabel(QStringLiteral("Quyển số %1, phiếu thu số %2")
                                       .arg(book)
                                       .arg(nextReceiptNumber(context.connection(), book)),
                                   area);
    numberLabel->setObjectName(QStringLiteral("lbSO_PHIEU"));
    m_amountEdit = new QLineEdit(money(std::max<qint64>(student.owed(), 0)), area);
    m_amountEdit->setObjectName(QStringLiteral("edSO_TIEN"));
    m_amountEdit->setAlignment(Qt::AlignRight);
    m_dateEdit = new DateLineEdit(Clock::today(), area);
    m_dateEdit->setObjectName(QStringLiteral("edNGAY_THU"));
    m_payerEdit = new QLineEdit(PaymentsDialog::proposedPayer(student).left(kPayerLength), area);
    m_payerEdit->setObjectName(QStringLiteral("edNGUOI_NOP"));
    m_payerEdit->setMaxLength(kPayerLength);
    m_contentEdit = new QLineEdit(PaymentsDialog::proposedContent(month, student), area);
    m_contentEdit->setObjectName(QStringLiteral("edNOI_DUNG"));
    m_contentEdit->setMaxLength(kContentLength);
    const std::pair<const char*, QWidget*> fields[] = {{"&Số tiền", m_amountEdit},
                                                       {"&Ngày thu", m_dateEdit},
                                                       {"Người &nộp", m_payerEdit},
                                                       {"Nội &dung", m_contentEdit}};
    grid->addWidget(studentLabel, 0, 0, 1, 2);
    grid->addWidget(numberLabel, 1, 0, 1, 2);
    int row = 2;
    for (const auto& [caption, edit] : fields) {
        auto* label = new QLabel(QString::fromUtf8(caption), area);
        label->setBuddy(edit);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
        ++row;
    }
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(row, 1);
    setTabOrder(m_amountEdit, m_dateEdit);
    setTabOrder(m_dateEdit, m_payerEdit);
    setTabOrder(m_payerEdit, m_contentEdit);
    setTabOrder(m_contentEdit, acceptButton());
    resize(620, 280);
    connect(acceptButton(), &QPushButton::clicked, this, [this] { guarded(this, [this] { readTyped(); }); });
    guarded(this, [this] { finishCreation(); });
    m_amountEdit->selectAll();
    m_amountEdit->setFocus();
}

bool CollectPaymentDialog::handleKey(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) &&
        QApplication::focusWidget() == m_dateEdit)
        return false;
    return BaseDialog::handleKey(event);
}

void CollectPaymentDialog::readTyped() {
    try {
        m_payment.amount = readPaymentAmount(m_amountEdit->text());
    } catch (const PaymentError&) {
        m_amountEdit->setFocus();
        throw;
    }
    try {
        m_payment.date = m_dateEdit->readDate();
    } catch (const ConversionError&) {
        m_dateEdit->setFocus();
        throw;
    }
    const QDate first = firstDayOfSchoolYear(m_context.connection(), m_context.schoolYear());
    const QDate last = lastDayOfSchoolYear(m_context.connection(), m_context.schoolYear());
    if (m_payment.date < first || m_payment.date > last) {
        m_dateEdit->setFocus();
        throw PaymentError(QStringLiteral("Ngày thu %1 không thuộc năm học %2 - %3.")
                               .arg(m_payment.date.toString(QStringLiteral("dd/MM/yyyy")))
                               .arg(first.year())
                               .arg(last.year()));
    }
    m_payment.payer = m_payerEdit->text().trimmed();
    if (m_payment.payer.isEmpty()) {
        m_payerEdit->setFocus();
        throw PaymentError(QStringLiteral("Hãy ghi họ và tên người nộp tiền."));
    }
    m_payment.content = m_contentEdit->text().trimmed();
    accept();
}

CancelReceiptDialog::CancelReceiptDialog(const Receipt& receipt, QWidget* parent) : BaseDialog(parent) {
    setObjectName(QStringLiteral("CancelReceiptDialog"));
    setWindowTitle(QStringLiteral("Hủy phiếu thu"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    auto* grid = new QGridLayout(clientArea());
    grid->setContentsMargins(20, 16, 20, 8);
    grid->addWidget(new QLabel(QStringLiteral("Phiếu thu số %1 (quyển %2), %3 đồng, %4")
                                   .arg(receipt.number)
                                   .arg(receipt.book, money(receipt.amount), receipt.payer.toHtmlEscaped()),
                               clientArea()),
                    0, 0, 1, 2);
    auto* label = new QLabel(QStringLiteral("&Lý do hủy"), clientArea());
    m_reasonEdit = new QLineEdit(clientArea());
    m_reasonEdit->setObjectName(QStringLiteral("edLY_DO_HUY"));
    m_reasonEdit->setMaxLength(kCancelReasonLength);
    label->setBuddy(m_reasonEdit);
    grid->addWidget(label, 1, 0);
    grid->addWidget(m_reasonEdit, 1, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(2, 1);
    resize(520, 170);
    connect(acceptButton(), &QPushButton::clicked, this, [this] {
        guarded(this, [this] {
            if (reason().isEmpty()) {
                m_reasonEdit->setFocus();
                throw PaymentError(QStringLiteral("Hãy ghi lý do hủy phiếu thu."));
            }
            accept();
        });
    });
    guarded(this, [this] { finishCreation(); });
}

QString CancelReceiptDialog::reason() const {
    return m_reasonEdit->text().trimmed();
}
