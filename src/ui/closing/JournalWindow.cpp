/*
 * Shows journal entries in a read-only table, filtered by date range, user, kind and pupil code,
 * and prints or exports what is listed. The filter widgets feed chosenFilter. reloadEntries
 * queries journal::entries with that filter, hands the rows to JournalModel and records the filter
 * in m_listed. document builds a report from the model's rows and from m_listed. Preview, print
 * and both exports therefore describe the list on screen, not filter values changed since the last
 * load. openJournal shows the window modally.
 */
#include "JournalWindow.h"

#include "core/Connection.h"
#include "core/school/SchoolIdentity.h"
#include "ui/framework/Messages.h"
#include "ui/framework/SaveFileDialog.h"
#include "ui/reports/ReportExport.h"
#include "ui/reports/ReportRenderer.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// Column order of the table. columnCaption, the data switch and the widths array all follow it,
// and ColumnCount ends the enum to size them.
enum Column { At, User, Computer, Kind, Month, Code, Amount, Text, Old, New, ColumnCount };

QString columnCaption(int column) {
    switch (column) {
    case At:
        return QStringLiteral("Thời điểm");
    case User:
        return QStringLiteral("Người dùng");
    case Computer:
        return QStringLiteral("Máy");
    case Kind:
        return QStringLiteral("Loại");
    case Month:
        return QStringLiteral("Tháng");
    case Code:
        return QStringLiteral("Mã HS");
    case Amount:
        return QStringLiteral("Số tiền");
    case Text:
        return QStringLiteral("Nội dung");
    case Old:
        return QStringLiteral("Giá trị cũ");
    // New falls to the default, as does any number past it.
    default:
        return QStringLiteral("Giá trị mới");
    }
}

QString timeText(const QDateTime& at) {
    return at.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

// This is the default for m_chooseFile; saveAs calls through that member and never calls
// askSaveFileName directly.
QString askForFile(QWidget* parent, const QString& caption, const QString& suggested, const QString& filter) {
    return askSaveFileName(parent, caption, suggested, filter);
}
} // namespace

// The entries as rows: a year's journal is tens of thousands of them, which a view over the list shows at
// once where one widget per cell would not.
class JournalModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;
    void setEntries(QVector<journal::Entry> entries) {
        // The whole list is replaced on each reload, so a reset is used: views drop any selection
        // and read every row again.
        beginResetModel();
        m_entries = std::move(entries);
        endResetModel();
    }
    const QVector<journal::Entry>& entries() const { return m_entries; }
    int rowCount(const QModelIndex& parent = {}) const override {
        // A flat table: only the invisible root has rows, so views never find children.
        return parent.isValid() ? 0 : int(m_entries.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : ColumnCount;
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return columnCaption(section);
        return {};
    }
    QVariant data(const QModelIndex& index, int role) const override {
        // Guards against a view asking for a row after a reset has shrunk the list.
        if (!index.isValid() || index.row() >= m_entries.size())
            return {};
        const journal::Entry& e = m_entries.at(index.row());
        // Amounts align right. This is checked before the DisplayRole filter because alignment is
        // a role of its own.
        if (role == Qt::TextAlignmentRole && index.column() == Amount)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        if (role != Qt::DisplayRole)
            return {};
        switch (index.column()) {
        case At:
            return timeText(e.at);
        case User:
            return e.user;
        case Computer:
            return e.computer;
        case Kind:
            return journal::kindName(e.kind);
        case Month:
            return e.thang;
        case Code:
            return e.code;
        case Amount:
            // An entry without an amount shows an empty cell rather than 0.
            return e.amount ? formatAmount(*e.amount) : QString();
        case Text:
            return e.text;
        case Old:
            return e.oldValue;
        default:
            return e.newValue;
        }
    }

private:
    QVector<journal::Entry> m_entries;
};

