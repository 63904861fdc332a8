#include "ClassBatchDialog.h"

#include "core/AppContext.h"
#include "core/catalogues/CatalogueSql.h"
#include "core/catalogues/ClassGeneration.h"
#include "ui/framework/DbGrid.h"
#include "ui/framework/Messages.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

using namespace catalogues;

ClassBatchDialog::ClassBatchDialog(AppContext& context, QWidget* parent)
    : BaseDialog(parent), m_context(context), SQL(&m_context.connection()) {
    setObjectName(QStringLiteral("NhapNhieuLopF"));
    setWindowTitle(QStringLiteral("Nhập nhiều lớp"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    cancelButton()->hide();

    qNHAP_NHIEU_LOP = new DataSet(&m_context.connection(), this);
    qNHAP_NHIEU_LOP->setObjectName(QStringLiteral("qNHAP_NHIEU_LOP"));
    qNHAP_NHIEU_LOP->setSQL(kNhapNhieuLopList);
    qNHAP_NHIEU_LOP->setInsertSQL(kNhapNhieuLopInsert);
    qNHAP_NHIEU_LOP->setDeleteSQL(kNhapNhieuLopDelete);
    qNHAP_NHIEU_LOP->setKeyFields({});
    qNHAP_NHIEU_LOP->afterPost = [this](DataSet& d) { qNHAP_NHIEU_LOPAfterPost(d); };
    ds = new DataSource(qNHAP_NHIEU_LOP, this);

    dbGrid1 = new DbGrid(clientArea());
    dbGrid1->setObjectName(QStringLiteral("dbGrid1"));
    dbGrid1->setDataSource(ds);
    dbGrid1->setEditing(false);
    dbGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbGrid1->addColumn({QStringLiteral("dbGrid1STT"), QStringLiteral("STT"), QStringLiteral("STT Khối lớp"),
                        88, DbColumn::Number, false});
    dbGrid1->addColumn({QStringLiteral("dbGrid1PHONG_HOC"), QStringLiteral("PHONG_HOC"),
                        QStringLiteral("Phòng học"), 152, DbColumn::Text, false});
    dbGrid1->addColumn({QStringLiteral("dbGrid1LOP"), QStringLiteral("LOP"), QStringLiteral("Lớp"), 465,
                        DbColumn::Text, false});
    dbGrid1->setPasteHandler(
        [this](const QList<QStringList>& lines) { guarded(this, [&] { pasteLines(lines); }); });
    dbGrid1->installEventFilter(this);
    auto* lay = new QVBoxLayout(clientArea());
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(dbGrid1);
    resize(760, 420);

    connect(acceptButton(), &QPushButton::clicked, this,
            [this] { guarded(this, [this] { btChapNhanClick(); }); });
    finishCreation();
}

void ClassBatchDialog::onShow() {
    BaseDialog::onShow();
    dbGrid1->setFocus();
    guarded(this, [this] {
        qNHAP_NHIEU_LOP->close();
        qNHAP_NHIEU_LOP->open();
        qNHAP_NHIEU_LOP->append();
    });
}

void ClassBatchDialog::qNHAP_NHIEU_LOPAfterPost(DataSet& DataSet) {
    cleanUpNhapNhieuLop(SQL);
    DataSet.refresh();
}

void ClassBatchDialog::pasteLines(const QList<QStringList>& lines) {
    DataSet* q = qNHAP_NHIEU_LOP;
    if (!q->active())
        return;
    int first = dbGrid1->currentIndex().isValid() ? dbGrid1->currentIndex().column() : colSTT;
    const int fLop = q->fieldIndex(QStringLiteral("LOP"));
    const int maxText = fLop >= 0 ? q->fields()[fLop].length : 0;
    // Every line is read and checked before any is saved: a refused paste leaves no half of itself behind.
    const QList<PastedClass> rows = readPastedClasses(lines, first, maxText);
    QList<int> numbers;
    for (const PastedClass& r : rows)
        if (!r.STT.isNull())
            numbers << r.STT.toInt();
    const QList<int> missing = missingGradeNumbers(m_context.connection(), numbers);
    if (!missing.isEmpty()) {
        QStringList where;
        for (const PastedClass& r : rows)
            if (!r.STT.isNull() && missing.contains(r.STT.toInt()))
                where << QStringLiteral("dòng %1 (số %2)").arg(r.line).arg(r.STT.toInt());
        Messages::information(this,
                              QStringLiteral("Không có khối lớp nào mang số thứ tự này: %1. Chưa dán dòng "
                                             "nào; hãy khai báo khối lớp trước.")
                                  .arg(where.join(QStringLiteral(", "))));
        return;
    }
    for (int i = 0; i < rows.size(); ++i) {
        // The first line fills the empty row waiting for it; starting each further line saves the one before.
        if (!(i == 0 && q->state() == DataSet::State::Insert && !q->isModified()))
            q->append();
        const PastedClass& r = rows[i];
        q->setValue(QStringLiteral("STT"), r.STT);
        q->setValue(QStringLiteral("PHONG_HOC"), r.PHONG_HOC);
        q->setValue(QStringLiteral("LOP"), r.LOP);
    }
    if (rows.size() >= 2)
        q->post();
}

void ClassBatchDialog::deleteRow() {
    DataSet* q = qNHAP_NHIEU_LOP;
    if (!q->active() || q->isEmpty())
        return;
    if (!Messages::confirm(this, QStringLiteral("Bạn có chắc chắn xóa không?")))
        return;
    q->remove();
}

void ClassBatchDialog::btChapNhanClick() {
    qNHAP_NHIEU_LOP->edit();
    qNHAP_NHIEU_LOP->post();
    generateClasses(m_context.connection(), m_context.schoolYear());
    close();
}

bool ClassBatchDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == dbGrid1 && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Delete && (key->modifiers() & Qt::ControlModifier)) {
            guarded(this, [this] { deleteRow(); });
            return true;
        }
    }
    return BaseDialog::eventFilter(watched, event);
}
