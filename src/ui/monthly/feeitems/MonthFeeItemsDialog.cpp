#include "MonthFeeItemsDialog.h"

#include "core/AppContext.h"
#include "core/DataSet.h"
#include "core/DbError.h"
#include "core/SqlText.h"
#include "core/feeitems/MonthFeeItems.h"
#include "ui/framework/DataBrowser.h"
#include "ui/framework/DbGrid.h"
#include "ui/framework/Messages.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {
const QString kDanhDau = QStringLiteral("DANH_DAU");
const QString kSoBuoi = QStringLiteral("SO_BUOI");
const QString kSoTien = QStringLiteral("SO_TIEN");
const QString kId = QStringLiteral("ID");
const QString kFeeItemId = QStringLiteral("ID2");

bool isEmptyValue(const QVariant& v) {
    return v.isNull() || !v.isValid() || v.toString().trimmed().isEmpty();
}

// Wide enough for an amount of ten digits with its separators.
int amountWidth(const QWidget* grid, bool bold) {
    QFont font = grid->font();
    font.setBold(bold);
    return qMax(108, QFontMetrics(font).horizontalAdvance(QStringLiteral("9.999.999.999")) + 16);
}

bool isBilled(const QVariant& danhDau) {
    return danhDau.toString() == QLatin1String(MonthFeeItems::kBilled);
}
} // namespace

