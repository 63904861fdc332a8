/*
 * Shows one school year and month at a glance: year and month selectors, a title, an error notice,
 * the school's money figures, the steps still to do, and a tree of grade levels with their
 * classes. refresh() reads the context's year and month into m_overview, and showOverview()
 * redraws every part from that one value. Choosing a year or month writes it into the context and
 * refreshes. Activating a class row or a step button opens the matching window through
 * openAndRefresh(), which refreshes once the window has closed. When earlier months still need
 * summing, a MonthFiguresWorker does it in the background, and its finish triggers another
 * refresh.
 */
#include "MonthOverviewPanel.h"

#include "ShareBar.h"
#include "core/Calendar.h"
#include "core/Clock.h"
#include "core/DbError.h"
#include "core/payments/Balances.h"
#include "core/payments/MonthFiguresWorker.h"
#include "core/period/SchoolYears.h"
#include "ui/catalogues/ClassCatalogue.h"
#include "ui/catalogues/FeeItemCatalogue.h"
#include "ui/catalogues/GradeLevelCatalogue.h"
#include "ui/framework/Messages.h"
#include "ui/monthly/payments/PaymentsDialog.h"
#include "ui/period/MonthChooser.h"
#include "ui/period/NewSchoolYearDialog.h"
#include "ui/period/SchoolYearChooser.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

using overview::Figures;
using overview::PendingStep;
using overview::Step;

namespace {
// Header captions, indexed by column from 0. createClassTable() reads ColumnCount entries from
// here and from kColumnWidths, so both tables need at least that many.
const char* const kColumnCaptions[] = {"Lớp",    "Số HS",  "Phải thu tháng này", "Tổng phải nộp",
                                       "Đã thu", "Còn nợ", "Đã thu được",        "Trạng thái"};
// Pixel widths for the same columns, in the same order as the captions.
const int kColumnWidths[] = {150, 60, 130, 120, 120, 120, 170, 100};

// Each step's button, by the step (the tests reach them by name).
const struct {
    // Looked up one entry at a time in showSteps(); a step with no entry here gets a button with
    // no object name.
    Step step;
    const char* objectName;
} kStepNames[] = {{Step::SchoolYear, "stepSchoolYear"},
                  {Step::ChooseSchoolYear, "stepChooseSchoolYear"},
                  {Step::Months, "stepMonths"},
                  {Step::GradeLevels, "stepGradeLevels"},
                  {Step::Classes, "stepClasses"},
                  {Step::FeeCatalogue, "stepFeeCatalogue"},
                  {Step::Students, "stepStudents"},
                  {Step::FeeItems, "stepFeeItems"},
                  {Step::CollectionSheet, "stepCollectionSheet"},
                  {Step::Payments, "stepPayments"}};

// Uses the Vietnamese digit grouping, so 1234567 is shown as 1.234.567.
QString money(qint64 amount) {
    return QLocale(QLocale::Vietnamese).toString(amount);
}

// Whatever percentCollected() returns, followed by a percent sign; 75 becomes "75%".
QString percentText(const Figures& f) {
    return QStringLiteral("%1%").arg(f.percentCollected());
}

// Right-aligned bold amount that the user can select with the mouse to copy. The object name lets
// the label be found by name.
QLabel* valueLabel(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

// Fills one row of the class tree, used for grade rows and class rows alike. "Nợ tháng trước" and
// "Trả lại tiền ăn" appear only in the school figures, not in this table.
void fillRow(QTreeWidgetItem* item, const QString& name, const Figures& f) {
    using C = MonthOverviewPanel::Column;
    item->setText(C::Name, name);
    item->setText(C::Students, QString::number(f.students));
    item->setText(C::Due, money(f.due));
    item->setText(C::ToPay, money(f.toPay()));
    item->setText(C::Paid, money(f.paid));
    item->setText(C::Owed, money(f.owed()));
    for (int c : {C::Students, C::Due, C::ToPay, C::Paid, C::Owed})
        item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    // When nothing is being collected, the Share cell keeps neither text nor data. Otherwise the
    // raw share is stored under Qt::UserRole beside the percent text.
    if (f.collecting()) {
        item->setText(C::Share, percentText(f));
        item->setData(C::Share, Qt::UserRole, f.shareCollected());
    }
    item->setText(C::Status, f.statusText());
}
} // namespace

// The layout must exist before connectSignals(), which connects to the combos, the button and the
// tree that createLayout() makes.
MonthOverviewPanel::MonthOverviewPanel(AppContext& context, QWidget* parent)
    : QWidget(parent), m_context(context) {
    setObjectName(QStringLiteral("MonthOverview"));
    createLayout();
    connectSignals();
}

// Builds every widget, then stacks the selector row, title, notice, summing panel, figures, steps
// and class tree in one column. The class tree takes the spare height.
void MonthOverviewPanel::createLayout() {
    auto* yearLabel = new QLabel(QStringLiteral("Năm học"), this);
    m_yearCombo = new QComboBox(this);
    m_yearCombo->setObjectName(QStringLiteral("cbNAM_HOC"));
    m_yearCombo->setMinimumWidth(120);
    yearLabel->setBuddy(m_yearCombo);
    auto* monthLabel = new QLabel(QStringLiteral("Tháng"), this);
    m_monthCombo = new QComboBox(this);
    m_monthCombo->setObjectName(QStringLiteral("cbTHANG"));
    m_monthCombo->setMinimumWidth(100);
    monthLabel->setBuddy(m_monthCombo);
    // F5 is bound directly on the button, so the shortcut works wherever focus is inside the
    // window.
    m_refreshButton = new QPushButton(QStringLiteral("Làm mới (F5)"), this);
    m_refreshButton->setObjectName(QStringLiteral("btLamMoi"));
    m_refreshButton->setShortcut(QKeySequence(Qt::Key_F5));
    m_refreshButton->setAutoDefault(false);

    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("lbTIEU_DE"));
    QFont titleFont = m_title->font();
    // The application's font may be sized in pixels, and then has no point size to scale.
    if (titleFont.pointSizeF() > 0)
        titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
    else
        titleFont.setPixelSize(qRound(titleFont.pixelSize() * 1.4));
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    m_notice = new QLabel(this);
    m_notice->setObjectName(QStringLiteral("lbLOI"));
    m_notice->setWordWrap(true);
    // Hidden until refresh() fails. showOverview() treats the notice being hidden as a sign that
    // the read succeeded.
    m_notice->setStyleSheet(QStringLiteral("color: #b3261e"));
    m_notice->hide();
    createFigures();
    createClassTable();

