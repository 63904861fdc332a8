#include "StudentListDialog.h"

#include "core/AppContext.h"
#include "core/students/PastedStudents.h"
#include "core/students/StudentList.h"
#include "ui/framework/DbGrid.h"
#include "ui/framework/DbWidgets.h"
#include "ui/framework/Messages.h"
#include "ui/framework/NavigatorBar.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace studentlist;

void StudentListDialog::Command::execute() {
    connection->execute(text, params);
}

StudentListDialog::StudentListDialog(AppContext& context, QWidget* parent)
    : BaseDialog(parent), m_context(context) {
    setWindowTitle(QStringLiteral("Nhập danh sách học sinh"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    Connection* con = &m_context.connection();
    SQL.connection = con;

    qKHOI_LOP = new DataSet(con, this);
    qKHOI_LOP->setSQL(QStringLiteral("select ID, KHOI from KHOI_LOP order by STT"));
    qKHOI_LOP->setReadOnly(true);
    qLOP_HOC = new DataSet(con, this);
    qLOP_HOC->setSQL(QStringLiteral("Select ID, LOP from LOP_HOC where ID_KHOI_LOP = :pID"));
    qLOP_HOC->setReadOnly(true);
    qDSHS = new DataSet(con, this);
    qDSHS->setSQL(kListSql);
    qDSHS->setInsertSQL(kInsertSql);
    qDSHS->setUpdateSQL(kUpdateSql);
    qDSHS->setDeleteSQL(kDeleteSql);
    qDSHS->afterInsert = [this](DataSet& ds) { qDSHSAfterInsert(ds); };
    qDSHS->afterPost = [this](DataSet& ds) { qDSHSAfterPost(ds); };
    qCheck = new DataSet(con, this);
    qCheck->setReadOnly(true);
    dsKHOI_LOP = new DataSource(qKHOI_LOP, this);
    dsLOP_HOC = new DataSource(qLOP_HOC, this);
    dsDSHS = new DataSource(qDSHS, this);

    QWidget* area = clientArea();
    rbKhai_bao = new QGroupBox(QStringLiteral("Khai báo"), area);
    rbKhai_bao->setObjectName(QStringLiteral("rbKhai_bao"));
    rbKhai_baoItems = new QButtonGroup(this);
    auto* radios = new QHBoxLayout(rbKhai_bao);
    const QString items[] = {QStringLiteral("Một học sinh"), QStringLiteral("Theo lớp"),
                             QStringLiteral("Theo khối"), QStringLiteral("Toàn trường")};
    for (int i = 0; i < 4; ++i) {
        auto* b = new QRadioButton(items[i], rbKhai_bao);
        rbKhai_baoItems->addButton(b, i);
        radios->addWidget(b, 1);
    }
    rbKhai_baoItems->button(1)->setChecked(true);
    connect(rbKhai_baoItems, &QButtonGroup::idClicked, this,
            [this] { guarded(this, [this] { rbKhai_baoClick(); }); });

    lbl3 = new QLabel(QStringLiteral("Thuộc Khối"), area);
    cbKHOI_LOP = new DbLookupCombo(area);
    cbKHOI_LOP->setObjectName(QStringLiteral("cbKHOI_LOP"));
    cbKHOI_LOP->bindList(dsKHOI_LOP, QStringLiteral("KHOI"));
    lbl3->setBuddy(cbKHOI_LOP);
    lbl2 = new QLabel(QStringLiteral("Thuộc Lớp"), area);
    cbLOP_HOC = new DbLookupCombo(area);
    cbLOP_HOC->setObjectName(QStringLiteral("cbLOP_HOC"));
    cbLOP_HOC->bindList(dsLOP_HOC, QStringLiteral("LOP"));
    lbl2->setBuddy(cbLOP_HOC);

    dbGrid1 = new DbGrid(area);
    dbGrid1->setObjectName(QStringLiteral("dbGrid1"));
    dbGrid1->setDataSource(dsDSHS);
    dbGrid1->addColumn(
        {QStringLiteral("MSHS"), QStringLiteral("MSHS"), QStringLiteral("Mã số Học sinh"), 98});
    dbGrid1->addColumn(
        {QStringLiteral("HO_TEN"), QStringLiteral("HO_TEN"), QStringLiteral("Họ và tên"), 292});
    dbGrid1->addColumn({QStringLiteral("NGAY_SINH"), QStringLiteral("NGAY_SINH"),
                        QStringLiteral("Ngày tháng năm sinh"), 149, DbColumn::Date});
    dbGrid1->addColumn({QStringLiteral("MIEN_GIAM"), QStringLiteral("MIEN_GIAM"), QStringLiteral("Miễn giảm"),
                        69, DbColumn::Number});
    dbGrid1->setShowGrid(true);
    dbGrid1->setTabKeyNavigation(true);
    dbGrid1->verticalHeader()->setVisible(true);
    dbGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    dbGrid1->setPasteHandler(
        [this](const QList<QStringList>& lines) { guarded(this, [this, &lines] { dbGrid1Paste(lines); }); });

    auto* selectors = new QGridLayout;
    selectors->setHorizontalSpacing(10);
    selectors->addWidget(lbl3, 0, 0);
    selectors->addWidget(cbKHOI_LOP, 0, 1);
    selectors->addWidget(lbl2, 0, 2);
    selectors->addWidget(cbLOP_HOC, 0, 3);
    selectors->setColumnStretch(1, 1);
    selectors->setColumnStretch(3, 1);
    auto* column = new QVBoxLayout(area);
    column->setContentsMargins(8, 8, 8, 4);
    column->addWidget(rbKhai_bao);
    column->addLayout(selectors);
    column->addWidget(dbGrid1, 1);

    // The bar fills the bottom strip; the dialog's own buttons are not used here.
    acceptButton()->hide();
    cancelButton()->hide();
    buttonPanel()->hide();
    qvNav = new NavigatorBar(buttonStrip());
    qvNav->setObjectName(QStringLiteral("qvNav"));
    qvNav->setVisibleButtons(buttonBit(NavigatorButton::First) | buttonBit(NavigatorButton::Prior) |
                             buttonBit(NavigatorButton::Next) | buttonBit(NavigatorButton::Last) |
                             buttonBit(NavigatorButton::Insert) | buttonBit(NavigatorButton::Edit) |
                             buttonBit(NavigatorButton::Delete) | buttonBit(NavigatorButton::Post) |
                             buttonBit(NavigatorButton::Close));
    qvNav->setDataSource(dsDSHS);
    qvNav->setHandler(NavigatorButton::Insert, [this] { qvNavBtnInsert(); });
    qvNav->setHandler(NavigatorButton::Edit, [this] { qvNavBtnEdit(); });
    qvNav->setHandler(NavigatorButton::Post, [this] { qvNavBtnPost(); });
    qvNav->setHandler(NavigatorButton::Close, [this] { qvNavBtnClose(); });
    QLayout* strip = buttonStrip()->layout();
    if (!strip)
        strip = new QHBoxLayout(buttonStrip());
    // The strip's spacer kept the dialog buttons to the right; the bar takes the whole width instead.
    for (int i = strip->count() - 1; i >= 0; --i)
        if (strip->itemAt(i)->spacerItem())
            delete strip->takeAt(i);
    strip->setContentsMargins(4, 0, 4, 0);
    strip->addWidget(qvNav);

    setTabOrder(rbKhai_baoItems->button(0), cbKHOI_LOP);
    setTabOrder(cbKHOI_LOP, cbLOP_HOC);
    setTabOrder(cbLOP_HOC, dbGrid1);

    connect(dsKHOI_LOP, &DataSource::dataChange, this, [this](int field) {
        if (field < 0)
            guarded(this, [this] { dsKHOI_LOPDataChange(); });
    });
    connect(dsLOP_HOC, &DataSource::dataChange, this, [this](int field) {
        if (field < 0)
            guarded(this, [this] { dsLOP_HOCDataChange(); });
    });
    // The grid's exit: the focus went from the grid (or its cell editor) to another control of this window.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        const auto inGrid = [this](QWidget* w) { return w && (w == dbGrid1 || dbGrid1->isAncestorOf(w)); };
        if (inGrid(old) && now && !inGrid(now) && now->window() == this && isVisible())
            guarded(this, [this] { dbGrid1Exit(); });
    });

    resize(680, 500);
    guarded(this, [this] { finishCreation(); });
}

