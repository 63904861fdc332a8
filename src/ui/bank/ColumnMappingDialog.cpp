/*
 * Shows the first rows of a bank statement file in a table headed by column letters, lets the user
 * pick the caption row and the column for each of six fields, and turns the choice into a
 * bank::ColumnMapping. Each combo box holds a column index as item data, with -1 for "(không có)".
 * Changing the header row rebuilds the combo texts but keeps each chosen column. On accept, the
 * mapping is checked with isComplete and remembered under the bank's short name before the dialog
 * accepts. askColumnMapping runs the dialog modally and reads mapping() once it has been accepted.
 */
#include "ColumnMappingDialog.h"

#include "ui/framework/Messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// Object name and caption for one combo box; kChoices is indexed by Choice, and the static_assert
// in the constructor keeps the two counts equal.
struct ChoiceSpec {
    const char* objectName;
    const char* caption;
};
// In the order of ColumnMappingDialog::Choice.
const ChoiceSpec kChoices[] = {
    {"dateCombo", "Ngày giao dịch"},
    {"creditCombo", "Số tiền ghi có (tiền vào)"},
    {"debitCombo", "Số tiền ghi nợ (tiền ra)"},
    {"memoCombo", "Nội dung (mô tả)"},
    {"referenceCombo", "Số tham chiếu"},
    {"remitterCombo", "Người chuyển"},
};

// Spreadsheet-style letters for a 0-based column, in base 26 with no zero digit: 0 gives "A", 25
// gives "Z", 26 gives "AA" and 27 gives "AB".
QString columnLetters(int column) {
    QString out;
    // Trace for column 27: c=28 prepends 'A'+(27%26)='B', then c=27/26=1 prepends 'A'+0='A', then
    // c=0 stops, giving "AB".
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        out.prepend(QChar(u'A' + (c - 1) % 26));
    return out;
}
} // namespace

ColumnMappingDialog::ColumnMappingDialog(const QString& path, const QString& bankShortName, QWidget* parent)
    : BaseDialog(parent), m_bankShortName(bankShortName), m_rows(bank::previewRows(path)) {
    static_assert(std::size(kChoices) == ChoiceCount);
    setObjectName(QStringLiteral("ColumnMappingDialog"));
    setWindowTitle(QStringLiteral("Chọn cột sao kê"));
    // Rows can differ in length, so the table is as wide as the widest row and shorter rows leave
    // their trailing cells empty.
    for (const QStringList& r : m_rows)
        m_columnCount = std::max(m_columnCount, int(r.size()));

    auto* column = new QVBoxLayout(clientArea());
    column->setContentsMargins(12, 10, 12, 6);
    column->addWidget(
        new QLabel(QStringLiteral("Chương trình chưa nhận ra các cột của tệp «%1»%2. Hãy chọn dòng "
                                  "tiêu đề và các cột; lần sau tệp của ngân hàng này được đọc "
                                  "theo cách đã chọn.")
                       .arg(QFileInfo(path).fileName(),
                            bankShortName.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(bankShortName)),
                   clientArea()));
    m_preview = new QTableWidget(int(m_rows.size()), m_columnCount, clientArea());
    m_preview->setObjectName(QStringLiteral("previewTable"));
    m_preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QStringList letters;
    for (int c = 0; c < m_columnCount; ++c)
        letters << columnLetters(c);
    m_preview->setHorizontalHeaderLabels(letters);
    // Only cells that exist in a row get an item.
    for (int r = 0; r < int(m_rows.size()); ++r)
        for (int c = 0; c < int(m_rows[size_t(r)].size()); ++c)
            m_preview->setItem(r, c, new QTableWidgetItem(m_rows[size_t(r)][c]));
    m_preview->horizontalHeader()->setDefaultSectionSize(120);
    column->addWidget(m_preview, 1);

    auto* grid = new QGridLayout();
    m_headerRow = new QSpinBox(clientArea());
    m_headerRow->setObjectName(QStringLiteral("headerRowSpin"));
    // The spin box counts rows from 1, and the row index is value-1; the maximum is at least 1 so
    // an empty preview still has a valid range.
    m_headerRow->setRange(1, std::max(1, int(m_rows.size())));
    auto* headerLabel = new QLabel(QStringLiteral("Dòng tiêu đề cột"), clientArea());
    headerLabel->setBuddy(m_headerRow);
    grid->addWidget(headerLabel, 0, 0);
    grid->addWidget(m_headerRow, 0, 1, Qt::AlignLeft);
    for (int i = 0; i < ChoiceCount; ++i) {
        m_choices[i] = new QComboBox(clientArea());
        m_choices[i]->setObjectName(QString::fromLatin1(kChoices[i].objectName));
        m_choices[i]->setMinimumWidth(260);
        auto* label = new QLabel(QString::fromUtf8(kChoices[i].caption), clientArea());
        label->setBuddy(m_choices[i]);
        // Two choices per grid row: i=0,1 go on row 1, i=2,3 on row 2 and i=4,5 on row 3, each
        // label in column 0 or 2 with its combo beside it; the check box then spans row 4.
        grid->addWidget(label, 1 + i / 2, (i % 2) * 2);
        grid->addWidget(m_choices[i], 1 + i / 2, (i % 2) * 2 + 1);
    }
    m_signedAmount =
        new QCheckBox(QStringLiteral("Một cột số tiền cho cả hai chiều (số âm là tiền ra)"), clientArea());
    m_signedAmount->setObjectName(QStringLiteral("signedAmountCheck"));
    grid->addWidget(m_signedAmount, 1 + ChoiceCount / 2, 0, 1, 4);
    column->addLayout(grid);
    resize(900, 600);

    connect(m_headerRow, &QSpinBox::valueChanged, this, [this] { showCaptionsOfHeaderRow(); });
    // With one signed amount column there is no separate debit column; mapping() also forces debit
    // to -1 in that case.
    connect(m_signedAmount, &QCheckBox::toggled, this,
            [this](bool on) { m_choices[Debit]->setEnabled(!on); });
    connect(acceptButton(), &QPushButton::clicked, this, [this] { guarded(this, [this] { useMapping(); }); });

    // The combos are filled before the remembered mapping is applied, because showMapping selects
    // entries by their column data, which only exists once the combos are filled.
    showCaptionsOfHeaderRow();
    if (const auto remembered = bank::ColumnMapping::remembered(bankShortName))
        showMapping(*remembered);
}