    // While earlier months are added up in the background, in place of the figures.
    m_summing = new QWidget(this);
    m_summing->setObjectName(QStringLiteral("pnCONG_DON"));
    auto* summingText = new QLabel(QStringLiteral("Đang cộng dồn số liệu các tháng trước…"), m_summing);
    m_summingBar = new QProgressBar(m_summing);
    m_summingBar->setObjectName(QStringLiteral("pbCONG_DON"));
    // A 0..0 range makes the bar an indeterminate busy indicator until the worker reports a real
    // total.
    m_summingBar->setRange(0, 0);
    auto* summingRow = new QHBoxLayout(m_summing);
    summingRow->setContentsMargins(0, 4, 0, 4);
    summingRow->addWidget(summingText);
    summingRow->addWidget(m_summingBar, 1);
    m_summing->hide();
    // With no open connection, m_worker stays null, so refresh() never decides to sum in the
    // background.
    if (m_context.connection().isOpen()) {
        m_worker = new MonthFiguresWorker(m_context.connection(), this);
        connect(m_worker, &MonthFiguresWorker::progress, this, [this](int done, int total) {
            m_summingBar->setRange(0, total);
            m_summingBar->setValue(done);
        });
        // Done, or left to another workstation: the figures there are shown, the rest read from the lines.
        connect(m_worker, &MonthFiguresWorker::finished, this, [this] {
            // m_summingNow is checked so that a finish arriving after a refresh that needed no
            // summing does not trigger a second reload.
            if (m_summingNow)
                refresh();
        });
    }
    m_stepsTitle = new QLabel(this);
    m_stepsTitle->setObjectName(QStringLiteral("lbVIEC_CAN_LAM"));
    QFont bold = m_stepsTitle->font();
    bold.setBold(true);
    m_stepsTitle->setFont(bold);
    // The steps layout gets its parent only when it is added to the column below; showSteps()
    // fills it.
    m_steps = new QVBoxLayout;
    m_steps->setSpacing(0);

    auto* selectors = new QHBoxLayout;
    selectors->addWidget(yearLabel);
    selectors->addWidget(m_yearCombo);
    selectors->addSpacing(16);
    selectors->addWidget(monthLabel);
    selectors->addWidget(m_monthCombo);
    selectors->addStretch(1);
    selectors->addWidget(m_refreshButton);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    column->addLayout(selectors);
    column->addWidget(m_title);
    column->addWidget(m_notice);
    column->addWidget(m_summing);
    column->addWidget(m_figures);
    column->addWidget(m_stepsTitle);
    column->addLayout(m_steps);
    column->addWidget(m_classes, 1);
}

