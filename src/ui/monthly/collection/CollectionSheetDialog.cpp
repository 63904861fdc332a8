#include "CollectionSheetDialog.h"

#include "FlagCell.h"
#include "core/AppContext.h"
#include "ui/framework/DbGrid.h"
#include "ui/framework/DbWidgets.h"
#include "ui/framework/Messages.h"
#include "ui/framework/NavigatorBar.h"
#include "ui/framework/WaitWindow.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

const QString CollectionSheetDialog::kFlagRefused =
    QStringLiteral("Ô khoản thu chỉ nhận C (có thu) hoặc K (không thu).");

namespace {

NavigatorBar* makeBar(QWidget* parent, const QString& name, DataSource* source) {
    auto* bar = new NavigatorBar(parent);
    bar->setObjectName(name);
    bar->setVisibleButtons(buttonBit(NavigatorButton::First) | buttonBit(NavigatorButton::Prior) |
                           buttonBit(NavigatorButton::Next) | buttonBit(NavigatorButton::Last) |
                           buttonBit(NavigatorButton::Post));
    bar->setShowCaption(true);
    bar->setOrientation(NavigatorOrientation::Horizontal);
    bar->setDataSource(source);
    bar->setFixedHeight(48);
    return bar;
}

} // namespace

void CollectionSheetDialog::Command::execute() {
    connection->execute(text, params);
}

