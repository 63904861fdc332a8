/*
 * A dialog that collects the period and scope for one kind of report, then builds the report
 * document when asked, to preview it, print it or export it to PDF or Excel; the debtors list can
 * also give copied or CSV messages. The constructor creates only the controls that kind needs.
 * These are a day range for the cashier and bank lists, a statement choice for bank transfers, and
 * scope radios with grade and class for the scoped kinds. Debtors also get a threshold. Later
 * methods test those control pointers for null to tell which form is showing. Every action first
 * calls scopeIsComplete and then builds the document from fresh data through the connection.
 */
#include "ReportWindow.h"

#include "core/Clock.h"
#include "core/payments/Balances.h"
#include "core/payments/ReportPayments.h"
#include "ui/framework/Messages.h"
#include "ui/framework/SaveFileDialog.h"
#include "ui/framework/WaitWindow.h"
#include "ui/reports/BankReportDocument.h"
#include "ui/reports/MoneyListDocuments.h"
#include "ui/reports/ReportDocuments.h"
#include "ui/reports/ReportExport.h"
#include "ui/reports/ReportRenderer.h"

#include <QButtonGroup>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <optional>

namespace {
// FeeStatistics, and any kind not listed, falls through to the fee statistics title.
QString reportTitle(ReportKind kind) {
    switch (kind) {
    case ReportKind::FeeItemList:
        return QStringLiteral("Danh sách các khoản thu");
    case ReportKind::ClassCollectionList:
        return QStringLiteral("Danh sách thu theo lớp");
    case ReportKind::AbsenceStatistics:
        return QStringLiteral("Thống kê số buổi nghỉ của học sinh");
    case ReportKind::CashierDay:
        return QStringLiteral("Bảng kê thu tiền");
    case ReportKind::Debtors:
        return QStringLiteral("Danh sách học sinh còn nợ");
    case ReportKind::BankTransfers:
        return QStringLiteral("Bảng kê thu qua ngân hàng");
    case ReportKind::FeeStatistics:
        break;
    }
    return QStringLiteral("Thống kê các khoản thu");
}

// Unaccented versions of the titles for file names, with the same fallback to the statistics name.
QString fileStem(ReportKind kind) {
    switch (kind) {
    case ReportKind::FeeItemList:
        return QStringLiteral("Danh sach cac khoan thu");
    case ReportKind::ClassCollectionList:
        return QStringLiteral("Danh sach thu theo lop");
    case ReportKind::AbsenceStatistics:
        return QStringLiteral("Thong ke so buoi nghi");
    case ReportKind::CashierDay:
        return QStringLiteral("Bang ke thu tien");
    case ReportKind::Debtors:
        return QStringLiteral("Danh sach hoc sinh con no");
    case ReportKind::BankTransfers:
        return QStringLiteral("Bang ke thu qua ngan hang");
    case ReportKind::FeeStatistics:
        break;
    }
    return QStringLiteral("Thong ke cac khoan thu");
}

// The default held in m_chooseFile, which every save action calls to get a path. An empty result
// means nothing is written.
QString askForFile(QWidget* parent, const QString& caption, const QString& suggested, const QString& filter) {
    return askSaveFileName(parent, caption, suggested, filter);
}

// A4 page in the document's orientation. Margins are 15 mm left, 10 mm top, 10 mm right and 8 mm
// bottom. The title becomes the print job's name.
void setUpPrinter(QPrinter& printer, const ReportDocument& doc) {
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), doc.orientation, QMarginsF(15, 10, 10, 8),
                                      QPageLayout::Millimeter));
    printer.setDocName(doc.title);
}
} // namespace

