/*
 * Lets the user edit the school's identity row and its bank account. kFields, the Field enum and
 * fieldsOf list the fields in one shared order, so each edit, length limit and SchoolIdentity
 * member is reached by the same index. finishCreation reads the stored identity into m_saved, and
 * typed() collects what is on screen. save() checks the input, then writes with m_saved as the
 * value it expects to replace; when that write is refused, showSavedElsewhere reloads the row and
 * names both sides. closeEvent compares typed() with m_saved to decide whether to ask before
 * closing.
 */
#include "SchoolIdentityDialog.h"

#include "core/AppContext.h"
#include "core/bank/Banks.h"
#include "core/bank/VietQr.h"
#include "ui/bank/QrPainting.h"
#include "ui/framework/Messages.h"
#include "ui/framework/StyledMessageBox.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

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
    {"accountNumberEdit", "Số tài khoản", "Số tài khoản", SchoolIdentity::kAccountNumberLength, 200},
    {"accountHolderEdit", "Chủ tài khoản", "Chủ tài khoản", SchoolIdentity::kAccountHolderLength, 380},
};
// The bank's row comes before the account's edits.
constexpr int kBankRow = 8;

// The identity's fields in the order of the edits.
std::array<QString*, 10> fieldsOf(SchoolIdentity& id) {
    // The pointers point into id and are valid only while that object lives.
    return {&id.superiorBody, &id.schoolName, &id.budgetCode, &id.address,       &id.placeName,
            &id.principal,    &id.accountant, &id.cashier,    &id.accountNumber, &id.accountHolder};
}

// Empty means no account. A BIN the bank list knows shows its short name; any other BIN is shown
// by its code alone.
QString bankCaption(const QString& bin) {
    if (bin.isEmpty())
        return QStringLiteral("(chưa có tài khoản)");
    const bank::Bank* b = bank::bankByBin(bin);
    return b ? QStringLiteral("%1 — %2").arg(b->shortName, b->bin)
             : QStringLiteral("Mã ngân hàng %1").arg(bin);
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
    m_bankCombo = new QComboBox(clientArea());
    m_bankCombo->setObjectName(QStringLiteral("bankCombo"));
    m_bankCombo->setFixedWidth(380);
    // The first item carries an empty BIN, which stands for "no bank"; typed() reads it back as an
    // empty bankBin.
    m_bankCombo->addItem(bankCaption({}), QString());
    for (const bank::Bank& b : bank::banks())
        m_bankCombo->addItem(bankCaption(b.bin), b.bin);
    for (int i = 0; i < Count; ++i) {
        // The grid row skips row 8, which holds the bank: AccountNumber (i = 8) goes to row 9 and
        // AccountHolder to row 10.
        const int row = i < kBankRow ? i : i + 1;
        auto* label = new QLabel(QString::fromUtf8(kFields[i].caption), clientArea());
        m_edits[i] = new QLineEdit(clientArea());
        m_edits[i]->setObjectName(QString::fromLatin1(kFields[i].objectName));
        m_edits[i]->setFixedWidth(kFields[i].width);
        label->setBuddy(m_edits[i]);
        grid->addWidget(label, row, 0);
        grid->addWidget(m_edits[i], row, 1, Qt::AlignLeft);
        // Tab goes from the cashier's edit to the bank combo and then to the account number,
        // following the screen order.
        if (i == kBankRow) {
            setTabOrder(m_edits[i - 1], m_bankCombo);
            setTabOrder(m_bankCombo, m_edits[i]);
        } else if (i > 0) {
            setTabOrder(m_edits[i - 1], m_edits[i]);
        }
    }
    auto* bankLabel = new QLabel(QStringLiteral("Ngân hàng"), clientArea());
    bankLabel->setBuddy(m_bankCombo);
    grid->addWidget(bankLabel, kBankRow, 0);
    grid->addWidget(m_bankCombo, kBankRow, 1, Qt::AlignLeft);
    // Row 11, below the last field, takes the spare height so the fields stay at the top.
    grid->setRowStretch(Count + 1, 1);
    setTabOrder(m_edits[Count - 1], acceptButton());
    resize(580, 430);

    addStripActions({{QStringLiteral("&Thử"), "btThu", [this] { showSampleQr(); }}});

    connect(acceptButton(), &QPushButton::clicked, this,
            [this] { guarded(this, [this] { saveAndClose(); }); });
    guarded(this, [this] { finishCreation(); });
}

void SchoolIdentityDialog::finishCreation() {
    BaseDialog::finishCreation();
    // The stored row is the baseline both for the conflict check in save() and for the change
    // check in closeEvent.
    m_saved = SchoolIdentity::load(m_context.connection());
    showIdentity(m_saved);
}

SchoolIdentity SchoolIdentityDialog::typed() const {
    SchoolIdentity id;
    const auto fields = fieldsOf(id);
    for (int i = 0; i < Count; ++i)
        *fields[i] = m_edits[i]->text().trimmed();
    id.bankBin = m_bankCombo->currentData().toString();
    return id;
}

void SchoolIdentityDialog::showIdentity(const SchoolIdentity& identity) {
    // A copy is made because fieldsOf needs a non-const identity.
    SchoolIdentity copy = identity;
    const auto fields = fieldsOf(copy);
    for (int i = 0; i < Count; ++i)
        m_edits[i]->setText(*fields[i]);
    showBank(identity.bankBin);
}

void SchoolIdentityDialog::showBank(const QString& bin) {
    int index = m_bankCombo->findData(bin);
    // Adding the unlisted BIN as an item lets the window show it and write it back unchanged. An
    // empty BIN matches the first item.
    if (index < 0) { // a bank this program does not list yet: kept as stored
        m_bankCombo->addItem(bankCaption(bin), bin);
        index = m_bankCombo->count() - 1;
    }
    m_bankCombo->setCurrentIndex(index);
}