StudentListDialog::~StudentListDialog() {
    // The data sets go before the widgets bound to them; nothing may react on the way out.
    disconnect(qApp, nullptr, this, nullptr);
    dsKHOI_LOP->disconnect(this);
    dsLOP_HOC->disconnect(this);
}

int StudentListDialog::rbKhai_baoIndex() const {
    return rbKhai_baoItems->checkedId();
}

void StudentListDialog::onShow() {
    BaseDialog::onShow();
    startMonth();
    qKHOI_LOP->close();
    qKHOI_LOP->open();
    if (cbKHOI_LOP->count() > 0)
        cbKHOI_LOP->setCurrentIndex(0);
    stt0(dbGrid1);
}

void StudentListDialog::startMonth() {
    startMonthFromPrevious(m_context.connection(), m_context.schoolYear(), m_context.month());
}

void StudentListDialog::dsKHOI_LOPDataChange() {
    if (!qKHOI_LOP->active())
        return;
    qLOP_HOC->close();
    qLOP_HOC->setParam(QStringLiteral("pID"),
                       qKHOI_LOP->isEmpty() ? QVariant() : qKHOI_LOP->value(QStringLiteral("ID")));
    qLOP_HOC->open();
    if (!qLOP_HOC->isEmpty()) {
        if (cbLOP_HOC->currentIndex() != 0)
            cbLOP_HOC->setCurrentIndex(0);
        qvNav->setEnabled(true);
    } else {
        qvNav->setEnabled(false);
    }
}