CollectionSheetDialog::CollectionSheetDialog(AppContext& context, QWidget* parent)
    : BaseDialog(parent), m_context(context) {
    setWindowTitle(QStringLiteral("Nhập danh sách thu tiền trong kỳ"));
    Connection* c = &m_context.connection();
    SQL.connection = c;

    qKHOI_LOP = new DataSet(c, this);
    qKHOI_LOP->setSQL(QStringLiteral("select * from KHOI_LOP order by STT"));
    qKHOI_LOP->setReadOnly(true);
    qLOP_HOC = new DataSet(c, this);
    qLOP_HOC->setSQL(
        QStringLiteral("Select * from LOP_HOC where ID_KHOI_LOP = :pID and nam = :pnam order by LOP"));
    qLOP_HOC->setReadOnly(true);
    qDS_THU2 = new DataSet(c, this);
    qDS_THU2->setSQL(QStringLiteral("select * from DS_THU2 where MSHS in (select MSHS from DSHS where thang "
                                    "= :pthang and ID_LOP = :pID)"));
    qDS_THU2->setKeyFields({QStringLiteral("MSHS")});
    qDS_THU3 = new DataSet(c, this);
    qDS_THU3->setSQL(QStringLiteral("select a.*, b.TEN_KT from ds_thu a, (select c.TEN_KT,d.ID from DSKT d, "
                                    "DMKT c where c.id = d.id_dmkt "
                                    "and d.thang = :pthang and c.nam = :pnam) b where a.ID_DSKT = b.ID and "
                                    "a.thang = :pthang and a.mshs = "
                                    ":pMSHS and a.DANH_DAU = :C"));
    qDS_THU3->setUpdateSQL(QStringLiteral(
        "update DS_THU set ID = :ID, ID_DSHS = :ID_DSHS, ID_DSKT = :ID_DSKT, MSHS = :MSHS, THANG = :THANG, "
        "SO_TIEN = :SO_TIEN, SO_BUOI = :SO_BUOI, SO_BUOI_NGHI = :SO_BUOI_NGHI, DANH_DAU = :DANH_DAU, "
        "GIAM_TRU = "
        ":GIAM_TRU, PHAI_THU = :PHAI_THU where ID = :Old_ID"));
    qCheck2 = new DataSet(c, this);
    qCheck2->setSQL(
        QStringLiteral("select o.ID, p.MIEN_GIAM, p.SO_BUOI from DSKT o, DMKT p where o.ID_DMKT = "
                       "p.ID and o.thang = :pthang and p.nam = :pnam and o.ID = :pID"));
    qCheck2->setReadOnly(true);
    dsKHOI_LOP = new DataSource(qKHOI_LOP, this);
    dsLOP_HOC = new DataSource(qLOP_HOC, this);
    dsDS_THU2 = new DataSource(qDS_THU2, this);
    dsDS_THU3 = new DataSource(qDS_THU3, this);

    QWidget* area = clientArea();
    pnl1 = new QWidget(area);
    pnl1->setObjectName(QStringLiteral("pnl1"));
    pnl1->setFixedHeight(129);
    lblKhoi = new QLabel(QStringLiteral("Thuộc Khối"), pnl1);
    cbKHOI_LOP = new DbLookupCombo(pnl1);
    cbKHOI_LOP->setObjectName(QStringLiteral("cbKHOI_LOP"));
    cbKHOI_LOP->bindList(dsKHOI_LOP, QStringLiteral("KHOI"));
    lblKhoi->setBuddy(cbKHOI_LOP);
    lblLop = new QLabel(QStringLiteral("Thuộc Lớp"), pnl1);
    cbLOP_HOC = new DbLookupCombo(pnl1);
    cbLOP_HOC->setObjectName(QStringLiteral("cbLOP_HOC"));
    cbLOP_HOC->bindList(dsLOP_HOC, QStringLiteral("LOP"));
    lblLop->setBuddy(cbLOP_HOC);
    auto* selectors = new QGridLayout(pnl1);
    selectors->setContentsMargins(24, 16, 24, 16);
    selectors->setVerticalSpacing(16);
    selectors->addWidget(lblKhoi, 0, 0);
    selectors->addWidget(cbKHOI_LOP, 0, 1);
    selectors->addWidget(lblLop, 1, 0);
    selectors->addWidget(cbLOP_HOC, 1, 1);
    selectors->setColumnStretch(2, 1);
    cbKHOI_LOP->setMinimumWidth(260);
    cbLOP_HOC->setMinimumWidth(260);

    GrdBaseDm = new DbGrid(area);
    GrdBaseDm->setObjectName(QStringLiteral("GrdBaseDm"));
    GrdBaseDm->setDataSource(dsDS_THU2);
    GrdBaseDm->setFixedHeight(272);
    GrdBaseDm->setSelectionBehavior(QAbstractItemView::SelectItems);
    addFeeColumns();
    DBQVNavigator1 = makeBar(area, QStringLiteral("DBQVNavigator1"), dsDS_THU2);
    DBQVNavigator1->setHandler(NavigatorButton::Post, [this] { DBQVNavigator1BtnPost(); });

    cxGrid1 = new DbGrid(area);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setDataSource(dsDS_THU3);
    cxGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
    cxGrid1->addColumn({QStringLiteral("cxColumn1"), QStringLiteral("TEN_KT"),
                        QStringLiteral("Tên Khoản thu"), 267, DbColumn::Text, false});
    cxGrid1->addColumn({QStringLiteral("cxColumn2"), QStringLiteral("SO_TIEN"), QStringLiteral("Số tiền"), 70,
                        DbColumn::Money, false});
    cxGrid1->addColumn({QStringLiteral("cxColumnSO_BUOI"), QStringLiteral("SO_BUOI"),
                        QStringLiteral("Số buổi"), 73, DbColumn::Number, true});
    cxGrid1->addColumn({QStringLiteral("cxColumnGIAM_TRU"), QStringLiteral("GIAM_TRU"),
                        QStringLiteral("Giảm trừ"), 67, DbColumn::Money, true});
    cxGrid1->addColumn({QStringLiteral("cxColumnPHAI_THU"), QStringLiteral("PHAI_THU"),
                        QStringLiteral("Phải thu"), 75, DbColumn::Money, false});
    {
        // Its selection is not shown while another control has the focus.
        QPalette pal = cxGrid1->palette();
        pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Active, QPalette::Base));
        pal.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     pal.color(QPalette::Active, QPalette::Text));
        cxGrid1->setPalette(pal);
    }
    DBQVNavigator2 = makeBar(area, QStringLiteral("DBQVNavigator2"), dsDS_THU3);
    DBQVNavigator2->setHandler(NavigatorButton::Post, [this] { DBQVNavigator2BtnPost(); });

    auto* column = new QVBoxLayout(area);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(pnl1);
    column->addWidget(GrdBaseDm);
    column->addWidget(DBQVNavigator1);
    column->addWidget(cxGrid1, 1);
    column->addWidget(DBQVNavigator2);

    connect(acceptButton(), &QPushButton::clicked, this,
            [this] { guarded(this, [this] { btChapNhanClick(); }); });

    setTabOrder(cbKHOI_LOP, cbLOP_HOC);
    setTabOrder(cbLOP_HOC, GrdBaseDm);
    setTabOrder(GrdBaseDm, DBQVNavigator1);
    setTabOrder(DBQVNavigator1, cxGrid1);
    setTabOrder(cxGrid1, DBQVNavigator2);

    connect(dsKHOI_LOP, &DataSource::dataChange, this, [this](int field) {
        if (field < 0)
            guarded(this, [this] { dsKHOI_LOPDataChange(); });
    });
    connect(dsLOP_HOC, &DataSource::dataChange, this, [this](int field) {
        if (field < 0)
            guarded(this, [this] { dsLOP_HOCDataChange(); });
    });
    connect(dsDS_THU2, &DataSource::dataChange, this,
            [this](int) { guarded(this, [this] { dsDS_THU2DataChange(); }); });
    connect(dsDS_THU3, &DataSource::dataChange, this,
            [this](int) { guarded(this, [this] { dsDS_THU3DataChange(); }); });

    resize(753, 807);
    guarded(this, [this] { finishCreation(); });
}