ReportWindow::ReportWindow(AppContext& context, ReportKind kind, QWidget* parent)
    : BaseDialog(parent), m_context(context), m_kind(kind), m_chooseFile(askForFile) {
    setObjectName(QStringLiteral("ReportWindow"));
    setWindowTitle(reportTitle(kind));
    // These kinds choose a class, a grade or the whole school; the cashier and bank lists work on
    // days, and the others on a month only.
    const bool scoped = kind == ReportKind::ClassCollectionList || kind == ReportKind::AbsenceStatistics ||
                        kind == ReportKind::Debtors;
    if (kind == ReportKind::Debtors)
        resize(860, 370);
    else
        resize(640, scoped
                        ? 330
                        : (kind == ReportKind::CashierDay || kind == ReportKind::BankTransfers ? 280 : 240));

    auto* root = new QVBoxLayout(clientArea());
    root->setContentsMargins(18, 14, 18, 8);
    auto* title = new QLabel(reportTitle(kind).toUpper(), clientArea());
    QFont titleFont = title->font();
    titleFont.setBold(true);
    // A font set in pixels reports a point size of −1, so its pixel size is scaled by 4/3 instead.
    if (titleFont.pointSizeF() > 0)
        titleFont.setPointSizeF(titleFont.pointSizeF() * 1.35);
    else
        titleFont.setPixelSize(titleFont.pixelSize() * 4 / 3);
    title->setFont(titleFont);
    title->setAlignment(Qt::AlignCenter);
    root->addWidget(title);
    root->addSpacing(8);

    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight);
    m_monthCombo = new QComboBox(clientArea());
    m_monthCombo->setObjectName(QStringLiteral("cbTHANG"));
    m_monthCombo->setMinimumWidth(160);
    auto* monthLabel = new QLabel(QStringLiteral("&Tháng:"), clientArea());
    monthLabel->setBuddy(m_monthCombo);
    form->addRow(monthLabel, m_monthCombo);
    if (kind == ReportKind::CashierDay || kind == ReportKind::BankTransfers) {
        // The cashier's list is of days, not of a month.
        monthLabel->hide();
        m_monthCombo->hide();
        // Both day edits start at Clock::today().
        const auto dayEdit = [this](const char* name) {
            auto* edit = new QDateEdit(Clock::today(), clientArea());
            edit->setObjectName(QLatin1String(name));
            edit->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
            edit->setCalendarPopup(true);
            return edit;
        };
        m_firstDay = dayEdit("deTuNgay");
        m_lastDay = dayEdit("deDenNgay");
        auto* firstLabel = new QLabel(QStringLiteral("&Từ ngày:"), clientArea());
        firstLabel->setBuddy(m_firstDay);
        form->addRow(firstLabel, m_firstDay);
        auto* lastLabel = new QLabel(QStringLiteral("Đế&n ngày:"), clientArea());
        lastLabel->setBuddy(m_lastDay);
        form->addRow(lastLabel, m_lastDay);
    }
    if (kind == ReportKind::BankTransfers) {
        m_statementCombo = new QComboBox(clientArea());
        m_statementCombo->setObjectName(QStringLiteral("cbSAO_KE"));
        // Entry 0 means "use the chosen days"; every other entry carries an imported statement's
        // id.
        m_statementCombo->addItem(QStringLiteral("(Theo các ngày đã chọn)"), 0);
        for (const bank::ImportedStatement& st : bank::importedStatements(context.connection()))
            m_statementCombo->addItem(
                QStringLiteral("%1 — %2%3, từ %4 đến %5")
                    .arg(st.importedAt.toString(QStringLiteral("dd/MM/yyyy HH:mm")), st.fileName,
                         st.bank.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(st.bank),
                         st.first.toString(QStringLiteral("dd/MM/yyyy")),
                         st.last.toString(QStringLiteral("dd/MM/yyyy"))),
                st.id);
        auto* statementLabel = new QLabel(QStringLiteral("&Sao kê:"), clientArea());
        statementLabel->setBuddy(m_statementCombo);
        form->addRow(statementLabel, m_statementCombo);
        connect(m_statementCombo, &QComboBox::currentIndexChanged, this, [this] {
            // Picking a statement disables the day edits, because document() then ignores them.
            const bool days = m_statementCombo->currentData().toLongLong() == 0;
            m_firstDay->setEnabled(days);
            m_lastDay->setEnabled(days);
        });
    }

    if (scoped) {
        auto* scopeBox = new QWidget(clientArea());
        auto* scopeRow = new QHBoxLayout(scopeBox);
        scopeRow->setContentsMargins(0, 0, 0, 0);
        m_classScope = new QRadioButton(QStringLiteral("Một &lớp"), scopeBox);
        m_classScope->setObjectName(QStringLiteral("rbLop"));
        m_gradeScope = new QRadioButton(QStringLiteral("Một &khối"), scopeBox);
        m_gradeScope->setObjectName(QStringLiteral("rbKhoi"));
        m_schoolScope = new QRadioButton(QStringLiteral("Toàn t&rường"), scopeBox);
        m_schoolScope->setObjectName(QStringLiteral("rbToanTruong"));
        auto* group = new QButtonGroup(scopeBox);
        for (QRadioButton* b : {m_classScope, m_gradeScope, m_schoolScope}) {
            group->addButton(b);
            scopeRow->addWidget(b);
        }
        scopeRow->addStretch(1);
        (kind == ReportKind::Debtors ? m_schoolScope : m_classScope)->setChecked(true);
        form->addRow(QStringLiteral("Phạm vi:"), scopeBox);

        m_gradeCombo = new QComboBox(clientArea());
        m_gradeCombo->setObjectName(QStringLiteral("cbKHOI_LOP"));
        auto* gradeLabel = new QLabel(QStringLiteral("Thuộc &Khối:"), clientArea());
        gradeLabel->setBuddy(m_gradeCombo);
        form->addRow(gradeLabel, m_gradeCombo);
        m_classCombo = new QComboBox(clientArea());
        m_classCombo->setObjectName(QStringLiteral("cbLOP_HOC"));
        auto* classLabel = new QLabel(QStringLiteral("Thuộc &Lớp:"), clientArea());
        classLabel->setBuddy(m_classCombo);
        form->addRow(classLabel, m_classCombo);

        if (kind == ReportKind::Debtors) {
            m_thresholdEdit = new QLineEdit(QStringLiteral("0"), clientArea());
            m_thresholdEdit->setObjectName(QStringLiteral("edNoTren"));
            m_thresholdEdit->setMaximumWidth(160);
            auto* thresholdLabel = new QLabel(QStringLiteral("Nợ trê&n (đồng):"), clientArea());
            thresholdLabel->setBuddy(m_thresholdEdit);
            form->addRow(thresholdLabel, m_thresholdEdit);
        }
        // A scope click re-enables the grade and class combos to match. A grade change refills the
        // class list.
        connect(group, &QButtonGroup::buttonClicked, this, [this] { followScope(); });
        connectGuarded(m_gradeCombo, &QComboBox::currentIndexChanged, this,
                       [this] { reloadClassesOfGrade(); });
    }
    root->addLayout(form);
    root->addStretch(1);

    // The actions sit in the bottom strip, left of "Quay ra"; the base's accept button has no use here.
    acceptButton()->hide();
    auto* strip = qobject_cast<QHBoxLayout*>(buttonStrip()->layout());
    // Each button runs its handler through guarded rather than calling it directly.
    auto addAction = [&](const QString& caption, const char* name, void (ReportWindow::*handler)()) {
        auto* button = new QPushButton(caption, buttonStrip());
        button->setObjectName(QLatin1String(name));
        button->setMinimumSize(96, 30);
        connect(button, &QPushButton::clicked, this,
                [this, handler] { guarded(this, [this, handler] { (this->*handler)(); }); });
        return button;
    };
    // Buttons and spacings are inserted from index 0 up, so they come before whatever the strip
    // already holds.
    int at = 0;
    strip->insertSpacing(at++, 12);
    for (QPushButton* b :
         {addAction(QStringLiteral("&Xem trước"), "btXemTruoc", &ReportWindow::preview),
          addAction(QStringLiteral("&In"), "btIn", &ReportWindow::print),
          addAction(QStringLiteral("Xuất &PDF…"), "btXuatPdf", &ReportWindow::saveAsPdf),
          addAction(QStringLiteral("Xuất &Excel…"), "btXuatExcel", &ReportWindow::saveAsExcel)}) {
        strip->insertWidget(at++, b);
        strip->insertSpacing(at++, 6);
    }
    if (kind == ReportKind::Debtors) {
        for (QPushButton* b :
             {addAction(QStringLiteral("&Chép tin nhắn"), "btChepTinNhan", &ReportWindow::copyMessages),
              addAction(QStringLiteral("Xuất CS&V…"), "btXuatCsv", &ReportWindow::saveMessagesAsCsv)}) {
            strip->insertWidget(at++, b);
            strip->insertSpacing(at++, 6);
        }
    }
    finishCreation();
    loadChoices();
}

