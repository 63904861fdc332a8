#include "SchoolIdentityDialog.h"

#include "core/AppContext.h"
#include "ui/framework/Messages.h"
#include "ui/framework/StyledMessageBox.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
struct FieldSpec {
    const char* objectName;
    const char* caption;
    const char* name; // as the length message names it
    int length;
    int width; // of the edit, in pixels
};

// In the order of SchoolIdentityDialog::Field.
const FieldSpec kFields[] = {
    {"superiorBodyEdit", "Cơ quan chủ quản", "Cơ quan chủ quản", SchoolIdentity::kSuperiorBodyLength, 380},
    {"schoolNameEdit", "Tên trường", "Tên trường", SchoolIdentity::kSchoolNameLength, 380},
    {"budgetCodeEdit", "Mã QHNS", "Mã QHNS", SchoolIdentity::kBudgetCodeLength, 140},
    {"addressEdit", "Địa chỉ", "Địa chỉ", SchoolIdentity::kAddressLength, 380},
    {"placeNameEdit", "Địa danh (ghi ngày tháng)", "Địa danh", SchoolIdentity::kPlaceNameLength, 240},
    {"principalEdit", "Hiệu trưởng", "Hiệu trưởng", SchoolIdentity::kPersonNameLength, 240},
    {"accountantEdit", "Kế toán", "Kế toán", SchoolIdentity::kPersonNameLength, 240},
    {"cashierEdit", "Thủ quỹ", "Thủ quỹ", SchoolIdentity::kPersonNameLength, 240},
};

// The identity's fields in the order of the edits.
std::array<QString*, 8> fieldsOf(SchoolIdentity& id) {
    return {&id.superiorBody, &id.schoolName, &id.budgetCode, &id.address,
            &id.placeName,    &id.principal,  &id.accountant, &id.cashier};
}
} // namespace

SchoolIdentityDialog::SchoolIdentityDialog(AppContext& context, QWidget* parent)
    : BaseDialog(parent), m_context(context) {
    static_assert(std::size(kFields) == Count);
    setObjectName(QStringLiteral("SchoolIdentityDialog"));
    setWindowTitle(QStringLiteral("Thông tin đơn vị"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    auto* grid = new QGridLayout(clientArea());
    grid->setContentsMargins(24, 20, 24, 8);
    grid->setHorizontalSpacing(12);
    for (int i = 0; i < Count; ++i) {
        auto* label = new QLabel(QString::fromUtf8(kFields[i].caption), clientArea());
        m_edits[i] = new QLineEdit(clientArea());
        m_edits[i]->setObjectName(QString::fromLatin1(kFields[i].objectName));
        m_edits[i]->setFixedWidth(kFields[i].width);
        label->setBuddy(m_edits[i]);
        grid->addWidget(label, i, 0);
        grid->addWidget(m_edits[i], i, 1, Qt::AlignLeft);
        if (i > 0)
            setTabOrder(m_edits[i - 1], m_edits[i]);
    }
    grid->setRowStretch(Count, 1);
    setTabOrder(m_edits[Count - 1], acceptButton());
    resize(580, 340);

    connect(acceptButton(), &QPushButton::clicked, this,
            [this] { guarded(this, [this] { saveAndClose(); }); });
    guarded(this, [this] { finishCreation(); });
}

void SchoolIdentityDialog::finishCreation() {
    BaseDialog::finishCreation();
    m_saved = SchoolIdentity::load(m_context.connection());
    showIdentity(m_saved);
}

SchoolIdentity SchoolIdentityDialog::typed() const {
    SchoolIdentity id;
    const auto fields = fieldsOf(id);
    for (int i = 0; i < Count; ++i)
        *fields[i] = m_edits[i]->text().trimmed();
    return id;
}

void SchoolIdentityDialog::showIdentity(const SchoolIdentity& identity) {
    SchoolIdentity copy = identity;
    const auto fields = fieldsOf(copy);
    for (int i = 0; i < Count; ++i)
        m_edits[i]->setText(*fields[i]);
}

bool SchoolIdentityDialog::save() {
    SchoolIdentity id = typed();
    const auto fields = fieldsOf(id);
    for (int i = 0; i < Count; ++i) {
        if (fields[i]->size() > kFields[i].length) {
            Messages::information(this, QStringLiteral("%1 dài tối đa %2 ký tự")
                                            .arg(QString::fromUtf8(kFields[i].name))
                                            .arg(kFields[i].length));
            m_edits[i]->setFocus(Qt::OtherFocusReason);
            return false;
        }
    }
    if (!id.saveOver(m_context.connection(), m_saved)) {
        showSavedElsewhere(id);
        return false;
    }
    m_saved = id;
    return true;
}

void SchoolIdentityDialog::showSavedElsewhere(SchoolIdentity mine) {
    SchoolIdentity theirs = SchoolIdentity::load(m_context.connection());
    const auto read = fieldsOf(m_saved), now = fieldsOf(theirs), typedNow = fieldsOf(mine);
    const auto quoted = [](const QString& v) {
        return v.isEmpty() ? QStringLiteral("trống") : QStringLiteral("«%1»").arg(v);
    };
    QStringList changed, unsaved;
    for (int i = 0; i < Count; ++i) {
        const QString name = QString::fromUtf8(kFields[i].name);
        if (*now[i] != *read[i])
            changed << QStringLiteral("%1 nay là %2").arg(name, quoted(*now[i]));
        if (*typedNow[i] != *read[i])
            unsaved << QStringLiteral("%1 %2").arg(name, quoted(*typedNow[i]));
    }
    // The window shows what is stored now; what was typed is named in the message.
    m_saved = theirs;
    showIdentity(theirs);
    Messages::error(this,
                    QStringLiteral("Thông tin đơn vị vừa được người khác sửa: %1. Chưa ghi những gì bạn sửa "
                                   "(%2); thông tin đã được đọc lại.")
                        .arg(changed.join(QStringLiteral(", ")), unsaved.join(QStringLiteral(", "))));
}

void SchoolIdentityDialog::saveAndClose() {
    if (!save())
        return;
    Messages::information(this, QStringLiteral("Đã thực hiện xong!"));
    close();
}

void SchoolIdentityDialog::closeEvent(QCloseEvent* event) {
    if (typed() == m_saved) {
        BaseDialog::closeEvent(event);
        return;
    }
    const int answer = styledMessage(mbYes, QStringLiteral("Có ghi lại không"), mtConfirmation,
                                     mbYes | mbNo | mbCancel, QStringLiteral("Chú ý"));
    bool saved = false;
    if (answer == mrYes)
        guarded(this, [this, &saved] { saved = save(); });
    if (answer == mrNo || saved)
        BaseDialog::closeEvent(event);
    else
        event->ignore();
}
