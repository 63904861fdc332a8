#include "FeeItemCatalogue.h"

#include "FeeItemDialog.h"
#include "core/AppContext.h"
#include "core/catalogues/CatalogueSql.h"
#include "ui/framework/DbGrid.h"
#include "ui/framework/Messages.h"
#include "ui/framework/NavigatorBar.h"

FeeItemCatalogue::FeeItemCatalogue(AppContext& context, QWidget* parent)
    : CatalogueWindow(parent), m_context(context), SQL1(&m_context.connection()) {
    setObjectName(QStringLiteral("DMKTF"));
    setWindowTitle(QStringLiteral("Danh mục các khoản thu"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    q1 = new DataSet(&m_context.connection(), this);
    q1->setObjectName(QStringLiteral("q1"));
    q1->setSQL(catalogues::kDmktList);
    q1->setInsertSQL(catalogues::kDmktInsert);
    q1->setUpdateSQL(catalogues::kDmktUpdate);
    q1->setDeleteSQL(catalogues::kDmktDelete);
    q1->afterInsert = [this](DataSet& d) { q1AfterInsert(d); };
    q1->afterPost = [this](DataSet& d) { q1AfterPost(d); };
    source()->setDataSet(q1);

    grid()->setEditing(false);
    grid()->addColumn({QStringLiteral("GrdBaseDmViewColumn1"), QStringLiteral("MA_KT"),
                       QStringLiteral("Mã khoản thu"), 112, DbColumn::Text, false});
    grid()->addColumn({QStringLiteral("GrdBaseDmViewColumn2"), QStringLiteral("TEN_KT"),
                       QStringLiteral("Tên khoản thu"), 265, DbColumn::Text, false});
    grid()->addColumn({QStringLiteral("GrdBaseDmViewColumn4"), QStringLiteral("VIET_TAT"),
                       QStringLiteral("Tên rút gọn"), 110, DbColumn::Text, false});
    grid()->addColumn({QStringLiteral("GrdBaseDmViewColumn3"), QStringLiteral("SO_BUOI"),
                       QStringLiteral("Tính số buổi"), 89, DbColumn::Centered, false});
    grid()->addColumn({QStringLiteral("GrdBaseDmViewColumn5"), QStringLiteral("MIEN_GIAM"),
                       QStringLiteral("Miễn giảm"), 74, DbColumn::Centered, false});

    navigator()->setHandler(NavigatorButton::Insert, [this] { DBQVNavigator1BtnInsert(); });
    navigator()->setHandler(NavigatorButton::Edit, [this] { DBQVNavigator1BtnEdit(); });
    navigator()->setHandler(NavigatorButton::Post, [this] { DBQVNavigator1BtnPost(); });

    guarded(this, [this] { finishCreation(); });
}

void FeeItemCatalogue::finishCreation() {
    CatalogueWindow::finishCreation();
    q1->close();
    q1->setParam(QStringLiteral("pnam"), m_context.schoolYear());
    q1->open();
}

void FeeItemCatalogue::showThemKTF() {
    FeeItemDialog ThemKTF;
    ThemKTF.ds1->setDataSet(q1);
    ThemKTF.exec();
}

void FeeItemCatalogue::DBQVNavigator1BtnInsert() {
    q1->append();
    showThemKTF();
}

void FeeItemCatalogue::DBQVNavigator1BtnEdit() {
    showThemKTF();
}

void FeeItemCatalogue::DBQVNavigator1BtnPost() {
    q1->edit();
    q1->post();
    q1->close();
    q1->open();
}

void FeeItemCatalogue::q1AfterInsert(DataSet& DataSet) {
    DataSet.setValue(QStringLiteral("ID"), m_context.newId());
    DataSet.setValue(QStringLiteral("NAM"), m_context.schoolYear());
}

void FeeItemCatalogue::q1AfterPost(DataSet& DataSet) {
    catalogues::cleanUpDmkt(SQL1);
    DataSet.refresh();
}