void ReportWindow::onShow() {
    if (m_firstDay)
        m_firstDay->setFocus();
    else
        m_monthCombo->setFocus();
}

// Fills the month list for the school year. It selects the context's month when that month is
// listed, or else the first month with data. If that month is not listed either, the combo keeps
// its own default. Grades and classes are loaded only when the scope controls exist.
void ReportWindow::loadChoices() {
    Connection& con = m_context.connection();
    const int nam = m_context.schoolYear();
    const QStringList months = monthsOfYear(con, nam);
    m_monthCombo->addItems(months);
    QString month = m_context.month();
    if (!months.contains(month))
        month = firstMonthWithData(con, nam);
    if (months.contains(month))
        m_monthCombo->setCurrentText(month);
    if (!m_gradeCombo)
        return;
    m_classes = classesOfYear(con, nam);
    // Signals are blocked while the grades are added, so the class list is not refilled once per
    // item. It is filled once, explicitly, below.
    const QSignalBlocker block(m_gradeCombo);
    for (const NamedId& g : gradesOfYear(con))
        m_gradeCombo->addItem(g.name, g.id);
    reloadClassesOfGrade();
    followScope();
}

// Lists only the classes of m_classes whose grade id matches the chosen grade; with no grade
// chosen, the id read is 0.
void ReportWindow::reloadClassesOfGrade() {
    m_classCombo->clear();
    const qint64 grade = m_gradeCombo->currentData().toLongLong();
    for (const ClassInfo& c : m_classes)
        if (c.gradeId == grade)
            m_classCombo->addItem(c.name, c.id);
}