void StudentListDialog::dsLOP_HOCDataChange() {
    if (!qLOP_HOC->active())
        return;
    if (qLOP_HOC->isEmpty()) {
        stt0(dbGrid1);
        qvNav->setEnabled(false);
        // A grade level without classes shows no students rather than those of the class shown before.
        if (qDSHS->isEditing())
            qDSHS->post();
        qDSHS->close();
        return;
    }
    const QVariant id = qLOP_HOC->value(QStringLiteral("ID"));
    if (qDSHS->active() && qDSHS->param(QStringLiteral("pID")) == id &&
        qDSHS->param(QStringLiteral("pTHANG")) == m_context.month())
        return; // the same class again: nothing to reload
    // A row still pending belongs to the class shown so far: keep it before the list changes.
    if (qDSHS->isEditing())
        qDSHS->post();
    qDSHS->close();
    qDSHS->setParam(QStringLiteral("pID"), id.toLongLong());
    qDSHS->setParam(QStringLiteral("pTHANG"), m_context.month());
    qDSHS->open();
}

void StudentListDialog::rbKhai_baoClick() {
    const int index = rbKhai_baoIndex();
    if (index == 0 || index == 1) {
        qvNav->setDataSource(dsDSHS);
        return;
    }
    if (qDSHS->isEditing())
        cleanUp(*qDSHS);
    qvNav->setDataSource(nullptr);
}

void StudentListDialog::stt0(DbGrid* grid) {
    grid->setPasteEnabled(false);
    grid->setEditing(false);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    mode_pri = Browse;
}

void StudentListDialog::stt1(DbGrid* grid) {
    grid->setPasteEnabled(false);
    grid->setEditing(true);
    grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    mode_pri = Typing;
}

void StudentListDialog::stt2(DbGrid* grid) {
    grid->setPasteEnabled(true);
    grid->setEditing(false);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    mode_pri = Paste;
}

void StudentListDialog::qvNavBtnInsert() {
    const int index = rbKhai_baoIndex();
    if (index == 1)
        stt2(dbGrid1);
    else if (index == 0)
        stt1(dbGrid1);
    qDSHS->append();
    dbGrid1->setFocus();
}

void StudentListDialog::qvNavBtnEdit() {
    stt1(dbGrid1);
    qDSHS->edit();
    dbGrid1->setFocus();
}

void StudentListDialog::qvNavBtnPost() {
    commitCellEditor();
    qDSHS->edit();
    qDSHS->post();
}

void StudentListDialog::qvNavBtnClose() {
    close();
}

void StudentListDialog::qDSHSAfterInsert(DataSet& ds) {
    ds.setValue(QStringLiteral("ID"), m_context.newId());
    ds.setValue(QStringLiteral("ID_LOP"), qLOP_HOC->value(QStringLiteral("ID")).toLongLong());
    ds.setValue(QStringLiteral("THANG"), m_context.month());
    ds.setValue(QStringLiteral("THOI_HOC"), kStillAtSchool);
    ds.setValue(QStringLiteral("MIEN_GIAM"), kNoReduction);
}

