/*
 * Lists every grade level in a read-only grid and routes the navigator's insert, edit, post and
 * delete buttons to its own methods. No year parameter is set, so all years show at once. Adding
 * appends a row and opens GradeLevelDialog on it, and editing opens the dialog on the current row.
 * Hooks on the data set give each inserted row a new ID. After each post they remove incomplete
 * grade levels over the connection and refresh.
 */
#include "GradeLevelCatalogue.h"

#include "DeletionGuard.h"
#include "GradeLevelDialog.h"
#include "core/AppContext.h"
#include "core/DataSet.h"
#include "core/SqlText.h"
#include "core/catalogues/CatalogueSql.h"
#include "core/catalogues/CatalogueUse.h"
#include "ui/framework/DbGrid.h"
#include "ui/framework/Messages.h"
#include "ui/framework/NavigatorBar.h"

GradeLevelCatalogue::GradeLevelCatalogue(AppContext& context, QWidget* parent)
    : CatalogueWindow(parent), m_context(context) {
    setObjectName(QStringLiteral("TKhoiLopF"));
    setWindowTitle(QStringLiteral("Khai báo khối lớp"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    m_gradeLevels = new DataSet(&m_context.connection(), this);
    m_gradeLevels->setObjectName(QStringLiteral("qKHOI_LOP"));
    m_gradeLevels->setSQL(sqlText(catalogues::kGradeLevelList));
    m_gradeLevels->setHook(DataSet::Hook::AfterInsert, [this](DataSet& d) { giveNewGradeLevelId(d); });
    m_gradeLevels->setHook(DataSet::Hook::AfterPost, [this](DataSet& d) { removeIncompleteAndReload(d); });
    source()->setDataSet(m_gradeLevels);

    grid()->setEditing(false);
    // The grid only shows rows; changes go through the dialog or the bar.
    grid()->addColumn({QStringLiteral("GrdBaseDmViewColumn1"), QStringLiteral("STT"), QStringLiteral("STT"),
                       67, DbColumn::Number, false});
    grid()->addColumn({QStringLiteral("GrdBaseDmViewColumn2"), QStringLiteral("KHOI"),
                       QStringLiteral("Tên khối lớp"), 420, DbColumn::Text, false});
    grid()->addColumn({QStringLiteral("GrdBaseDmViewColumn3"), QStringLiteral("TUOI"),
                       QStringLiteral("Độ tuổi"), 74, DbColumn::Text, false});

    navigator()->setHandler(NavigatorButton::Insert, [this] { addGradeLevel(); });
    navigator()->setHandler(NavigatorButton::Edit, [this] { editGradeLevel(); });
    navigator()->setHandler(NavigatorButton::Post, [this] { saveGradeLevel(); });
    navigator()->setHandler(NavigatorButton::Delete, [this] { deleteGradeLevel(); });

    guarded(this, [this] { finishCreation(); });
}

void GradeLevelCatalogue::finishCreation() {
    CatalogueWindow::finishCreation();
    // Reopened after the base class's own finishing, so the grid starts from a fresh read.
    m_gradeLevels->close();
    m_gradeLevels->open();
}

void GradeLevelCatalogue::showGradeLevelDialog() {
    GradeLevelDialog dialog(*m_gradeLevels);
    dialog.exec();
}

void GradeLevelCatalogue::addGradeLevel() {
    // The new row is current when the dialog binds to the data set, so the dialog edits it.
    m_gradeLevels->append();
    showGradeLevelDialog();
}

void GradeLevelCatalogue::editGradeLevel() {
    showGradeLevelDialog();
}

void GradeLevelCatalogue::saveGradeLevel() {
    // Posts a pending edit, then reopens so any row the AfterPost hook removed as incomplete
    // leaves the list.
    m_gradeLevels->edit();
    m_gradeLevels->post();
    m_gradeLevels->close();
    m_gradeLevels->open();
}

// A grade level with classes is kept: no window would reach its classes and their students again.
void GradeLevelCatalogue::deleteGradeLevel() {
    // Counts the classes under the current row's ID. A count of 0 lets the delete go on to the
    // question. A count of 2 gives "Khối lớp này có 2 lớp học, không xóa được!" and nothing is
    // deleted.
    const int classes = catalogues::classesOfGradeLevel(
        m_context.connection(), m_gradeLevels->value(QStringLiteral("ID")).toLongLong());
    deleteUnlessInUse(*navigator(),
                      classes == 0
                          ? QString()
                          : QStringLiteral("Khối lớp này có %1 lớp học, không xóa được!").arg(classes));
}

void GradeLevelCatalogue::giveNewGradeLevelId(DataSet& gradeLevels) {
    // The ID comes from the context, so the row has one before its first post.
    gradeLevels.setValue(QStringLiteral("ID"), m_context.newId());
}

void GradeLevelCatalogue::removeIncompleteAndReload(DataSet& gradeLevels) {
    // This runs on the connection, not on the row, so the refresh is what takes any removed row
    // out of the list.
    catalogues::removeIncompleteGradeLevels(m_context.connection());
    gradeLevels.refresh();
}
