/*
 * Lists the fee items of one school year in a read-only grid and routes the navigator's insert,
 * edit, post and delete buttons to its own methods. Adding appends a row and opens FeeItemDialog
 * on it, and editing opens the same dialog on the current row. The data set's AfterInsert hook
 * gives each new row an ID and the year. Its AfterPost hook runs the normalisation on the
 * connection and refreshes, so a post from the dialog or from the bar passes through both hooks.
 */
#include "FeeItemCatalogue.h"

#include "DeletionGuard.h"
#include "FeeItemDialog.h"
#include "core/AppContext.h"
#include "core/DataSet.h"
#include "core/SqlText.h"
#include "core/catalogues/CatalogueSql.h"
#include "core/catalogues/CatalogueUse.h"
#include "ui/framework/DbGrid.h"
#include "ui/framework/Messages.h"
#include "ui/framework/NavigatorBar.h"

FeeItemCatalogue::FeeItemCatalogue(AppContext& context, QWidget* parent)
    : CatalogueWindow(parent), m_context(context) {
    setObjectName(QStringLiteral("TDMKTF"));
    setWindowTitle(QStringLiteral("Danh mục các khoản thu"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    m_feeItems = new DataSet(&m_context.connection(), this);
    m_feeItems->setObjectName(QStringLiteral("q1"));
    m_feeItems->setSQL(sqlText(catalogues::kFeeItemList));
    m_feeItems->setInsertSQL(sqlText(catalogues::kFeeItemInsert));
    // Changes and deletions by the data set's own rule, which refuses a row changed meanwhile elsewhere.
    m_feeItems->setHook(DataSet::Hook::AfterInsert, [this](DataSet& d) { fillNewFeeItem(d); });
    m_feeItems->setHook(DataSet::Hook::AfterPost, [this](DataSet& d) { normaliseAndReload(d); });
    source()->setDataSet(m_feeItems);

    // The grid only shows rows; every change goes through the dialog or the bar.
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

    navigator()->setHandler(NavigatorButton::Insert, [this] { addFeeItem(); });
    navigator()->setHandler(NavigatorButton::Edit, [this] { editFeeItem(); });
    navigator()->setHandler(NavigatorButton::Post, [this] { saveFeeItem(); });
    navigator()->setHandler(NavigatorButton::Delete, [this] { deleteFeeItem(); });

    guarded(this, [this] { finishCreation(); });
}

void FeeItemCatalogue::finishCreation() {
    CatalogueWindow::finishCreation();
    m_feeItems->close();
    // The list is closed first so that the parameter, which is the school year read now, applies
    // when it reopens. A later change of year leaves this list on the old year until the window is
    // built again.
    m_feeItems->setParam(QStringLiteral("pnam"), m_context.schoolYear());
    m_feeItems->open();
}

void FeeItemCatalogue::showFeeItemDialog() {
    FeeItemDialog dialog(*m_feeItems);
    dialog.exec();
}

void FeeItemCatalogue::addFeeItem() {
    // The appended row is current when the dialog binds to the data set, so the dialog edits that
    // new row.
    m_feeItems->append();
    showFeeItemDialog();
}

void FeeItemCatalogue::editFeeItem() {
    showFeeItemDialog();
}

void FeeItemCatalogue::saveFeeItem() {
    // Posts any pending edit, then closes and reopens so the list shows the rows as stored,
    // including what the normalisation changed.
    m_feeItems->edit();
    m_feeItems->post();
    m_feeItems->close();
    m_feeItems->open();
}

// An item the months bill is kept: the next preparation of their sheets would drop its lines.
void FeeItemCatalogue::deleteFeeItem() {
    // The current row's ID picks the months. An empty list lets the delete go on to the usual
    // question. Any other list becomes the refusal, for example three months give "Khoản thu này
    // đã có trong 3 tháng (…)", and nothing is deleted.
    const QStringList months = catalogues::monthsOfFeeItem(
        m_context.connection(), m_feeItems->value(QStringLiteral("ID")).toLongLong());
    deleteUnlessInUse(
        *navigator(),
        months.isEmpty()
            ? QString()
            : QStringLiteral("Khoản thu này đã có trong %1, không xóa được!").arg(monthsPhrase(months)));
}

void FeeItemCatalogue::fillNewFeeItem(DataSet& feeItems) {
    // The ID comes from the context, so it is set before the row is first posted.
    feeItems.setValue(QStringLiteral("ID"), m_context.newId());
    feeItems.setValue(QStringLiteral("NAM"), m_context.schoolYear());
}

void FeeItemCatalogue::normaliseAndReload(DataSet& feeItems) {
    // This runs on the connection, not on the data set's row, so the refresh is what brings its
    // changes into the list.
    catalogues::normaliseFeeItems(m_context.connection());
    feeItems.refresh();
}