CollectionSheetDialog::~CollectionSheetDialog() {
    // The data sets go before the widgets bound to them; nothing may react on the way out.
    for (DataSource* s : {dsKHOI_LOP, dsLOP_HOC, dsDS_THU2, dsDS_THU3})
        s->disconnect(this);
}

void CollectionSheetDialog::addFeeColumns() {
    GrdBaseDm->clearColumns();
    GrdBaseDm->addColumn({QStringLiteral("GrdBaseDmViewColumn1"), QStringLiteral("MSHS"),
                          QStringLiteral("MSHS"), 65, DbColumn::Text, false});
    GrdBaseDm->addColumn({QStringLiteral("GrdBaseDmViewColumn2"), QStringLiteral("HO_TEN"),
                          QStringLiteral("Họ tên học sinh"), 176, DbColumn::Text, false});
    auto* flags = GrdBaseDm->findChild<FlagCellDelegate*>(QString(), Qt::FindDirectChildrenOnly);
    if (!flags)
        flags = new FlagCellDelegate(GrdBaseDm, kFlagRefused);
    for (const PivotItem& item : items_pri) {
        const int index =
            GrdBaseDm->addColumn({QStringLiteral("GrdBaseDmViewThu%1").arg(item.k), item.thuColumn(),
                                  item.vietTat, 50, DbColumn::Centered, true});
        GrdBaseDm->setItemDelegateForColumn(index, flags);
    }
}

void CollectionSheetDialog::onShow() {
    BaseDialog::onShow();
    pass1_pri = 0;
    qKHOI_LOP->close();
    qKHOI_LOP->open();
    if (cbKHOI_LOP->count() > 0)
        cbKHOI_LOP->setCurrentIndex(0);
    prepare();
    qDS_THU2->close();
    if (cbLOP_HOC->count() > 0)
        cbLOP_HOC->setCurrentIndex(0);
    qDS_THU2->setParam(QStringLiteral("pthang"), m_context.month());
    qDS_THU2->setParam(QStringLiteral("pID"),
                       qLOP_HOC->isEmpty() ? QVariant(qint64(0)) : qLOP_HOC->value(QStringLiteral("ID")));
    qDS_THU2->open();
    pass1_pri = 1;
}

void CollectionSheetDialog::prepare() {
    // Nothing of this window reads the pivot while it is dropped and made again.
    qDS_THU3->close();
    qDS_THU2->close();
    WaitWindow wait;
    CollectionPrep prep(m_context.connection(), m_context.schoolYear(), m_context.month());
    prep.removeLinesOfUnlistedStudents();
    if (prep.createMissingLines()) {
        wait.pause();
        Messages::information(this, QStringLiteral("Chưa nhập danh sách các khoản thu có trong tháng ") +
                                        m_context.month());
        wait.resume();
    }
    prep.removeLinesOfUnbilledItems();
    prep.alignSessionsAndDeductions();
    prep.copyAmounts();
    items_pri = prep.loadPivotItems();
    s1_pri = prep.columnList();
    s2_pri = prep.paramList();
    s3_pri = prep.assignmentList();
    addFeeColumns();
    prep.rebuildPivotTable();
    qDS_THU2->setUpdateSQL(prep.pivotUpdateSql());
    SQL.text = prep.pivotInsertSql();
    prep.fillPivot();
}

void CollectionSheetDialog::postPending(DataSet* ds) {
    if (!ds || !ds->active() || !ds->isEditing())
        return;
    if (ds->isModified())
        ds->post();
    else
        ds->cancel();
}

void CollectionSheetDialog::dsKHOI_LOPDataChange() {
    if (!qKHOI_LOP->active())
        return;
    qLOP_HOC->close();
    qLOP_HOC->setParam(QStringLiteral("pID"),
                       qKHOI_LOP->isEmpty() ? QVariant() : qKHOI_LOP->value(QStringLiteral("ID")));
    qLOP_HOC->setParam(QStringLiteral("pnam"), m_context.schoolYear());
    qLOP_HOC->open();
    if (!qLOP_HOC->isEmpty() && cbLOP_HOC->currentIndex() != 0)
        cbLOP_HOC->setCurrentIndex(0);
}

