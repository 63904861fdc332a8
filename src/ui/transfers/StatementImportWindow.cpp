/*
 * Lets the user open a bank statement file and record its credit lines as payments. openFile reads
 * the file, asking for a column mapping when the layout is not recognised, and setStatement builds
 * a bank::StatementMatch of the lines against the school year's students. fillTable shows the
 * lines sorted by match group; m_order maps each table row to a line index, and m_filling silences
 * itemChanged while the table is rebuilt. The user ticks lines or assigns a line to a student
 * found by the search field. record() writes the ticked lines, then matches the same statement
 * again so the table shows what the database now holds.
 */
#include "StatementImportWindow.h"

#include "core/Connection.h"
#include "core/bank/Banks.h"
#include "core/bank/StatementFile.h"
#include "core/school/SchoolIdentity.h"
#include "ui/bank/ColumnMappingDialog.h"
#include "ui/framework/Messages.h"
#include "ui/framework/ReadOnlyTable.h"
#include "ui/framework/StudentSearchField.h"
#include "ui/reports/ReportDocument.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {
// One entry per table column, in the order of the column enum (Chosen through Note).
// makeReadOnlyTable takes ColumnCount entries from both arrays.
const char* const kCaptions[] = {"Ghi",          "Nhóm",     "Dòng",     "Ngày",   "Số tiền",
                                 "Người chuyển", "Nội dung", "Học sinh", "Ghi chú"};
const int kWidths[] = {36, 120, 44, 78, 90, 150, 260, 230, 260};

QString money(qint64 amount) {
    return formatAmount(amount);
}

QString studentsOf(const bank::MatchedLine& m) {
    QStringList out;
    for (const bank::Share& s : m.shares) {
        QString one = QStringLiteral("%1 %2, %3").arg(s.student.code, s.student.name, s.student.className);
        // An amount is shown per student only when the line is split among several students;
        // shares are joined with "; ".
        if (m.shares.size() > 1)
            one += QStringLiteral(": ") + money(s.amount);
        out << one;
    }
    return out.join(QStringLiteral("; "));
}
} // namespace

StatementImportWindow::StatementImportWindow(AppContext& context, QWidget* parent)
    : BaseDialog(parent), m_context(context) {
    setObjectName(QStringLiteral("StatementImportWindow"));
    setWindowTitle(QStringLiteral("Nhập sao kê ngân hàng"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMaximizeButtonHint);
    QWidget* area = clientArea();
    m_statementLabel = new QLabel(QStringLiteral("Chưa có sao kê."), area);
    m_statementLabel->setObjectName(QStringLiteral("lbSAO_KE"));
    m_table = makeReadOnlyTable(area, "tbSAO_KE", kCaptions, kWidths, ColumnCount);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_totalsLabel = new QLabel(area);
    m_totalsLabel->setObjectName(QStringLiteral("lbTONG"));
    m_totalsLabel->setTextFormat(Qt::RichText);
    m_search = new StudentSearchField(context.connection(), area);
    // Stays disabled until the search finds a student, whose details are kept in m_found.
    m_assignButton = new QPushButton(QStringLiteral("Khớp &với học sinh này"), area);
    m_assignButton->setObjectName(QStringLiteral("btKhop"));
    m_assignButton->setAutoDefault(false);
    m_assignButton->setEnabled(false);
    auto* assignRow = new QHBoxLayout;
    assignRow->addWidget(m_search, 1);
    assignRow->addWidget(m_assignButton);
    auto* column = new QVBoxLayout(area);
    column->setContentsMargins(8, 8, 8, 4);
    column->addWidget(m_statementLabel);
    column->addWidget(m_table, 1);
    column->addWidget(m_totalsLabel);
    column->addLayout(assignRow);

    acceptButton()->hide();
    addStripActions({{QStringLiteral("&Mở tệp sao kê…"), "btMoTep", [this] { chooseFile(); }},
                     {QStringLiteral("&Ghi nhận"), "btGhiNhan", [this] { record(); }}});
    connect(m_search, &StudentSearchField::studentFound, this, [this](const StudentFound& s) {
        m_found = s;
        m_assignButton->setEnabled(true);
    });
    connectGuarded(m_assignButton, &QPushButton::clicked, this, [this] { takeFoundStudent(); });
    connect(m_table, &QTableWidget::currentCellChanged, this, [this](int row) { lineChosen(row); });
    connect(m_table, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        // Rebuilds made by fillTable and edits outside the tick column are ignored. A tick or
        // untick updates the match, then the table is rebuilt so notes and totals follow.
        if (m_filling || item->column() != Chosen)
            return;
        const int line = lineOfRow(item->row());
        if (line < 0)
            return;
        m_match.setChosen(line, item->checkState() == Qt::Checked);
        fillTable();
    });
    resize(1100, 600);
    guarded(this, [this] { finishCreation(); });
}