// Seven caption/amount pairs go into a grid: the first four on row 0 and the other three on row 1.
// The share caption and bar fill the fourth pair's place on row 1.
void MonthOverviewPanel::createFigures() {
    // The school's figures: two rows of caption and amount, and the share collected.
    m_figures = new QWidget(this);
    m_students = valueLabel(m_figures, "lbSO_HS");
    m_broughtForward = valueLabel(m_figures, "lbNO_TRUOC");
    m_due = valueLabel(m_figures, "lbPHAI_THU");
    m_givenBack = valueLabel(m_figures, "lbTRA_LAI");
    m_toPay = valueLabel(m_figures, "lbPHAI_NOP");
    m_paid = valueLabel(m_figures, "lbDA_THU");
    m_owed = valueLabel(m_figures, "lbCON_NO");
    m_schoolShare = new ShareBar(m_figures);
    m_schoolShare->setObjectName(QStringLiteral("pbTY_LE"));
    auto* figures = new QGridLayout(m_figures);
    figures->setContentsMargins(0, 4, 0, 4);
    figures->setHorizontalSpacing(10);
    const std::pair<const char*, QLabel*> cells[] = {{"Số học sinh", m_students},
                                                     {"Nợ tháng trước", m_broughtForward},
                                                     {"Phải thu tháng này", m_due},
                                                     {"Trả lại tiền ăn", m_givenBack},
                                                     {"Tổng phải nộp", m_toPay},
                                                     {"Đã thu", m_paid},
                                                     {"Còn nợ", m_owed}};
    int i = 0;
    for (const auto& [caption, value] : cells) {
        // Each pair takes two columns. For example, i = 5 ("Đã thu") gives row 1, column (5 − 4) ×
        // 2 = 2, with its amount in column 3.
        const int row = i < 4 ? 0 : 1, column = (i < 4 ? i : i - 4) * 2;
        figures->addWidget(new QLabel(QString::fromUtf8(caption), m_figures), row, column);
        figures->addWidget(value, row, column + 1);
        ++i;
    }
    figures->addWidget(new QLabel(QStringLiteral("Đã thu được"), m_figures), 1, 6);
    figures->addWidget(m_schoolShare, 1, 7);
    // Only the amount columns 1, 3, 5 and 7 stretch, so the captions keep their natural width.
    for (int c = 1; c < 8; c += 2)
        figures->setColumnStretch(c, 1);
}

// Grade rows are top-level items with their classes beneath them. Root decoration lets a grade be
// folded. Cells cannot be edited, and the Share column is painted by ShareBarDelegate.
void MonthOverviewPanel::createClassTable() {
    m_classes = new QTreeWidget(this);
    m_classes->setObjectName(QStringLiteral("tvLOP_HOC"));
    m_classes->setColumnCount(ColumnCount);
    QStringList headers;
    for (const char* caption : kColumnCaptions)
        headers << QString::fromUtf8(caption);
    m_classes->setHeaderLabels(headers);
    for (int c = 0; c < ColumnCount; ++c)
        m_classes->setColumnWidth(c, kColumnWidths[c]);
    m_classes->setRootIsDecorated(true);
    m_classes->setUniformRowHeights(true);
    m_classes->setAlternatingRowColors(true);
    m_classes->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_classes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_classes->setItemDelegateForColumn(Share, new ShareBarDelegate(m_classes));
    m_classes->setToolTip(QStringLiteral("Nhấp đúp vào một lớp để thu tiền của lớp trong tháng"));
}

void MonthOverviewPanel::connectSignals() {
    // m_filling is set while showOverview() refills the combos. Without this check, the refill's
    // index changes would call chooseSchoolYear() or chooseMonth() and start another refresh.
    connect(m_yearCombo, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            guarded(this, [this] { chooseSchoolYear(); });
    });
    connect(m_monthCombo, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            guarded(this, [this] { chooseMonth(); });
    });
    connect(m_refreshButton, &QPushButton::clicked, this, [this] { refresh(); });
    connect(m_classes, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
        // Only class rows carry an id under Qt::UserRole. A grade row gives 0 and is ignored.
        const qint64 classId = item ? item->data(Name, Qt::UserRole).toLongLong() : 0;
        if (classId)
            openAndRefresh([this, classId] { openPayments(classId); });
    });
}