JournalWindow::JournalWindow(AppContext& context, QWidget* parent)
    : BaseDialog(parent), m_context(context), m_chooseFile(askForFile) {
    setObjectName(QStringLiteral("JournalWindow"));
    setWindowTitle(QStringLiteral("Nhật ký"));
    resize(1000, 600);
    buildWidgets();
    finishCreation();
    // The list is loaded at once with the default filter: from one month back to today, with every
    // user and kind and an empty code.
    reloadEntries();
}

void JournalWindow::buildWidgets() {
    auto* root = new QVBoxLayout(clientArea());
    auto* filters = new QGridLayout;
    const QDate today = QDate::currentDate();
    m_fromEdit = new QDateEdit(today.addMonths(-1), clientArea());
    m_fromEdit->setObjectName(QStringLiteral("edTuNgay"));
    m_toEdit = new QDateEdit(today, clientArea());
    m_toEdit->setObjectName(QStringLiteral("edDenNgay"));
    for (QDateEdit* e : {m_fromEdit, m_toEdit}) {
        e->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        e->setCalendarPopup(true);
    }
    m_userCombo = new QComboBox(clientArea());
    m_userCombo->setObjectName(QStringLiteral("cbNguoiDung"));
    // The first item carries an empty string, and document treats an empty user or kind as nothing
    // chosen and adds no subtitle for it.
    m_userCombo->addItem(QStringLiteral("(Tất cả)"), QString());
    for (const QString& user : journal::users(m_context.connection()))
        m_userCombo->addItem(user, user);
    m_kindCombo = new QComboBox(clientArea());
    m_kindCombo->setObjectName(QStringLiteral("cbLoai"));
    m_kindCombo->addItem(QStringLiteral("(Tất cả)"), QString());
    for (const journal::Kind& k : journal::kinds())
        m_kindCombo->addItem(k.name, QLatin1String(k.code));
    m_codeEdit = new QLineEdit(clientArea());
    m_codeEdit->setObjectName(QStringLiteral("edMSHS"));
    m_codeEdit->setMaxLength(20);

    auto label = [this](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, clientArea());
        l->setBuddy(buddy);
        return l;
    };
    filters->addWidget(label(QStringLiteral("Từ &ngày:"), m_fromEdit), 0, 0);
    filters->addWidget(m_fromEdit, 0, 1);
    filters->addWidget(label(QStringLiteral("Đến n&gày:"), m_toEdit), 0, 2);
    filters->addWidget(m_toEdit, 0, 3);
    filters->addWidget(label(QStringLiteral("Người &dùng:"), m_userCombo), 0, 4);
    filters->addWidget(m_userCombo, 0, 5);
    filters->addWidget(label(QStringLiteral("&Loại:"), m_kindCombo), 1, 0);
    filters->addWidget(m_kindCombo, 1, 1);
    filters->addWidget(label(QStringLiteral("&Mã học sinh:"), m_codeEdit), 1, 2);
    filters->addWidget(m_codeEdit, 1, 3);
    auto* filterButton = new QPushButton(QStringLiteral("&Lọc"), clientArea());
    filterButton->setObjectName(QStringLiteral("btLoc"));
    // Kept from becoming the dialog's default button, so Enter is not tied to it.
    filterButton->setAutoDefault(false);
    connectGuarded(filterButton, &QPushButton::clicked, this, [this] { reloadEntries(); });
    filters->addWidget(filterButton, 1, 5);
    filters->setColumnStretch(5, 1);
    root->addLayout(filters);

    m_model = new JournalModel(this);
    m_table = new QTableView(clientArea());
    m_table->setObjectName(QStringLiteral("tbNhatKy"));
    m_table->setModel(m_model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(22);
    m_table->horizontalHeader()->setStretchLastSection(true);
    // One width per Column, in enum order; the last column also stretches to fill the view.
    const int widths[ColumnCount] = {130, 90, 110, 120, 60, 70, 90, 260, 150, 150};
    for (int c = 0; c < ColumnCount; ++c)
        m_table->setColumnWidth(c, widths[c]);
    root->addWidget(m_table, 1);
    m_countLabel = new QLabel(clientArea());
    m_countLabel->setObjectName(QStringLiteral("lbSoDong"));
    root->addWidget(m_countLabel);

    // The journal saves nothing, so the accept button is hidden and the strip carries the output
    // actions.
    acceptButton()->hide();
    addStripActions({{QStringLiteral("&Xem trước"), "btXemTruoc", [this] { preview(); }},
                     {QStringLiteral("&In"), "btIn", [this] { print(); }},
                     {QStringLiteral("Xuất &PDF…"), "btXuatPdf", [this] { saveAs(true); }},
                     {QStringLiteral("Xuất &Excel…"), "btXuatExcel", [this] { saveAs(false); }}});
}