void StatementImportWindow::chooseFile() {
    const QString path =
        QFileDialog::getOpenFileName(this, QStringLiteral("Mở tệp sao kê ngân hàng"), QString(),
                                     QStringLiteral("Sao kê ngân hàng (*.xlsx *.xls *.csv);;Mọi tệp (*)"));
    // An empty path means the open dialog was cancelled.
    if (!path.isEmpty())
        openFile(path);
}

bool StatementImportWindow::openFile(const QString& path) {
    // The school's account and bank are passed to the reader along with the file.
    const SchoolIdentity identity = SchoolIdentity::load(m_context.connection());
    const bank::Bank* schoolBank = bank::bankByBin(identity.bankBin);
    bank::StatementOptions options{.schoolAccount = identity.accountNumber,
                                   .schoolBank = schoolBank ? schoolBank->shortName : QString()};
    try {
        try {
            setStatement(bank::readStatementFile(path, options));
        } catch (const bank::StatementLayoutError&) {
            // Columns the program does not know: chosen by hand once, then kept for that bank.
            const std::optional<bank::ColumnMapping> byHand =
                ui::askColumnMapping(this, path, options.schoolBank);
            // If the user cancels the mapping, the layout error is rethrown.
            if (!byHand)
                throw;
            // byHand lives until the end of this catch block, which covers the second read that
            // uses the pointer.
            options.byHand = &*byHand;
            setStatement(bank::readStatementFile(path, options));
        }
    } catch (const AppError& e) {
        Messages::error(
            this,
            QStringLiteral("Không đọc được sao kê %1:\n%2").arg(QDir::toNativeSeparators(path), e.message()));
        return false;
    }
    return true;
}

void StatementImportWindow::setStatement(const bank::Statement& statement) {
    Connection& con = m_context.connection();
    // The match data is loaded for the current school year and this statement. Results of any
    // earlier recording are cleared.
    m_match = bank::StatementMatch(statement, bank::loadMatchingData(con, m_context.schoolYear(), statement));
    m_recorded = {};
    m_statementLabel->setText(
        QStringLiteral("Sao kê: %1%2 — %3 dòng ghi có, tổng %4 đồng.")
            .arg(statement.fileName, statement.bankShortName.isEmpty()
                                         ? QString()
                                         : QStringLiteral(" (%1)").arg(statement.bankShortName))
            .arg(statement.lines.size())
            .arg(money(statement.totalCredit)));
    fillTable();
    if (m_table->rowCount() > 0)
        m_table->setCurrentCell(0, Memo);
}

void StatementImportWindow::fillTable() {
    // The selection is remembered by line index rather than by row, because rows are reordered on
    // each rebuild.
    const int currentLine = lineOfRow(m_table->currentRow());
    m_filling = true;
    m_order.clear();
    const QVector<bank::MatchedLine>& lines = m_match.lines();
    for (int g = 0; g < bank::kMatchGroups; ++g)
        for (int i = 0; i < lines.size(); ++i)
            if (int(lines[i].group) == g)
                m_order << i;
    m_table->clearContents();
    m_table->setRowCount(int(m_order.size()));
    for (int row = 0; row < m_order.size(); ++row) {
        const bank::MatchedLine& m = lines[m_order[row]];
        auto* chosen = readOnlyCell(QString());
        // Only Full and Different lines get a checkbox; lines in other groups cannot be ticked.
        const bool canRecord = m.group == bank::MatchGroup::Full || m.group == bank::MatchGroup::Different;
        if (canRecord) {
            chosen->setFlags(chosen->flags() | Qt::ItemIsUserCheckable);
            chosen->setCheckState(m.chosen ? Qt::Checked : Qt::Unchecked);
        }
        m_table->setItem(row, Chosen, chosen);
        m_table->setItem(row, Group, readOnlyCell(bank::matchGroupText(m.group)));
        m_table->setItem(row, Row, readOnlyCell(QString::number(m.line.row), true));
        m_table->setItem(row, Date, readOnlyCell(m.line.date.toString(QStringLiteral("dd/MM/yyyy"))));
        m_table->setItem(row, Amount, readOnlyCell(money(m.line.amount), true));
        m_table->setItem(row, Remitter, readOnlyCell(m.line.remitter));
        m_table->setItem(row, Memo, readOnlyCell(m.line.memo));
        m_table->setItem(row, Students, readOnlyCell(studentsOf(m)));
        QString note = m.reason;
        // A single-student line gets its month; a Different line also shows the amount still owed
        // after the other lines that count against that student. A split line says the siblings
        // share it by what each owes. Other lines keep the reason the match gave.
        if (canRecord && m.shares.size() == 1) {
            const qint64 owed = m_match.owedBeyondOtherLines(m.shares[0].student.studentRowId, m_order[row]);
            note = m.group == bank::MatchGroup::Full
                       ? QStringLiteral("Tháng %1").arg(m.month)
                       : QStringLiteral("Tháng %1, còn nợ %2 đồng").arg(m.month, money(owed));
        } else if (canRecord) {
            note = QStringLiteral("Tháng %1, anh chị em chia theo số còn nợ").arg(m.month);
        }
        m_table->setItem(row, Note, readOnlyCell(note));
    }
    if (const int row = rowOfLine(currentLine); row >= 0)
        m_table->setCurrentCell(row, std::max(0, m_table->currentColumn()));
    // m_filling is cleared before showTotals, so the totals read the finished table state.
    m_filling = false;
    showTotals();
}