// The year is the number stored as item data in showOverview(). A value of 0 (no item or an
// unreadable label) and the year already in use are both ignored.
void MonthOverviewPanel::chooseSchoolYear() {
    const int year = m_yearCombo->currentData().toInt();
    if (year == 0 || year == m_context.schoolYear())
        return;
    m_context.setSchoolYear(year); // the main window's caption follows
    refresh();
}

// An empty month text, which is what a cleared combo holds, is ignored.
void MonthOverviewPanel::chooseMonth() {
    if (m_monthCombo->currentText().isEmpty())
        return;
    m_context.setMonth(m_monthCombo->currentText());
    refresh();
}

// Picks the month to show in this order: the context's month if it belongs to the year; otherwise
// the latest month with data, which is also written into the context; otherwise today's month if
// the year has it; otherwise the year's first month. months.value(0) gives an empty string when
// the year has no month.
QString MonthOverviewPanel::monthToShow() {
    Connection& con = m_context.connection();
    const int nam = m_context.schoolYear();
    const QStringList months = monthsOfSchoolYear(con, nam);
    if (months.contains(m_context.month()))
        return m_context.month();
    // The month with data last worked on becomes the program's month, as if chosen.
    const QString latest = overview::latestMonthWithData(con, nam);
    if (!latest.isEmpty()) {
        m_context.setMonth(latest);
        return latest;
    }
    // Nothing in the year yet: shown, but left for the user to choose.
    const QDate today = Clock::today();
    const QString thisMonth = monthLabel(monthOf(today), yearOf(today));
    return months.contains(thisMonth) ? thisMonth : months.value(0);
}

// m_summingNow is reset before the try so that a failed read leaves it false. The notice is hidden
// so that only a new failure shows it again.
void MonthOverviewPanel::refresh() {
    m_notice->hide();
    m_summingNow = false;
    try {
        const int nam = m_context.schoolYear();
        // A school year of 0 means none is chosen, so the month is left empty and no month lookup
        // is made.
        const QString thang = nam ? monthToShow() : QString();
        // The first time after years of data came in, or after a correction of a whole school year, the
        // earlier months take a while to work out: done in the background, the rest of the overview shown
        // meanwhile. Without a background (no database yet) the figures are read from the lines.
        m_summingNow = m_worker && !thang.isEmpty() && earlierMonthsToSum(m_context.connection(), thang);
        if (m_summingNow) {
            // The worker is only started when it is idle. The zero-delay timer defers start() to
            // the event loop, so the overview below is still loaded and shown first.
            if (!m_worker->isRunning()) {
                m_summingBar->setRange(0, 0);
                QTimer::singleShot(0, m_worker, &MonthFiguresWorker::start);
            }
            m_overview = overview::loadMonthOverview(m_context.connection(), nam, thang, {});
        } else {
            m_overview = overview::loadMonthOverview(m_context.connection(), nam, thang);
        }
    } catch (const AppError& e) {
        m_overview = {};
        m_notice->setText(QStringLiteral("Không đọc được số liệu: ") + e.message());
        m_notice->show();
    }
    showOverview();
}

// Refills the selectors and then redraws the title, summing panel, figures, classes and steps from
// m_overview.
void MonthOverviewPanel::showOverview() {
    // Clearing the combos and setting their index emit currentIndexChanged, which m_filling keeps
    // from acting.
    m_filling = true;
    m_yearCombo->clear();
    m_monthCombo->clear();
    if (m_notice->isHidden()) {
        try {
            // Each label's data is its text before the first space, read as a number: a label
            // whose first word is 2023 carries 2023. A label with no space is read whole, because
            // left(-1) returns the whole string.
            for (const QString& label : schoolyears::labelsNewestFirst(m_context.connection()))
                m_yearCombo->addItem(label, label.left(label.indexOf(u' ')).toInt());
        } catch (const AppError&) {
            // said by refresh() already when the file cannot be read
        }
    }
    // If the overview's year is not among the labels, findData() gives −1 and the combo shows no
    // year.
    m_yearCombo->setCurrentIndex(m_yearCombo->findData(m_overview.nam));
    m_monthCombo->addItems(m_overview.months);
    m_monthCombo->setCurrentIndex(int(m_overview.months.indexOf(m_overview.thang)));
    m_filling = false;

    const bool month = !m_overview.thang.isEmpty();
    // The first matching step in this order sets the title; the steps are checked from the
    // earliest setup stage to the latest.
    if (m_overview.hasStep(Step::SchoolYear))
        m_title->setText(QStringLiteral("Chưa có năm học nào"));
    else if (m_overview.hasStep(Step::ChooseSchoolYear))
        m_title->setText(QStringLiteral("Chưa chọn năm học"));
    else if (m_overview.hasStep(Step::Months))
        m_title->setText(QStringLiteral("Năm học %1 chưa có tháng nào").arg(m_yearCombo->currentText()));
    else
        m_title->setText(
            QStringLiteral("Tháng %1 — năm học %2").arg(m_overview.thang, m_yearCombo->currentText()));
    // The title is hidden while the error notice is shown.
    m_title->setVisible(m_notice->isHidden());
    // While earlier months are being summed, the progress panel takes the place of both the
    // figures and the class table.
    const bool summing = month && m_summingNow && m_notice->isHidden();
    m_summing->setVisible(summing);
    m_figures->setVisible(month && !summing);
    m_classes->setVisible(!m_overview.grades.isEmpty() && !summing);
    showSchoolFigures();
    showClasses();
    showSteps();
}