void ReportWindow::followScope() {
    m_gradeCombo->setEnabled(!m_schoolScope->isChecked());
    m_classCombo->setEnabled(m_classScope->isChecked());
}

// Without scope controls the report covers the whole school, with id 0. For a grade or a class,
// the id comes from the matching combo.
ReportScope ReportWindow::chosenScope() const {
    if (!m_classScope || m_schoolScope->isChecked())
        return {ScopeKind::School, 0};
    if (m_gradeScope->isChecked())
        return {ScopeKind::Grade, m_gradeCombo->currentData().toLongLong()};
    return {ScopeKind::Class, m_classCombo->currentData().toLongLong()};
}

// Checked before any action runs. Day-range forms only need the first day to be on or before the
// last day. Other forms need a valid threshold, where one exists, then a class or grade for that
// scope, then a month. The first failure shows a message and returns false.
bool ReportWindow::scopeIsComplete() {
    if (m_firstDay) {
        if (m_firstDay->date() > m_lastDay->date()) {
            Messages::information(this, QStringLiteral("Ngày bắt đầu phải trước hoặc bằng ngày kết thúc."));
            return false;
        }
        return true;
    }
    if (m_thresholdEdit && !thresholdIsValid())
        return false;
    const ReportScope scope = chosenScope();
    if (scope.kind == ScopeKind::Class && m_classCombo->currentIndex() < 0) {
        Messages::information(this, QStringLiteral("Chưa chọn lớp."));
        return false;
    }
    if (scope.kind == ScopeKind::Grade && m_gradeCombo->currentIndex() < 0) {
        Messages::information(this, QStringLiteral("Chưa chọn khối."));
        return false;
    }
    if (m_monthCombo->currentIndex() < 0) {
        Messages::information(this, QStringLiteral("Năm học chưa có tháng nào."));
        return false;
    }
    return true;
}