void StatementImportWindow::showTotals() {
    QStringList parts;
    qint64 chosen = 0;
    int chosenLines = 0;
    for (int g = 0; g < bank::kMatchGroups; ++g) {
        // One part per match group, with its line count and amount.
        const bank::GroupTotal t = m_match.total(bank::MatchGroup(g));
        parts << QStringLiteral("%1: <b>%2</b> dòng, <b>%3</b> đồng")
                     .arg(bank::matchGroupText(bank::MatchGroup(g)))
                     .arg(t.lines)
                     .arg(money(t.amount));
    }
    // Ticked lines are summed over every group and shown against the statement's total credit.
    for (const bank::MatchedLine& m : m_match.lines())
        if (m.chosen) {
            ++chosenLines;
            chosen += m.line.amount;
        }
    m_totalsLabel->setText(
        parts.join(QStringLiteral(" — ")) +
        QStringLiteral("<br>Tổng có của sao kê: <b>%1</b> đồng. Sẽ ghi nhận %2 dòng, %3 đồng.")
            .arg(money(m_match.statement().totalCredit))
            .arg(chosenLines)
            .arg(money(chosen)));
}

void StatementImportWindow::lineChosen(int row) {
    const int line = lineOfRow(row);
    // A row of -1, or one with no line, is ignored.
    if (line < 0)
        return;
    const bank::MatchedLine& m = m_match.lines()[line];
    // The search looks in the month the line's payment counts in.
    if (!m.month.isEmpty())
        m_search->setMonth(m_context.schoolYear(), m.month);
}

void StatementImportWindow::takeFoundStudent() {
    const int line = lineOfRow(m_table->currentRow());
    if (line < 0) {
        Messages::information(this, QStringLiteral("Hãy chọn một dòng của sao kê."));
        return;
    }
    if (!m_found) {
        Messages::information(this, QStringLiteral("Hãy tìm học sinh theo mã số hoặc họ tên."));
        return;
    }
    // assign returns the reason when it refuses the student and an empty string when it accepts.
    if (const QString why = m_match.assign(line, m_found->studentRowId); !why.isEmpty()) {
        Messages::information(this, why);
        return;
    }
    fillTable();
}

bool StatementImportWindow::handleKey(QKeyEvent* event) {
    // Enter in the search goes to the next student found rather than to the next field.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        m_search->owns(QApplication::focusWidget())) {
        m_search->showNextMatch();
        return true;
    }
    return BaseDialog::handleKey(event);
}

void StatementImportWindow::record() {
    int lines = 0;
    qint64 amount = 0;
    // Counted before recording, so the confirmation and the final message use the same figures.
    for (const bank::MatchedLine& m : m_match.lines())
        if (m.chosen) {
            ++lines;
            amount += m.line.amount;
        }
    if (lines == 0) {
        Messages::information(this, QStringLiteral("Chưa chọn dòng nào để ghi nhận."));
        return;
    }
    if (!Messages::confirm(
            this,
            QStringLiteral("Ghi nhận %1 dòng chuyển khoản, tổng %2 đồng?").arg(lines).arg(money(amount))))
        return;
    // The statement is copied here because m_match is replaced below.
    const bank::Statement statement = m_match.statement();
    m_recorded = bank::recordTransfers(m_context.connection(), m_match);
    // Matched again: what was recorded now shows as such, and balances are as the database has them.
    m_match = bank::StatementMatch(
        statement, bank::loadMatchingData(m_context.connection(), m_context.schoolYear(), statement));
    fillTable();
    // Shows the number of lines ticked before recording next to the number of transfers that
    // recordTransfers returned.
    Messages::information(this, QStringLiteral("Đã ghi nhận %1 dòng: %2 khoản chuyển khoản, %3 đồng.")
                                    .arg(lines)
                                    .arg(m_recorded.transfers.size())
                                    .arg(money(amount)));
}