void ColumnMappingDialog::showCaptionsOfHeaderRow() {
    // The spin box range keeps value-1 inside m_rows. With no rows there are no captions, and
    // since m_columnCount is then 0, each combo holds only "(không có)".
    const QStringList captions = m_rows.empty() ? QStringList() : m_rows[size_t(m_headerRow->value() - 1)];
    for (QComboBox* combo : m_choices) {
        // The current column is saved before clear(); on the first call the combo is empty, its
        // data is invalid, and -1 selects "(không có)".
        const int chosen = combo->currentData().isValid() ? combo->currentData().toInt() : -1;
        combo->clear();
        combo->addItem(QStringLiteral("(không có)"), -1);
        for (int c = 0; c < m_columnCount; ++c) {
            // value(c) gives an empty string past the end of a short row, which shows as a bare
            // "Cột X"; captions are cut to 40 characters.
            const QString caption = captions.value(c).simplified();
            combo->addItem(caption.isEmpty()
                               ? QStringLiteral("Cột %1").arg(columnLetters(c))
                               : QStringLiteral("Cột %1 — %2").arg(columnLetters(c), caption.left(40)),
                           c);
        }
        // findData returns -1 when the column is absent, and max turns that into index 0, "(không
        // có)".
        combo->setCurrentIndex(std::max(0, combo->findData(chosen)));
    }
    m_preview->selectRow(m_headerRow->value() - 1);
}

// The mapping's headerRow is 0-based; a row outside the preview leaves the spin box unchanged.
// Setting the spin value relabels the combos before the columns are chosen.
void ColumnMappingDialog::showMapping(const bank::ColumnMapping& m) {
    if (m.headerRow >= 0 && m.headerRow < int(m_rows.size()))
        m_headerRow->setValue(m.headerRow + 1);
    // Same order as Choice, so columns[i] belongs to m_choices[i]; a column the preview lacks
    // falls back to "(không có)".
    const int columns[] = {m.date, m.credit, m.debit, m.memo, m.reference, m.remitter};
    for (int i = 0; i < ChoiceCount; ++i)
        m_choices[i]->setCurrentIndex(std::max(0, m_choices[i]->findData(columns[i])));
    // Setting the check box also fires toggled, which enables or disables the debit combo to
    // match.
    m_signedAmount->setChecked(m.signedAmount);
}

// Every unselected field comes out as -1, the data of "(không có)".
bank::ColumnMapping ColumnMappingDialog::mapping() const {
    bank::ColumnMapping m;
    m.headerRow = m_headerRow->value() - 1;
    m.date = m_choices[Date]->currentData().toInt();
    m.credit = m_choices[Credit]->currentData().toInt();
    m.signedAmount = m_signedAmount->isChecked();
    m.debit = m.signedAmount ? -1 : m_choices[Debit]->currentData().toInt();
    m.memo = m_choices[Memo]->currentData().toInt();
    m.reference = m_choices[Reference]->currentData().toInt();
    m.remitter = m_choices[Remitter]->currentData().toInt();
    return m;
}

// An incomplete mapping leaves the dialog open with a message naming the date, credit and
// description columns. A complete one is remembered before accept(), so the bank's next files are
// read the same way.
void ColumnMappingDialog::useMapping() {
    const bank::ColumnMapping m = mapping();
    if (!m.isComplete()) {
        Messages::information(
            this, QStringLiteral("Hãy chọn cột ngày giao dịch, cột số tiền ghi có và cột nội dung"));
        return;
    }
    m.remember(m_bankShortName);
    accept();
}

namespace ui {
// mapping() is read after exec() returns, while the dialog still exists on the stack.
std::optional<bank::ColumnMapping> askColumnMapping(QWidget* parent, const QString& path,
                                                    const QString& bankShortName) {
    ColumnMappingDialog dialog(path, bankShortName, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.mapping();
}
} // namespace ui