MonthFeeItemsDialog::MonthFeeItemsDialog(AppContext& context, QWidget* parent)
    : ModalWindow(parent), m_context(context) {
    setObjectName(QStringLiteral("TDSKTF"));
    setWindowTitle(QStringLiteral("Nhập danh sách các khoản thu trong tháng"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    resize(758, 439);

    m_items = new DataSet(&m_context.connection(), this);
    m_items->setObjectName(QStringLiteral("qDSKT"));
    m_items->setSQL(sqlText(MonthFeeItems::kMonthList));
    m_items->setHook(DataSet::Hook::AfterPost, [](DataSet& d) { d.refresh(); });
    m_items->setHook(DataSet::Hook::BeforePost, [this](DataSet& d) { checkRowBeforePost(d); });
    m_itemsSource = new DataSource(m_items, this);
    m_itemsSource->setObjectName(QStringLiteral("ds"));

    m_grid = new DbGrid(this);
    m_grid->setObjectName(QStringLiteral("GrdBaseDm"));
    m_grid->setEmptyText(QStringLiteral("<Không có dữ liệu>"));
    auto addColumn = [this](Column index, const char* name, const QString& field, const QString& caption,
                            int width, DbColumn::Kind kind, bool on, bool bold = false) {
        DbColumn c;
        c.name = QString::fromLatin1(name);
        c.field = field;
        c.caption = caption;
        c.width = width;
        c.kind = kind;
        c.editable = on;
        c.focusable = on;
        c.bold = bold;
        const int added = m_grid->addColumn(c);
        Q_ASSERT(added == index);
        Q_UNUSED(added);
        Q_UNUSED(index);
    };
    addColumn(Flag, "GrdBaseDmViewColumn1", kDanhDau, QStringLiteral("Đánh dấu"), 72, DbColumn::Check, true);
    addColumn(Name, "GrdBaseDmViewColumn2", QStringLiteral("TEN_KT"), QStringLiteral("Tên Khoản thu"), 285,
              DbColumn::Text, false);
    // Sessions and amount open up per row, once the row is ticked.
    addColumn(Sessions, "GrdBaseDmViewColumn3", kSoBuoi, QStringLiteral("Số buổi tiêu chuẩn"), 126,
              DbColumn::Number, false, true);
    addColumn(Amount, "GrdBaseDmViewColumn4", kSoTien, QStringLiteral("Số tiền"), amountWidth(m_grid, true),
              DbColumn::Money, false, true);
    addColumn(FeeAmount, "GrdBaseDmViewColumn5", QStringLiteral("TIEN_KT"),
              QStringLiteral("Tiền của khoản thu"), qMax(142, amountWidth(m_grid, false)), DbColumn::Money,
              false);
    m_grid->setDataSource(m_itemsSource);

    m_selectAllButton = new QPushButton(QStringLiteral("Chọn tất cả"), this);
    m_selectAllButton->setObjectName(QStringLiteral("btChon"));
    m_clearAllButton = new QPushButton(QStringLiteral("Bỏ chọn tất cả"), this);
    m_clearAllButton->setObjectName(QStringLiteral("btBochon"));
    for (QPushButton* b : {m_selectAllButton, m_clearAllButton}) {
        b->setAutoDefault(false);
        b->setMinimumSize(110, 30);
    }
    connectGuarded(m_selectAllButton, &QPushButton::clicked, this, [this] { selectAllItems(); });
    connectGuarded(m_clearAllButton, &QPushButton::clicked, this, [this] { clearAllItems(); });

    m_browser = new DataBrowser(this);
    m_browser->setObjectName(QStringLiteral("DbBrowser1"));
    m_browser->setDataSet(m_items);
    m_browser->setMaximized(false);

    auto* strip = new QHBoxLayout;
    strip->setContentsMargins(8, 6, 8, 8);
    strip->addWidget(m_selectAllButton);
    strip->addWidget(m_clearAllButton);
    strip->addStretch(1);
    auto* monthLabel = new QLabel(QStringLiteral("Tháng ") + m_context.month(), this);
    monthLabel->setObjectName(QStringLiteral("monthLabel"));
    QFont bold = monthLabel->font();
    bold.setBold(true);
    monthLabel->setFont(bold);
    monthLabel->setContentsMargins(8, 6, 8, 6);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(monthLabel);
    layout->addWidget(m_grid, 1);
    layout->addLayout(strip);

    connectGuarded(m_itemsSource, &DataSource::dataChange, this, [this] { followCurrentRow(); });
}

MonthFeeItemsDialog::~MonthFeeItemsDialog() {
    // The list goes before the window's handlers do.
    disconnect(m_itemsSource, nullptr, this, nullptr);
}

void MonthFeeItemsDialog::onShow() {
    prepareAndListMonth();
}

void MonthFeeItemsDialog::prepareAndListMonth() {
    // A failed preparation is reported; the window still lists what the month has.
    guarded(this, [this] {
        MonthFeeItems::prepare(m_context.connection(), m_context.schoolYear(), m_context.month());
    });
    guarded(this, [this] {
        m_items->close();
        m_items->setParam(QStringLiteral("pthang"), m_context.month());
        m_items->setParam(QStringLiteral("pnam"), m_context.schoolYear());
        m_items->open();
        m_items->first();
    });
}

void MonthFeeItemsDialog::setAmountColumns(bool amount, bool sessions) {
    auto set = [this](Column col, bool on) {
        if (m_grid->column(col).editable != on)
            m_grid->setColumnEditable(col, on);
        if (m_grid->column(col).focusable != on)
            m_grid->setColumnFocusable(col, on);
    };
    set(Amount, amount);
    set(Sessions, sessions);
}

void MonthFeeItemsDialog::followCurrentRow() {
    if (!m_items->active() || m_items->isEmpty() || !isBilled(m_items->value(kDanhDau))) {
        setAmountColumns(false, false);
        return;
    }
    Connection& con = m_context.connection();
    const bool perSession = MonthFeeItems::chargedPerSession(con, m_items->value(kFeeItemId));
    setAmountColumns(true, perSession);
    const QVariant soTien = m_items->value(kSoTien);
    if (isEmptyValue(soTien))
        return;
    const qint64 tien = MonthFeeItems::feeAmount(soTien, m_items->value(kSoBuoi), perSession);
    try {
        MonthFeeItems::checkBilledRow(soTien, m_items->value(kSoBuoi), perSession, m_context.month());
    } catch (const ConversionError&) {
        return; // refused when the row is saved; no fee amount from a value that will not stay
    }
    MonthFeeItems::writeFeeAmount(con, m_items->value(kId), tien);
}

void MonthFeeItemsDialog::checkRowBeforePost(DataSet& d) {
    // What the columns cannot hold, or a fee amount that would not fit, is refused before anything is
    // written.
    MonthFeeItems::sessionsOf(d.value(kSoBuoi));
    MonthFeeItems::amountOf(d.value(kSoTien));
    if (isBilled(d.value(kDanhDau))) {
        const bool perSession = MonthFeeItems::chargedPerSession(m_context.connection(), d.value(kFeeItemId));
        MonthFeeItems::checkBilledRow(d.value(kSoTien), d.value(kSoBuoi), perSession, m_context.month());
        MonthFeeItems::feeAmount(d.value(kSoTien), d.value(kSoBuoi), perSession);
    }
}

void MonthFeeItemsDialog::setFlagOfEveryRow(const QString& flag) {
    // Each row is saved on its own, from the last one up.
    m_items->first();
    m_items->last();
    const int n = m_items->recordCount();
    for (int i = 0; i < n; ++i) {
        m_items->edit();
        m_items->setValue(kDanhDau, flag);
        m_items->post();
        m_items->prior();
    }
    m_items->refresh();
}

void MonthFeeItemsDialog::selectAllItems() {
    commitCellEditor();
    setFlagOfEveryRow(sqlText(MonthFeeItems::kBilled));
}

void MonthFeeItemsDialog::clearAllItems() {
    commitCellEditor();
    setFlagOfEveryRow(sqlText(MonthFeeItems::kNotBilled));
}

void MonthFeeItemsDialog::commitCellEditor() {
    // Text still in an open cell editor belongs to the row being edited.
    m_grid->commitEditor();
}

void MonthFeeItemsDialog::placeOnFirstShow() {
    QWidget* main = mainWindow();
    const QRect area = main && main->isVisible() ? main->frameGeometry()
                       : screen()                ? screen()->availableGeometry()
                                                 : QRect();
    if (area.isValid())
        move(area.center() - rect().center());
}

void MonthFeeItemsDialog::cleanUpAndSave() {
    MonthFeeItems::removeUnflagged(m_context.connection(), m_context.schoolYear(), m_context.month());
    commitCellEditor();
    if (m_items->active())
        m_items->post();
}

void MonthFeeItemsDialog::done(int result) {
    if (!guarded(this, [this] { cleanUpAndSave(); }))
        return;
    ModalWindow::done(result);
}