bool SchoolIdentityDialog::save() {
    SchoolIdentity id = typed();
    const auto fields = fieldsOf(id);
    for (int i = 0; i < Count; ++i) {
        // The first field over its limit is named and focused, and nothing is written.
        if (fields[i]->size() > kFields[i].length) {
            Messages::information(this, QStringLiteral("%1 dài tối đa %2 ký tự")
                                            .arg(QString::fromUtf8(kFields[i].name))
                                            .arg(kFields[i].length));
            m_edits[i]->setFocus(Qt::OtherFocusReason);
            return false;
        }
    }
    const auto refuse = [this](QWidget* field, const QString& why) {
        Messages::information(this, why);
        field->setFocus(Qt::OtherFocusReason);
        return false;
    };
    // Only ASCII letters and digits are allowed. The unicode check rejects accented letters, which
    // isLetterOrNumber alone would accept. An empty number passes this loop.
    for (const QChar c : id.accountNumber)
        if (c.unicode() > 127 || !c.isLetterOrNumber())
            return refuse(
                m_edits[AccountNumber],
                QStringLiteral("Số tài khoản chỉ gồm chữ số và chữ cái không dấu, không có khoảng trắng"));
    // An account number and a bank must be given together or both left empty.
    if (!id.accountNumber.isEmpty() && id.bankBin.isEmpty())
        return refuse(m_bankCombo, QStringLiteral("Hãy chọn ngân hàng của tài khoản"));
    if (id.accountNumber.isEmpty() && !id.bankBin.isEmpty())
        return refuse(m_edits[AccountNumber], QStringLiteral("Hãy nhập số tài khoản của nhà trường"));
    // m_saved is passed as the row this window read; a false result is handled as another
    // workstation having saved since then.
    if (!id.saveOver(m_context.connection(), m_saved)) {
        showSavedElsewhere(id);
        return false;
    }
    // From here on typed() equals m_saved, so closing no longer asks about unsaved changes.
    m_saved = id;
    return true;
}

void SchoolIdentityDialog::showSavedElsewhere(SchoolIdentity mine) {
    SchoolIdentity theirs = SchoolIdentity::load(m_context.connection());
    // Three versions are compared: read (what this window loaded), now (what is stored) and
    // typedNow (what the user entered). Fields where now differs from read were changed elsewhere;
    // fields where typedNow differs from read are the user's unsaved edits.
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
    if (theirs.bankBin != m_saved.bankBin)
        changed << QStringLiteral("Ngân hàng nay là %1").arg(quoted(bankCaption(theirs.bankBin)));
    if (mine.bankBin != m_saved.bankBin)
        unsaved << QStringLiteral("Ngân hàng %1").arg(quoted(bankCaption(mine.bankBin)));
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
    // close() runs closeEvent, which now finds no changes and closes without asking.
    close();
}

void SchoolIdentityDialog::showSampleQr() {
    // Uses the values on screen, so an account can be tested before it is saved.
    const SchoolIdentity id = typed();
    if (!id.hasBankAccount()) {
        Messages::information(this, QStringLiteral("Hãy chọn ngân hàng và nhập số tài khoản trước khi thử"));
        return;
    }
    // No amount: scanning it shows the account and its holder's name without asking for money.
    const QByteArray payload =
        bank::vietQrPayload({id.bankBin, id.accountNumber, 0, QStringLiteral("THU MA QR")});
    QDialog sample(this);
    sample.setObjectName(QStringLiteral("SampleQrDialog"));
    sample.setWindowTitle(QStringLiteral("Mã QR chuyển khoản mẫu"));
    auto* column = new QVBoxLayout(&sample);
    auto* image = new QLabel(&sample);
    image->setObjectName(QStringLiteral("sampleQrImage"));
    image->setPixmap(QPixmap::fromImage(qrImage(bank::qrMatrix(payload), 5)));
    image->setAlignment(Qt::AlignCenter);
    // Each inserted value is HTML-escaped because the label shows rich text.
    auto* text = new QLabel(
        QStringLiteral("Quét mã bằng ứng dụng ngân hàng trên điện thoại: ứng dụng phải hiện ngân hàng "
                       "<b>%1</b>, số tài khoản <b>%2</b> và chủ tài khoản <b>%3</b>. Không cần chuyển tiền.")
            .arg(bankCaption(id.bankBin).toHtmlEscaped(), id.accountNumber.toHtmlEscaped(),
                 (id.accountHolder.isEmpty() ? QStringLiteral("(chưa nhập)") : id.accountHolder)
                     .toHtmlEscaped()),
        &sample);
    text->setObjectName(QStringLiteral("sampleQrText"));
    text->setWordWrap(true);
    text->setFixedWidth(360);
    column->addWidget(image);
    column->addWidget(text);
    // Modal. The dialog is a local, so it and its child widgets are freed when this returns.
    sample.exec();
}

void SchoolIdentityDialog::closeEvent(QCloseEvent* event) {
    if (typed() == m_saved) {
        BaseDialog::closeEvent(event);
        return;
    }
    const int answer = styledMessage(mbYes, QStringLiteral("Có ghi lại không"), mtConfirmation,
                                     mbYes | mbNo | mbCancel, QStringLiteral("Chú ý"));
    bool saved = false;
    // saved stays false unless save() returns true; a refused save leaves the window open with the
    // reason shown.
    if (answer == mrYes)
        guarded(this, [this, &saved] { saved = save(); });
    // No closes and discards the edits. Cancel, or a failed save, ignores the event and keeps the
    // window open.
    if (answer == mrNo || saved)
        BaseDialog::closeEvent(event);
    else
        event->ignore();
}
