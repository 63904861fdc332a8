#include "MonthClosingDialog.h"

#include "core/Connection.h"
#include "core/payments/Balances.h"
#include "ui/framework/Messages.h"
#include "ui/framework/ReadOnlyTable.h"
#include "ui/reports/ReportDocument.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
struct TotalLine {
    const char* caption;
    qint64 (*of)(const closing::Totals&);
};
const TotalLine kLines[] = {
    {"Số học sinh", [](const closing::Totals& t) { return qint64(t.students); }},
    {"Nợ tháng trước chuyển sang", [](const closing::Totals& t) { return t.broughtForward; }},
    {"Phải thu trong tháng", [](const closing::Totals& t) { return t.due; }},
    {"Hoàn trả buổi nghỉ", [](const closing::Totals& t) { return t.givenBack; }},
    {"Đã thu", [](const closing::Totals& t) { return t.paid; }},
    {"Còn nợ chuyển sang tháng sau", [](const closing::Totals& t) { return t.owed; }},
    {"Số phiếu thu", [](const closing::Totals& t) { return qint64(t.receipts); }},
    {"Phiếu thu đã hủy", [](const closing::Totals& t) { return qint64(t.cancelled); }},
};

QTableWidgetItem* amountCell(qint64 value) {
    return readOnlyCell(formatAmount(value), true);
}
} // namespace

MonthClosingDialog::MonthClosingDialog(AppContext& context, QWidget* parent)
    : BaseDialog(parent), m_context(context) {
    setObjectName(QStringLiteral("MonthClosingDialog"));
    setWindowTitle(QStringLiteral("Khóa sổ tháng"));
    resize(720, 600);
    buildWidgets();
    finishCreation();
    const QStringList months = monthsOfSchoolYear(context.connection(), context.schoolYear());
    m_monthCombo->addItems(months);
    if (months.contains(context.month()))
        m_monthCombo->setCurrentText(context.month());
    reloadMonth();
    connectGuarded(m_monthCombo, &QComboBox::currentIndexChanged, this, [this] { reloadMonth(); });
}

void MonthClosingDialog::buildWidgets() {
    auto* root = new QVBoxLayout(clientArea());
    auto* form = new QFormLayout;
    m_monthCombo = new QComboBox(clientArea());
    m_monthCombo->setObjectName(QStringLiteral("cbTHANG"));
    auto* monthLabel = new QLabel(QStringLiteral("&Tháng:"), clientArea());
    monthLabel->setBuddy(m_monthCombo);
    form->addRow(monthLabel, m_monthCombo);
    root->addLayout(form);

    m_stateLabel = new QLabel(clientArea());
    m_stateLabel->setObjectName(QStringLiteral("lbTrangThai"));
    m_stateLabel->setWordWrap(true);
    QFont bold = m_stateLabel->font();
    bold.setBold(true);
    m_stateLabel->setFont(bold);
    root->addWidget(m_stateLabel);

    auto* openBox = new QGroupBox(QStringLiteral("Việc còn dở trong tháng"), clientArea());
    auto* openLayout = new QVBoxLayout(openBox);
    m_openList = new QListWidget(openBox);
    m_openList->setObjectName(QStringLiteral("lsViecConDo"));
    m_openList->setMaximumHeight(80);
    openLayout->addWidget(m_openList);
    root->addWidget(openBox);

    auto* totalsBox = new QGroupBox(QStringLiteral("Tổng số của tháng"), clientArea());
    auto* totalsLayout = new QVBoxLayout(totalsBox);
    m_totals = new QTableWidget(totalsBox);
    m_totals->setObjectName(QStringLiteral("tbTongSo"));
    m_totals->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_totals->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_totals->verticalHeader()->hide();
    m_totals->verticalHeader()->setDefaultSectionSize(24);
    m_totals->horizontalHeader()->setStretchLastSection(true);
    totalsLayout->addWidget(m_totals);
    root->addWidget(totalsBox, 1);

    auto* reasonForm = new QFormLayout;
    m_reasonEdit = new QLineEdit(clientArea());
    m_reasonEdit->setObjectName(QStringLiteral("edLyDo"));
    m_reasonEdit->setMaxLength(500);
    auto* reasonLabel = new QLabel(QStringLiteral("&Lý do mở lại:"), clientArea());
    reasonLabel->setBuddy(m_reasonEdit);
    reasonForm->addRow(reasonLabel, m_reasonEdit);
    root->addLayout(reasonForm);

    acceptButton()->hide();
    addStripActions({{QStringLiteral("&Khóa sổ"), "btKhoaSo", [this] { closeChosenMonth(); }},
                     {QStringLiteral("&Mở lại"), "btMoLai", [this] { reopenChosenMonth(); }}},
                    110);
    m_closeButton = findChild<QPushButton*>(QStringLiteral("btKhoaSo"));
    m_reopenButton = findChild<QPushButton*>(QStringLiteral("btMoLai"));
}

void MonthClosingDialog::onShow() {
    m_monthCombo->setFocus();
}

