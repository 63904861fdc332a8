#include "GradeLevelCatalogue.h"

#include "GradeLevelDialog.h"
#include "core/AppContext.h"
#include "core/catalogues/CatalogueSql.h"
#include "ui/framework/DbGrid.h"
#include "ui/framework/Messages.h"
#include "ui/framework/NavigatorBar.h"

GradeLevelCatalogue::GradeLevelCatalogue(AppContext& context, QWidget* parent)
    : CatalogueWindow(parent), m_context(context), SQL(&m_context.connection()) {
    setObjectName(QStringLiteral("KhoiLopF"));
    setWindowTitle(QStringLiteral("Khai báo khối lớp"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    qKHOI_LOP = new DataSet(&m_context.connection(), this);
    qKHOI_LOP->setObjectName(QStringLiteral("qKHOI_LOP"));
    qKHOI_LOP->setSQL(catalogues::kKhoiLopList);
    qKHOI_LOP->afterInsert = [this](DataSet& d) { qKHOI_LOPAfterInsert(d); };
    qKHOI_LOP->afterPost = [this](DataSet& d) { qKHOI_LOPAfterPost(d); };
    source()->setDataSet(qKHOI_LOP);

    grid()->setEditing(false);
    grid()->addColumn({QStringLiteral("GrdBaseDmViewColumn1"), QStringLiteral("STT"), QStringLiteral("STT"),
                       67, DbColumn::Number, false});
    grid()->addColumn({QStringLiteral("GrdBaseDmViewColumn2"), QStringLiteral("KHOI"),
                       QStringLiteral("Tên khối lớp"), 420, DbColumn::Text, false});
    grid()->addColumn({QStringLiteral("GrdBaseDmViewColumn3"), QStringLiteral("TUOI"),
                       QStringLiteral("Độ tuổi"), 74, DbColumn::Text, false});

    navigator()->setHandler(NavigatorButton::Insert, [this] { DBQVNavigator1BtnInsert(); });
    navigator()->setHandler(NavigatorButton::Edit, [this] { DBQVNavigator1BtnEdit(); });
    navigator()->setHandler(NavigatorButton::Post, [this] { DBQVNavigator1BtnPost(); });

    guarded(this, [this] { finishCreation(); });
}

void GradeLevelCatalogue::finishCreation() {
    CatalogueWindow::finishCreation();
    qKHOI_LOP->close();
    qKHOI_LOP->open();
}

void GradeLevelCatalogue::showThemKLF() {
    GradeLevelDialog ThemKLF;
    ThemKLF.ds->setDataSet(qKHOI_LOP);
    ThemKLF.exec();
}

void GradeLevelCatalogue::DBQVNavigator1BtnInsert() {
    qKHOI_LOP->append();
    showThemKLF();
}

void GradeLevelCatalogue::DBQVNavigator1BtnEdit() {
    showThemKLF();
}

void GradeLevelCatalogue::DBQVNavigator1BtnPost() {
    qKHOI_LOP->edit();
    qKHOI_LOP->post();
    qKHOI_LOP->close();
    qKHOI_LOP->open();
}

void GradeLevelCatalogue::qKHOI_LOPAfterInsert(DataSet& DataSet) {
    DataSet.setValue(QStringLiteral("ID"), m_context.newId());
}

void GradeLevelCatalogue::qKHOI_LOPAfterPost(DataSet& DataSet) {
    catalogues::cleanUpKhoiLop(SQL);
    DataSet.refresh();
}