void CollectionSheetDialog::dsLOP_HOCDataChange() {
    if (pass1_pri != 1 || !qLOP_HOC->active())
        return;
    postPending(qDS_THU2);
    qDS_THU2->close();
    qDS_THU2->setParam(QStringLiteral("pthang"), m_context.month());
    qDS_THU2->setParam(QStringLiteral("pID"),
                       qLOP_HOC->isEmpty() ? QVariant(qint64(0)) : qLOP_HOC->value(QStringLiteral("ID")));
    qDS_THU2->open();
}

void CollectionSheetDialog::dsDS_THU2DataChange() {
    postPending(qDS_THU3);
    qDS_THU3->close();
    qDS_THU3->setParam(QStringLiteral("pthang"), m_context.month());
    qDS_THU3->setParam(QStringLiteral("pnam"), m_context.schoolYear());
    qDS_THU3->setParam(QStringLiteral("pMSHS"), qDS_THU2->active() && !qDS_THU2->isEmpty()
                                                    ? qDS_THU2->value(QStringLiteral("MSHS"))
                                                    : QVariant());
    qDS_THU3->setParam(QStringLiteral("C"), QStringLiteral("C"));
    qDS_THU3->open();
}

void CollectionSheetDialog::dsDS_THU3DataChange() {
    qCheck2->close();
    qCheck2->setParam(QStringLiteral("pnam"), m_context.schoolYear());
    qCheck2->setParam(QStringLiteral("pthang"), m_context.month());
    qCheck2->setParam(QStringLiteral("pID"), qDS_THU3->active() && !qDS_THU3->isEmpty()
                                                 ? qDS_THU3->value(QStringLiteral("ID_DSKT"))
                                                 : QVariant());
    qCheck2->open();
    soBuoiFlag_pri = qCheck2->isEmpty() ? QString() : qCheck2->value(QStringLiteral("SO_BUOI")).toString();
    const int sessions = cxGrid1->columnIndex(QStringLiteral("cxColumnSO_BUOI"));
    if (soBuoiFlag_pri != QLatin1String("C") && soBuoiFlag_pri != QLatin1String("K"))
        return; // no line, or an item of neither kind: the column stays as it was
    const bool perSession = soBuoiFlag_pri == QLatin1String("C");
    if (cxGrid1->column(sessions).focusable != perSession)
        cxGrid1->setColumnFocusable(sessions, perSession);
    if (cxGrid1->column(sessions).editable != perSession)
        cxGrid1->setColumnEditable(sessions, perSession);
}

void CollectionSheetDialog::writeFlags() {
    // A pivot that this opening did not build may be another month's: its flags are not written back.
    if (pass1_pri != 1)
        return;
    if (qDS_THU2->active() && !qDS_THU2->isEmpty()) {
        qDS_THU2->edit();
        qDS_THU2->post();
    }
    writeBackFlags(m_context.connection(), m_context.month());
}

void CollectionSheetDialog::DBQVNavigator1BtnPost() {
    writeFlags();
    if (qDS_THU3->active())
        qDS_THU3->refresh();
}

void CollectionSheetDialog::btChapNhanClick() {
    // Sessions or a deduction still being typed on a line are kept, as leaving the line would keep them.
    postPending(qDS_THU3);
    writeFlags();
    close();
}

void CollectionSheetDialog::DBQVNavigator2BtnPost() {
    if (!qDS_THU3->active() || qDS_THU3->isEmpty())
        return;
    qDS_THU3->edit();
    qDS_THU3->post();
    // From the last line to the first; each move reads the line's session flag again.
    qDS_THU3->last();
    const int n = qDS_THU3->recordCount();
    for (int i = 0; i < n; ++i) {
        qDS_THU3->edit();
        qDS_THU3->setValue(QStringLiteral("PHAI_THU"), amountDue(qDS_THU3->value(QStringLiteral("SO_TIEN")),
                                                                 qDS_THU3->value(QStringLiteral("SO_BUOI")),
                                                                 qDS_THU3->value(QStringLiteral("GIAM_TRU")),
                                                                 soBuoiFlag_pri == QLatin1String("K")));
        qDS_THU3->post();
        qDS_THU3->prior();
    }
}