void JournalWindow::onShow() {
    m_fromEdit->setFocus();
}

journal::Filter JournalWindow::chosenFilter() const {
    journal::Filter f;
    f.from = m_fromEdit->date();
    f.to = m_toEdit->date();
    f.user = m_userCombo->currentData().toString();
    f.kind = m_kindCombo->currentData().toString();
    f.code = m_codeEdit->text();
    return f;
}

void JournalWindow::reloadEntries() {
    const journal::Filter f = chosenFilter();
    // A reversed range is refused before any query. The table and m_listed stay as they were, so
    // reports still match what is shown.
    if (f.from > f.to) {
        Messages::error(this,
                        QStringLiteral("Ngày bắt đầu đang sau ngày kết thúc. Hãy chọn lại khoảng ngày."));
        m_fromEdit->setFocus();
        return;
    }
    m_model->setEntries(journal::entries(m_context.connection(), f));
    // Recorded only after a successful load, because document and saveAs read this and not the
    // widgets.
    m_listed = f;
    // For example, 1250 loaded entries read "1250 dòng nhật ký".
    m_countLabel->setText(QStringLiteral("%1 dòng nhật ký").arg(m_model->rowCount()));
}

ReportDocument JournalWindow::document() const {
    ReportDocument doc;
    doc.title = QStringLiteral("NHẬT KÝ THU TIỀN VÀ KHÓA SỔ");
    doc.periodLine = QStringLiteral("Từ ngày %1 đến ngày %2")
                         .arg(m_listed.from.toString(QStringLiteral("dd/MM/yyyy")),
                              m_listed.to.toString(QStringLiteral("dd/MM/yyyy")));
    doc.identity = SchoolIdentity::load(m_context.connection());
    doc.date = QDate::currentDate();
    doc.orientation = QPageLayout::Landscape;
    ReportSection section;
    section.sheetName = QStringLiteral("Nhật ký");
    // Each filter that was set adds a subtitle. A code of only spaces counts as empty and is
    // trimmed when shown.
    if (!m_listed.user.isEmpty())
        section.subtitles << QStringLiteral("Người dùng: %1").arg(m_listed.user);
    if (!m_listed.kind.isEmpty())
        section.subtitles << QStringLiteral("Loại: %1").arg(journal::kindName(m_listed.kind));
    if (!m_listed.code.trimmed().isEmpty())
        section.subtitles << QStringLiteral("Mã học sinh: %1").arg(m_listed.code.trimmed());
    // The report drops the Old and New columns and adds a running STT in front of the others.
    section.columns = {{QStringLiteral("STT"), 10, false, true},
                       {columnCaption(At), 30},
                       {columnCaption(User), 22},
                       {columnCaption(Computer), 24},
                       {columnCaption(Kind), 26},
                       {columnCaption(Month), 16, false, true},
                       {columnCaption(Code), 18},
                       {columnCaption(Amount), 22, true},
                       {columnCaption(Text), 70}};
    int n = 0;
    for (const journal::Entry& e : m_model->entries()) {
        QString text = e.text;
        // Old and new values are folded into the text. For example, text "X" with 100 and 120
        // becomes "X (100 → 120)"; when both values are empty the text stands alone.
        if (!e.oldValue.isEmpty() || !e.newValue.isEmpty())
            text += QStringLiteral(" (%1 → %2)").arg(e.oldValue, e.newValue);
        section.rows << ReportRow{{QString::number(++n), timeText(e.at), e.user, e.computer,
                                   journal::kindName(e.kind), e.thang, e.code, ReportCell::number(e.amount),
                                   text}};
    }
    if (section.rows.isEmpty())
        section.emptyMessage = QStringLiteral("Không có dòng nhật ký nào.");
    // n counts the rows written, so the total equals the STT of the last row, and it is 0 next to
    // the empty message.
    section.notes << QStringLiteral("Tổng số: %1 dòng").arg(n);
    section.signatures = false;
    doc.sections << section;
    return doc;
}

