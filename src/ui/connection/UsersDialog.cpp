#include "UsersDialog.h"

#include "core/AppContext.h"
#include "core/DbError.h"
#include "core/OfficeRoles.h"
#include "ui/framework/Messages.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

UsersDialog::UsersDialog(AppContext& context, QWidget* parent) : BaseDialog(parent), m_context(context) {
    setObjectName(QStringLiteral("UsersDialog"));
    setWindowTitle(QStringLiteral("Người dùng"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    buildForm();
    addStripActions({{QStringLiteral("&Tạo mới"), "btTaoMoi", [this] { createUser(); }},
                     {QStringLiteral("Đổi &mật khẩu"), "btDoiMatKhau", [this] { changePassword(); }},
                     {QStringLiteral("Đổi &vai trò"), "btDoiVaiTro", [this] { changeRole(); }},
                     {QStringLiteral("&Khóa / mở"), "btKhoa", [this] { toggleActive(); }}},
                    110);
    acceptButton()->hide(); // each action is written when its button is pressed
    resize(820, 480);
    guarded(this, [this] {
        finishCreation();
        officeusers::openAdmin(m_context.connection(), m_admin);
        refresh();
    });
}

void UsersDialog::buildForm() {
    auto* grid = new QGridLayout(clientArea());
    grid->setContentsMargins(24, 16, 24, 8);
    grid->setHorizontalSpacing(12);
    m_list = new QTableWidget(0, Count, clientArea());
    m_list->setObjectName(QStringLiteral("userList"));
    m_list->setHorizontalHeaderLabels(
        {QStringLiteral("Tên người dùng"), QStringLiteral("Vai trò"), QStringLiteral("Trạng thái")});
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->verticalHeader()->hide();
    m_list->horizontalHeader()->setSectionResizeMode(Role, QHeaderView::Stretch);
    m_list->setColumnWidth(Name, 220);
    grid->addWidget(m_list, 0, 0, 1, 4);

    m_nameEdit = new QLineEdit(clientArea());
    m_nameEdit->setObjectName(QStringLiteral("userNameEdit"));
    m_nameEdit->setMaxLength(31);
    m_roleBox = new QComboBox(clientArea());
    m_roleBox->setObjectName(QStringLiteral("roleBox"));
    for (const QString& role : officeroles::all())
        m_roleBox->addItem(officeroles::caption(role), role);
    m_roleBox->setCurrentIndex(int(officeroles::all().size()) - 1); // the least a new user may do
    m_passwordEdit = new QLineEdit(clientArea());
    m_passwordEdit->setObjectName(QStringLiteral("passwordEdit"));
    m_passwordEdit->setEchoMode(QLineEdit::Password);
    m_repeatEdit = new QLineEdit(clientArea());
    m_repeatEdit->setObjectName(QStringLiteral("repeatEdit"));
    m_repeatEdit->setEchoMode(QLineEdit::Password);
    const auto label = [this](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, clientArea());
        l->setBuddy(buddy);
        return l;
    };
    grid->addWidget(label(QStringLiteral("Tê&n người dùng"), m_nameEdit), 1, 0);
    grid->addWidget(m_nameEdit, 1, 1);
    grid->addWidget(label(QStringLiteral("Vai t&rò"), m_roleBox), 1, 2);
    grid->addWidget(m_roleBox, 1, 3);
    grid->addWidget(label(QStringLiteral("Mật &khẩu"), m_passwordEdit), 2, 0);
    grid->addWidget(m_passwordEdit, 2, 1);
    grid->addWidget(label(QStringLiteral("&Gõ lại mật khẩu"), m_repeatEdit), 2, 2);
    grid->addWidget(m_repeatEdit, 2, 3);
    grid->setRowStretch(0, 1);
    connect(m_list, &QTableWidget::itemSelectionChanged, this, [this] { showChosen(); });
}

void UsersDialog::refresh(const QString& select) {
    m_users = officeusers::list(m_admin);
    m_list->setRowCount(int(m_users.size()));
    int selectRow = -1;
    for (int row = 0; row < m_users.size(); ++row) {
        const officeusers::User& u = m_users[row];
        const QString cells[Count] = {
            u.name, u.role.isEmpty() ? QStringLiteral("(chưa có)") : officeroles::caption(u.role),
            u.active ? QStringLiteral("Đang dùng") : QStringLiteral("Đã khóa")};
        for (int column = 0; column < Count; ++column)
            m_list->setItem(row, column, new QTableWidgetItem(cells[column]));
        if (u.name == select)
            selectRow = row;
    }
    if (selectRow >= 0)
        m_list->selectRow(selectRow);
}

void UsersDialog::showChosen() {
    const int row = m_list->currentRow();
    if (row < 0 || row >= m_users.size())
        return;
    m_nameEdit->setText(m_users[row].name);
    if (const int i = m_roleBox->findData(m_users[row].role); i >= 0)
        m_roleBox->setCurrentIndex(i);
}

QString UsersDialog::chosen() const {
    const QList<QTableWidgetItem*> items = m_list->selectedItems();
    if (items.isEmpty())
        throw AppError(QStringLiteral("Hãy chọn một người dùng trong danh sách."));
    return m_users.value(items.first()->row()).name;
}

QString UsersDialog::typedPassword() const {
    if (m_passwordEdit->text().isEmpty())
        throw AppError(QStringLiteral("Hãy gõ mật khẩu."));
    if (m_passwordEdit->text() != m_repeatEdit->text())
        throw AppError(QStringLiteral("Hai lần gõ mật khẩu không giống nhau: hãy gõ lại."));
    return m_passwordEdit->text();
}

void UsersDialog::clearPasswords() {
    m_passwordEdit->clear();
    m_repeatEdit->clear();
}

void UsersDialog::createUser() {
    const QString name = officeusers::checkedName(m_nameEdit->text());
    const QString password = typedPassword();
    officeusers::create(m_admin, name, password, m_roleBox->currentData().toString());
    clearPasswords();
    refresh(name);
    Messages::information(this, QStringLiteral("Đã tạo người dùng %1, vai trò %2.")
                                    .arg(name, officeroles::caption(m_roleBox->currentData().toString())));
}

void UsersDialog::changePassword() {
    const QString name = chosen();
    officeusers::setPassword(m_admin, name, typedPassword());
    clearPasswords();
    Messages::information(this, QStringLiteral("Đã đổi mật khẩu của %1.").arg(name));
}

void UsersDialog::changeRole() {
    const QString name = chosen();
    const QString role = m_roleBox->currentData().toString();
    officeusers::setRole(m_admin, name, role);
    refresh(name);
    Messages::information(
        this, QStringLiteral("%1 có vai trò %2 từ lần đăng nhập sau.").arg(name, officeroles::caption(role)));
}

void UsersDialog::toggleActive() {
    const QString name = chosen();
    bool active = true;
    for (const officeusers::User& u : m_users)
        if (u.name == name)
            active = u.active;
    if (active && !Messages::confirm(this, QStringLiteral("Khóa người dùng %1? Người này sẽ không đăng nhập "
                                                          "được nữa cho đến khi được mở lại.")
                                               .arg(name)))
        return;
    officeusers::setActive(m_admin, name, !active);
    refresh(name);
}