ReportDocument ReportWindow::document() const {
    Connection& con = m_context.connection();
    // The period is read from the month combo for every kind, including the day-range kinds, whose
    // combo is hidden.
    const ReportPeriod period = reportPeriod(con, m_context.schoolYear(), m_monthCombo->currentText());
    const SchoolIdentity identity = SchoolIdentity::load(con);
    const QDate today = Clock::today();
    switch (m_kind) {
    case ReportKind::FeeItemList:
        return feeItemListDocument(loadFeeItemList(con, period), identity, today);
    case ReportKind::ClassCollectionList: {
        ClassCollectionReport report = loadClassCollection(con, period, chosenScope());
        addPayments(con, report);
        return classCollectionDocument(report, identity, today);
    }
    case ReportKind::AbsenceStatistics:
        return absenceStatisticsDocument(absences::loadAbsenceStatistics(con, period, chosenScope()),
                                         identity, today);
    case ReportKind::CashierDay:
        return cashierDayDocument(loadCashierDay(con, m_firstDay->date(), m_lastDay->date()), identity,
                                  today);
    case ReportKind::Debtors:
        return debtorsDocument(debtors(), identity, today);
    case ReportKind::BankTransfers:
        // A chosen statement takes priority over the day range.
        if (const qint64 id = m_statementCombo->currentData().toLongLong(); id != 0)
            return bankReportDocument(bank::bankReportOfStatement(con, id), identity, today);
        return bankReportDocument(bank::bankReportOfDays(con, m_firstDay->date(), m_lastDay->date()),
                                  identity, today);
    case ReportKind::FeeStatistics:
        break;
    }
    FeeStatisticsReport report = loadFeeStatistics(con, period);
    addPayments(con, report);
    return feeStatisticsDocument(report, identity, today);
}

QString ReportWindow::suggestedFileName(const QString& suffix) const {
    QString name = fileStem(m_kind) + QStringLiteral(" ");
    if (m_firstDay) {
        const QString format = QStringLiteral("dd-MM-yyyy");
        name += m_firstDay->date().toString(format);
        if (m_lastDay->date() != m_firstDay->date())
            name += QStringLiteral(" ") + m_lastDay->date().toString(format);
    } else {
        // Month text has its slashes turned into dashes; the day-range kinds add the first day,
        // plus the last day when it differs.
        name += QString(m_monthCombo->currentText()).replace(u'/', u'-');
    }
    const ReportScope scope = chosenScope();
    if (scope.kind == ScopeKind::Class)
        name += QStringLiteral(" ") + m_classCombo->currentText();
    else if (scope.kind == ScopeKind::Grade)
        name += QStringLiteral(" ") + m_gradeCombo->currentText();
    // Characters not allowed in Windows file names, wherever they come from (class names
    // included), become "-". The name goes in the user's Documents folder.
    name.replace(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|]")), QStringLiteral("-"));
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QDir(folder).filePath(name + suffix);
}

// The document is built once. The dialog can ask for painting more than once, and each
// paintRequested lays it out again on the printer.
void ReportWindow::preview() {
    if (!scopeIsComplete())
        return;
    const ReportDocument doc = document();
    QPrinter printer(QPrinter::HighResolution);
    setUpPrinter(printer, doc);
    QPrintPreviewDialog dialog(&printer, this);
    dialog.setObjectName(QStringLiteral("previewDialog"));
    dialog.setWindowTitle(QStringLiteral("Xem trước — ") + reportTitle(m_kind));
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this,
            [&doc](QPrinter* target) { ReportRenderer::print(doc, target); });
    // Sized to fit a 1366 × 768 screen with its task bar.
    dialog.resize(1000, 690); // fits a 1366 x 768 screen with its task bar
    dialog.exec();
}

void ReportWindow::print() {
    if (!scopeIsComplete())
        return;
    const ReportDocument doc = document();
    QPrinter printer(QPrinter::HighResolution);
    // The page layout is set before the dialog opens. Cancelling the dialog prints nothing.
    setUpPrinter(printer, doc);
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("In — ") + reportTitle(m_kind));
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (!ReportRenderer::print(doc, &printer))
        Messages::error(this, QStringLiteral("Không in được báo cáo trên máy in đã chọn."));
}