namespace {
void setUpPrinter(QPrinter& printer, const ReportDocument& doc) {
    // A4 in the document's orientation with margins in millimetres. Preview and print share this,
    // so both lay out the same pages.
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), doc.orientation, QMarginsF(15, 10, 10, 8),
                                      QPageLayout::Millimeter));
    printer.setDocName(doc.title);
}
} // namespace

void JournalWindow::preview() {
    // doc lives until exec returns, so the lambda's reference stays valid for every repaint the
    // preview asks for.
    const ReportDocument doc = document();
    QPrinter printer(QPrinter::HighResolution);
    setUpPrinter(printer, doc);
    QPrintPreviewDialog dialog(&printer, this);
    dialog.setObjectName(QStringLiteral("previewDialog"));
    dialog.setWindowTitle(QStringLiteral("Xem trước — Nhật ký"));
    // paintRequested can fire more than once, for example after a page-setup change, and each time
    // the whole document is drawn again.
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this,
            [&doc](QPrinter* target) { ReportRenderer::print(doc, target); });
    dialog.resize(1000, 690);
    dialog.exec();
}

void JournalWindow::print() {
    const ReportDocument doc = document();
    QPrinter printer(QPrinter::HighResolution);
    setUpPrinter(printer, doc);
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("In — Nhật ký"));
    // A cancelled print dialog prints nothing and shows no message.
    if (dialog.exec() != QDialog::Accepted)
        return;
    // print reports failure as false, and only then is the error shown.
    if (!ReportRenderer::print(doc, &printer))
        Messages::error(this, QStringLiteral("Không in được nhật ký trên máy in đã chọn."));
}

void JournalWindow::saveAs(bool pdf) {
    const QString suffix = pdf ? QStringLiteral(".pdf") : QStringLiteral(".xlsx");
    // The suggested name is "Nhat ky <from> - <to>" plus the suffix, in the Documents folder. Its
    // dates come from m_listed as dd-MM-yyyy, so the name matches the listed range.
    const QString suggested = QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                                  .filePath(QStringLiteral("Nhat ky %1 - %2")
                                                .arg(m_listed.from.toString(QStringLiteral("dd-MM-yyyy")),
                                                     m_listed.to.toString(QStringLiteral("dd-MM-yyyy"))) +
                                            suffix);
    const QString path =
        pdf ? m_chooseFile(this, QStringLiteral("Xuất PDF"), suggested, QStringLiteral("Tệp PDF (*.pdf)"))
            : m_chooseFile(this, QStringLiteral("Xuất Excel"), suggested,
                           QStringLiteral("Bảng tính Excel (*.xlsx)"));
    // An empty path ends the export before the document is even built.
    if (path.isEmpty())
        return;
    const ReportDocument doc = document();
    // Each export returns an error text that is empty on success.
    const QString error = pdf ? exportPdf(doc, path) : exportExcel(doc, path);
    if (!error.isEmpty())
        Messages::error(this, error);
}

void openJournal(AppContext& context, QWidget* parent) {
    // Without a parent, the owner window from ModalWindow is used. The window lives on the stack
    // and is modal while exec runs.
    JournalWindow window(context, parent ? parent : ModalWindow::ownerWindow());
    window.exec();
}