void StudentListDialog::cleanUp(DataSet& ds) {
    SQL.text = kCleanUpSql;
    SQL.params.clear();
    SQL.params.set(QStringLiteral("blank"), QString(QLatin1String("")));
    SQL.execute();
    if (ds.active())
        ds.refresh();
}

void StudentListDialog::qDSHSAfterPost(DataSet& ds) {
    cleanUp(ds);
}

void StudentListDialog::dbGrid1Exit() {
    // The refresh saves a row still being added or changed; its own clean-up then removes it when it has no
    // name.
    cleanUp(*qDSHS);
    stt0(dbGrid1);
}

QStringList StudentListDialog::pasteFields() const {
    // The columns as they show, from the focused one on.
    const QHeaderView* h = dbGrid1->horizontalHeader();
    const QModelIndex cur = dbGrid1->currentIndex();
    QStringList fields;
    for (int v = cur.isValid() ? h->visualIndex(cur.column()) : 0; v < dbGrid1->columnCount(); ++v) {
        const int c = h->logicalIndex(v);
        if (c >= 0 && dbGrid1->column(c).visible)
            fields << dbGrid1->column(c).field;
    }
    return fields;
}

void StudentListDialog::dbGrid1Paste(const QList<QStringList>& lines) {
    if (mode_pri != Paste || !qDSHS->active() || !qLOP_HOC->active() || qLOP_HOC->isEmpty())
        return;
    QHash<QString, int> widths;
    for (const FieldInfo& f : qDSHS->fields())
        if (f.kind == FieldInfo::Text && f.length > 0)
            widths.insert(f.name.toUpper(), f.length);
    const PastedRows pasted = readPastedStudents(lines, pasteFields(), widths);
    if (!pasted.ok()) {
        Messages::information(this, pasteRefusedMessage(pasted.problems));
        return;
    }
    if (pasted.rows.isEmpty())
        return;
    // Starting a new row saves the one pending, as every pasted line does with the line before.
    if (qDSHS->isEditing())
        qDSHS->post();
    if (pasted.rows.size() == 1) {
        // A single line stays pending until it is saved.
        const NewStudent& r = pasted.rows.first();
        qDSHS->append();
        const std::pair<const char*, QVariant> values[] = {
            {"MSHS", r.MSHS}, {"HO_TEN", r.HO_TEN}, {"NGAY_SINH", r.NGAY_SINH}, {"MIEN_GIAM", r.MIEN_GIAM}};
        for (const auto& [field, value] : values)
            if (!value.isNull())
                qDSHS->setValue(QString::fromLatin1(field), value);
        return;
    }
    const QVector<qint64> ids =
        insertStudents(m_context.connection(), qLOP_HOC->value(QStringLiteral("ID")).toLongLong(),
                       m_context.month(), pasted.rows);
    qDSHS->refresh();
    for (int i = ids.size() - 1; i >= 0; --i)
        if (qDSHS->locate(QStringLiteral("ID"), ids[i]))
            break;
}

void StudentListDialog::commitCellEditor() {
    dbGrid1->commitEditor();
}

bool StudentListDialog::settlePendingRow() {
    commitCellEditor();
    if (!qDSHS->isEditing())
        return true;
    const bool nameless = qDSHS->value(QStringLiteral("HO_TEN")).toString().trimmed().isEmpty();
    // A new row without a name would be removed by the clean-up anyway, and an untouched one holds nothing.
    if ((qDSHS->state() == DataSet::State::Insert && nameless) || !qDSHS->isModified()) {
        qDSHS->cancel();
        return true;
    }
    // The bar asks, even while "Theo khối" or "Toàn trường" has it detached.
    DataSource* bound = qvNav->dataSource();
    qvNav->setDataSource(dsDSHS);
    const int answer = qvNav->promptToSave();
    qvNav->setDataSource(bound);
    return answer != mrCancel;
}

void StudentListDialog::reject() {
    if (leaving_pri)
        return;
    leaving_pri = true;
    bool stay = false;
    // A failed save keeps the window open with the row still pending.
    if (!guarded(this, [this, &stay] { stay = !settlePendingRow(); }))
        stay = true;
    leaving_pri = false;
    if (!stay)
        BaseDialog::reject();
}