// When nothing is being collected, the share bar shows 0 with no text.
void MonthOverviewPanel::showSchoolFigures() {
    const Figures& f = m_overview.school;
    m_students->setText(QString::number(f.students));
    m_broughtForward->setText(money(f.broughtForward));
    m_due->setText(money(f.due));
    m_givenBack->setText(money(f.givenBack));
    m_toPay->setText(money(f.toPay()));
    m_paid->setText(money(f.paid));
    m_owed->setText(money(f.owed()));
    // The same figure is read twice with the same test, so the bar's value and its text always
    // agree.
    m_schoolShare->setShare(f.collecting() ? f.shareCollected() : 0.0,
                            f.collecting() ? percentText(f) : QString());
}

// Repainting is switched off while the tree is cleared and rebuilt, then switched on again. Each
// rebuild starts from an empty tree, so no rows remain from the last month.
void MonthOverviewPanel::showClasses() {
    m_classes->setUpdatesEnabled(false);
    m_classes->clear();
    for (const overview::GradeGroup& g : std::as_const(m_overview.grades)) {
        auto* grade = new QTreeWidgetItem(m_classes);
        // Classes with no grade level are grouped under a grade with an empty name, which is shown
        // as "(Chưa có khối lớp)".
        fillRow(grade, g.gradeName.isEmpty() ? QStringLiteral("(Chưa có khối lớp)") : g.gradeName, g.figures);
        QFont bold = grade->font(Name);
        bold.setBold(true);
        for (int c = 0; c < ColumnCount; ++c)
            grade->setFont(c, bold);
        for (const overview::ClassRow& c : g.classes) {
            auto* item = new QTreeWidgetItem(grade);
            fillRow(item, c.schoolClass.name, c.figures);
            // The class id is stored for itemActivated in connectSignals(), which opens that
            // class's payments.
            item->setData(Name, Qt::UserRole, c.schoolClass.id);
        }
    }
    m_classes->expandAll();
    m_classes->setUpdatesEnabled(true);
}

// Each step names its menu path. Only Payments uses the step's own student count; the month comes
// from the overview.
QString MonthOverviewPanel::stepText(const PendingStep& step) const {
    const QString& thang = m_overview.thang;
    switch (step.step) {
    case Step::SchoolYear:
        return QStringLiteral("Chưa có năm học nào: Hệ thống → 1. Tạo năm học mới");
    case Step::ChooseSchoolYear:
        return QStringLiteral("Chưa chọn năm học để làm việc: Hệ thống → 2. Chọn năm học");
    case Step::Months:
        return QStringLiteral("Năm học chưa có tháng nào: Hệ thống → 1. Tạo năm học mới");
    case Step::GradeLevels:
        return QStringLiteral("Chưa khai báo khối lớp: Mã hiệu → 1. Khai báo khối lớp, lớp học → 1. Khai "
                              "báo khối lớp");
    case Step::Classes:
        return QStringLiteral("Năm học chưa có lớp học nào: Mã hiệu → 1. Khai báo khối lớp, lớp học → 2. "
                              "Khai báo lớp học");
    case Step::FeeCatalogue:
        return QStringLiteral("Năm học chưa có khoản thu nào: Mã hiệu → 2. Khai báo các khoản thu");
    case Step::Students:
        return QStringLiteral("Tháng %1 chưa có danh sách học sinh: Số liệu → 1. Nhập danh sách học sinh")
            .arg(thang);
    case Step::FeeItems:
        return QStringLiteral(
                   "Tháng %1 chưa thu khoản nào: Số liệu → 2. Nhập danh sách các khoản thu trong kỳ")
            .arg(thang);
    case Step::CollectionSheet:
        return QStringLiteral(
                   "Danh sách thu tiền tháng %1 chưa được lập lại sau lần thay đổi cuối: Số liệu → "
                   "3. Nhập danh sách thu tiền trong kỳ")
            .arg(thang);
    case Step::Payments:
        return QStringLiteral("%1 học sinh chưa nộp tiền tháng %2: Số liệu → 4. Thu tiền học sinh")
            .arg(step.students)
            .arg(thang);
    }
    // Reached only for a Step value that the switch does not list.
    return {};
}