void ReportWindow::saveAsPdf() {
    if (!scopeIsComplete())
        return;
    const QString path =
        m_chooseFile(this, QStringLiteral("Xuất PDF"), suggestedFileName(QStringLiteral(".pdf")),
                     QStringLiteral("Tệp PDF (*.pdf)"));
    if (path.isEmpty())
        return;
    // The document is only loaded once a path is chosen; any error text from exportPdf is shown as
    // is.
    const QString error = exportPdf(document(), path);
    if (!error.isEmpty())
        Messages::error(this, error);
}

void ReportWindow::saveAsExcel() {
    if (!scopeIsComplete())
        return;
    const QString path =
        m_chooseFile(this, QStringLiteral("Xuất Excel"), suggestedFileName(QStringLiteral(".xlsx")),
                     QStringLiteral("Bảng tính Excel (*.xlsx)"));
    if (path.isEmpty())
        return;
    const QString error = exportExcel(document(), path);
    if (!error.isEmpty())
        Messages::error(this, error);
}

namespace {
// "1.000.000", "1000000" or nothing (0); -1 for anything else.
qint64 readThreshold(const QString& text) {
    // Dots and spaces are dropped as thousand separators, so "1.0.0" reads as 100. A digit string
    // too long for qint64 fails toLongLong and gives −1.
    QString digits = text.trimmed();
    digits.remove(QLatin1Char('.'));
    digits.remove(QLatin1Char(' '));
    if (digits.isEmpty())
        return 0;
    for (QChar ch : digits)
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return -1;
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok);
    return ok ? value : -1;
}
} // namespace

// Shows the message and returns focus to the field whenever readThreshold gives −1.
bool ReportWindow::thresholdIsValid() {
    if (readThreshold(m_thresholdEdit->text()) >= 0)
        return true;
    Messages::information(
        this, QStringLiteral("Số tiền nợ \"%1\" không hợp lệ: hãy gõ một số nguyên đồng từ 0 trở lên.")
                  .arg(m_thresholdEdit->text().trimmed()));
    m_thresholdEdit->setFocus();
    return false;
}

// The wait window exists only while loading, and only when earlierMonthsToSum reports months still
// to be summed; it closes when the optional is destroyed on return.
DebtorsReport ReportWindow::debtors() const {
    Connection& con = m_context.connection();
    // The list walks back through the month figures: a large backlog of them is worked out first.
    std::optional<WaitWindow> busy;
    if (earlierMonthsToSum(con, m_monthCombo->currentText()))
        busy.emplace();
    return loadDebtors(con, reportPeriod(con, m_context.schoolYear(), m_monthCombo->currentText()),
                       chosenScope(), readThreshold(m_thresholdEdit->text()));
}

// One message per debtor row, joined by newlines. The count shown can be 0 when nobody owes more
// than the threshold.
void ReportWindow::copyMessages() {
    if (!scopeIsComplete())
        return;
    const DebtorsReport report = debtors();
    QStringList lines;
    for (const DebtorRow& r : report.rows)
        lines << debtorMessage(r, report.period.thang);
    QGuiApplication::clipboard()->setText(lines.join(QLatin1Char('\n')));
    Messages::information(this, QStringLiteral("Đã chép %1 tin nhắn.").arg(lines.size()));
}

void ReportWindow::saveMessagesAsCsv() {
    if (!scopeIsComplete())
        return;
    const QString path =
        m_chooseFile(this, QStringLiteral("Xuất CSV"), suggestedFileName(QStringLiteral(" tin nhan.csv")),
                     QStringLiteral("Tệp CSV (*.csv)"));
    if (path.isEmpty())
        return;
    // QSaveFile replaces the target only on commit. A failed open, a failed write or a failed
    // commit shows the path and Qt's error text. The debtors list is loaded only after a path is
    // chosen.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(debtorMessagesCsv(debtors())) < 0 || !file.commit())
        Messages::error(this, QStringLiteral("Không ghi được tệp %1: %2").arg(path, file.errorString()));
}

// Runs the dialog modally. Without a parent it is owned by ModalWindow::ownerWindow().
void openReport(AppContext& context, ReportKind kind, QWidget* parent) {
    ReportWindow window(context, kind, parent ? parent : ModalWindow::ownerWindow());
    window.exec();
}
