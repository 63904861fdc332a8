#include "MonthFeeItemsDialog.h"

#include "core/AppContext.h"
#include "core/DataSet.h"
#include "core/feeitems/MonthFeeItems.h"
#include "ui/framework/DataBrowser.h"
#include "ui/framework/DbGrid.h"
#include "ui/framework/Messages.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {
const QString kDanhDau = QStringLiteral("DANH_DAU");
const QString kSoBuoi = QStringLiteral("SO_BUOI");
const QString kSoTien = QStringLiteral("SO_TIEN");

bool isEmptyValue(const QVariant& v) {
    return v.isNull() || !v.isValid() || v.toString().trimmed().isEmpty();
}
} // namespace

MonthFeeItemsDialog::MonthFeeItemsDialog(AppContext& context, QWidget* parent)
    : ModalWindow(parent), m_context(context) {
    setWindowTitle(QStringLiteral("Nhập danh sách các khoản thu trong tháng"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    resize(758, 439);

    Connection* con = &m_context.connection();
    qDSKT = new DataSet(con, this);
    qDSKT->setObjectName(QStringLiteral("qDSKT"));
    qDSKT->setSQL(QString::fromLatin1(MonthFeeItems::qDSKT_SQL));
    qDSKT->afterPost = [this](DataSet& d) { qDSKTAfterPost(d); };
    qDSKT->beforePost = [this](DataSet& d) { checkRowBeforePost(d); };
    qCheck = new DataSet(con, this);
    qCheck->setObjectName(QStringLiteral("qCheck"));
    qCheck->setSQL(QString::fromLatin1(MonthFeeItems::qCheck_SQL));
    qCheck->setReadOnly(true);
    ds = new DataSource(qDSKT, this);
    ds->setObjectName(QStringLiteral("ds"));

    GrdBaseDm = new DbGrid(this);
    GrdBaseDm->setObjectName(QStringLiteral("GrdBaseDm"));
    GrdBaseDmView = GrdBaseDm;
    GrdBaseDm->setEmptyText(QStringLiteral("<Không có dữ liệu>"));
    auto column = [this](const char* name, const QString& field, const QString& caption, int width,
                         DbColumn::Kind kind, bool on, bool bold = false) {
        DbColumn c;
        c.name = QString::fromLatin1(name);
        c.field = field;
        c.caption = caption;
        c.width = width;
        c.kind = kind;
        c.editable = on;
        c.focusable = on;
        c.bold = bold;
        return GrdBaseDm->addColumn(c);
    };
    GrdBaseDmViewColumn1 =
        column("GrdBaseDmViewColumn1", kDanhDau, QStringLiteral("Đánh dấu"), 72, DbColumn::Check, true);
    GrdBaseDmViewColumn2 = column("GrdBaseDmViewColumn2", QStringLiteral("TEN_KT"),
                                  QStringLiteral("Tên Khoản thu"), 285, DbColumn::Text, false);
    // Sessions and amount open up per row, once the row is ticked.
    GrdBaseDmViewColumn3 = column("GrdBaseDmViewColumn3", kSoBuoi, QStringLiteral("Số buổi tiêu chuẩn"), 126,
                                  DbColumn::Number, false, true);
    GrdBaseDmViewColumn4 =
        column("GrdBaseDmViewColumn4", kSoTien, QStringLiteral("Số tiền"), 108, DbColumn::Money, false, true);
    GrdBaseDmViewColumn5 = column("GrdBaseDmViewColumn5", QStringLiteral("TIEN_KT"),
                                  QStringLiteral("Tiền của khoản thu"), 142, DbColumn::Money, false);
    GrdBaseDm->setDataSource(ds);

    btChon = new QPushButton(QStringLiteral("Chọn tất cả"), this);
    btChon->setObjectName(QStringLiteral("btChon"));
    btBochon = new QPushButton(QStringLiteral("Bỏ chọn tất cả"), this);
    btBochon->setObjectName(QStringLiteral("btBochon"));
    for (QPushButton* b : {btChon, btBochon}) {
        b->setAutoDefault(false);
        b->setMinimumSize(110, 30);
    }
    connect(btChon, &QPushButton::clicked, this, [this] { guarded(this, [this] { btChonClick(); }); });
    connect(btBochon, &QPushButton::clicked, this, [this] { guarded(this, [this] { btBochonClick(); }); });

    DbBrowser1 = new DataBrowser(this);
    DbBrowser1->setObjectName(QStringLiteral("DbBrowser1"));
    DbBrowser1->setDataSet(qDSKT);
    DbBrowser1->setMaximized(false);

    auto* strip = new QHBoxLayout;
    strip->setContentsMargins(8, 6, 8, 8);
    strip->addWidget(btChon);
    strip->addWidget(btBochon);
    strip->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(GrdBaseDm, 1);
    layout->addLayout(strip);

    connect(ds, &DataSource::dataChange, this,
            [this](int field) { guarded(this, [&] { dsDataChange(field); }); });
}

MonthFeeItemsDialog::~MonthFeeItemsDialog() {
    // The list goes before the window's handlers do.
    disconnect(ds, nullptr, this, nullptr);
}

void MonthFeeItemsDialog::onShow() {
    // A failed preparation is reported; the window still lists what the month has.
    guarded(this, [this] {
        MonthFeeItems::prepare(m_context.connection(), m_context.schoolYear(), m_context.month());
    });
    guarded(this, [this] {
        qDSKT->close();
        qDSKT->setParam(QStringLiteral("pthang"), m_context.month());
        qDSKT->setParam(QStringLiteral("pnam"), m_context.schoolYear());
        qDSKT->open();
        qDSKT->first();
    });
}

QString MonthFeeItemsDialog::catalogueFlag(const QVariant& idDmkt) {
    qCheck->close();
    qCheck->setParam(QStringLiteral("pID"), idDmkt);
    qCheck->open();
    return qCheck->isEmpty() ? QString() : qCheck->value(kSoBuoi).toString();
}

void MonthFeeItemsDialog::setAmountColumns(bool amount, bool sessions) {
    auto set = [this](int col, bool on) {
        if (GrdBaseDm->column(col).editable != on)
            GrdBaseDm->setColumnEditable(col, on);
        if (GrdBaseDm->column(col).focusable != on)
            GrdBaseDm->setColumnFocusable(col, on);
    };
    set(GrdBaseDmViewColumn4, amount);
    set(GrdBaseDmViewColumn3, sessions);
}

void MonthFeeItemsDialog::dsDataChange(int) {
    if (!qDSKT->active() || qDSKT->isEmpty()) {
        setAmountColumns(false, false);
        return;
    }
    if (qDSKT->value(kDanhDau).toString() != QLatin1String("C")) {
        setAmountColumns(false, false);
        return;
    }
    const bool perSession = catalogueFlag(qDSKT->value(QStringLiteral("ID2"))) != QLatin1String("K");
    setAmountColumns(true, perSession);
    const QVariant soTien = qDSKT->value(kSoTien);
    if (isEmptyValue(soTien))
        return;
    const qint64 tien = MonthFeeItems::feeAmount(soTien, qDSKT->value(kSoBuoi), perSession);
    MonthFeeItems::writeFeeAmount(m_context.connection(), qDSKT->value(QStringLiteral("ID")), tien);
}

void MonthFeeItemsDialog::checkRowBeforePost(DataSet& d) {
    // What the columns cannot hold, or a fee amount that would not fit, is refused before anything is
    // written.
    MonthFeeItems::sessionsOf(d.value(kSoBuoi));
    MonthFeeItems::amountOf(d.value(kSoTien));
    if (d.value(kDanhDau).toString() == QLatin1String("C"))
        MonthFeeItems::feeAmount(d.value(kSoTien), d.value(kSoBuoi),
                                 catalogueFlag(d.value(QStringLiteral("ID2"))) != QLatin1String("K"));
}

void MonthFeeItemsDialog::qDSKTAfterPost(DataSet& d) {
    d.refresh();
}

void MonthFeeItemsDialog::chontatca(const QString& D, DataSet* dataset) {
    dataset->first();
    dataset->last();
    const int n = dataset->recordCount();
    for (int i = 0; i < n; ++i) {
        dataset->edit();
        dataset->setValue(kDanhDau, D);
        dataset->post();
        dataset->prior();
    }
}

void MonthFeeItemsDialog::btChonClick() {
    commitCellEditor();
    chontatca(QStringLiteral("C"), qDSKT);
    qDSKT->refresh();
}

void MonthFeeItemsDialog::btBochonClick() {
    commitCellEditor();
    chontatca(QStringLiteral("K"), qDSKT);
    qDSKT->refresh();
}

void MonthFeeItemsDialog::commitCellEditor() {
    // Text still in an open cell editor belongs to the row being edited.
    GrdBaseDm->commitEditor();
}

void MonthFeeItemsDialog::placeOnFirstShow() {
    QWidget* main = mainWindow();
    const QRect area = main && main->isVisible() ? main->frameGeometry()
                       : screen()                ? screen()->availableGeometry()
                                                 : QRect();
    if (area.isValid())
        move(area.center() - rect().center());
}

void MonthFeeItemsDialog::FormClose() {
    MonthFeeItems::removeUnflagged(m_context.connection());
    commitCellEditor();
    if (qDSKT->active())
        qDSKT->post();
}

void MonthFeeItemsDialog::done(int result) {
    if (!guarded(this, [this] { FormClose(); }))
        return;
    ModalWindow::done(result);
}