QString MonthClosingDialog::chosenMonth() const {
    return m_monthCombo->currentText();
}

void MonthClosingDialog::reloadMonth() {
    const QString thang = chosenMonth();
    m_openList->clear();
    m_totals->clear();
    m_totals->setRowCount(0);
    if (thang.isEmpty()) {
        m_stateLabel->setText(QStringLiteral("Năm học chưa có tháng nào."));
        m_closeButton->setEnabled(false);
        m_reopenButton->setEnabled(false);
        m_reasonEdit->setEnabled(false);
        return;
    }
    Connection& con = m_context.connection();
    const closing::MonthStatus status = closing::monthStatus(con, thang);
    const closing::MonthReview review = closing::reviewMonth(con, m_context.schoolYear(), thang);
    m_stateLabel->setText(status.stateText());
    const QStringList open = review.openMatters();
    if (open.isEmpty())
        m_openList->addItem(QStringLiteral("Không còn việc nào dở."));
    else
        m_openList->addItems(open);
    showTotals(status, review);
    m_closeButton->setEnabled(!status.isClosed());
    m_reopenButton->setEnabled(status.isClosed());
    m_reasonEdit->setEnabled(status.isClosed());
}

void MonthClosingDialog::showTotals(const closing::MonthStatus& status, const closing::MonthReview& review) {
    // A closed month shows its closing beside the one before it; any other month shows its figures now
    // beside its last closing, if it had one.
    std::optional<closing::Closing> before;
    closing::Totals shown = review.totals;
    QString shownCaption = QStringLiteral("Hiện tại");
    const int n = int(status.closings.size());
    if (status.isClosed()) {
        shown = status.closings.last().totals;
        shownCaption = QStringLiteral("Khi khóa sổ lần %1").arg(status.closings.last().number);
        if (n >= 2)
            before = status.closings.at(n - 2);
    } else if (n >= 1) {
        before = status.closings.last();
    }
    QStringList captions{QStringLiteral("Chỉ tiêu")};
    if (before)
        captions << QStringLiteral("Khi khóa sổ lần %1").arg(before->number);
    captions << shownCaption;
    if (before)
        captions << QStringLiteral("Chênh lệch");
    m_totals->setColumnCount(int(captions.size()));
    m_totals->setHorizontalHeaderLabels(captions);
    m_totals->setRowCount(int(std::size(kLines)));
    int row = 0;
    for (const TotalLine& line : kLines) {
        const qint64 now = line.of(shown);
        int col = 0;
        m_totals->setItem(row, col++, readOnlyCell(QString::fromUtf8(line.caption)));
        if (before) {
            const qint64 then = line.of(before->totals);
            m_totals->setItem(row, col++, amountCell(then));
            m_totals->setItem(row, col++, amountCell(now));
            QTableWidgetItem* difference = amountCell(now - then);
            if (now != then) {
                QFont f = difference->font();
                f.setBold(true);
                difference->setFont(f);
            }
            m_totals->setItem(row, col++, difference);
        } else {
            m_totals->setItem(row, col++, amountCell(now));
        }
        ++row;
    }
    m_totals->setColumnWidth(0, 230);
    for (int c = 1; c < m_totals->columnCount(); ++c)
        m_totals->setColumnWidth(c, 140);
}

void MonthClosingDialog::closeChosenMonth() {
    const QString thang = chosenMonth();
    if (thang.isEmpty())
        return;
    Connection& con = m_context.connection();
    const QStringList open = closing::reviewMonth(con, m_context.schoolYear(), thang).openMatters();
    QString question = QStringLiteral("Khóa sổ tháng %1? Sau khi khóa sổ, không ai thêm, sửa hay xóa được số "
                                      "liệu của tháng này cho đến khi Hiệu trưởng mở lại.")
                           .arg(thang);
    if (!open.isEmpty())
        question =
            QStringLiteral("Tháng %1 còn việc dở:\n– %2\n\n").arg(thang, open.join(QStringLiteral("\n– "))) +
            question;
    if (!Messages::confirm(this, question))
        return;
    closing::closeMonth(con, m_context.schoolYear(), thang);
    reloadMonth();
    Messages::information(this, closing::monthStatus(con, thang).stateText());
}

void MonthClosingDialog::reopenChosenMonth() {
    const QString thang = chosenMonth();
    if (thang.isEmpty())
        return;
    if (m_reasonEdit->text().trimmed().isEmpty()) {
        Messages::error(this, QStringLiteral("Hãy ghi lý do mở lại sổ tháng %1.").arg(thang));
        m_reasonEdit->setFocus();
        return;
    }
    if (!Messages::confirm(
            this,
            QStringLiteral("Mở lại sổ tháng %1 với lý do: %2?").arg(thang, m_reasonEdit->text().trimmed())))
        return;
    closing::reopenMonth(m_context.connection(), thang, m_reasonEdit->text());
    m_reasonEdit->clear();
    reloadMonth();
    Messages::information(this, closing::monthStatus(m_context.connection(), thang).stateText());
}