// Removes every old step button before adding the current ones. Each old button loses its object
// name and is hidden at once, so a lookup by name finds only the new buttons before deleteLater()
// runs.
void MonthOverviewPanel::showSteps() {
    // A step's button may be the one whose click led here: it goes once its signal is over.
    while (QLayoutItem* item = m_steps->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->setObjectName(QString());
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    // With no steps, the title reports that nothing is left to do for the month, or is hidden when
    // there is no month.
    if (m_overview.steps.isEmpty()) {
        m_stepsTitle->setText(
            m_overview.thang.isEmpty()
                ? QString()
                : QStringLiteral("Không còn việc cần làm trong tháng %1.").arg(m_overview.thang));
        m_stepsTitle->setVisible(!m_overview.thang.isEmpty());
        return;
    }
    m_stepsTitle->setText(QStringLiteral("Việc cần làm"));
    m_stepsTitle->show();
    for (const PendingStep& step : std::as_const(m_overview.steps)) {
        auto* button = new QPushButton(QStringLiteral("→ ") + stepText(step), this);
        for (const auto& n : kStepNames)
            if (n.step == step.step)
                button->setObjectName(QLatin1String(n.objectName));
        button->setFlat(true);
        button->setAutoDefault(false);
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(QStringLiteral("QPushButton { text-align: left; color: #1a5fb4; padding: 2px; }"
                                             "QPushButton:hover { text-decoration: underline; }"));
        connect(button, &QPushButton::clicked, this,
                [this, step] { openAndRefresh([this, step] { openStep(step); }); });
        m_steps->addWidget(button);
        button->show(); // the panel may be on screen already
    }
}

// Opens the window that handles the given step. SchoolYear and Months share the new-school-year
// dialog, and a Payments step opens the class it names.
void MonthOverviewPanel::openStep(const PendingStep& step) {
    // The monthly windows work on the context's month: the one shown here.
    if (!m_overview.thang.isEmpty())
        m_context.setMonth(m_overview.thang);
    switch (step.step) {
    case Step::SchoolYear:
    case Step::Months: {
        NewSchoolYearDialog window(m_context);
        window.exec();
        break;
    }
    case Step::ChooseSchoolYear: {
        SchoolYearChooser window(m_context);
        window.exec();
        break;
    }
    case Step::GradeLevels: {
        GradeLevelCatalogue window(m_context);
        window.exec();
        break;
    }
    case Step::Classes: {
        ClassCatalogue window(m_context);
        window.exec();
        break;
    }
    case Step::FeeCatalogue: {
        FeeItemCatalogue window(m_context);
        window.exec();
        break;
    }
    case Step::Students:
        openMonthlyScreen(m_context, MonthlyScreen::Students, this);
        break;
    case Step::FeeItems:
        openMonthlyScreen(m_context, MonthlyScreen::FeeItems, this);
        break;
    case Step::CollectionSheet:
        openMonthlyScreen(m_context, MonthlyScreen::Collection, this);
        break;
    case Step::Payments:
        openPayments(step.classId);
        break;
    }
}

// Sets the context's month before building the dialog, then points it at the shown month and the
// given class.
void MonthOverviewPanel::openPayments(qint64 classId) {
    m_context.setMonth(m_overview.thang);
    PaymentsDialog window(m_context);
    window.showClass(m_overview.thang, classId);
    window.exec();
}

// refresh() runs after every window opened from this panel, whatever the window changed, so the
// figures and the steps always match the data left behind.
void MonthOverviewPanel::openAndRefresh(const std::function<void()>& open) {
    guarded(this, open);
    refresh();
}
