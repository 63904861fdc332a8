#include "ClassCatalogue.h"

#include "ClassDialog.h"
#include "core/AppContext.h"
#include "core/catalogues/CatalogueSql.h"
#include "ui/framework/DbGrid.h"
#include "ui/framework/DbWidgets.h"
#include "ui/framework/Messages.h"
#include "ui/framework/NavigatorBar.h"

#include <QLayout>
#include <QSplitter>

ClassCatalogue::ClassCatalogue(AppContext& context, QWidget* parent)
    : CatalogueWindow(parent), m_context(context), SQL(&m_context.connection()) {
    setObjectName(QStringLiteral("LophocF"));
    setWindowTitle(QStringLiteral("Khai báo lớp học"));

    qKHOI_LOP = new DataSet(&m_context.connection(), this);
    qKHOI_LOP->setObjectName(QStringLiteral("qKHOI_LOP"));
    qKHOI_LOP->setSQL(catalogues::kKhoiLopList);
    qKHOI_LOP->setReadOnly(true);
    ds = new DataSource(qKHOI_LOP, this);

    qLOP_HOC = new DataSet(&m_context.connection(), this);
    qLOP_HOC->setObjectName(QStringLiteral("qLOP_HOC"));
    qLOP_HOC->setSQL(catalogues::kLopHocAll);
    qLOP_HOC->afterInsert = [this](DataSet& d) { qLOP_HOCAfterInsert(d); };
    qLOP_HOC->afterPost = [this](DataSet& d) { qLOP_HOCAfterPost(d); };
    source()->setDataSet(qLOP_HOC);

    // The base grid becomes the grade list along the top; the class grid takes the rest above the bar.
    grid()->setDataSource(ds);
    grid()->setEditing(false);
    grid()->addColumn({QStringLiteral("GrdBaseDmViewColumn1"), QStringLiteral("STT"), QStringLiteral("STT"),
                       86, DbColumn::Number, false});
    grid()->addColumn({QStringLiteral("GrdBaseDmViewColumn2"), QStringLiteral("KHOI"),
                       QStringLiteral("Tên Khối lớp"), 503, DbColumn::Text, false});

    cxGrid1 = new DbGrid;
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setDataSource(source());
    cxGrid1->setEditing(false);
    cxGrid1->setEmptyText(QStringLiteral("<Không có dữ liệu>"));
    cxGrid1->addColumn({QStringLiteral("cxGridDBColumn1"), QStringLiteral("PHONG_HOC"),
                        QStringLiteral("Phòng học"), 88, DbColumn::Text, false});
    cxGrid1->addColumn({QStringLiteral("cxGridDBColumn2"), QStringLiteral("LOP"), QStringLiteral("Tên lớp"),
                        499, DbColumn::Text, false});

    QWidget* host = grid()->parentWidget();
    splitter_pri = new QSplitter(Qt::Vertical, host);
    splitter_pri->setChildrenCollapsible(false);
    if (host && host->layout())
        delete host->layout()->replaceWidget(grid(), splitter_pri);
    splitter_pri->addWidget(grid());
    splitter_pri->addWidget(cxGrid1);
    splitter_pri->setSizes({170, 260});
    setTabOrder(grid(), cxGrid1);

    navigator()->setHandler(NavigatorButton::Insert, [this] { DBQVNavigator1BtnInsert(); });
    navigator()->setHandler(NavigatorButton::Edit, [this] { DBQVNavigator1BtnEdit(); });
    navigator()->setHandler(NavigatorButton::Post, [this] { DBQVNavigator1BtnPost(); });
    // A signal must not carry an exception back into Qt: the reload shows its own errors.
    connect(ds, &DataSource::dataChange, this,
            [this](int field) { guarded(this, [&] { dsDataChange(field); }); });

    guarded(this, [this] { finishCreation(); });
}

void ClassCatalogue::finishCreation() {
    CatalogueWindow::finishCreation();
    qLOP_HOC->close();
    qLOP_HOC->setSQL(catalogues::kLopHocAll);
    qLOP_HOC->open();
    qKHOI_LOP->close();
    qKHOI_LOP->open();
    qKHOI_LOP->last();
    qKHOI_LOP->first();
}

qint64 ClassCatalogue::currentKhoiId() const {
    if (!qKHOI_LOP->active() || qKHOI_LOP->isEmpty())
        return 0;
    return qKHOI_LOP->value(QStringLiteral("ID")).toLongLong();
}

void ClassCatalogue::syncClassList(qint64 keepId) {
    const qint64 khoi = currentKhoiId();
    if (filtered_pri && khoi == khoi_pri && qLOP_HOC->active())
        return;
    qLOP_HOC->close();
    qLOP_HOC->setSQL(catalogues::kLopHocOfKhoi);
    qLOP_HOC->setParam(QStringLiteral("pID"), khoi);
    qLOP_HOC->open();
    filtered_pri = true;
    khoi_pri = khoi;
    if (keepId)
        qLOP_HOC->locate(QStringLiteral("ID"), keepId);
}

void ClassCatalogue::dsDataChange(int) {
    if (!qLOP_HOC->active())
        return;
    if (qLOP_HOC->state() == DataSet::State::Insert) {
        // A class being added goes with the grade level now current; what was typed stays, and the
        // list follows once the class is saved.
        const qint64 khoi = currentKhoiId();
        if (qLOP_HOC->value(QStringLiteral("ID_KHOI_LOP")).toLongLong() != khoi)
            qLOP_HOC->setValue(QStringLiteral("ID_KHOI_LOP"), khoi);
        return;
    }
    if (qLOP_HOC->state() == DataSet::State::Edit && currentKhoiId() != khoi_pri) {
        // Leaving the grade level of a class being changed saves the change rather than dropping it.
        if (qLOP_HOC->isModified())
            qLOP_HOC->post();
        else
            qLOP_HOC->cancel();
    }
    syncClassList();
}

void ClassCatalogue::DBQVNavigator1BtnInsert() {
    ClassDialog ThemLHF(m_context);
    ThemLHF.ds->setDataSet(qLOP_HOC);
    ThemLHF.ds2->setDataSet(qKHOI_LOP);
    qLOP_HOC->append();
    ThemLHF.exec();
}

void ClassCatalogue::DBQVNavigator1BtnEdit() {
    ClassDialog ThemLHF(m_context);
    ThemLHF.cb->setEnabled(false);
    ThemLHF.rbKhai_bao->setEnabled(false);
    ThemLHF.ds->setDataSet(qLOP_HOC);
    ThemLHF.ds2->setDataSet(qKHOI_LOP);
    ThemLHF.exec();
}

void ClassCatalogue::DBQVNavigator1BtnPost() {
    qLOP_HOC->refresh();
}

void ClassCatalogue::qLOP_HOCAfterInsert(DataSet& DataSet) {
    DataSet.setValue(QStringLiteral("ID"), m_context.newId());
    DataSet.setValue(QStringLiteral("NAM"), m_context.schoolYear());
    DataSet.setValue(QStringLiteral("ID_KHOI_LOP"), currentKhoiId());
}

void ClassCatalogue::qLOP_HOCAfterPost(DataSet& DataSet) {
    const qint64 posted = DataSet.value(QStringLiteral("ID")).toLongLong();
    catalogues::cleanUpLopHoc(SQL);
    DataSet.refresh();
    syncClassList(posted);
}
